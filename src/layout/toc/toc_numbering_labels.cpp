// Tested by tests/cpp/layout/toc/toc_numbering_labels_test.cpp.
//
// Every step mirrors one of the flow's: the blocks and their sections as block flow
// lists them, a paragraph's properties and label as layout_paragraph makes them, a
// table's cells and their style's paragraph properties as table layout reaches them.
// A label equal to the layout's is the point of this file: anything here that moves a
// counter another way than layout does would put a wrong number in a table of
// contents.
#include "layout/toc/toc_numbering_labels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "layout/flow/body_blocks.h"
#include "layout/flow/source_table.h"
#include "layout/paragraph/detail/style_cache.h"
#include "layout/paragraph/inline_items.h"
#include "layout/paragraph/numbering_index.h"
#include "layout/paragraph/numbering_label.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "layout/paragraph/style_resolution.h"
#include "layout/paragraph/table_index_paths.h"
#include "layout/table/table_style.h"

namespace tavro::layout {
namespace {

// The most columns table layout derives from a first row's spans when a table has no grid.
constexpr std::size_t kTocWalkMaxDerivedColumns = 1024;

using TocWalkBase = std::shared_ptr<const oxml::CT_PPr>;

// One block still to walk: a paragraph (with the table style's paragraph properties of
// its cell), a table (at its nesting depth) or a cell's content control.
struct TocWalkItem {
  const oxml::CT_P* paragraph = nullptr;
  const oxml::CT_Tbl* table = nullptr;
  const oxml::CT_Sdt* control = nullptr;
  IndexPath path;
  TocWalkBase base;
  std::size_t depth = 0;
};

std::uint32_t toc_walk_span(const oxml::CT_Tc& cell) {
  return cell.properties && cell.properties->grid_span ? std::max<std::uint32_t>(*cell.properties->grid_span, 1) : 1;
}

std::size_t toc_walk_column_count(const oxml::CT_Tbl& table, const std::vector<IndexedRow>& rows) {
  if (table.grid && !table.grid->columns.empty()) return table.grid->columns.size();
  std::size_t n = 0;
  if (!rows.empty()) {
    for (const IndexedCell& cell : collect_row_cells(*rows.front().row, rows.front().path)) {
      n += toc_walk_span(*cell.cell);
    }
  }
  return std::clamp<std::size_t>(n, 1, kTocWalkMaxDerivedColumns);
}

// A cell's (or a cell control's) paragraphs, tables and controls, appended in reverse
// so that the stack hands them out in document order.
template <typename Items>
void push_toc_walk_items(const Items& items, const IndexPath& path, const TocWalkBase& base, std::size_t depth,
                         std::vector<TocWalkItem>& out) {
  for (std::size_t j = items.size(); j-- > 0;) {
    TocWalkItem next;
    next.path = path;
    next.path.push_back(j);
    next.base = base;
    next.depth = depth;
    if (const auto* p = std::get_if<oxml::CT_P>(&items[j])) next.paragraph = p;
    if (const auto* t = std::get_if<oxml::CT_Tbl>(&items[j])) next.table = t;
    if (const auto* c = std::get_if<Box<oxml::CT_Sdt>>(&items[j])) next.control = &**c;
    if (next.paragraph || next.table || next.control) out.push_back(std::move(next));
  }
}

class TocListCounterWalk {
 public:
  TocListCounterWalk(const LayoutInput& input, const SourceTable& sources) : input_(input), sources_(sources) {
    if (input.numbering) numbering_.emplace(*input.numbering);
  }

  // False when the paragraph anchors a text box holding a numbered paragraph.
  bool paragraph(const oxml::CT_P& paragraph, SourceId id, const oxml::CT_PPr* base) {
    if (!numbering_) return true;
    const oxml::CT_PPr ppr = resolve_paragraph_properties(paragraph, input_, base, &styles_);
    const std::uint32_t num_id = ppr.num_id.value_or(0);
    if (num_id != 0) {
      if (std::optional<NumberingLabel> label = number_paragraph(*numbering_, num_id, ppr.num_ilvl.value_or(0), counters_)) {
        if (id != 0) contexts_.insert_or_assign(id, std::move(label->context));
      }
    }
    return !anchors_numbered_text_box(paragraph);
  }

  // False as paragraph() is.
  bool table(const oxml::CT_Tbl& top, const IndexPath& top_path) {
    std::vector<TocWalkItem> work;
    TocWalkItem first;
    first.table = &top;
    first.path = top_path;
    work.push_back(std::move(first));
    while (!work.empty()) {
      TocWalkItem next = std::move(work.back());
      work.pop_back();
      if (next.paragraph) {
        const SourceId id = lookup_source_id(sources_, SourceStory::body(), next.path);
        if (!paragraph(*next.paragraph, id, next.base.get())) return false;
      } else if (next.table) {
        // Table layout leaves tables nested deeper than this out.
        if (next.depth > oxml::kMaxTableDepth) continue;
        expand_table(*next.table, next.path, next.depth, work);
      } else if (next.control) {
        push_toc_walk_items(next.control->content, next.path, next.base, next.depth, work);
      }
    }
    return true;
  }

  // Lists whose abstract numbering asks for it start again.
  void section_break() {
    if (input_.numbering) restart_lists_after_break(counters_, *input_.numbering);
  }

