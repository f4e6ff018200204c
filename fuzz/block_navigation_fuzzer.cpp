// Reads arbitrary bytes as a main document part and, when they read, walks every order
// the handles count by: the body's paragraphs and tables, each table's cells and their
// paragraphs, every paragraph's runs and plain text. The walks must agree with each
// other (a list, its count and its n-th lookups reach the same elements) and must not
// exhaust the stack however deeply content controls nest.
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/edit/block_navigation.h"
#include "document/stories/accepted_text.h"
#include "fuzz_checks.h"
#include "oxml/body/document_part.h"

namespace block_navigation_fuzzer {

using namespace tavro;
using tavro::fuzzing::check;

constexpr size_t kMaxInput = 1 << 18;

template <class Items>
void check_block_order(const Items& items) {
  const std::vector<const oxml::CT_P*> paragraphs = document::collect_block_paragraphs(items);
  check(document::count_block_paragraphs(items) == paragraphs.size());
  for (size_t i = 0; i < paragraphs.size(); ++i) check(document::nth_block_paragraph(items, i) == paragraphs[i]);
  check(document::nth_block_paragraph(items, paragraphs.size()) == nullptr);
  for (const oxml::CT_P* paragraph : paragraphs) {
    check(document::collect_paragraph_runs(*paragraph).size() >= paragraph->runs.size());
    (void)document::accepted_paragraph_text(*paragraph);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  auto doc = oxml::read_document_part(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  std::vector<oxml::BodyItem>& items = doc->body.items;
  check_block_order(items);
  const std::vector<const oxml::CT_Tbl*> tables = document::collect_block_tables(items);
  for (size_t t = 0; t < tables.size(); ++t) {
    check(document::nth_block_table_mut(items, t) == tables[t]);
    for (const oxml::CT_Row& row : tables[t]->rows) {
      for (const oxml::CT_Tc& cell : row.cells) check_block_order(cell.content);
    }
  }
  check(document::nth_block_table_mut(items, tables.size()) == nullptr);
  return 0;
}

}  // namespace block_navigation_fuzzer
