// The output engine's table reuse cache: body tables laid out by an earlier layout,
// kept with what their layout depended on, so that an unchanged table in the same place
// is shared instead of laid out again.
// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
//
// A table is kept only when it is cache-safe: no retained XML, content controls or
// tracked changes at any level, and every cell paragraph cache-safe
// (block_cache_safety.h), nested tables alike; and, once laid out, no cell paragraph
// numbered or holding floating objects. A hit needs the cheap topology hash first,
// then the whole table model equal, the same text width bit for bit, and the same
// source ids and structure entries of its cell paragraphs, which its items carry.
// When only those ids moved (an insertion or removal before the table), the layout
// still holds: it is taken as a copy given the new ids (retag_cached_table).
#ifndef TAVRO_LAYOUT_CACHE_TABLE_REUSE_CACHE_H_
#define TAVRO_LAYOUT_CACHE_TABLE_REUSE_CACHE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/cache/reuse_queue.h"
#include "layout/flow/source_table.h"
#include "layout/structure/structure_index.h"
#include "layout/table/table_layout.h"
#include "oxml/table/table.h"
#include "text/font_id.h"

namespace tavro::layout {

struct CachedTableLayout {
  std::uint64_t key = 0;            // table_topology_hash
  std::uint64_t cost = 0;           // estimated retained bytes, saturating
  oxml::CT_Tbl table;               // compared in full on a key match
  std::uint64_t width_bits = 0;
  std::vector<SourceId> sources;    // of its cell paragraphs, in layout order
  std::vector<std::optional<ParagraphStructure>> structures;  // their structure entries
  std::vector<std::string> diagnostics;
  std::vector<text::FontId> font_ids;    // what its layout recorded
  std::vector<text::FontId> item_fonts;  // the fonts its cell paragraphs draw with
  std::shared_ptr<const TableLayout> layout;
};

using TableReuseCache = ReuseQueue<CachedTableLayout>;

// Whether the table's model allows keeping its layout (see above).
bool table_is_cache_safe(const oxml::CT_Tbl& table);
// Whether its laid-out form does.
bool table_layout_is_cache_safe(const TableLayout& layout);

// FNV-1a over rows, cells and blocks, with each cell paragraph's content fingerprint.
std::uint64_t table_topology_hash(const oxml::CT_Tbl& table);

struct TableReuseKey {
  const oxml::CT_Tbl* table = nullptr;
  std::uint64_t hash = 0;
  double width = 0;
  std::vector<SourceId> sources;
  std::vector<std::optional<ParagraphStructure>> structures;
};

// The key of a cache-safe body table at `path`, its cell paragraphs' ids found in the
// source table and their structure entries in `structure` (null: none).
TableReuseKey table_reuse_key(const oxml::CT_Tbl& table, double width, const IndexPath& path,
                              const SourceTable& sources, const StructureIndex* structure);

const CachedTableLayout* find_cached_table(const TableReuseCache& cache, const TableReuseKey& key);

// An entry of the same table at the same width whose cell paragraphs had other ids (an
// insertion or removal before it moved them), so that its layout holds but not its
// ids; none when an id of the key is 0.
const CachedTableLayout* find_retaggable_table(const TableReuseCache& cache, const TableReuseKey& key);

// The entry's layout carrying the key's ids: each cell paragraph's runs, structure
// entries (from `structure`, which may be null) and source tree entry take the id of
// the key at the entry's position of that paragraph, nested tables alike.
std::shared_ptr<const TableLayout> retag_cached_table(const CachedTableLayout& entry, const TableReuseKey& key,
                                                      const StructureIndex* structure);

CachedTableLayout make_cached_table(TableReuseKey key, std::shared_ptr<const TableLayout> layout,
                                    std::vector<std::string> diagnostics, std::vector<text::FontId> font_ids);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_TABLE_REUSE_CACHE_H_
