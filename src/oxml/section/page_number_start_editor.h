// A byte-level editor for the start attribute of a retained page-numbering element.
// Tested by tests/cpp/oxml/section/page_number_start_editor_test.cpp.
//
// A `w:pgNumType` that carried more than the model knows is kept as its source bytes;
// when only its start number changes, the section writer edits that one attribute and
// leaves every other byte alone. The editor never reads the source as XML: it finds
// the first tag's end outside quotes, walks its attributes by hand and splices.
//
//   auto r = insert_word_attribute_into_start_tag(
//       R"(<w:pgNumType w:fmt="x" w:start="3"/>)", 7u, "w:start", std::nullopt, {});
//   // *r == R"(<w:pgNumType w:fmt="x" w:start="7"/>)"
//
// Linear in the source; the source is copied once and its tail moved at most once.
#ifndef TAVRO_OXML_SECTION_PAGE_NUMBER_START_EDITOR_H_
#define TAVRO_OXML_SECTION_PAGE_NUMBER_START_EDITOR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Returns `source` with the first tag's start attribute edited:
// - `attribute_name` given and present in the tag: its value becomes the digits of
//   `start`, or, when `start` is absent, the attribute and the whitespace before it
//   are deleted;
// - otherwise, with `start` given, "start" is inserted before the tag's closing ">",
//   "/>" or " />": under `insertion_prefix` when one is given, else under the first of
//   "tavroWord", "tavroWord1", ... that is neither in `reserved_prefixes` nor declared
//   or used in the tag, together with its declaration of the WordprocessingML main
//   namespace;
// - otherwise (`start` absent and nothing to delete) the source unchanged.
// Nothing outside the first tag is touched.
//
// Errors: InvalidValue "cannot edit retained start tag: " and a short reason, when
// the source is empty, does not begin with '<', has no '>' outside quotes, or holds an
// attribute the editor cannot parse (no '=', an unquoted or unterminated value). The
// edit cannot be made then, and a caller must not write the stale source as edited.
[[nodiscard]] Result<std::string, xml::OxmlError> insert_word_attribute_into_start_tag(
    std::string_view source, std::optional<uint32_t> start,
    std::optional<std::string_view> attribute_name,
    std::optional<std::string_view> insertion_prefix,
    const std::vector<std::string>& reserved_prefixes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_SECTION_PAGE_NUMBER_START_EDITOR_H_
