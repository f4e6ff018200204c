// Tables of exact geometry for the table tests: cells of 12 pt lines (exact line
// spacing, forced breaks), laid out from a generated document's first body table.
#ifndef TAVRO_TESTS_CPP_LAYOUT_TABLE_TABLE_FIXTURE_H_
#define TAVRO_TESTS_CPP_LAYOUT_TABLE_TABLE_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "layout/flow/source_table.h"
#include "layout/input/layout_input.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"
#include "layout/table/table_layout.h"
#include "text/font/builtin_fonts.h"
#include "text/font/font_context.h"

namespace tavro::layout::testing {

// A grid of columns `twips` wide each.
inline std::string grid_of(std::initializer_list<int> twips) {
  std::string out = "<w:tblGrid>";
  for (int w : twips) out += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
  return out + "</w:tblGrid>";
}

// A cell holding a paragraph of `lines` exact lines, with the given cell properties.
inline std::string cell_of(int lines, const std::string& tcpr = "", const std::string& name = "c") {
  return "<w:tc>" + (tcpr.empty() ? std::string() : "<w:tcPr>" + tcpr + "</w:tcPr>") +
         exact_paragraph(name, lines) + "</w:tc>";
}

inline std::string row_of(const std::string& cells, const std::string& trpr = "") {
  return "<w:tr>" + (trpr.empty() ? std::string() : "<w:trPr>" + trpr + "</w:trPr>") + cells + "</w:tr>";
}

inline std::string table_of(const std::string& tblpr, const std::string& grid, const std::string& rows) {
  return "<w:tbl>" + (tblpr.empty() ? std::string() : "<w:tblPr>" + tblpr + "</w:tblPr>") + grid + rows +
         "</w:tbl>";
}

// The document's first body table laid out at `width`.
class LaidTable {
 public:
  LaidTable(const DocxFixture& fixture, double width)
      : document_(open_fixture(fixture)),
        input_(build_layout_input(document_)),
        sources_(build_source_table(input_)),
        fonts_(std::make_unique<text::FontContext>(text::load_builtin_fonts())) {
    for (const oxml::BodyItem& item : input_.body.body.items) {
      if (const auto* table = std::get_if<oxml::CT_Tbl>(&item)) {
        TableContext context{input_, objects_, *fonts_, registry_, diagnostics_, sources_};
        auto laid = layout_table(*table, context, width, {0});
        EXPECT_TRUE(laid) << (laid ? "" : document::error_text(laid.error()));
        if (laid) table_ = std::move(*laid);
        return;
      }
    }
    ADD_FAILURE() << "no table in the body";
  }

  const TableLayout& table() const { return table_; }
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }

 private:
  document::WordDocument document_;
  LayoutInput input_;
  SourceTable sources_;
  std::unique_ptr<text::FontContext> fonts_;
  ObjectLookup objects_;
  ParagraphLayoutRegistry registry_;
  std::vector<std::string> diagnostics_;
  TableLayout table_;
};

}  // namespace tavro::layout::testing

#endif  // TAVRO_TESTS_CPP_LAYOUT_TABLE_TABLE_FIXTURE_H_
