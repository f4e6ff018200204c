// Tested by tests/cpp/layout/structure/structure_builder_test.cpp.
//
// A paragraph's numbering and outline level are read as paragraph layout and heading
// detection read them (style_resolution.h, heading_detection.h), so that the tree and
// the laid-out paragraphs agree on which paragraphs are list items and headings. Its
// figures are the inline drawings of the same inline-item listing that layout draws,
// hidden runs left out, so that the n-th described object on the lines gets the n-th
// figure.
#include "layout/structure/structure_builder.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "core/unicode.h"
#include "layout/flow/heading_detection.h"
#include "layout/paragraph/inline_items.h"
#include "layout/paragraph/style_resolution.h"
#include "layout/paragraph/table_index_paths.h"
#include "oxml/properties/run_property_overlay.h"

namespace tavro::layout {
namespace {

using document::TextLayoutError;

// Builds the logical structure tree and, in step with it, the index from source paragraphs to node
// ids. The run method takes the flow's blocks in order: numbered paragraphs go through the stack
// of open lists, other paragraphs go straight under the root, and tables are expanded level by
// level. All three routes end in add_paragraph, which creates the paragraph's node and figures and
// records them in the index. Node ids start at 1, so 0 can stand for "none" throughout. A failed
// node creation ends the whole build with that error.
constexpr std::uint32_t kMaxStructureListLevel = 8;

// One entry of the list stack: an open list, the numbering instance and level it
// holds, and its latest item (0 before the first).
struct OpenStructureList {
  std::uint32_t list = 0;
  std::uint32_t num_id = 0;
  std::uint32_t latest_item = 0;
  std::uint32_t level = 0;
};

// What the walk still has to create under a parent: a block, a row or a cell.
struct StructurePending {
  // One of the four pointers is set in each entry, and add_table chooses its branch by which one
  // it is.
  const oxml::CT_P* paragraph = nullptr;
  const oxml::CT_Tbl* table = nullptr;
  const oxml::CT_Row* row = nullptr;
  const oxml::CT_Tc* cell = nullptr;
  IndexPath path;
  bool header = false;  // rows and cells: of a header row
};

// One open level of the table walk: the children still to create under `parent`, with `next` as
// the position of the first one not yet taken.
struct StructureFrame {
  std::uint32_t parent = 0;
  std::vector<StructurePending> items;
  std::size_t next = 0;
};

// The blocks of a cell in document order, content controls opened.
std::vector<StructurePending> structure_cell_blocks(const oxml::CT_Tc& cell, const IndexPath& cell_path) {
  std::vector<StructurePending> out;
  struct StructureControl {
    const oxml::ControlContent* item;
    IndexPath path;
  };
  for (std::size_t j = 0; j < cell.content.size(); ++j) {
    const oxml::CellItem& item = cell.content[j];
    // The index counts every item of the cell, including kinds that give no block, so that the
    // path still matches the item's place in the source.
    IndexPath path = extended_path(cell_path, j);
    if (const auto* p = std::get_if<oxml::CT_P>(&item)) {
      out.push_back({p, nullptr, nullptr, nullptr, std::move(path), false});
    } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
      out.push_back({nullptr, t, nullptr, nullptr, std::move(path), false});
    } else if (const auto* c = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
      std::vector<StructureControl> work;
      // Pushed last to first so that the pops come in document order. The path grows by one index
      // per control: the second item of a control at position 2 of the cell ends in 2, 1.
      for (std::size_t k = (*c)->content.size(); k-- > 0;) work.push_back({&(*c)->content[k], extended_path(path, k)});
      while (!work.empty()) {
        StructureControl next = std::move(work.back());
        work.pop_back();
        if (const auto* inner_p = std::get_if<oxml::CT_P>(next.item)) {
          out.push_back({inner_p, nullptr, nullptr, nullptr, std::move(next.path), false});
        } else if (const auto* inner_t = std::get_if<oxml::CT_Tbl>(next.item)) {
          out.push_back({nullptr, inner_t, nullptr, nullptr, std::move(next.path), false});
        } else if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(next.item)) {
          // The nested control's items land above the siblings still waiting, so they come out
          // first, which keeps document order.
          for (std::size_t k = (*nested)->content.size(); k-- > 0;) {
            work.push_back({&(*nested)->content[k], extended_path(next.path, k)});
          }
        }
      }
    }
  }
  return out;
}

