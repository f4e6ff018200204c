// Tested by tests/cpp/document/edit/body_edits_test.cpp.
//
// Placeholder bodies until the edits are built.
#include "document/edit/body_edits.h"

namespace tavro::document {

oxml::CT_P* paragraph_mut_invalidating_layout(WordDocument& document, size_t) {
  document.output_layout_cache.clear();
  document.layout_cache.clear();
  return nullptr;
}
oxml::CT_Tbl* table_mut_invalidating_layout(WordDocument& document, size_t) {
  document.output_layout_cache.clear();
  document.layout_cache.clear();
  return nullptr;
}
void set_paragraph_alignment(oxml::CT_P&, uint8_t) {}
oxml::CT_R& append_text_run(oxml::CT_P& paragraph, std::string_view text) {
  paragraph.runs.push_back(oxml::new_text_run(std::string(text)));
  return paragraph.runs.back();
}
void set_run_text(oxml::CT_R&, std::string_view) {}
oxml::CT_P& set_cell_text(std::vector<oxml::CellItem>& cell, std::string_view) {
  cell.insert(cell.begin(), oxml::CT_P{});
  return std::get<oxml::CT_P>(cell.front());
}
oxml::CT_P& push_cell_paragraph(std::vector<oxml::CellItem>& cell, std::string_view) {
  cell.push_back(oxml::CT_P{});
  return std::get<oxml::CT_P>(cell.back());
}
oxml::CT_RPr& run_properties_for_edit(oxml::CT_R& run) {
  if (!run.properties) run.properties.emplace();
  return *run.properties;
}

}  // namespace tavro::document
