// Tested by tests/cpp/document/edit/block_navigation_test.cpp.
//
// Every order is one walk with an explicit stack of open containers, so that content
// controls nested to any depth (a model built in memory has no reader's bound) never
// grow the call stack. A frame remembers the next item it will look at and, for tables
// and rows, the next of the content controls placed among their rows or cells; those
// controls are visited before the row or cell at their index, and any placed at or past
// the end after the last one. The walks stop as soon as their visitor says so, so the
// n-th lookups stop at the n-th paragraph. The mutable lookups run the read-only walk
// over the caller's own mutable list and hand back what it found.
#include "document/edit/block_navigation.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "oxml/body/paragraph_helpers.h"
#include "oxml/content_control/content_control.h"

namespace tavro::document {

namespace {

// What an open container of the paragraph walk is, which decides what its items give.
enum class NavigationFrameKind : uint8_t {
  BodyBlocks,     // a story body: paragraphs taken, controls entered, tables skipped
  CellBlocks,     // a cell's blocks: the same rule
  ControlBlocks,  // a control's content at block level: tables entered as well
  ControlRows,    // a control's content among rows: rows and nested controls only
  ControlCells,   // a control's content among cells: cells and nested controls only
  Table,          // a table entered from a control: its rows and row-level controls
  Row,            // a row so entered: its cells and cell-level controls
};

struct NavigationFrame {
  NavigationFrameKind kind;
  const std::vector<oxml::BodyItem>* body = nullptr;
  const oxml::CellContent* cell = nullptr;
  const std::vector<oxml::ControlContent>* control = nullptr;
  const oxml::CT_Tbl* table = nullptr;
  const oxml::CT_Row* row = nullptr;
  size_t next = 0;    // the next item, row or cell
  size_t placed = 0;  // the next of the table's or row's content controls
};

NavigationFrame control_frame(NavigationFrameKind kind, const oxml::CT_Sdt& control) {
  NavigationFrame frame{kind};
  frame.control = &control.content;
  return frame;
}

NavigationFrame cell_frame(const oxml::CellContent& items) {
  NavigationFrame frame{NavigationFrameKind::CellBlocks};
  frame.cell = &items;
  return frame;
}

// The next content control of `controls` due before position `next` of `count`
// (rows or cells), or, once every position is passed, any left over; null when none.
const oxml::CT_Sdt* due_placed_control(const CompactVector<oxml::TableContentControl>& controls, size_t& placed,
                                       size_t next, size_t count) {
  if (placed >= controls.size()) return nullptr;
  if (controls[placed].index > next && next < count) return nullptr;
  return &*controls[placed++].control;
}

NavigationFrame row_frame(const oxml::CT_Row& row) {
  NavigationFrame frame{NavigationFrameKind::Row};
  frame.row = &row;
  return frame;
}

// What a table or row frame opens next: a content control due before the next row or
// cell, else that row or cell (made by `enter`); nothing once both are used up.
template <class Child, class Enter>
std::optional<NavigationFrame> next_placed_frame(NavigationFrame& frame,
                                                 const CompactVector<oxml::TableContentControl>& controls,
                                                 const CompactVector<Child>& children, NavigationFrameKind control_kind,
                                                 Enter&& enter) {
  if (const oxml::CT_Sdt* control = due_placed_control(controls, frame.placed, frame.next, children.size())) {
    return control_frame(control_kind, *control);
  }
  if (frame.next >= children.size()) return std::nullopt;
  return enter(children[frame.next++]);
}

// Visits the paragraphs below `root` in block paragraph order until `visit` returns
// false. Linear in the size of what it passes.
template <typename Visit>
void walk_block_paragraphs(NavigationFrame root, Visit&& visit) {
  using Kind = NavigationFrameKind;
  std::vector<NavigationFrame> stack{root};
  while (!stack.empty()) {
    NavigationFrame& frame = stack.back();
    switch (frame.kind) {
      case Kind::BodyBlocks: {
        if (frame.next >= frame.body->size()) break;
        const oxml::BodyItem& item = (*frame.body)[frame.next++];
        if (const auto* paragraph = std::get_if<oxml::CT_P>(&item)) {
          if (!visit(*paragraph)) return;
        } else if (const auto* control = oxml::body_item_control(item)) {
          stack.push_back(control_frame(Kind::ControlBlocks, *control));
        }
        continue;
      }
      case Kind::CellBlocks: {
        if (frame.next >= frame.cell->size()) break;
        const oxml::CellItem& item = (*frame.cell)[frame.next++];
        if (const auto* paragraph = std::get_if<oxml::CT_P>(&item)) {
          if (!visit(*paragraph)) return;
        } else if (const auto* control = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
          stack.push_back(control_frame(Kind::ControlBlocks, **control));
        }
        continue;
      }
      case Kind::ControlBlocks:
      case Kind::ControlRows:
      case Kind::ControlCells: {
        if (frame.next >= frame.control->size()) break;
        const Kind kind = frame.kind;
        const oxml::ControlContent& item = (*frame.control)[frame.next++];
        if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
          stack.push_back(control_frame(kind, **nested));
        } else if (kind == Kind::ControlBlocks) {
          if (const auto* paragraph = std::get_if<oxml::CT_P>(&item)) {
            if (!visit(*paragraph)) return;
          } else if (const auto* table = std::get_if<oxml::CT_Tbl>(&item)) {
            NavigationFrame entered{Kind::Table};
            entered.table = table;
            stack.push_back(entered);
          }
        } else if (kind == Kind::ControlRows) {
          if (const auto* row = std::get_if<oxml::CT_Row>(&item)) stack.push_back(row_frame(*row));
        } else if (const auto* cell = std::get_if<oxml::CT_Tc>(&item)) {
          stack.push_back(cell_frame(cell->content));
        }
        continue;
      }
      case Kind::Table: {
        const oxml::CT_Tbl& table = *frame.table;
        const std::optional<NavigationFrame> next =
            next_placed_frame(frame, table.content_controls, table.rows, Kind::ControlRows, row_frame);
        if (!next) break;
        stack.push_back(*next);
        continue;
      }
      case Kind::Row: {
        const oxml::CT_Row& row = *frame.row;
        const std::optional<NavigationFrame> next = next_placed_frame(
            frame, row.content_controls, row.cells, Kind::ControlCells,
            [](const oxml::CT_Tc& cell) { return cell_frame(cell.content); });
        if (!next) break;
        stack.push_back(*next);
        continue;
      }
    }
    stack.pop_back();
  }
}

NavigationFrame body_frame(const std::vector<oxml::BodyItem>& items) {
  NavigationFrame frame{NavigationFrameKind::BodyBlocks};
  frame.body = &items;
  return frame;
}

std::vector<const oxml::CT_P*> collect_paragraphs_below(NavigationFrame root) {
  std::vector<const oxml::CT_P*> paragraphs;
  walk_block_paragraphs(root, [&](const oxml::CT_P& paragraph) {
    paragraphs.push_back(&paragraph);
    return true;
  });
  return paragraphs;
}

size_t count_paragraphs_below(NavigationFrame root) {
  size_t count = 0;
  walk_block_paragraphs(root, [&](const oxml::CT_P&) {
    ++count;
    return true;
  });
  return count;
}

// The n-th paragraph below `root`; when there are fewer, null with `n` lowered by the
// number passed.
const oxml::CT_P* nth_paragraph_below(NavigationFrame root, size_t& n) {
  const oxml::CT_P* found = nullptr;
  walk_block_paragraphs(root, [&](const oxml::CT_P& paragraph) {
    if (n == 0) {
      found = &paragraph;
      return false;
    }
    --n;
    return true;
  });
  return found;
}

const oxml::CT_Sdt* block_control(const oxml::BodyItem& item) { return oxml::body_item_control(item); }
const oxml::CT_Sdt* block_control(const oxml::CellItem& item) {
  const auto* control = std::get_if<Box<oxml::CT_Sdt>>(&item);
  return control != nullptr ? &**control : nullptr;
}

// Counting and the n-th lookup take a block list's own items in a plain loop and walk
// only inside its controls: handles count on every use, and most bodies are mostly
// paragraphs, so this keeps the cost of a use near one pass of variant tests.
template <class Items>
size_t count_in_blocks(const Items& items) {
  size_t count = 0;
  for (const auto& item : items) {
    if (std::holds_alternative<oxml::CT_P>(item)) {
      ++count;
    } else if (const oxml::CT_Sdt* control = block_control(item)) {
      count += count_paragraphs_below(control_frame(NavigationFrameKind::ControlBlocks, *control));
    }
  }
  return count;
}

template <class Items>
const oxml::CT_P* nth_in_blocks(const Items& items, size_t n) {
  for (const auto& item : items) {
    if (const auto* paragraph = std::get_if<oxml::CT_P>(&item)) {
      if (n == 0) return paragraph;
      --n;
    } else if (const oxml::CT_Sdt* control = block_control(item)) {
      if (const oxml::CT_P* found =
              nth_paragraph_below(control_frame(NavigationFrameKind::ControlBlocks, *control), n)) {
        return found;
      }
    }
  }
  return nullptr;
}

// Visits the items of type T in a control's content and in the controls nested in it,
// in stored order, until `visit` returns false; false when it stopped early.
template <class T, class Visit>
bool visit_control_items(const oxml::CT_Sdt& control, Visit&& visit) {
  struct Open {
    const std::vector<oxml::ControlContent>* content;
    size_t next;
  };
  std::vector<Open> stack{{&control.content, 0}};
  while (!stack.empty()) {
    Open& open = stack.back();
    if (open.next >= open.content->size()) {
      stack.pop_back();
      continue;
    }
    const oxml::ControlContent& content = (*open.content)[open.next++];
    if (const auto* item = std::get_if<T>(&content)) {
      if (!visit(*item)) return false;
    } else if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(&content)) {
      stack.push_back({&(*nested)->content, 0});
    }
  }
  return true;
}

