// Nested fields at write time: the fields nested in a retained complex field's
// instruction, found in its source and rewritten one by one where the model changed
// them, everything else in the owning field's runs kept as read.
// Tested by tests/cpp/oxml/field/nested_field_writer_test.cpp.
//
// Recurses once per nesting level (bounded by kMaxFieldNestingDepth for read fields).
//
//   TAVRO_ASSIGN_OR_RETURN(std::string xml,
//       write_complex_field_with_nested_fields(field, source.raw_xml, source.word_prefixes));
#ifndef TAVRO_OXML_FIELD_NESTED_FIELD_WRITER_H_
#define TAVRO_OXML_FIELD_NESTED_FIELD_WRITER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// One top-level Word w:r of a field source (byte offsets into the source).
struct FieldSourceRun {
  std::vector<std::pair<size_t, size_t>> content;  // each Word child but w:rPr, whole
  size_t start = 0;          // of its start tag
  size_t content_start = 0;  // after its start tag
  size_t content_end = 0;    // of its end tag
  size_t end = 0;            // after its end tag
  friend bool operator==(const FieldSourceRun&, const FieldSourceRun&) = default;
};

// One field nested directly in the instruction of the source's outermost field.
struct NestedFieldSpan {
  size_t start = 0;  // of its begin w:fldChar
  size_t end = 0;    // after its end w:fldChar
  size_t first_run = 0;
  size_t last_run = 0;
  friend bool operator==(const NestedFieldSpan&, const NestedFieldSpan&) = default;
};

struct FieldSourceMap {
  std::vector<FieldSourceRun> runs;
  std::vector<NestedFieldSpan> nested_spans;
};

// Errors: MissingElement "end of field source run" (the source ends inside a run); Xml,
// XmlAttr and scope errors.
[[nodiscard]] Result<FieldSourceMap, xml::OxmlError> locate_nested_field_spans(std::string_view source,
                                                                             const WordPrefixScope& word_prefixes);

// The nested fields of `instruction`: first those `nested_order` names (with
// `use_order`), then every other nested argument and switch argument in order.
std::vector<const Field*> collect_nested_fields_in_order(const std::vector<FieldToken>& nested_order,
                                                         const FieldInstruction& instruction, bool use_order);

// `source` with every changed nested field rewritten in its own runs.
// Errors: MissingElement "nested field spans in owning complex field", "parsed nested
// field source", "updated nested field runs", "nested complex field instruction text",
// "typed legacy form data"; those of locating and of the field writers.
[[nodiscard]] Result<std::string, xml::OxmlError> write_complex_field_with_nested_fields(
    const Field& field, std::string_view source, const WordPrefixScope& word_prefixes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_NESTED_FIELD_WRITER_H_
