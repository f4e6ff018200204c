// collect_toc_entries: for each table-of-contents field being rebuilt, the paragraphs
// and TC fields that become its entries, with their levels, texts, labels, page-number
// prefixes and whether they point at a bookmark.
// Tested by tests/cpp/document/toc/toc_entry_collection_test.cpp.
//
// The runs of a paragraph are those of collect_paragraph_run_locators: its own and its
// hyperlinks' runs with the runs of tracked insertions and inline content controls
// where they stand, each placed as the XML scans place it, so that the runs of a
// result are told apart from the heading text before it even when another field
// precedes the marker. Numbering labels come from the layout, which comes after the
// document: the caller passes them in.
//
// Each rebuilt field walks the paragraph list once and evaluates the fields outside
// table-of-contents fields once.
//
//   TAVRO_ASSIGN_OR_RETURN(auto entries, collect_toc_entries(copy, scopes, options, bookmarks, {}));
#ifndef TAVRO_DOCUMENT_TOC_TOC_ENTRY_COLLECTION_H_
#define TAVRO_DOCUMENT_TOC_TOC_ENTRY_COLLECTION_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "document/toc/paragraph_run_locators.h"
#include "document/toc/toc_entry.h"
#include "document/toc/toc_field_scope.h"
#include "document/toc/toc_instruction_reading.h"
#include "document/toc/toc_source_bookmarks.h"

namespace tavro::document {

// The numbering label of a paragraph (by its index in the document paragraph order)
// followed by its suffix, or nothing.
using TocLabelSource = std::function<std::optional<std::string>(size_t paragraph)>;

// Whether the paragraph may carry a numbering label: its own properties or those of its
// style name a numbering instance (a numId other than 0). Without one it has no label,
// and its label needs no layout.
bool toc_paragraph_may_be_numbered(const oxml::CT_P& paragraph, const oxml::CT_Styles& styles);

// One list per scope, in scope order; empty for a scope without options. Fails with
// Other "table of contents source bookmark {} was not found" (a \b name that is not a
// validated source bookmark) and the numbering source's errors.
[[nodiscard]] Result<std::vector<std::vector<TocEntry>>, DocumentError> collect_toc_entries(
    const WordDocument& document, const std::vector<TocFieldScope>& scopes,
    const std::vector<std::optional<TocOptions>>& options, const TocSourceBookmarks& bookmarks,
    const TocLabelSource& labels, const TocNumberingSource& numbering);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_ENTRY_COLLECTION_H_
