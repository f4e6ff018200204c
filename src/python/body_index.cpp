// Tested by tests/python/test_handles.py.
//
// Building the index is one pass over the body items, counting inside each block-level
// content control; a lookup of a paragraph or table inside a control walks that control
// alone.
#include "python/body_index.h"

#include <algorithm>
#include <variant>

#include "document/edit/block_navigation.h"

namespace tavro::python {
namespace {

// Maps the n-th block paragraph or table to its place in the body, building the map on demand.
// Lookups and counts go through refresh, which keeps an index whose stamp (revision, storage
// address, length) fits the body and otherwise walks all the items again. The note functions run
// after an edit and its revision bump, and adjust or restamp an index that matched before it. Both
// entry lists stay in body order, which the binary search in remove_entries relies on.
const std::vector<oxml::BodyItem>& body_items(const document::WordDocument& document) {
  return document.body->body.items;
}

// A plain counter shared by all documents; it relies on callers holding the interpreter lock.
uint64_t items_walked = 0;  // by index builds, for body_index_items_walked

// The storage address is only compared, never dereferenced, so it may outlive the list it came
// from. A list that moved at the same length and revision still forces a rebuild.
bool matches(const BodyIndex& index, const std::vector<oxml::BodyItem>& items, uint64_t revision) {
  return index.built && index.revision == revision && index.items == items.data() && index.item_count == items.size();
}

// The entries of the body item at `i`, appended to the index's lists.
void add_entries(BodyIndex& index, size_t i, const oxml::BodyItem& item) {
  if (std::holds_alternative<oxml::CT_P>(item)) {
    index.paragraphs.push_back({i, BodyIndex::kWholeItem});
  } else if (std::holds_alternative<oxml::CT_Tbl>(item)) {
    index.tables.push_back({i, BodyIndex::kWholeItem});
  } else if (const auto* control = oxml::body_item_control(item)) {
    // A control gives one entry per paragraph or table in it. For a body of a paragraph, a control
    // with 2 paragraphs and 1 table, and a table, paragraphs holds {0, whole}, {1, 0}, {1, 1} and
    // tables holds {1, 0}, {2, whole}. Items of other kinds add nothing.
    const size_t paragraphs = document::count_content_control_paragraphs(*control);
    for (size_t k = 0; k < paragraphs; ++k) index.paragraphs.push_back({i, k});
    const size_t tables = document::collect_content_control_tables(*control).size();
    for (size_t k = 0; k < tables; ++k) index.tables.push_back({i, k});
  }
}

// Call it last, once the entries describe `items` as it now stands, since it declares them
// current.
void stamp(BodyIndex& index, const std::vector<oxml::BodyItem>& items, uint64_t revision) {
  index.built = true;
  index.revision = revision;
  index.items = items.data();
  index.item_count = items.size();
}

// Drops the entries of body item `item` and moves those after it down by one; the
// entries are in body order.
void remove_entries(std::vector<BodyIndexEntry>& entries, size_t item) {
  // With entries for items 0, 1, 1, 3 and item 1 removed, the range covers the two middle entries,
  // 3 becomes 2, and 0, 2 remain. An item without entries gives an empty range, but later ones
  // still move.
  const auto first = std::lower_bound(entries.begin(), entries.end(), item,
                                      [](const BodyIndexEntry& e, size_t at) { return e.item < at; });
  auto last = first;
  while (last != entries.end() && last->item == item) ++last;
  // Runs before the erase, which invalidates `last`.
  for (auto it = last; it != entries.end(); ++it) --it->item;
  entries.erase(first, last);
}

void refresh(BodyIndex& index, const document::WordDocument& document, uint64_t revision) {
  const std::vector<oxml::BodyItem>& items = body_items(document);
  if (matches(index, items, revision)) return;
  index.paragraphs.clear();
  index.tables.clear();
  for (size_t i = 0; i < items.size(); ++i) add_entries(index, i, items[i]);
  items_walked += items.size();
  stamp(index, items, revision);
}

// What an entry names, or null when the body does not hold it there.
const oxml::CT_P* paragraph_at(const std::vector<oxml::BodyItem>& items, const BodyIndexEntry& entry) {
  if (entry.item >= items.size()) return nullptr;
  if (entry.inner == BodyIndex::kWholeItem) return std::get_if<oxml::CT_P>(&items[entry.item]);
  const auto* control = oxml::body_item_control(items[entry.item]);
  return control != nullptr ? document::nth_content_control_paragraph(*control, entry.inner) : nullptr;
}

// Collects the control's tables anew on each call, so the cost grows with that control and not
// with the body.
const oxml::CT_Tbl* table_at(const std::vector<oxml::BodyItem>& items, const BodyIndexEntry& entry) {
  if (entry.item >= items.size()) return nullptr;
  if (entry.inner == BodyIndex::kWholeItem) return std::get_if<oxml::CT_Tbl>(&items[entry.item]);
  const auto* control = oxml::body_item_control(items[entry.item]);
  if (control == nullptr) return nullptr;
  const std::vector<const oxml::CT_Tbl*> tables = document::collect_content_control_tables(*control);
  return entry.inner < tables.size() ? tables[entry.inner] : nullptr;
}

}  // namespace

// Called ahead of an append, so that the index matches the old revision and can be carried over
// afterwards.
void refresh_body_index(BodyIndex& index, const document::WordDocument& document, uint64_t revision) {
  refresh(index, document, revision);
}

void note_body_item_appended(BodyIndex& index, const document::WordDocument& document, uint64_t before,
                             uint64_t after) {
  const std::vector<oxml::BodyItem>& items = body_items(document);
  // The storage may have moved with the append; the length tells the one new item.
  if (!index.built || index.revision != before || items.empty() || index.item_count + 1 != items.size()) return;
  // The new item is last in the body, so adding its entries at the end keeps the lists in order.
  add_entries(index, items.size() - 1, items.back());
  stamp(index, items, after);
}

void note_body_item_removed(BodyIndex& index, const document::WordDocument& document, size_t item, uint64_t before,
                            uint64_t after) {
  const std::vector<oxml::BodyItem>& items = body_items(document);
  // `item` may equal the new length: removing item 4 of 5 leaves 4 items, and 4 is the old last
  // position.
  if (!index.built || index.revision != before || index.item_count != items.size() + 1 || item > items.size()) return;
  remove_entries(index.paragraphs, item);
  remove_entries(index.tables, item);
  stamp(index, items, after);
}

void note_body_blocks_unchanged(BodyIndex& index, const document::WordDocument& document, uint64_t before,
                                uint64_t after) {
  const std::vector<oxml::BodyItem>& items = body_items(document);
  // Only revision and length can be checked here; that no paragraph or table came or went inside a
  // control is the caller's promise.
  if (!index.built || index.revision != before || index.item_count != items.size()) return;
  stamp(index, items, after);
}

uint64_t body_index_items_walked() { return items_walked; }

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
  // A null here means the entry did not fit the body, so the n-th paragraph is sought by walking
  // the body instead.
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