// Serves a single run, which moves the result out. It keeps references to the input and the source
// table, so both must outlive it.
class StructureBuilder {
 public:
  StructureBuilder(const LayoutInput& input, const SourceTable& sources) : input_(input), sources_(sources) {}

  Result<StructureBuild, TextLayoutError> run(std::span<const StructureBlock> blocks) {
    for (const StructureBlock& block : blocks) {
      if (block.table != nullptr) {
        // A list cannot continue across a table: the next numbered paragraph opens a new list even
        // with the same numbering instance.
        lists_.clear();
        TAVRO_TRY(add_table(*block.table, block.path, built_.tree.root));
        continue;
      }
      if (block.paragraph == nullptr) continue;
      const oxml::CT_PPr ppr = resolve_paragraph_properties(*block.paragraph, input_, nullptr, &styles_);
      const SourceId source = source_of(block.path);
      // Numbering id 0 counts as not numbered, the same as a missing id. A numbered paragraph is
      // never asked for its heading level.
      if (ppr.num_id.value_or(0) != 0) {
        // A missing level reads as 0, and a level of 12 would become 8.
        const std::uint32_t level = std::min(ppr.num_ilvl.value_or(0), kMaxStructureListLevel);
        TAVRO_TRY(add_list_paragraph(*block.paragraph, source, *ppr.num_id, level));
      } else {
        lists_.clear();
        const std::uint8_t heading = heading_level(*block.paragraph);
        TAVRO_TRY(add_paragraph(*block.paragraph, source, heading, built_.tree.root, built_.tree.root));
      }
    }
    return std::move(built_);
  }

 private:
  SourceId source_of(const IndexPath& path) const {
    // A path of one index is a top-level body block and is looked up by position; a longer path
    // goes through the general lookup.
    return path.size() == 1 ? body_id_at(sources_, path[0]) : lookup_source_id(sources_, SourceStory::body(), path);
  }

  std::uint8_t heading_level(const oxml::CT_P& paragraph) const {
    const std::optional<std::uint32_t> level = heading_level_of(paragraph, input_.styles);
    // Returns 0 for a paragraph that is no heading, which add_paragraph takes as the plain kind.
    return level ? static_cast<std::uint8_t>(std::min<std::uint32_t>(*level, kMaxHeadingLevel)) : 0;
  }

  Result<std::uint32_t, TextLayoutError> add(StructureNodeKind kind, std::uint8_t level, std::uint32_t parent) {
    return add_structure_node(built_.tree, kind, level, parent);
  }

  // The list steps: find or open the list of (num_id, level), then an item in it
  // holding the paragraph.
  Result<void, TextLayoutError> add_list_paragraph(const oxml::CT_P& paragraph, SourceId source, std::uint32_t num_id,
                                                   std::uint32_t level) {
    std::uint32_t open_under = 0;  // 0: the entry to use is the stack's top
    if (lists_.empty() || lists_.back().num_id != num_id) {
      // Another numbering instance closes every open list, however deep, and starts again at the
      // root.
      lists_.clear();
      open_under = built_.tree.root;
    } else if (level > lists_.back().level) {
      // This item exists already: an entry gets its first item in the same call that pushes it.
      open_under = lists_.back().latest_item;
    } else if (level < lists_.back().level) {
      while (!lists_.empty() && lists_.back().level > level) lists_.pop_back();
      // The lists deeper than the wanted level are closed by now. Levels 2, 0 empty the stack and
      // open a new list at the root; levels 0, 1, 0 stop at the first list and reuse it.
      if (lists_.empty()) {
        open_under = built_.tree.root;
      } else if (lists_.back().level < level) {
        // The wanted level was skipped on the way down: after levels 0, 2, a paragraph of level 1
        // gets a new list inside the latest level 0 item.
        open_under = lists_.back().latest_item;
      }
    }
    if (open_under != 0) {
      TAVRO_ASSIGN_OR_RETURN(const std::uint32_t list, add(StructureNodeKind::ListNode, 0, open_under));
      lists_.push_back({list, num_id, 0, level});
    }
    // Taken after the push, which may move the stack's elements. The stack is not empty here: the
    // branches above either leave a matching top or ask for a new list.
    OpenStructureList& used = lists_.back();
    TAVRO_ASSIGN_OR_RETURN(const std::uint32_t item, add(StructureNodeKind::ListItemNode, 0, used.list));
    used.latest_item = item;
    // The item is also the parent for anchored figures, so they stay in the list item instead of
    // going to the root.
    TAVRO_TRY(add_paragraph(paragraph, source, 0, item, item));
    // Must follow add_paragraph, which replaces the whole index entry and would reset list_item to
    // 0.
    if (ParagraphStructure* entry = source != 0 ? &built_.index.paragraphs[source] : nullptr) entry->list_item = item;
    return Ok();
  }

