// The orders in which the paragraphs, tables and runs of a block list are counted, and
// the plain-text view of runs and paragraphs. Python handles address elements by these
// positions, so reading and editing must count exactly alike.
// Tested by tests/cpp/document/edit/block_navigation_test.cpp.
//
// Block paragraph order: paragraphs of the list, with the paragraphs inside block-level
// content controls counted where the control stands (tables inside a control contribute
// their cells' paragraphs); tables that are items of the list are skipped. Block table
// order: the tables of the list and of its controls at any depth, not those in cells.
// Everything here only reads, except the `_mut` lookups, which count alike.
#ifndef TAVRO_DOCUMENT_EDIT_BLOCK_NAVIGATION_H_
#define TAVRO_DOCUMENT_EDIT_BLOCK_NAVIGATION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/content_control/content_control.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/styles/styles.h"
#include "oxml/table/table.h"

namespace tavro::document {

// Block paragraph order over a story body or a cell's content.
[[nodiscard]] std::vector<const oxml::CT_P*> collect_block_paragraphs(const std::vector<oxml::BodyItem>& items);
[[nodiscard]] std::vector<const oxml::CT_P*> collect_block_paragraphs(const oxml::CellContent& items);
[[nodiscard]] size_t count_block_paragraphs(const std::vector<oxml::BodyItem>& items);
[[nodiscard]] size_t count_block_paragraphs(const oxml::CellContent& items);
// The n-th paragraph in block paragraph order; null when there are fewer.
[[nodiscard]] const oxml::CT_P* nth_block_paragraph(const std::vector<oxml::BodyItem>& items, size_t n);
[[nodiscard]] const oxml::CT_P* nth_block_paragraph(const oxml::CellContent& items, size_t n);
[[nodiscard]] oxml::CT_P* nth_block_paragraph_mut(std::vector<oxml::BodyItem>& items, size_t n);
[[nodiscard]] oxml::CT_P* nth_block_paragraph_mut(oxml::CellContent& items, size_t n);

// The paragraphs a block-level content control contributes in its place (block
// paragraph order inside its content), counted and looked up.
[[nodiscard]] size_t count_content_control_paragraphs(const oxml::CT_Sdt& control);
[[nodiscard]] const oxml::CT_P* nth_content_control_paragraph(const oxml::CT_Sdt& control, size_t n);
// The tables a block-level content control contributes in its place: those of its
// content and of its nested controls, not those in cells.
[[nodiscard]] std::vector<const oxml::CT_Tbl*> collect_content_control_tables(const oxml::CT_Sdt& control);

// Direct paragraph order: the paragraphs among the list's own items.
[[nodiscard]] const oxml::CT_P* nth_direct_paragraph(const oxml::CellContent& items, size_t n);

// Block table order over a story body.
[[nodiscard]] std::vector<const oxml::CT_Tbl*> collect_block_tables(const std::vector<oxml::BodyItem>& items);
[[nodiscard]] oxml::CT_Tbl* nth_block_table_mut(std::vector<oxml::BodyItem>& items, size_t n);

// Paragraph run order: the direct runs, with the runs of inline content controls taken
// just before the direct run at the control's position.
[[nodiscard]] std::vector<const oxml::CT_R*> collect_paragraph_runs(const oxml::CT_P& paragraph);

// The effective paragraph properties of a paragraph style (the default paragraph style
// when `style_id` is absent): document defaults, then the basedOn chain from its root.
[[nodiscard]] oxml::CT_PPr resolve_style_paragraph_properties(const std::optional<std::string>& style_id,
                                                              const oxml::CT_Styles& styles);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_EDIT_BLOCK_NAVIGATION_H_