  std::unordered_map<SourceId, ListContext>& contexts() { return contexts_; }

 private:
  // The table's cell contents, every cell with its style's paragraph properties, pushed
  // so that they come off the stack row by row and cell by cell.
  void expand_table(const oxml::CT_Tbl& table, const IndexPath& path, std::size_t depth,
                    std::vector<TocWalkItem>& work) {
    const oxml::CT_TblPr effective = effective_table_properties(table, input_.styles);
    const std::vector<IndexedRow> rows = collect_table_rows(table, path);
    const std::size_t columns = toc_walk_column_count(table, rows);
    const std::vector<const oxml::CT_Style*> chain = cell_style_chain(effective, input_.styles);
    const TableLookFlags look = table_look_flags(effective.look);
    std::vector<TocWalkItem> cells;  // in document order
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const oxml::CT_Row& row = *rows[r].row;
      const oxml::CT_TrPr* row_properties = row.properties ? &*row.properties : nullptr;
      std::size_t column = row_properties && row_properties->grid_before ? *row_properties->grid_before : 0;
      const std::string_view row_cnf = row_properties && row_properties->cnf_style
                                           ? std::string_view(*row_properties->cnf_style)
                                           : std::string_view();
      for (const IndexedCell& indexed : collect_row_cells(row, rows[r].path)) {
        const oxml::CT_Tc& cell = *indexed.cell;
        const oxml::CT_TcPr* own = cell.properties ? &*cell.properties : nullptr;
        const std::size_t at = column;
        column += toc_walk_span(cell);
        if (own && own->v_merge == oxml::ST_Merge::Continue) continue;
        const std::string_view cell_cnf =
            own && own->cnf_style ? std::string_view(*own->cnf_style) : std::string_view();
        CellStyleFormat format = cell_style_format(chain, look, {r, rows.size(), at, columns, row_cnf, cell_cnf});
        TocWalkBase base;
        if (format.paragraph_properties) base = std::make_shared<const oxml::CT_PPr>(std::move(*format.paragraph_properties));
        std::vector<TocWalkItem> content;
        push_toc_walk_items(cell.content, indexed.path, base, depth + 1, content);
        cells.insert(cells.end(), std::make_move_iterator(content.rbegin()), std::make_move_iterator(content.rend()));
      }
    }
    work.insert(work.end(), std::make_move_iterator(cells.rbegin()), std::make_move_iterator(cells.rend()));
  }

  // Whether a text box anchored in the paragraph (or in one of its text boxes' paragraphs)
  // holds a paragraph that would be numbered.
  bool anchors_numbered_text_box(const oxml::CT_P& host) {
    std::vector<const oxml::CT_P*> work{&host};
    bool first = true;
    while (!work.empty()) {
      const oxml::CT_P* p = work.back();
      work.pop_back();
      if (!first) {
        const oxml::CT_PPr ppr = resolve_paragraph_properties(*p, input_, nullptr, &styles_);
        if (ppr.num_id.value_or(0) != 0) return true;
      }
      first = false;
      auto add = [&work](const oxml::CT_Drawing& d) {
        if (!d.anchor || !d.anchor->shape) return;
        for (const Box<oxml::CT_P>& inner : d.anchor->shape->text) work.push_back(&*inner);
      };
      for (const InlineRunItem& item : collect_paragraph_inline_items(*p, input_.revision_markup)) {
        for (const oxml::RunContent& content : item.run->content) {
          if (const auto* d = std::get_if<oxml::Drawing>(&content)) add(*d->value);
        }
        for (const oxml::CT_Drawing& d : item.run->alt_drawings) add(d);
      }
    }
    return false;
  }

  const LayoutInput& input_;
  const SourceTable& sources_;
  std::optional<NumberingIndex> numbering_;
  ListCounters counters_;
  detail::StyleCache styles_;
  std::unordered_map<SourceId, ListContext> contexts_;
};

}  // namespace

std::optional<std::vector<std::optional<ListContext>>> walk_body_list_contexts(const LayoutInput& input) {
  const SourceTable sources = build_source_table(input);
  const std::vector<FlowBodyBlock> blocks = list_body_blocks(input.body);
  const std::vector<const oxml::CT_SectPr*> section_of = block_sections(blocks, input.body);
  TocListCounterWalk walk(input, sources);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0 && section_of[i] != section_of[i - 1]) walk.section_break();
    const FlowBodyBlock& block = blocks[i];
    if (block.paragraph) {
      const SourceId id = block.path.size() == 1 ? body_id_at(sources, block.path[0])
                                                 : lookup_source_id(sources, SourceStory::body(), block.path);
      if (!walk.paragraph(*block.paragraph, id, nullptr)) return std::nullopt;
    } else if (!walk.table(*block.table, block.path)) {
      return std::nullopt;
    }
  }
  std::vector<std::optional<ListContext>> by_paragraph;
  std::unordered_map<SourceId, ListContext>& contexts = walk.contexts();
  for (std::size_t i = 0; i < sources.keys.size(); ++i) {
    if (sources.keys[i].story.kind != SourceStoryKind::Body) continue;
    const auto it = contexts.find(static_cast<SourceId>(i + 1));
    by_paragraph.push_back(it == contexts.end() ? std::nullopt : std::optional<ListContext>(std::move(it->second)));
  }
  return by_paragraph;
}

}  // namespace tavro::layout
