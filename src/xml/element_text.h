// Reading the character data of an element out of the event stream.
// Tested by tests/cpp/xml/element_text_test.cpp.
//
// Neither function fails: undecodable text is skipped, an unresolvable reference stays
// literal and a reader error ends the text. Both are linear in what they read.
//
//   if (ev.is_start() && local_name_matches(ev.name, "t"))
//     run.text = read_element_text(reader, ev.name);
#ifndef TAVRO_XML_ELEMENT_TEXT_H_
#define TAVRO_XML_ELEMENT_TEXT_H_

#include <string>
#include <string_view>

#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::xml {

// All character data of the element whose start tag named `qname` the reader has just
// returned, in document order, nested children included: text as read (line ends not
// normalised), CDATA content verbatim, references through `reference_event_text`.
// Text or CDATA that is not UTF-8 is skipped. Both trimming settings are off while it
// reads and restored afterwards, so the element's whitespace is kept exactly. Stops
// after the matching end tag (same-named children are counted), at the end of the
// input, or at a reader error, which is dropped.
std::string read_element_text(Reader& reader, std::string_view qname);

// The text a reference event stands for: the five predefined entities and character
// references resolved; any other reference (such as "nbsp"), a malformed one or one to
// a code point that is not a character comes back as "&", the name, ";". A name that is
// not UTF-8 gives empty text.
std::string reference_event_text(const Event& reference);

}  // namespace tavro::xml

#endif  // TAVRO_XML_ELEMENT_TEXT_H_
