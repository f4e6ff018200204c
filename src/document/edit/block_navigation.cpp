// Tested by tests/cpp/document/edit/block_navigation_test.cpp.
//
// Placeholder bodies: every list is empty until navigation is built.
#include "document/edit/block_navigation.h"

namespace tavro::document {

std::vector<const oxml::CT_P*> collect_block_paragraphs(const std::vector<oxml::BodyItem>&) { return {}; }
std::vector<const oxml::CT_P*> collect_block_paragraphs(const std::vector<oxml::CellItem>&) { return {}; }
size_t count_block_paragraphs(const std::vector<oxml::BodyItem>&) { return 0; }
size_t count_block_paragraphs(const std::vector<oxml::CellItem>&) { return 0; }
const oxml::CT_P* nth_block_paragraph(const std::vector<oxml::BodyItem>&, size_t) { return nullptr; }
const oxml::CT_P* nth_block_paragraph(const std::vector<oxml::CellItem>&, size_t) { return nullptr; }
oxml::CT_P* nth_block_paragraph_mut(std::vector<oxml::BodyItem>&, size_t) { return nullptr; }
oxml::CT_P* nth_block_paragraph_mut(std::vector<oxml::CellItem>&, size_t) { return nullptr; }
const oxml::CT_P* nth_direct_paragraph(const std::vector<oxml::CellItem>&, size_t) { return nullptr; }
std::vector<const oxml::CT_Tbl*> collect_block_tables(const std::vector<oxml::BodyItem>&) { return {}; }
oxml::CT_Tbl* nth_block_table_mut(std::vector<oxml::BodyItem>&, size_t) { return nullptr; }
std::vector<const oxml::CT_R*> collect_paragraph_runs(const oxml::CT_P&) { return {}; }
std::string run_plain_text(const std::vector<oxml::RunContent>&) { return {}; }
std::string paragraph_plain_text(const oxml::CT_P&) { return {}; }
oxml::CT_PPr resolve_style_paragraph_properties(const std::optional<std::string>&, const oxml::CT_Styles&) {
  return {};
}

}  // namespace tavro::document
