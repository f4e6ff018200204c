// Tested by tests/cpp/layout/paragraph/inline_items_test.cpp.
//
// The listing is a depth-first walk over the paragraph's groups kept on an explicit
// stack of tasks: expanding a task lists its parts in document order and pushes them
// in reverse, so that they are popped, and their runs emitted, in document order.
// Every item below a group of the listed paragraph takes that group's reach and
// boundary; the insertion and deletion marks accumulate down the tracked changes.
#include "layout/paragraph/inline_items.h"

#include <algorithm>
#include <variant>

#include "oxml/content_control/content_control.h"

namespace tavro::layout {

namespace {

using oxml::CT_P;
using oxml::CT_R;
using oxml::CT_Revision;
using oxml::CT_Row;
using oxml::CT_Sdt;
using oxml::CT_Tbl;
using oxml::CT_Tc;
using oxml::RevisionKind;

// The group facts that the items below a group take.
struct Context {
  bool inside_group = false;  // false only for the listed paragraph itself
  // Set once, with the four fields after it, by the outermost group a walk enters; groups nested
  // deeper inherit the values unchanged.
  GroupReach mode = GroupReach::Unknown;
  std::uint64_t limit = 0;
  // A boundary b stands before run b of the listed paragraph, and the one equal to the run count
  // stands after the last run.
  std::size_t boundary = 0;
  std::uint8_t hyperlink_scope = 0;
  // The revision's owner without its hyperlink flag; stays empty below a content control.
  std::optional<std::uint64_t> scope_index;
  // These two are set only when revision markup is listed; otherwise they stay false even for
  // inserted runs.
  bool inserted = false;
  bool deleted = false;
};

// Tasks point into the paragraph's own tree, which must stay alive and unmodified during the walk.
// The context is held by value, so what one branch changes never reaches its siblings.
struct ParagraphTask { const CT_P* paragraph; Context context; };
struct RevisionTask { const CT_Revision* revision; Context context; };
struct ControlTask { const CT_Sdt* control; Context context; };
struct TableTask { const CT_Tbl* table; Context context; };
struct RowTask { const CT_Row* row; Context context; };
struct CellTask { const CT_Tc* cell; Context context; };
// direct_index is set only for runs that belong to the listed paragraph itself; emit tells direct
// from grouped runs by it.
struct RunTask { const CT_R* run; Context context; std::optional<std::size_t> direct_index; };
using Task = std::variant<ParagraphTask, RevisionTask, ControlTask, TableTask, RowTask, CellTask, RunTask>;

// A group standing at one run boundary of a paragraph.
struct Group {
  GroupReach mode = GroupReach::Unknown;
  std::uint64_t limit = 0;
  bool is_control = false;
  // Exactly one of control and revision is set, as is_control tells.
  const CT_Sdt* control = nullptr;
  const oxml::ParagraphRevision* revision = nullptr;
};

// A move counts as an insertion where the text arrives and as a deletion where it left.
bool contributes_as_insertion(RevisionKind k) { return k == RevisionKind::Insertion || k == RevisionKind::MoveTo; }
bool contributes_as_deletion(RevisionKind k) { return k == RevisionKind::Deletion || k == RevisionKind::MoveFrom; }

// Reads the revision's owner: without the hyperlink flag it is itself the limit, with the flag the
// remaining bits index the paragraph's hyperlinks.
Group revision_group(const CT_P& paragraph, const oxml::ParagraphRevision& revision, std::size_t boundary) {
  Group g;
  g.revision = &revision;
  if ((revision.owner & oxml::kHyperlinkRevisionOwner) == 0) {
    g.mode = GroupReach::Limit;
    g.limit = revision.owner;
    return g;
  }
  const std::uint64_t h = revision.owner & ~oxml::kHyperlinkRevisionOwner;
  // An index past the hyperlinks leaves the mode Unknown and keeps the access below in range.
  if (h >= paragraph.hyperlinks.size()) return g;  // Unknown
  const oxml::HyperlinkSpan& span = paragraph.hyperlinks[h];
  // A preserved position wins over the span's end. With neither it nor an end at this boundary,
  // the group stays Unknown.
  if (span.preserved_raw_before) {
    g.mode = GroupReach::Limit;
    g.limit = *span.preserved_raw_before;
  } else if (span.run_end == boundary) {
    g.mode = GroupReach::OwnBoundary;
  }
  return g;
}

// Whether a sorts before b among the groups of one boundary.
bool group_before(const Group& a, const Group& b) {
  // Modes rank in the order GroupReach declares them, so reordering that enum reorders the
  // listing.
  if (a.mode != b.mode) return a.mode < b.mode;
  // Limits count only between two Limit groups. At boundary 2, a control (limit 2) and changes
  // with owners 1 and 2 sort as change 1, control, change 2: the control goes first only on a tie.
  if (a.mode == GroupReach::Limit && a.limit != b.limit) return a.limit < b.limit;
  return a.is_control && !b.is_control;
}

// Up to 20 groups by insertion, more by a stable sort; both keep equal groups in order.
void sort_groups(std::vector<Group>& groups) {
  if (groups.size() <= 20) {
    for (std::size_t i = 1; i < groups.size(); ++i) {
      // Swapping only on a strict "before" is what keeps equal groups in their stored order.
      for (std::size_t j = i; j > 0 && group_before(groups[j], groups[j - 1]); --j) std::swap(groups[j], groups[j - 1]);
    }
  } else {
    std::stable_sort(groups.begin(), groups.end(), group_before);
  }
}

// Good for one listing: run moves the collected items out, so each call needs a new Walker.
class Walker {
 public:
  explicit Walker(bool revision_markup) : markup_(revision_markup) {}

