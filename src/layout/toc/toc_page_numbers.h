// resolve_toc_page_numbers: the page text a PAGEREF to each table-of-contents bookmark
// shows, read from the pages readers see.
// Tested by tests/cpp/layout/toc/toc_page_numbers_test.cpp.
//
// The layout shows a PAGEREF's stored result, so the number is taken from where the
// bookmark's paragraph starts: the displayed number (section restarts applied) of the
// first page holding text of that paragraph. The output mode is the one to_pdf draws,
// so the numbers agree with the PDF. One layout and one walk over all pages.
//
//   std::map<std::string, size_t, std::less<>> targets{{"_Toc1", 4}};
//   TAVRO_ASSIGN_OR_RETURN(auto texts, resolve_toc_page_numbers(copy, targets));
#ifndef TAVRO_LAYOUT_TOC_TOC_PAGE_NUMBERS_H_
#define TAVRO_LAYOUT_TOC_TOC_PAGE_NUMBERS_H_

#include <cstddef>
#include <map>
#include <string>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::layout {

// `targets` maps each bookmark to its paragraph in the document paragraph order. The
// result maps each bookmark to its page text. Fails with Other "table of contents page
// target {} was not resolved" naming the first target (by name) whose paragraph is on
// no page, and with the layout's errors.
[[nodiscard]] Result<std::map<std::string, std::string, std::less<>>, document::DocumentError>
resolve_toc_page_numbers(document::WordDocument& document,
                         const std::map<std::string, std::size_t, std::less<>>& targets);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_TOC_TOC_PAGE_NUMBERS_H_
