// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
//
// Tables nest: every walk here keeps its own stack of the tables still to visit.
#include "layout/cache/table_reuse_cache.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <unordered_map>
#include <variant>

#include "layout/cache/block_cache_safety.h"
#include "layout/cache/block_retag.h"
#include "layout/cache/paragraph_reuse_cache.h"
#include "layout/paragraph/table_index_paths.h"
#include "layout/structure/structure_index.h"

namespace tavro::layout {
namespace {

// Judges whether a table and its layout may be cached, builds the key to look it up by, finds a
// cached layout and can renumber a copy of it for a table whose source ids have changed. One key
// from table_reuse_key serves both lookups, retag_cached_table and make_cached_table. Its hash
// only narrows the candidates; the lookups then compare the whole table. The key's source ids
// stand in the order of reuse_visit_table_paragraphs, and retagging pairs old and new ids by that
// position, so the order must stay the same for both.
bool reuse_table_level_is_cache_safe(const oxml::CT_Tbl& table) {
  if (!table.extra_xml.empty() || !table.content_controls.empty()) return false;
  if (table.properties && (table.properties->change || !table.properties->revision_xml.empty())) return false;
  for (const oxml::CT_Row& row : table.rows) {
    if (!row.extra_xml.empty() || !row.content_controls.empty() || row.table_property_exception) return false;
    if (row.properties && (!row.properties->revision_markers.empty() || !row.properties->revision_xml.empty() ||
                           !row.properties->extra_xml.empty())) {
      return false;
    }
    // Only the cell's own extras are tested here; its paragraphs and nested tables are left to
    // table_is_cache_safe.
    for (const oxml::CT_Tc& cell : row.cells) {
      if (!cell.extra_xml.empty() || (cell.properties && !cell.properties->extra_xml.empty())) return false;
    }
  }
  return true;
}

// One FNV-1a step for each byte, lowest first, so the result does not depend on the machine's byte
// order. 258 feeds in 2, then 1, then six zeros.
void reuse_table_hash_u64(std::uint64_t& state, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    state ^= static_cast<std::uint8_t>(value >> (8 * i));
    state *= 0x100000001b3ULL;
  }
}

// The cell paragraphs of a table in the order its layout visits them (row, cell,
// block, nested tables in place), each with its index path.
template <class Visit>
void reuse_visit_table_paragraphs(const oxml::CT_Tbl& top, const IndexPath& top_path, Visit&& visit) {
  // Depth first, in order: a nested table's paragraphs come where it stands.
  struct Pending {
    // Exactly one of the two pointers is set in each item, and the path is that item's own.
    const oxml::CT_P* paragraph = nullptr;
    const oxml::CT_Tbl* table = nullptr;
    IndexPath path;
  };
  std::vector<Pending> work{{nullptr, &top, top_path}};
  while (!work.empty()) {
    Pending next = std::move(work.back());
    work.pop_back();
    if (next.paragraph) {
      visit(*next.paragraph, next.path);
      continue;
    }
    std::vector<Pending> inner;
    for (const IndexedRow& row : collect_table_rows(*next.table, next.path)) {
      for (const IndexedCell& cell : collect_row_cells(*row.row, row.path)) {
        for (std::size_t j = 0; j < cell.cell->content.size(); ++j) {
          // j counts every block of the cell, also those of a kind that is not visited, so the
          // path matches the block's real position.
          IndexPath path = cell.path;
          path.push_back(j);
          if (const auto* p = std::get_if<oxml::CT_P>(&cell.cell->content[j])) {
            inner.push_back({p, nullptr, std::move(path)});
          } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&cell.cell->content[j])) {
            inner.push_back({nullptr, t, std::move(path)});
          }
        }
      }
    }
    // Pushed in reverse because the stack is taken from its end. For a cell with P1, T, P2 the
    // order pushed is P2, T, P1; P1 is visited first, then T is opened and its paragraphs come
    // before P2.
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) work.push_back(std::move(*it));
  }
}

// Not in layout order: nested tables wait until the table around them is done, so P1, T, P2 gives
// P1, P2 and then T's paragraphs. Do not pair these visits with the key's source ids by position.
template <class Visit>
void reuse_visit_laid_out_paragraphs(const TableLayout& top, Visit&& visit) {
  std::vector<const TableLayout*> work{&top};
  while (!work.empty()) {
    const TableLayout* table = work.back();
    work.pop_back();
    for (const TableRowLayout& row : table->rows) {
      for (const TableCellLayout& cell : row.cells) {
        for (const CellBlock& block : cell.blocks) {
          if (const auto* p = std::get_if<LaidOutParagraph>(&block)) visit(*p);
          if (const auto* t = std::get_if<Box<TableLayout>>(&block)) work.push_back(&**t);
        }
      }
    }
  }
}

}  // namespace