// Visits the tables of a body in block table order until `visit` returns false: the
// body's own, and those of its controls and their nested controls, not entering tables.
template <class Visit>
void walk_block_tables(const std::vector<oxml::BodyItem>& items, Visit&& visit) {
  for (const oxml::BodyItem& item : items) {
    if (const auto* table = std::get_if<oxml::CT_Tbl>(&item)) {
      if (!visit(*table)) return;
    } else if (const auto* control = oxml::body_item_control(item)) {
      if (!visit_control_items<oxml::CT_Tbl>(*control, visit)) return;
    }
  }
}

}  // namespace

std::vector<const oxml::CT_P*> collect_block_paragraphs(const std::vector<oxml::BodyItem>& items) {
  return collect_paragraphs_below(body_frame(items));
}

std::vector<const oxml::CT_P*> collect_block_paragraphs(const oxml::CellContent& items) {
  return collect_paragraphs_below(cell_frame(items));
}

size_t count_block_paragraphs(const std::vector<oxml::BodyItem>& items) { return count_in_blocks(items); }

size_t count_block_paragraphs(const oxml::CellContent& items) { return count_in_blocks(items); }

const oxml::CT_P* nth_block_paragraph(const std::vector<oxml::BodyItem>& items, size_t n) {
  return nth_in_blocks(items, n);
}

