// rebuild_table_of_contents: every table-of-contents field of the main story rebuilt
// on a working copy, its entries and page numbers written, and the copy installed only
// when the whole rebuild succeeded.
// Tested by tests/cpp/layout/toc/toc_rebuild_test.cpp and tests/python/test_rebuild_toc.py.
//
// The copy's main part is handled as bytes and spliced back to front. Page numbers
// come from the output-mode layout, the one to_pdf draws. Earlier _Toc bookmarks that
// must take new names are renamed and the rebuild starts over on the renamed copy; a
// rename pass settles the names, so at most kMaxTocRenamePasses are taken.
//
//   TAVRO_ASSIGN_OR_RETURN(TocRebuildReport report, rebuild_table_of_contents(document));
#ifndef TAVRO_LAYOUT_TOC_TOC_REBUILD_H_
#define TAVRO_LAYOUT_TOC_TOC_REBUILD_H_

#include <cstdint>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::layout {

struct TocRebuildReport {
  std::uint64_t entry_count = 0;       // entry paragraphs written
  std::uint64_t bookmark_count = 0;    // bookmarks newly inserted around source paragraphs
  std::uint64_t diagnostic_count = 0;  // fields left as they are
  friend bool operator==(const TocRebuildReport&, const TocRebuildReport&) = default;
};

inline constexpr int kMaxTocRenamePasses = 3;

// The document is changed only on success, and then only when a field was rebuilt.
// Fails with NoDocumentPart, Oxml (a rewritten main part that no longer reads), Other
// "table of contents ownership changed while staging bookmarks", "table of contents
// bookmark names did not settle", and the errors of the scans, the layout and the
// page resolution.
[[nodiscard]] Result<TocRebuildReport, document::DocumentError> rebuild_table_of_contents(
    document::WordDocument& document);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_TOC_TOC_REBUILD_H_