bool table_is_cache_safe(const oxml::CT_Tbl& table) {
  std::vector<const oxml::CT_Tbl*> work{&table};
  while (!work.empty()) {
    const oxml::CT_Tbl* next = work.back();
    work.pop_back();
    if (!reuse_table_level_is_cache_safe(*next)) return false;
    for (const oxml::CT_Row& row : next->rows) {
      for (const oxml::CT_Tc& cell : row.cells) {
        for (const oxml::CellItem& item : cell.content) {
          if (const auto* p = std::get_if<oxml::CT_P>(&item)) {
            if (!paragraph_is_cache_safe(*p)) return false;
          } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
            work.push_back(t);
          } else {
            // A cell item that is neither a paragraph nor a table refuses the whole table, at
            // whatever depth it stands.
            return false;
          }
        }
      }
    }
  }
  return true;
}

bool table_layout_is_cache_safe(const TableLayout& layout) {
  bool safe = true;
  // After the first unsafe paragraph the rest are still visited but no longer tested. A layout
  // without paragraphs counts as safe.
  reuse_visit_laid_out_paragraphs(layout, [&](const LaidOutParagraph& p) { safe = safe && laid_out_paragraph_is_cache_safe(p); });
  return safe;
}

// Hashes row, cell and block counts with the paragraph fingerprints; one row with one cell holding
// one paragraph feeds in 1, 1, 1 and the fingerprint. Width and source ids stay out, so a table
// that has merely moved keeps its hash and can be found for retagging.
std::uint64_t table_topology_hash(const oxml::CT_Tbl& table) {
  std::uint64_t state = 0xcbf29ce484222325ULL;
  std::vector<const oxml::CT_Tbl*> work{&table};
  while (!work.empty()) {
    const oxml::CT_Tbl* next = work.back();
    work.pop_back();
    reuse_table_hash_u64(state, next->rows.size());
    for (const oxml::CT_Row& row : next->rows) {
      reuse_table_hash_u64(state, row.cells.size());
      for (const oxml::CT_Tc& cell : row.cells) {
        reuse_table_hash_u64(state, cell.content.size());
        for (const oxml::CellItem& item : cell.content) {
          if (const auto* p = std::get_if<oxml::CT_P>(&item)) reuse_table_hash_u64(state, paragraph_content_fingerprint(*p));
          if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) work.push_back(t);
        }
      }
    }
  }
  return state;
}

TableReuseKey table_reuse_key(const oxml::CT_Tbl& table, double width, const IndexPath& path,
                              const SourceTable& sources, const StructureIndex* structure) {
  TableReuseKey key;
  // Only a pointer: the table must outlive the key's use in the lookups and in make_cached_table,
  // which copies it.
  key.table = &table;
  key.hash = table_topology_hash(table);
  key.width = width;
  reuse_visit_table_paragraphs(table, path, [&](const oxml::CT_P&, const IndexPath& at) {
    const SourceId id = lookup_source_id(sources, SourceStory::body(), at);
    key.sources.push_back(id);
    const ParagraphStructure* entry = structure != nullptr ? structure->find(id) : nullptr;
    // A paragraph without a structure gets an empty slot instead of none, so `structures` and
    // `sources` keep the same length and order.
    key.structures.push_back(entry != nullptr ? std::optional<ParagraphStructure>(*entry) : std::nullopt);
  });
  return key;
}

const CachedTableLayout* find_cached_table(const TableReuseCache& cache, const TableReuseKey& key) {
  const std::uint64_t width_bits = std::bit_cast<std::uint64_t>(key.width);
  return cache.find(key.hash, [&](const CachedTableLayout& entry) {
    // Widths are compared by their bits, so the match is exact and 0.0 differs from -0.0. The
    // cheap tests come before the full comparison of the tables.
    return entry.width_bits == width_bits && entry.sources == key.sources && entry.structures == key.structures &&
           entry.table == *key.table;
  });
}

const CachedTableLayout* find_retaggable_table(const TableReuseCache& cache, const TableReuseKey& key) {
  // Retagging maps each old id to one new id, which an id of 0 shared by several paragraphs would
  // defeat, so a 0 in either list rules out the match.
  if (std::find(key.sources.begin(), key.sources.end(), SourceId{0}) != key.sources.end()) return nullptr;
  const std::uint64_t width_bits = std::bit_cast<std::uint64_t>(key.width);
  return cache.find(key.hash, [&](const CachedTableLayout& entry) {
    // Only the number of ids must agree, not their values. Structures are not compared, because
    // retagging stamps them afresh from the current index.
    return entry.width_bits == width_bits && entry.sources.size() == key.sources.size() &&
           std::find(entry.sources.begin(), entry.sources.end(), SourceId{0}) == entry.sources.end() &&
           entry.table == *key.table;
  });
}