const oxml::CT_P* nth_block_paragraph(const oxml::CellContent& items, size_t n) {
  return nth_in_blocks(items, n);
}

// The walk found the paragraph inside `items`, which the caller holds mutably, so
// giving it back mutable is sound.
oxml::CT_P* nth_block_paragraph_mut(std::vector<oxml::BodyItem>& items, size_t n) {
  return const_cast<oxml::CT_P*>(nth_block_paragraph(std::as_const(items), n));
}

oxml::CT_P* nth_block_paragraph_mut(oxml::CellContent& items, size_t n) {
  return const_cast<oxml::CT_P*>(nth_block_paragraph(std::as_const(items), n));
}

size_t count_content_control_paragraphs(const oxml::CT_Sdt& control) {
  return count_paragraphs_below(control_frame(NavigationFrameKind::ControlBlocks, control));
}

const oxml::CT_P* nth_content_control_paragraph(const oxml::CT_Sdt& control, size_t n) {
  return nth_paragraph_below(control_frame(NavigationFrameKind::ControlBlocks, control), n);
}

std::vector<const oxml::CT_Tbl*> collect_content_control_tables(const oxml::CT_Sdt& control) {
  std::vector<const oxml::CT_Tbl*> tables;
  (void)visit_control_items<oxml::CT_Tbl>(control, [&](const oxml::CT_Tbl& table) {
    tables.push_back(&table);
    return true;
  });
  return tables;
}

