// Tested by tests/cpp/layout/flow/source_table_test.cpp.
//
// Tables and content controls are walked with an explicit stack of pending blocks, so
// that a deeply nested table costs no native stack.
#include "layout/flow/source_table.h"

#include <algorithm>
#include <cassert>
#include <variant>

#include "core/fnv1a.h"

namespace tavro::layout {
namespace {

// Numbers the paragraphs of a layout input and answers lookups in that numbering.
// build_source_table walks the body, then headers, footers, footnotes and endnotes, so ids depend
// on the order of these passes. Paragraphs directly in the body go through assign_source_id and
// are recorded in body_ids, while the rest go through intern_source, which also fills the index
// lookup_source_id reads. Both routes append to the same keys vector, whose new size is the id, so
// entries must not be removed or reordered afterwards.
SourceId assign_source_id(SourceTable& table, SourceKey key) {
  assert(table.keys.size() < kMaxSources);
  table.keys.push_back(std::move(key));
  return static_cast<SourceId>(table.keys.size());
}

void intern_source(SourceTable& table, SourceKey key) {
  // A key met again keeps its first id and uses up no number, so the ids stay dense.
  if (table.index.contains(key)) return;
  // The key is stored in both keys and index, so it is copied before the move below.
  SourceKey copy = key;
  SourceId id = assign_source_id(table, std::move(key));
  table.index.emplace(std::move(copy), id);
}

// One block waiting to be numbered, in document order once popped.
struct Pending {
  // One of the three pointers is set. They point into the layout input and own nothing, so the
  // input must stay in place during the walk.
  const oxml::CT_P* paragraph = nullptr;
  const oxml::CT_Tbl* table = nullptr;
  const std::vector<oxml::ControlContent>* control = nullptr;
  IndexPath path;
};

// A block of a cell or of a control's content; anything but a paragraph, a table or a
// control gives no sources.
template <class Item>
void push_block(std::vector<Pending>& work, const Item& item, IndexPath path) {
  if (const auto* p = std::get_if<oxml::CT_P>(&item)) {
    work.push_back({p, nullptr, nullptr, std::move(path)});
  } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
    work.push_back({nullptr, t, nullptr, std::move(path)});
  } else if (const auto* c = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
    work.push_back({nullptr, nullptr, &(*c)->content, std::move(path)});
  }
}

// Numbers the paragraphs of a table or a control's content, depth first in document
// order: the children of an entry are pushed in reverse so they pop in order.
void number_nested(SourceTable& table, Pending root) {
  std::vector<Pending> work;
  work.push_back(std::move(root));
  while (!work.empty()) {
    Pending next = std::move(work.back());
    work.pop_back();
    if (next.paragraph) {
      intern_source(table, {std::move(next.path), SourceStory::body()});
      continue;
    }
    std::vector<Pending> children;
    if (next.table) {
      for (const IndexedRow& row : collect_table_rows(*next.table, next.path)) {
        for (const IndexedCell& cell : collect_row_cells(*row.row, row.path)) {
          // j also counts items that push_block drops, so a step is the item's position in the
          // cell: a paragraph, an unnumbered item and a paragraph give steps 0 and 2.
          std::uint64_t j = 0;
          for (const oxml::CellItem& item : cell.cell->content) push_block(children, item, extended_path(cell.path, j++));
        }
      }
    } else if (next.control) {
      std::uint64_t k = 0;
      for (const oxml::ControlContent& item : *next.control) push_block(children, item, extended_path(next.path, k++));
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) work.push_back(std::move(*it));
  }
}

// Pointers to the map's entries in key order, so that ids do not depend on the map's own iteration
// order. String keys compare character by character, which puts "rId10" before "rId2". The map
// must outlive the result.
template <class Map>
std::vector<const typename Map::value_type*> sorted_by_key(const Map& map) {
  std::vector<const typename Map::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) entries.push_back(&entry);
  std::stable_sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return entries;
}

void number_notes(SourceTable& table, const std::optional<oxml::NotesPart>& notes, SourceStoryKind kind) {
  if (!notes) return;
  for (const oxml::Note& note : notes->notes) {
    // One normal entry admits all notes with its id. Where two of them share an id, their keys
    // coincide and intern_source keeps the numbers of the first.
    bool normal = std::any_of(notes->notes.begin(), notes->notes.end(), [&](const oxml::Note& other) {
      return other.id == note.id && other.note_type == oxml::NoteType::Normal;
    });
    if (!normal) continue;
    SourceStory story{kind, {}, static_cast<std::uint32_t>(note.id)};
    for (std::uint64_t t = 0; t < note.paragraphs.size(); ++t) intern_source(table, {{t}, story});
  }
}

}  // namespace

IndexPath extended_path(const IndexPath& path, std::uint64_t step) {
  IndexPath out = path;
  out.push_back(step);
  return out;
}

std::size_t SourceKeyHash::operator()(const SourceKey& key) const noexcept {
  std::uint64_t hash = fnv1a_64(key.story.rel_id);
  // Takes all eight bytes, lowest first, whatever the machine's byte order. Steps are fed in
  // sequence, so {1, 0} and {0, 1} are different input.
  auto mix = [&](std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
      hash ^= (value >> shift) & 0xFF;
      hash *= kFnv1a64Prime;
    }
  };
  mix(static_cast<std::uint64_t>(key.story.kind));
  mix(key.story.note_id);
  for (std::uint64_t step : key.path) mix(step);
  return static_cast<std::size_t>(hash);
}

SourceTable build_source_table(const LayoutInput& input) {
  SourceTable table;
  const auto& items = input.body.body.items;
  table.body_ids.reserve(items.size());
  for (std::uint64_t i = 0; i < items.size(); ++i) {
    const oxml::BodyItem& item = items[i];
    if (std::holds_alternative<oxml::CT_P>(item)) {
      table.body_ids.push_back(assign_source_id(table, {{i}, SourceStory::body()}));
      continue;
    }
    // Keeps body_ids in step with items: a paragraph, a table with two cell paragraphs and another
    // paragraph give {1, 0, 4}, the cells taking 2 and 3.
    table.body_ids.push_back(0);
    if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
      number_nested(table, {nullptr, t, nullptr, {i}});
    } else if (const auto* c = oxml::body_item_control(item)) {
      number_nested(table, {nullptr, nullptr, &c->content, {i}});
    }
  }
  for (const auto* entry : sorted_by_key(input.headers)) {
    SourceStory story{SourceStoryKind::Header, entry->first, 0};
    for (std::uint64_t t = 0; t < entry->second.paragraphs.size(); ++t) intern_source(table, {{t}, story});
  }
  for (const auto* entry : sorted_by_key(input.footers)) {
    SourceStory story{SourceStoryKind::Footer, entry->first, 0};
    for (std::uint64_t t = 0; t < entry->second.paragraphs.size(); ++t) intern_source(table, {{t}, story});
  }
  number_notes(table, input.footnotes, SourceStoryKind::Footnote);
  number_notes(table, input.endnotes, SourceStoryKind::Endnote);
  return table;
}

SourceId lookup_source_id(const SourceTable& table, const SourceStory& story, const IndexPath& path) {
  auto it = table.index.find(SourceKey{path, story});
  return it == table.index.end() ? 0 : it->second;
}

SourceId body_id_at(const SourceTable& table, std::size_t index) {
  return index < table.body_ids.size() ? table.body_ids[index] : 0;
}

}  // namespace tavro::layout
