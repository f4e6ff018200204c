// Tested by tests/cpp/document/edit/body_content_test.cpp.
#include "document/edit/body_content.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/str_cat.h"
#include "document/edit/block_navigation.h"
#include "document/edit/body_edits.h"
#include "oxml/table/table.h"

namespace tavro::document {
namespace {

// A new table with the sizes already within the limits. Widths are computed in 64 bits
// and fit 32 bits by those limits.
oxml::CT_Tbl new_table(uint64_t rows, uint64_t cols) {
  const int64_t column_width = kNewTableWidthTwips / static_cast<int64_t>(std::max<uint64_t>(cols, 1));
  oxml::CT_Tbl table;
  oxml::CT_TblGrid grid;
  grid.columns.assign(cols, oxml::CT_TblGridCol{static_cast<int32_t>(column_width)});
  table.grid = std::move(grid);
  oxml::CT_TblWidth width;
  width.width_type = "dxa";
  width.w = static_cast<int32_t>(column_width * static_cast<int64_t>(cols));
  table.properties.emplace().width = std::move(width);
  oxml::CT_Row row;
  row.cells.resize(cols);
  for (oxml::CT_Tc& cell : row.cells) cell.content.emplace_back(oxml::CT_P{});
  table.rows.assign(rows, row);
  return table;
}

}  // namespace

std::optional<std::string> table_size_refusal(uint64_t rows, uint64_t cols) {
  if (rows > kMaxTableRows) {
    return str_cat({"a table has at most ", std::to_string(kMaxTableRows), " rows, not ", std::to_string(rows)});
  }
  if (cols > kMaxTableColumns) {
    return str_cat({"a table has at most ", std::to_string(kMaxTableColumns), " columns, not ", std::to_string(cols)});
  }
  return std::nullopt;
}

Result<size_t, DocumentError> append_body_paragraph(WordDocument& document, std::string_view text) {
  TAVRO_TRY(check_part_editable(document, document.main_part_name));
  std::vector<oxml::BodyItem>& items = document.body.edit().body.items;
  const size_t index = count_block_paragraphs(items);
  drop_cached_layouts(document);
  items.emplace_back(new_text_paragraph(text));
  return index;
}

Result<size_t, DocumentError> append_body_table(WordDocument& document, uint64_t rows, uint64_t cols) {
  if (std::optional<std::string> refused = table_size_refusal(rows, cols)) {
    return Err(DocumentError::other(std::move(*refused)));
  }
  TAVRO_TRY(check_part_editable(document, document.main_part_name));
  std::vector<oxml::BodyItem>& items = document.body.edit().body.items;
  const size_t index = collect_block_tables(items).size();
  drop_cached_layouts(document);
  items.emplace_back(new_table(rows, cols));
  return index;
}

Result<bool, DocumentError> remove_body_item(WordDocument& document, uint64_t index) {
  TAVRO_TRY(check_part_editable(document, document.main_part_name));
  drop_cached_layouts(document);
  if (index >= document.body->body.items.size()) return false;
  std::vector<oxml::BodyItem>& items = document.body.edit().body.items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

}  // namespace tavro::document