const oxml::CT_P* nth_direct_paragraph(const oxml::CellContent& items, size_t n) {
  size_t seen = 0;
  for (const oxml::CellItem& item : items) {
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (paragraph != nullptr && seen++ == n) return paragraph;
  }
  return nullptr;
}

std::vector<const oxml::CT_Tbl*> collect_block_tables(const std::vector<oxml::BodyItem>& items) {
  std::vector<const oxml::CT_Tbl*> tables;
  walk_block_tables(items, [&](const oxml::CT_Tbl& table) {
    tables.push_back(&table);
    return true;
  });
  return tables;
}

oxml::CT_Tbl* nth_block_table_mut(std::vector<oxml::BodyItem>& items, size_t n) {
  const oxml::CT_Tbl* found = nullptr;
  size_t seen = 0;
  walk_block_tables(std::as_const(items), [&](const oxml::CT_Tbl& table) {
    if (seen++ < n) return true;
    found = &table;
    return false;
  });
  return const_cast<oxml::CT_Tbl*>(found);
}

std::vector<const oxml::CT_R*> collect_paragraph_runs(const oxml::CT_P& paragraph) {
  std::vector<const oxml::CT_R*> runs;
  runs.reserve(paragraph.runs.size());
  const auto& controls = paragraph.content_controls;
  size_t placed = 0;
  for (size_t i = 0; i <= paragraph.runs.size(); ++i) {
    // Controls placed at or past the end all come after the last run.
    while (placed < controls.size() && (controls[placed].run_index <= i || i == paragraph.runs.size())) {
      (void)visit_control_items<oxml::CT_R>(*controls[placed++].control, [&](const oxml::CT_R& run) {
        runs.push_back(&run);
        return true;
      });
    }
    if (i < paragraph.runs.size()) runs.push_back(&paragraph.runs[i]);
  }
  return runs;
}

oxml::CT_PPr resolve_style_paragraph_properties(const std::optional<std::string>& style_id,
                                                const oxml::CT_Styles& styles) {
  oxml::CT_PPr resolved;
  if (styles.doc_defaults && styles.doc_defaults->paragraph_properties) {
    oxml::copy_modeled_paragraph_properties(resolved, *styles.doc_defaults->paragraph_properties);
  }
  // Without an id the chain starts at the default paragraph style; a style of another
  // type's token is not one.
  std::string_view start = style_id ? std::string_view(*style_id) : std::string_view();
  if (!style_id) {
    const auto is_default_paragraph_style = [](const oxml::CT_Style& style) {
      return style.style_type == oxml::ST_StyleType::Paragraph && !style.style_type_token && style.is_default;
    };
    const auto found = std::find_if(styles.styles.begin(), styles.styles.end(), is_default_paragraph_style);
    if (found == styles.styles.end()) return resolved;
    start = found->style_id;
  }
  const std::vector<size_t> chain = oxml::style_chain(styles, start);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const oxml::CT_Style& style = styles.styles[*it];
    if (style.paragraph_properties) oxml::copy_modeled_paragraph_properties(resolved, *style.paragraph_properties);
  }
  return resolved;
}

}  // namespace tavro::document