  std::vector<InlineRunItem> run(const CT_P& paragraph) {
    stack_.push_back(ParagraphTask{&paragraph, Context{}});
    std::vector<Task> parts;
    while (!stack_.empty()) {
      // The task is taken off the stack first, since pushing its parts may reallocate the stack
      // while expand's references must stay valid.
      Task task = std::move(stack_.back());
      stack_.pop_back();
      if (const auto* run = std::get_if<RunTask>(&task)) {
        emit(*run);
        continue;
      }
      // The buffer is reused between tasks; without the clear, parts of the previous task would be
      // pushed and listed again.
      parts.clear();
      std::visit([&](const auto& t) { expand(t, parts); }, task);
      // Parts A, B, C go on as C, B, A, so A and everything below it is emitted before B is looked
      // at.
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) stack_.push_back(std::move(*it));
    }
    return std::move(items_);
  }

 private:
  void emit(const RunTask& task) {
    InlineRunItem item;
    item.run = task.run;
    // A direct run's boundary is its own index; a grouped run has no index in the listed paragraph
    // and reports the boundary of its outermost group.
    if (task.direct_index) {
      item.origin = InlineOrigin::Direct;
      item.run_index = task.direct_index;
      item.run_boundary = *task.direct_index;
    } else {
      const Context& c = task.context;
      item.origin = InlineOrigin::Grouped;
      item.hyperlink_scope = c.hyperlink_scope;
      item.scope_index = c.scope_index;
      item.mode = c.mode;
      item.limit = c.limit;
      item.run_boundary = c.boundary;
      item.inserted = c.inserted;
      item.deleted = c.deleted;
    }
    items_.push_back(item);
  }

  // Needed only because std::visit must compile for every alternative; run emits run tasks before
  // it gets here.
  void expand(const RunTask&, std::vector<Task>&) {}

