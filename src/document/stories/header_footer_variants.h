// Which header or footer story applies to a section for one page type (default, first
// or even), from which section it comes and whether it is inherited.
// Tested by tests/cpp/document/stories/header_footer_variants_test.cpp.
//
// Sections are the section properties of the top-level body paragraphs, in body
// order, then the final ones. A request walks the sections from the first to the
// requested one; a section's first reference of the kind and page type that passes
// every check (an internal header or footer relationship of the main part, an existing
// part whose root is w:hdr or w:ftr, a part the header reader reads) becomes the
// source, and a section where none passes keeps the earlier source. Nothing is cached:
// listing every variant is quadratic in the number of sections.
//
//   TAVRO_ASSIGN_OR_RETURN(auto variant, list_header_footer_variants(doc, 1, true, oxml::HdrFtrType::Default));
//   if (variant && variant->inherited) ...
#ifndef TAVRO_DOCUMENT_STORIES_HEADER_FOOTER_VARIANTS_H_
#define TAVRO_DOCUMENT_STORIES_HEADER_FOOTER_VARIANTS_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "document/story_location_error.h"
#include "oxml/section/page_setup.h"
#include "oxml/section/section_properties.h"

namespace tavro::document {

struct HeaderFooterVariant {
  StoryId story;              // Header or Footer
  size_t source_section = 0;  // the section whose reference supplies it
  bool inherited = false;     // source_section differs from the requested one
  friend bool operator==(const HeaderFooterVariant&, const HeaderFooterVariant&) = default;
};

// The section properties in section order.
std::vector<const oxml::CT_SectPr*> document_sections(const WordDocument& document);

// Whether the part's first element (past declarations, comments and processing
// instructions) is w:hdr (`header`) or w:ftr in the WordprocessingML main namespace.
bool is_header_footer_root(std::string_view bytes, bool header);

// Errors: "section index {} is out of range", "section story relationship {} is not a
// valid internal {}" (Header or Footer), "section story part {} is missing", "section
// story part {} has no root", and those of the story element scan.
[[nodiscard]] Result<std::optional<HeaderFooterVariant>, DocumentError> list_header_footer_variants(
    const WordDocument& document, size_t section_index, bool header, oxml::HdrFtrType page_type);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_STORIES_HEADER_FOOTER_VARIANTS_H_
