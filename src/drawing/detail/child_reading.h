// The child loop every DrawingML container reader shares: the next child tag or the
// container's own end tag, and keeping an unmodelled child as retained XML.
// Tested through the readers (tests/cpp/drawing/fill_test.cpp, line_test.cpp, ...).
#ifndef TAVRO_DRAWING_DETAIL_CHILD_READING_H_
#define TAVRO_DRAWING_DETAIL_CHILD_READING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "drawing/retained_child.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::drawing::detail {

// The next Start or Empty child, the end tag whose local name is `local`, or Eof; every
// other event (text, comments, foreign end tags) is skipped.
// Errors: Xml with the reader's error.
[[nodiscard]] Result<xml::Event, xml::OxmlError> next_child(xml::Reader& reader, std::string_view local);

// The child as retained XML: a start tag captured with its subtree, an empty-element
// tag serialized. Errors: Xml from the capture.
[[nodiscard]] Result<std::string, xml::OxmlError> child_xml(xml::Reader& reader, const xml::Event& child);

// child_xml appended to `list` at `position`.
[[nodiscard]] Result<void, xml::OxmlError> retain_child(xml::Reader& reader, const xml::Event& child,
                                                        std::vector<RetainedChild>& list, uint32_t position);

// The first Start or Empty tag of `reader`, or an Eof event when there is none.
[[nodiscard]] Result<xml::Event, xml::OxmlError> first_tag(xml::Reader& reader);

// Whether a captured element holds nothing but blank text or CDATA, comments and
// processing instructions between its own start and end tag.
bool is_plain_element(std::string_view captured);

// "closing a:{local}", the text of a MissingElement for input that ends inside.
std::string closing_text(std::string_view local);

}  // namespace tavro::drawing::detail

#endif  // TAVRO_DRAWING_DETAIL_CHILD_READING_H_
