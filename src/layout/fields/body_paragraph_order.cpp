// Tested by tests/cpp/layout/fields/field_lookups_test.cpp.
#include "layout/fields/body_paragraph_order.h"

#include <variant>

#include "layout/paragraph/table_index_paths.h"

namespace tavro::layout {
namespace {

// A block still to visit: a paragraph, a table, or a block-level control's content.
struct BodyBlock {
  // Exactly one of the three pointers is set, and the walk tells the kind of block by which one it
  // is.
  const oxml::CT_P* paragraph = nullptr;
  const oxml::CT_Tbl* table = nullptr;
  const std::vector<oxml::ControlContent>* control = nullptr;
};

// A template because cell items and control contents are different variants. Any other alternative
// is dropped without a trace.
template <class Item>
void push_body_block(std::vector<BodyBlock>& out, const Item& item) {
  if (const auto* p = std::get_if<oxml::CT_P>(&item)) {
    out.push_back({p, nullptr, nullptr});
  } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
    out.push_back({nullptr, t, nullptr});
  } else if (const auto* c = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
    out.push_back({nullptr, nullptr, &(*c)->content});
  }
}

}  // namespace

// Walks depth first with a last-in, first-out stack, so blocks are pushed in reverse. For a body
// of P1, a table and P2, P1 is popped first, then the table, whose blocks land on top of P2 and so
// come out before it.
std::vector<const oxml::CT_P*> list_body_paragraphs(const oxml::DocumentBody& body) {
  std::vector<const oxml::CT_P*> out;
  std::vector<BodyBlock> work;
  std::vector<BodyBlock> children;
  for (auto item = body.body.items.rbegin(); item != body.body.items.rend(); ++item) {
    // Body items reach their controls through body_item_control, so push_body_block does not serve
    // here.
    if (const auto* p = std::get_if<oxml::CT_P>(&*item)) {
      work.push_back({p, nullptr, nullptr});
    } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&*item)) {
      work.push_back({nullptr, t, nullptr});
    } else if (const auto* control = oxml::body_item_control(*item)) {
      work.push_back({nullptr, nullptr, &control->content});
    }
  }
  while (!work.empty()) {
    // Copied, not referenced: the entry is popped at once and later pushes may move the stack's
    // storage.
    const BodyBlock next = work.back();
    work.pop_back();
    if (next.paragraph != nullptr) {
      out.push_back(next.paragraph);
      continue;
    }
    // One buffer serves all blocks. It collects the children in document order, and the loop below
    // pushes them reversed.
    children.clear();
    if (next.table != nullptr) {
      // Row- and cell-level controls are opened by the listing, at their anchors.
      for (const IndexedRow& row : collect_table_rows(*next.table, {})) {
        for (const IndexedCell& cell : collect_row_cells(*row.row, {})) {
          for (const oxml::CellItem& block : cell.cell->content) push_body_block(children, block);
        }
      }
    } else {
      for (const oxml::ControlContent& block : *next.control) push_body_block(children, block);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) work.push_back(*it);
  }
  return out;
}

}  // namespace tavro::layout
