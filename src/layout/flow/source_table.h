// SourceTable: the numbering of every paragraph a layout run can place on a page by a
// small SourceId, which page items, fragments and list contexts carry instead of a
// path into the document; built once from the layout input before anything is laid
// out. SourceKey turns an id back into a place in the document.
// Tested by tests/cpp/layout/flow/source_table_test.cpp.
//
// Ids are one-based and dense, 0 meaning none. The order is the body in document
// order (top-level paragraphs, the paragraphs of tables row by row and cell by cell,
// those of content controls), then every header paragraph (headers in byte order of
// their relationship ids), every footer paragraph, the blocks of the normal footnotes
// and of the normal endnotes.
//
//   SourceTable table = build_source_table(input);
//   SourceId first = table.body_ids[0];            // a top-level paragraph
//   SourceId cell = lookup_source_id(table, SourceStory::body(), {3, 0, 0, 0});
#ifndef TAVRO_LAYOUT_FLOW_SOURCE_TABLE_H_
#define TAVRO_LAYOUT_FLOW_SOURCE_TABLE_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "layout/input/layout_input.h"
#include "layout/paragraph/table_index_paths.h"

namespace tavro::layout {

using SourceId = std::uint32_t;

// The most sources one table holds: ids are 32-bit and 0 means none.
inline constexpr std::uint64_t kMaxSources = 4294967295ULL;

enum class SourceStoryKind : std::uint8_t { Body, Header, Footer, Footnote, Endnote };

struct SourceStory {
  SourceStoryKind kind = SourceStoryKind::Body;
  std::string rel_id;        // Header, Footer
  std::uint32_t note_id = 0;  // Footnote, Endnote (the note's w:id as unsigned)

  static SourceStory body() { return {}; }
  friend bool operator==(const SourceStory&, const SourceStory&) = default;
};

struct SourceKey {
  IndexPath path;
  SourceStory story;
  friend bool operator==(const SourceKey&, const SourceKey&) = default;
};

struct SourceKeyHash {
  std::size_t operator()(const SourceKey& key) const noexcept;
};

struct SourceTable {
  std::vector<SourceKey> keys;     // the key of id n is keys[n - 1]
  std::vector<SourceId> body_ids;  // per top-level body item: its id when a paragraph, else 0
  // Every key but those of top-level body paragraphs.
  std::unordered_map<SourceKey, SourceId, SourceKeyHash> index;
};

// Numbers the sources of the input. Never fails on a real document; a table past
// kMaxSources would be an internal error, which the 32-bit id space cannot reach from
// a package within the reader's limits, so it is checked in debug builds only.
SourceTable build_source_table(const LayoutInput& input);

// The id of the key (story, path); 0 when there is none. Never finds a top-level body
// paragraph: read body_ids for those (body_id_at).
SourceId lookup_source_id(const SourceTable& table, const SourceStory& story, const IndexPath& path);
// The path with one more step.
IndexPath extended_path(const IndexPath& path, std::uint64_t step);

// body_ids[index], or 0 past its end.
SourceId body_id_at(const SourceTable& table, std::size_t index);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_SOURCE_TABLE_H_