namespace {

// The cell paragraphs of a layout and their source tree entries are walked together:
// the tree has the layout's rows, cells and blocks (table_layout.h), a nested table's
// entry holding a copy of the nested layout's own tree.
void retag_table_layout(TableLayout& layout, const std::unordered_map<SourceId, SourceId>& ids,
                        const StructureIndex* structure) {
  // Each id is looked up once in the old ids, so overlapping ranges do no harm: with 5 to 6 and 6
  // to 7, a 5 becomes 6 and is not moved on to 7. An id outside the map stays as it is.
  const auto moved = [&](SourceId id) {
    const auto it = ids.find(id);
    return it != ids.end() ? it->second : id;
  };
  for (std::size_t r = 0; r < layout.rows.size(); ++r) {
    for (std::size_t c = 0; c < layout.rows[r].cells.size(); ++c) {
      std::vector<CellBlock>& blocks = layout.rows[r].cells[c].blocks;
      std::vector<CellSourceEntry>* entries = r < layout.cell_sources.size() && c < layout.cell_sources[r].size()
                                                  ? &layout.cell_sources[r][c]
                                                  : nullptr;
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        // The bounds checks here and above allow for a source tree shorter than the layout; the
        // entry is then null.
        CellSourceEntry* entry = entries != nullptr && b < entries->size() ? &(*entries)[b] : nullptr;
        if (auto* p = std::get_if<LaidOutParagraph>(&blocks[b])) {
          auto* source = entry != nullptr ? std::get_if<CellSourceEntry::Paragraph>(&entry->value) : nullptr;
          // Without its entry the paragraph's old id is unknown, so its tags are left alone.
          if (source == nullptr) continue;
          source->id = moved(source->id);
          // The entry's id is moved first, since the tags and the structure are both set from the
          // new one.
          assign_block_item_tags(*p, source->id);
          stamp_paragraph_structure(*p, structure, source->id);
        } else if (auto* t = std::get_if<Box<TableLayout>>(&blocks[b])) {
          // The nested layout is retagged before its tree is copied into the parent's entry; the
          // other way round the parent would keep the old ids.
          retag_table_layout(**t, ids, structure);
          if (entry != nullptr && std::holds_alternative<Box<CellSourceTree>>(entry->value)) {
            entry->value = Box<CellSourceTree>((*t)->cell_sources);
          }
        }
      }
    }
  }
}

}  // namespace

std::shared_ptr<const TableLayout> retag_cached_table(const CachedTableLayout& entry, const TableReuseKey& key,
                                                      const StructureIndex* structure) {
  std::unordered_map<SourceId, SourceId> ids;
  for (std::size_t i = 0; i < entry.sources.size() && i < key.sources.size(); ++i) {
    // Ids are paired by position: 5, 6, 7 in the entry and 8, 9, 10 in the key map 5 to 8, 6 to 9
    // and 7 to 10. Of a repeated old id the first pair stays.
    ids.emplace(entry.sources[i], key.sources[i]);
  }
  // The cached layout keeps its own ids, so it can be matched again; only the copy is changed.
  auto copy = std::make_shared<TableLayout>(*entry.layout);
  retag_table_layout(*copy, ids, structure);
  return copy;
}

CachedTableLayout make_cached_table(TableReuseKey key, std::shared_ptr<const TableLayout> layout,
                                    std::vector<std::string> diagnostics, std::vector<text::FontId> font_ids) {
  CachedTableLayout entry;
  entry.key = key.hash;
  // The table is copied, so the entry no longer depends on the document that the key points into.
  entry.table = *key.table;
  entry.width_bits = std::bit_cast<std::uint64_t>(key.width);
  entry.sources = std::move(key.sources);
  entry.structures = std::move(key.structures);
  entry.diagnostics = std::move(diagnostics);
  entry.font_ids = std::move(font_ids);
  std::uint64_t cost = sizeof(CachedTableLayout) + sizeof(TableLayout);
  reuse_visit_laid_out_paragraphs(*layout, [&](const LaidOutParagraph& p) {
    cost = saturating_add(cost, laid_out_paragraph_heap_size(p));
    for (text::FontId id : paragraph_item_fonts(p)) {
      // Each font is kept once, in the order first met.
      if (std::find(entry.item_fonts.begin(), entry.item_fonts.end(), id) == entry.item_fonts.end()) {
        entry.item_fonts.push_back(id);
      }
    }
  });
  // Walks the entry's own copy; the path may start empty because the visitor ignores it. One CT_Tc
  // is added for each paragraph, so a cell without paragraphs adds nothing here.
  reuse_visit_table_paragraphs(entry.table, {}, [&](const oxml::CT_P& p, const IndexPath&) {
    cost = saturating_add(cost, paragraph_source_heap_size(p) + sizeof(oxml::CT_Tc));
  });
  for (const std::string& text : entry.diagnostics) cost = saturating_add(cost, text.capacity() + sizeof(std::string));
  // Counts 4 bytes for each id: 3 fonts, 2 item fonts and 10 sources add 60.
  cost = saturating_add(cost, 4 * (entry.font_ids.size() + entry.item_fonts.size() + entry.sources.size()));
  cost = saturating_add(cost, entry.structures.size() * sizeof(std::optional<ParagraphStructure>));
  entry.cost = cost;
  // Moved last, because the cost and the item fonts above are read through `layout`.
  entry.layout = std::move(layout);
  return entry;
}

}  // namespace tavro::layout