  void expand(const ParagraphTask& task, std::vector<Task>& parts) {
    const CT_P& p = *task.paragraph;
    const std::size_t runs = p.runs.size();
    // The groups by boundary, each list in stored order: controls, then changes.
    std::vector<std::pair<std::size_t, Group>> all;
    for (const oxml::ParagraphContentControl& c : p.content_controls) {
      // Groups placed past the last boundary are left out, together with all they hold.
      if (c.run_index > runs) continue;
      Group g;
      g.mode = GroupReach::Limit;
      g.limit = c.run_index;
      g.is_control = true;
      g.control = &*c.control;
      all.emplace_back(c.run_index, g);
    }
    for (const oxml::ParagraphRevision& r : p.revisions) {
      if (r.run_index > runs) continue;
      all.emplace_back(r.run_index, revision_group(p, r, r.run_index));
    }
    // Stability keeps controls ahead of changes and each in stored order, which sort_groups then
    // preserves for groups that compare equal.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Group> here;
    std::size_t next = 0;
    // One pass more than there are runs, so groups after the last run, or in a paragraph without
    // runs, are still listed.
    for (std::size_t b = 0; b <= runs; ++b) {
      here.clear();
      for (; next < all.size() && all[next].first == b; ++next) here.push_back(all[next].second);
      sort_groups(here);
      for (const Group& g : here) {
        Context c = task.context;
        // Only a group of the listed paragraph sets these. If a control at boundary 2 holds a
        // paragraph with a change at its own boundary 0, runs in that change still report boundary
        // 2.
        if (!c.inside_group) {
          c.inside_group = true;
          c.mode = g.mode;
          c.limit = g.limit;
          c.boundary = b;
          if (g.revision != nullptr) {
            c.hyperlink_scope = (g.revision->owner & oxml::kHyperlinkRevisionOwner) != 0 ? 1 : 0;
            c.scope_index = g.revision->owner & ~oxml::kHyperlinkRevisionOwner;
          }
        }
        if (g.is_control) {
          parts.push_back(ControlTask{g.control, c});
        } else {
          parts.push_back(RevisionTask{&g.revision->revision, c});
        }
      }
      if (b < runs) {
        // The index is withheld inside a group, where b counts the runs of a nested paragraph and
        // not of the listed one.
        if (task.context.inside_group) {
          parts.push_back(RunTask{&p.runs[b], task.context, std::nullopt});
        } else {
          parts.push_back(RunTask{&p.runs[b], task.context, b});
        }
      }
    }
  }

  void expand(const RevisionTask& task, std::vector<Task>& parts) {
    const CT_Revision& r = *task.revision;
    // Without markup, a change that is not an insertion or a move's destination is dropped whole,
    // including insertions nested in it.
    if (!markup_ && !contributes_as_insertion(r.kind)) return;
    Context c = task.context;
    if (markup_) {
      // Marks are only ever added: a run in a deletion nested in an insertion carries both.
      c.inserted = c.inserted || contributes_as_insertion(r.kind);
      c.deleted = c.deleted || contributes_as_deletion(r.kind);
    }
    // A content paragraph takes the place of the change's own runs and nested changes, which are
    // then not walked.
    if (contributes_as_insertion(r.kind) && r.content_paragraph) {
      parts.push_back(ParagraphTask{&**r.content_paragraph, c});
      return;
    }
    // Stays null for a marker, which has no runs but may still have nested changes at index 0.
    const std::vector<CT_R>* runs = nullptr;
    if (const auto* held = std::get_if<oxml::RevisionRuns>(&r.content)) {
      runs = &*held->runs;
    } else if (!std::holds_alternative<oxml::RevisionMarker>(r.content)) {
      return;  // prior properties
    }
    const std::size_t n = runs != nullptr ? runs->size() : 0;
    for (std::size_t j = 0; j <= n; ++j) {
      // Changes at index j come before run j. With two runs, index 2 follows both, and a higher
      // index matches no pass and lists nothing.
      for (const oxml::NestedRevision& nested : r.nested_revisions) {
        if (nested.run_index == j) parts.push_back(RevisionTask{&nested.revision, c});
      }
      if (j < n) parts.push_back(RunTask{&(*runs)[j], c, std::nullopt});
    }
  }

  void expand(const ControlTask& task, std::vector<Task>& parts) {
    const CT_Sdt& control = *task.control;
    Context c = task.context;
    // Changes at an index precede the content there; the extra last pass exists only for changes
    // after all content.
    for (std::size_t j = 0; j <= control.content.size(); ++j) {
      for (const auto& [index, revision] : control.revisions) {
        if (index == j) parts.push_back(RevisionTask{&revision, c});
      }
      if (j == control.content.size()) break;
      // Content of a type without a branch here adds no part.
      std::visit(
          [&](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, CT_P>) {
              parts.push_back(ParagraphTask{&item, c});
            } else if constexpr (std::is_same_v<T, CT_Tbl>) {
              parts.push_back(TableTask{&item, c});
            } else if constexpr (std::is_same_v<T, CT_Row>) {
              parts.push_back(RowTask{&item, c});
            } else if constexpr (std::is_same_v<T, CT_Tc>) {
              parts.push_back(CellTask{&item, c});
            } else if constexpr (std::is_same_v<T, CT_R>) {
              parts.push_back(RunTask{&item, c, std::nullopt});
            } else if constexpr (std::is_same_v<T, Box<CT_Sdt>>) {
              parts.push_back(ControlTask{&*item, c});
            }
          },
          control.content[j]);
    }
  }

