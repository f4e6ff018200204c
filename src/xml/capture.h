// Retention primitives: copying an unmodelled element out of the event stream, and
// skipping one. Tested by tests/cpp/xml/capture_test.cpp.
//
// Every part reader keeps what its model does not represent. It hands the element it
// does not model to `capture_element_as_raw_xml` (or, for an empty-element tag, to
// `serialize_empty_element`) and stores the bytes, which the writers put back
// verbatim. A captured fragment holds only the namespace declarations written inside
// it; oxml/common/fragment_namespaces.h completes it with those of its ancestors.
//
//   if (ev.is_start() && !modelled(ev.name)) {
//     TAVRO_ASSIGN_OR_RETURN(std::string raw, capture_element_as_raw_xml(reader, ev));
//     extra_xml.push_back(std::move(raw));
//   }
//
// The helpers keep no state; they advance the caller's reader. Each is linear in the
// bytes of the element and allocates only for its result.
#ifndef TAVRO_XML_CAPTURE_H_
#define TAVRO_XML_CAPTURE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::xml {

// A half-open range of byte offsets in a reader's input.
struct ByteRange {
  size_t begin = 0;
  size_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Copies the element whose start tag `start_tag` the reader has just returned, with its
// whole subtree, and leaves the reader just after the matching end tag. Nesting is
// followed by counting start and end tags with the element's own qualified name;
// empty-element tags never change the depth. The result equals writing every event
// back in its byte form (xml/writer.h): the source bytes exactly, except whitespace
// the reader's trimming settings drop, whitespace before the '>' of an end tag and the
// blanks after "<!DOCTYPE" (one space). Runs of events that match their source are
// copied as one slice.
// End of input before the end tag is not an error: the bytes read so far are returned.
// Errors: Xml with the reader's error; the partial copy is discarded.
[[nodiscard]] Result<std::string, OxmlError> capture_element_as_raw_xml(Reader& reader,
                                                                        const Event& start_tag);

// An empty-element tag as a fragment: "<", the raw content, "/>". The raw content keeps
// any whitespace before "/>", so "<a />" comes back as it was. Cannot fail.
std::string serialize_empty_element(std::string_view raw_tag);

// The element whose start or empty-element tag `tag` the reader has just returned,
// whole: capture_element_as_raw_xml for a start tag (the reader then stands after its
// end tag), serialize_empty_element for an empty-element tag. What the readers keep of
// a child they do not model. Errors: those of capture_element_as_raw_xml.
[[nodiscard]] Result<std::string, OxmlError> capture_element(Reader& reader, const Event& tag);

// Whether capturing an element whose source is `bytes`, read without trimming, copies
// them unchanged: the capture writes out only end tags with blanks before '>' and
// document type declarations in a form of their own. Conservative: "</" or "<!DOCTYPE"
// in a comment, a CDATA section or a processing instruction counts as well. Linear.
bool capture_copies_verbatim(std::string_view bytes);

// The capture of the element whose source is `bytes` (its start tag first) as reading
// them with `settings` makes it: what capture_element_as_raw_xml made of those bytes in
// the reader they were read from, for a reader that has gone past them.
// Errors: those of capture_element_as_raw_xml.
[[nodiscard]] Result<std::string, OxmlError> capture_element_again(std::string_view bytes,
                                                                   const ReaderSettings& settings);

// Skips the element whose start tag named `qname` the reader has just returned and
// returns the byte range of its content (after the start tag, before the matching end
// tag, whatever the reader's trimming drops from the events). The reader's
// leading-whitespace trimming is off meanwhile and then restored.
// Errors: Xml with MissingEndTag naming the element (NonUtf8Name when the name is not
// UTF-8) when the input ends first; Xml with any reader error.
[[nodiscard]] Result<ByteRange, OxmlError> skip_element(Reader& reader, std::string_view qname);

}  // namespace tavro::xml

#endif  // TAVRO_XML_CAPTURE_H_
