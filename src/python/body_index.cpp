// Tested by tests/python/test_handles.py.
//
// Building the index is one pass over the body items, counting inside each block-level
// content control; a lookup of a paragraph or table inside a control walks that control
// alone.
#include "python/body_index.h"

#include <variant>

#include "document/edit/block_navigation.h"

namespace tavro::python {
namespace {

const std::vector<oxml::BodyItem>& body_items(const document::WordDocument& document) {
  return document.body->body.items;
}

void refresh(BodyIndex& index, const document::WordDocument& document, uint64_t revision) {
  const std::vector<oxml::BodyItem>& items = body_items(document);
  if (index.built && index.revision == revision && index.items == items.data() && index.item_count == items.size()) {
    return;
  }
  index.paragraphs.clear();
  index.tables.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    if (std::holds_alternative<oxml::CT_P>(items[i])) {
      index.paragraphs.push_back({i, BodyIndex::kWholeItem});
    } else if (std::holds_alternative<oxml::CT_Tbl>(items[i])) {
      index.tables.push_back({i, BodyIndex::kWholeItem});
    } else if (const auto* control = std::get_if<oxml::CT_Sdt>(&items[i])) {
      const size_t paragraphs = document::count_content_control_paragraphs(*control);
      for (size_t k = 0; k < paragraphs; ++k) index.paragraphs.push_back({i, k});
      const size_t tables = document::collect_content_control_tables(*control).size();
      for (size_t k = 0; k < tables; ++k) index.tables.push_back({i, k});
    }
  }
  index.built = true;
  index.revision = revision;
  index.items = items.data();
  index.item_count = items.size();
}

// What an entry names, or null when the body does not hold it there.
const oxml::CT_P* paragraph_at(const std::vector<oxml::BodyItem>& items, const BodyIndexEntry& entry) {
  if (entry.item >= items.size()) return nullptr;
  if (entry.inner == BodyIndex::kWholeItem) return std::get_if<oxml::CT_P>(&items[entry.item]);
  const auto* control = std::get_if<oxml::CT_Sdt>(&items[entry.item]);
  return control != nullptr ? document::nth_content_control_paragraph(*control, entry.inner) : nullptr;
}

const oxml::CT_Tbl* table_at(const std::vector<oxml::BodyItem>& items, const BodyIndexEntry& entry) {
  if (entry.item >= items.size()) return nullptr;
  if (entry.inner == BodyIndex::kWholeItem) return std::get_if<oxml::CT_Tbl>(&items[entry.item]);
  const auto* control = std::get_if<oxml::CT_Sdt>(&items[entry.item]);
  if (control == nullptr) return nullptr;
  const std::vector<const oxml::CT_Tbl*> tables = document::collect_content_control_tables(*control);
  return entry.inner < tables.size() ? tables[entry.inner] : nullptr;
}

}  // namespace

size_t indexed_paragraph_count(BodyIndex& index, const document::WordDocument& document, uint64_t revision) {
  refresh(index, document, revision);
  return index.paragraphs.size();
}

size_t indexed_table_count(BodyIndex& index, const document::WordDocument& document, uint64_t revision) {
  refresh(index, document, revision);
  return index.tables.size();
}

const oxml::CT_P* indexed_paragraph(BodyIndex& index, const document::WordDocument& document, uint64_t revision,
                                    uint64_t n) {
  refresh(index, document, revision);
  if (n >= index.paragraphs.size()) return nullptr;
  if (const oxml::CT_P* found = paragraph_at(body_items(document), index.paragraphs[n])) return found;
  return document::nth_block_paragraph(body_items(document), n);
}

const oxml::CT_Tbl* indexed_table(BodyIndex& index, const document::WordDocument& document, uint64_t revision,
                                  uint64_t n) {
  refresh(index, document, revision);
  if (n >= index.tables.size()) return nullptr;
  if (const oxml::CT_Tbl* found = table_at(body_items(document), index.tables[n])) return found;
  const std::vector<const oxml::CT_Tbl*> tables = document::collect_block_tables(body_items(document));
  return n < tables.size() ? tables[n] : nullptr;
}

}  // namespace tavro::python
