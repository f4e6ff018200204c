// The page numbers of a rebuilt table of contents: the text the layout displayed for
// each PAGEREF target, collected page by page, and written into the main part in place
// of the placeholders of the entry paragraphs.
// Tested by tests/cpp/document/toc/toc_page_resolution_test.cpp.
//
// The page text is whatever the layout showed for that page ("iv", "101", "A-3"), so a
// section numbered in roman or starting at 100 rebuilds as readers see it. Walking the
// pages belongs to the layout side, which comes after the document: it hands each
// PAGEREF result it laid out to record_pageref_page_text.
//
//   TocPageTexts texts;
//   record_pageref_page_text(texts, "_Toc1", "3");
//   TAVRO_ASSIGN_OR_RETURN(std::string xml, substitute_toc_page_numbers(main_xml, 1, placeholders, texts));
#ifndef TAVRO_DOCUMENT_TOC_TOC_PAGE_RESOLUTION_H_
#define TAVRO_DOCUMENT_TOC_TOC_PAGE_RESOLUTION_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/toc/toc_result_paragraphs.h"

namespace tavro::document {

struct TocPageTexts {
  std::map<std::string, std::string, std::less<>> by_bookmark;
  std::optional<std::string> first_failure;  // the first target shown with no text or two texts
};

// Records the text a PAGEREF to `bookmark` displayed. An empty text, or a text that
// differs from one already recorded, makes the bookmark the first failure (unless one
// is recorded already) and changes nothing.
void record_pageref_page_text(TocPageTexts& texts, std::string_view bookmark, std::string_view text);

// The map once every page has been walked. Fails with Other "table of contents page
// target {} was not resolved" naming the first failure.
[[nodiscard]] Result<std::map<std::string, std::string, std::less<>>, DocumentError> finish_toc_page_texts(
    TocPageTexts texts);

// The offsets of the non-overlapping occurrences of `needle`, ascending; none for an
// empty needle.
std::vector<size_t> find_all_occurrences(std::string_view haystack, std::string_view needle);

// The main part with every placeholder replaced by its target's page text (escaped).
// Fails with Other "table of contents ownership changed during page substitution" (not
// one TOC field per option), "table of contents page target {} was not resolved" (no
// text for a target), "table of contents page placeholder {} was not uniquely owned"
// (missing from its field's result, or there more than once), and the scan's errors.
[[nodiscard]] Result<std::string, DocumentError> substitute_toc_page_numbers(
    std::string_view xml, size_t option_count, const std::vector<TocPagePlaceholder>& placeholders,
    const std::map<std::string, std::string, std::less<>>& page_texts);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_PAGE_RESOLUTION_H_