  void expand(const TableTask& task, std::vector<Task>& parts) {
    const CT_Tbl& table = *task.table;
    // Controls at index i come before row i, and those at the row count after the last row; the
    // cells of a row are handled alike.
    for (std::size_t i = 0; i <= table.rows.size(); ++i) {
      for (const oxml::TableContentControl& c : table.content_controls) {
        if (c.index == i) parts.push_back(ControlTask{&*c.control, task.context});
      }
      if (i < table.rows.size()) parts.push_back(RowTask{&table.rows[i], task.context});
    }
  }

  void expand(const RowTask& task, std::vector<Task>& parts) {
    const CT_Row& row = *task.row;
    for (std::size_t i = 0; i <= row.cells.size(); ++i) {
      for (const oxml::TableContentControl& c : row.content_controls) {
        if (c.index == i) parts.push_back(ControlTask{&*c.control, task.context});
      }
      if (i < row.cells.size()) parts.push_back(CellTask{&row.cells[i], task.context});
    }
  }

  void expand(const CellTask& task, std::vector<Task>& parts) {
    // Blocks other than paragraphs, tables and content controls are passed over.
    for (const oxml::CellItem& block : task.cell->content) {
      if (const auto* p = std::get_if<CT_P>(&block)) {
        parts.push_back(ParagraphTask{p, task.context});
      } else if (const auto* t = std::get_if<CT_Tbl>(&block)) {
        parts.push_back(TableTask{t, task.context});
      } else if (const auto* s = std::get_if<Box<CT_Sdt>>(&block)) {
        parts.push_back(ControlTask{&**s, task.context});
      }
    }
  }

  bool markup_;
  std::vector<Task> stack_;
  std::vector<InlineRunItem> items_;
};

bool is_wrapping_anchor(const oxml::CT_Drawing& drawing) {
  // An anchored drawing with wrap type None does not count, nor does one without an anchor.
  return drawing.anchor && drawing.anchor->wrap != oxml::WrapType::None;
}

bool run_has_wrapping_anchor(const CT_R& run) {
  for (const oxml::RunContent& content : run.content) {
    const auto* d = std::get_if<oxml::Drawing>(&content);
    if (d != nullptr && is_wrapping_anchor(*d->value)) return true;
  }
  // The run's alternative drawings are kept apart from its content and count as well.
  return std::any_of(run.alt_drawings.begin(), run.alt_drawings.end(), is_wrapping_anchor);
}

}  // namespace

std::vector<InlineRunItem> collect_paragraph_inline_items(const CT_P& paragraph, bool revision_markup) {
  if (paragraph.content_controls.empty() && paragraph.revisions.empty()) {
    // Most paragraphs: their own runs only, listed as the walk lists them, without its
    // stack of tasks. Several scans list every paragraph of a document.
    std::vector<InlineRunItem> items(paragraph.runs.size());
    // Only these three fields are written, so the defaults of InlineRunItem must match what emit
    // gives a direct run, the origin included.
    for (std::size_t b = 0; b < items.size(); ++b) {
      items[b].run = &paragraph.runs[b];
      items[b].run_index = b;
      items[b].run_boundary = b;
    }
    return items;
  }
  return Walker(revision_markup).run(paragraph);
}

bool paragraph_has_wrapping_anchor(const CT_P& paragraph, bool revision_markup) {
  if (paragraph.content_controls.empty() && paragraph.revisions.empty()) {
    return std::any_of(paragraph.runs.begin(), paragraph.runs.end(), run_has_wrapping_anchor);
  }
  // Going through the listing makes anchors inside groups count, and those in deletions only when
  // markup is shown.
  const auto items = collect_paragraph_inline_items(paragraph, revision_markup);
  return std::any_of(items.begin(), items.end(), [](const InlineRunItem& i) { return run_has_wrapping_anchor(*i.run); });
}

bool cells_have_wrapping_anchor(std::span<const CT_Tc> cells, bool revision_markup) {
  for (const CT_Tc& cell : cells) {
    for (const oxml::CellItem& block : cell.content) {
      // Only paragraphs standing directly in a cell are examined, not its nested tables or
      // block-level controls.
      const auto* p = std::get_if<CT_P>(&block);
      if (p != nullptr && paragraph_has_wrapping_anchor(*p, revision_markup)) return true;
    }
  }
  return false;
}

}  // namespace tavro::layout