  // A heading (level > 0) or paragraph node under `parent`, its described pictures
  // under it and its anchored ones with alternative text under `figure_parent`.
  Result<void, TextLayoutError> add_paragraph(const oxml::CT_P& paragraph, SourceId source, std::uint8_t heading,
                                              std::uint32_t parent, std::uint32_t figure_parent) {
    const StructureNodeKind kind = heading > 0 ? StructureNodeKind::HeadingNode : StructureNodeKind::ParagraphNode;
    TAVRO_ASSIGN_OR_RETURN(const std::uint32_t node, add(kind, heading, parent));
    ParagraphStructure entry;
    entry.node = node;
    std::vector<std::string> anchored;
    const oxml::CT_PPr* own = paragraph.properties ? &*paragraph.properties : nullptr;
    const std::optional<std::string> paragraph_style = own != nullptr ? own->style_id : std::nullopt;
    for (const InlineRunItem& item : collect_paragraph_inline_items(paragraph, input_.revision_markup)) {
      const oxml::CT_R& run = *item.run;
      // Resolving styles is put off until the run shows a drawing, and is then done once per run.
      bool hidden_known = false;
      bool hidden = false;
      for (const oxml::RunContent& content : run.content) {
        const auto* drawing = std::get_if<oxml::Drawing>(&content);
        if (drawing == nullptr) continue;
        if (!hidden_known) {
          hidden_known = true;
          hidden = run_is_hidden(paragraph_style, run);
        }
        // Hiding applies to the run as a whole, so its remaining drawings are skipped too.
        if (hidden) break;
        const oxml::CT_Drawing& d = *drawing->value;
        if (d.inline_) {
          const std::string_view alt =
              d.inline_->description ? trim_white_space(*d.inline_->description) : std::string_view();
          // A blank description gives neither a node nor a place in `figures`, which therefore
          // counts described pictures only.
          if (alt.empty()) continue;
          TAVRO_ASSIGN_OR_RETURN(const std::uint32_t figure, add(StructureNodeKind::FigureNode, 0, node));
          // Ids are positions plus one. The node is reached by index because adding nodes may move
          // the vector's elements.
          built_.tree.nodes[figure - 1].alt_text = std::string(alt);
          entry.figures.push_back(figure);
        } else if (d.anchor && d.anchor->description) {
          const std::string_view alt = trim_white_space(*d.anchor->description);
          if (!alt.empty()) anchored.emplace_back(alt);
        }
      }
    }
    // Created after the loop so that anchored figures follow the paragraph's inline ones, keeping
    // their own order.
    for (std::string& alt : anchored) {
      TAVRO_ASSIGN_OR_RETURN(const std::uint32_t figure, add(StructureNodeKind::FigureNode, 0, figure_parent));
      built_.tree.nodes[figure - 1].alt_text = std::move(alt);
      entry.anchored.push_back(figure);
    }
    // Without a source id the nodes stay in the tree, but layout has no key to find them by.
    if (source != 0) built_.index.paragraphs.insert_or_assign(source, std::move(entry));
    return Ok();
  }

