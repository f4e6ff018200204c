// Finding an attribute's value inside the raw text of one start tag, for the steps
// that rewrite relationship and drawing attributes of stored story XML in place.
// Tested by tests/cpp/document/scan/attribute_value_span_test.cpp.
//
// The tag text is the source as written ("<w:hyperlink r:id='rId3'>"). Names are
// compared byte for byte, prefix included, so `id` does not find `r:id`; values are
// not unescaped, so an entity reference is part of the range. Linear in the tag.
//
//   find_attribute_value_span("<w:x r:id=\"rId3\"/>", "r:id");  // {11, 15}
#ifndef TAVRO_DOCUMENT_SCAN_ATTRIBUTE_VALUE_SPAN_H_
#define TAVRO_DOCUMENT_SCAN_ATTRIBUTE_VALUE_SPAN_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavro::document {

// A byte range [begin, end) of a text.
struct ValueSpan {
  size_t begin = 0;
  size_t end = 0;
  friend bool operator==(const ValueSpan&, const ValueSpan&) = default;
};

// The value of attribute `qualified_name` between its quotes (double or single), or to
// the end of the text when it is not closed; nothing when the tag has no such
// attribute or is malformed before it.
std::optional<ValueSpan> find_attribute_value_span(std::string_view tag_text, std::string_view qualified_name);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SCAN_ATTRIBUTE_VALUE_SPAN_H_
