// A paired table written with its differences: rows aligned like block items (rows on
// one side only inserted or deleted, paired rows compared cell by cell), cells and
// their items paired by position, table properties as a w:tblPrChange. Row and cell
// properties are never marked: the base's stay, with a diagnostic.
// Tested by tests/cpp/document/compare/table_marks_test.cpp.
//
// Nested tables are marked by calls back into this marker through the cells; their
// depth is bounded by the table reader's cap (kMaxTableDepth).
//
//   TAVRO_ASSIGN_OR_RETURN(std::string tbl,
//                          mark_table_revisions(base, edited, base_xml, "body/table[2]", context, diags));
#ifndef TAVRO_DOCUMENT_COMPARE_TABLE_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_TABLE_MARKS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/revision_markup.h"
#include "document/document_error.h"
#include "oxml/table/table.h"

namespace tavro::document {

// Errors: "comparison cannot revise a table grid change at {}", "comparison cannot
// revise table boundary structures at {}", "table XML has no start", "comparison could
// not correlate direct table rows at {}", "comparison could not correlate table content
// controls at {}", the markers'.
[[nodiscard]] Result<std::string, DocumentError> mark_table_revisions(const oxml::CT_Tbl& base,
                                                                     const oxml::CT_Tbl& edited,
                                                                     std::optional<std::string_view> base_xml,
                                                                     std::string_view path,
                                                                     RevisionWriteContext& context,
                                                                     std::vector<ComparisonDiagnostic>& diagnostics);

// Errors: "comparison cannot revise row boundary structures at {}", "comparison could
// not correlate row cells at {}", "comparison could not correlate row content controls
// at {}", the markers'.
[[nodiscard]] Result<std::string, DocumentError> mark_row_revisions(const oxml::CT_Row& base,
                                                                   const oxml::CT_Row& edited,
                                                                   std::string_view base_xml, std::string_view path,
                                                                   RevisionWriteContext& context,
                                                                   std::vector<ComparisonDiagnostic>& diagnostics);

// The cell's items pair off one by one. A paragraph pair that mark_paragraph_pair cannot
// revise (paragraph_pair_revisable) is written as the base paragraph deleted followed by
// the edited one inserted; when no paragraph follows, the final-paragraph rule marks the
// deleted copy's mark instead of the cell's last one, so each resolution leaves one
// paragraph there with its side's properties.
// Errors: "comparison cannot revise cell boundary structures at {}", "comparison could
// not correlate serialized cell content at {}", "comparison found {} instead of {} at
// {}", "comparison cannot revise incompatible cell children at {}", the markers'.
[[nodiscard]] Result<std::string, DocumentError> mark_cell_revisions(const oxml::CT_Tc& base, const oxml::CT_Tc& edited,
                                                                    std::string_view path,
                                                                    RevisionWriteContext& context,
                                                                    std::vector<ComparisonDiagnostic>& diagnostics,
                                                                    std::string_view base_xml);

// Each span replaced by the replacement at its position. Error: "comparison replacement
// count does not match modeled children".
[[nodiscard]] Result<std::string, DocumentError> replace_spans(std::string_view text, std::span<const XmlSpan> spans,
                                                              std::span<const std::string> replacements);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_TABLE_MARKS_H_