  bool run_is_hidden(const std::optional<std::string>& paragraph_style, const oxml::CT_R& run) {
    const std::optional<std::string> run_style = run.properties ? run.properties->style_id : std::nullopt;
    oxml::CT_RPr rpr = resolve_run_style_properties(paragraph_style, run_style, input_.styles, &styles_);
    // Laid over last, so that the run's own properties take precedence over those from styles.
    if (run.properties) oxml::overlay_run_properties(rpr, *run.properties);
    return rpr.vanish.value_or(false);
  }

  // A table under `parent`: rows, cells and the cells' blocks, nested tables included,
  // in document order through an explicit stack of the levels still open.
  Result<void, TextLayoutError> add_table(const oxml::CT_Tbl& table, const IndexPath& path, std::uint32_t parent) {
    std::vector<StructureFrame> stack;
    // The table starts as the single item of a first frame, so outer and nested tables run through
    // the same branch.
    stack.push_back({parent, {StructurePending{nullptr, &table, nullptr, nullptr, path, false}}, 0});
    while (!stack.empty()) {
      StructureFrame& top = stack.back();
      if (top.next == top.items.size()) {
        stack.pop_back();
        continue;
      }
      // Advancing `next` before children are pushed makes the walk resume at the following
      // sibling. The item is moved out because a push may relocate the frame that holds it.
      const StructurePending item = std::move(top.items[top.next++]);
      const std::uint32_t under = top.parent;  // `top` is not used past a push
      if (item.paragraph != nullptr) {
        // Level 0 keeps a paragraph in a cell from becoming a heading, and its anchored figures go
        // under the cell.
        TAVRO_TRY(add_paragraph(*item.paragraph, source_of(item.path), 0, under, under));
      } else if (item.table != nullptr) {
        TAVRO_ASSIGN_OR_RETURN(const std::uint32_t node, add(StructureNodeKind::TableNode, 0, under));
        StructureFrame rows{node, {}, 0};
        bool leading_headers = true;
        for (IndexedRow& row : collect_table_rows(*item.table, item.path)) {
          // Once a row is not a header the flag stays false: header marks of yes, yes, no, yes
          // give two header rows.
          leading_headers = leading_headers && row.row->properties && row.row->properties->header.value_or(false);
          rows.items.push_back({nullptr, nullptr, row.row, nullptr, std::move(row.path), leading_headers});
        }
        stack.push_back(std::move(rows));
      } else if (item.row != nullptr) {
        TAVRO_ASSIGN_OR_RETURN(const std::uint32_t node, add(StructureNodeKind::TableRowNode, 0, under));
        StructureFrame cells{node, {}, 0};
        for (IndexedCell& cell : collect_row_cells(*item.row, item.path)) {
          cells.items.push_back({nullptr, nullptr, nullptr, cell.cell, std::move(cell.path), item.header});
        }
        stack.push_back(std::move(cells));
      } else if (item.cell != nullptr) {
        TAVRO_ASSIGN_OR_RETURN(const std::uint32_t node,
                               add(item.header ? StructureNodeKind::HeaderCellNode : StructureNodeKind::DataCellNode, 0, under));
        // Nested tables among these blocks come back as items of this frame, so all of a cell's
        // content is created before the next cell.
        stack.push_back({node, structure_cell_blocks(*item.cell, item.path), 0});
      }
    }
    return Ok();
  }

  const LayoutInput& input_;
  const SourceTable& sources_;
  detail::StyleCache styles_;
  StructureBuild built_{new_structure_tree(), {}};
  std::vector<OpenStructureList> lists_;
};

}  // namespace

Result<StructureBuild, TextLayoutError> build_structure_tree(std::span<const StructureBlock> blocks,
                                                             const LayoutInput& input, const SourceTable& sources) {
  return StructureBuilder(input, sources).run(blocks);
}

}  // namespace tavro::layout
