// Tested by tests/cpp/layout/paragraph/tracked_changes_test.cpp.
//
// Every test is a disjunction over the parts of the content, so the walk pushes the
// parts still to be looked at on one stack and answers true at the first part that
// shows a change; the order of the parts changes only how soon it stops.
#include "layout/paragraph/tracked_changes.h"

#include <variant>
#include <vector>

#include "layout/paragraph/inline_items.h"
#include "oxml/content_control/content_control.h"

namespace tavro::layout {

namespace {

using Node = std::variant<const oxml::CT_P*, const oxml::CT_Revision*, const oxml::CT_Sdt*, const oxml::CT_Tbl*, const oxml::CT_Row*, const oxml::CT_Tc*>;

// Decides whether a piece of document content holds a tracked change, by walking its nested parts
// without recursion. The public functions at the end each start a fresh Walk on one node;
// any_change pops a node and hands it to the visit overload for its type, which answers true or
// pushes the parts inside. Text counts when it is reached through a revision record, where this
// test wants at least one byte of plain or deleted text, or any item that is neither text nor a
// comment reference. The stack holds plain pointers into the caller's document, which must stay
// alive and unmodified during the walk.
bool visible(const oxml::CT_R& run) {
  for (const oxml::RunContent& item : run.content) {
    if (const auto* t = std::get_if<oxml::RunText>(&item)) {
      if (!t->value.text.empty()) return true;
    } else if (const auto* d = std::get_if<oxml::RunDeletedText>(&item)) {
      if (!d->value.text.empty()) return true;
    } else if (!std::holds_alternative<oxml::CommentReference>(item)) {
      return true;
    }
  }
  return false;
}

bool run_properties_changed(const oxml::CT_RPr& r) { return r.change.has_value() || !r.revision_markers.empty(); }

// Good for one question: an early true leaves unread nodes on the stack, so each caller builds its
// own Walk.
class Walk {
 public:
  explicit Walk(Node start) { stack_.push_back(start); }

  bool any_change() {
    while (!stack_.empty()) {
      // Copied out before the pop, because pop_back ends the element and visit may grow the stack.
      const Node node = stack_.back();
      stack_.pop_back();
      if (std::visit([&](const auto* n) { return visit(*n); }, node)) return true;
    }
    return false;
  }

 private:
  bool visit(const oxml::CT_P& p) {
    if (p.properties) {
      const oxml::CT_PPr& ppr = *p.properties;
      if (ppr.numbering_revision || ppr.change) return true;
      if (ppr.sect_pr && ppr.sect_pr->change) return true;
      if (ppr.rpr && run_properties_changed(*ppr.rpr)) return true;
    }
    for (const oxml::CT_R& run : p.runs) {
      // Only formatting is tested for these runs. Their text is not looked at, so a paragraph of
      // plain unrevised text gives false.
      if (run.properties && run_properties_changed(*run.properties)) return true;
    }
    for (const oxml::ParagraphRevision& r : p.revisions) stack_.push_back(&r.revision);
    for (const oxml::ParagraphContentControl& c : p.content_controls) stack_.push_back(&*c.control);
    return false;
  }

  bool visit(const oxml::CT_Revision& r) {
    // When the record carries a paragraph, this branch returns before content and nested_revisions
    // are read; what is nested is found through the pushed paragraph instead.
    if (r.content_paragraph) {
      for (const InlineRunItem& item : collect_paragraph_inline_items(**r.content_paragraph, true)) {
        if (visible(*item.run)) return true;
      }
      // Points into the revision itself, not into the temporary listing above, so it stays valid
      // after this call.
      stack_.push_back(&**r.content_paragraph);
      return false;
    }
    if (const auto* runs = std::get_if<oxml::RevisionRuns>(&r.content)) {
      for (const oxml::CT_R& run : *runs->runs) {
        if (visible(run)) return true;
      }
    } else if (!std::holds_alternative<oxml::RevisionMarker>(r.content)) {
      return true;  // prior properties
    }
    for (const oxml::NestedRevision& nested : r.nested_revisions) stack_.push_back(&nested.revision);
    return false;
  }

  bool visit(const oxml::CT_Sdt& control) {
    // The binding must stay a reference: the address pushed has to be that of the control's own
    // record, not of a loop copy.
    for (const auto& [index, revision] : control.revisions) stack_.push_back(&revision);
    for (const oxml::ControlContent& item : control.content) {
      if (const auto* p = std::get_if<oxml::CT_P>(&item)) stack_.push_back(p);
      if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) stack_.push_back(t);
      if (const auto* row = std::get_if<oxml::CT_Row>(&item)) stack_.push_back(row);
      if (const auto* cell = std::get_if<oxml::CT_Tc>(&item)) stack_.push_back(cell);
      if (const auto* s = std::get_if<Box<oxml::CT_Sdt>>(&item)) stack_.push_back(&**s);
    }
    return false;
  }

  bool visit(const oxml::CT_Tbl& table) {
    for (const oxml::TableContentControl& c : table.content_controls) stack_.push_back(&*c.control);
    for (const oxml::CT_Row& row : table.rows) stack_.push_back(&row);
    return false;
  }

  bool visit(const oxml::CT_Row& row) {
    for (const oxml::TableContentControl& c : row.content_controls) stack_.push_back(&*c.control);
    for (const oxml::CT_Tc& cell : row.cells) stack_.push_back(&cell);
    return false;
  }

  bool visit(const oxml::CT_Tc& cell) {
    for (const oxml::CellItem& block : cell.content) {
      if (const auto* p = std::get_if<oxml::CT_P>(&block)) stack_.push_back(p);
      if (const auto* t = std::get_if<oxml::CT_Tbl>(&block)) stack_.push_back(t);
      if (const auto* s = std::get_if<Box<oxml::CT_Sdt>>(&block)) stack_.push_back(&**s);
    }
    return false;
  }

  std::vector<Node> stack_;
};

}  // namespace

bool paragraph_has_tracked_changes(const oxml::CT_P& paragraph) { return Walk(&paragraph).any_change(); }

bool revision_has_effect(const oxml::CT_Revision& revision) { return Walk(&revision).any_change(); }

// A block that is neither a paragraph, a table nor a content control counts as unchanged.
bool block_has_tracked_changes(const oxml::BodyItem& block) {
  if (const auto* p = std::get_if<oxml::CT_P>(&block)) return Walk(p).any_change();
  if (const auto* t = std::get_if<oxml::CT_Tbl>(&block)) return Walk(t).any_change();
  if (const auto* s = oxml::body_item_control(block)) return Walk(s).any_change();
  return false;
}

bool row_has_tracked_changes(const oxml::CT_Row& row) { return Walk(&row).any_change(); }

}  // namespace tavro::layout
