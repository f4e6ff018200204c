// Tested by tests/cpp/oxml/comments/comment_marks_test.cpp.
//
// Anchors. An item a paragraph keeps beside its runs stands at (k, b): before run k
// (k equal to the run count: after the last run), after b of the retained fragments
// recorded at k. Retained fragments have only k. Removing runs merges positions: with
// new(k) = k minus the emptied runs before k, the fragments of every old position that
// maps to one new position line up in their old order, so an item at (k, b) lands at
// (new(k), offset(k) + min(b, frag(k))), offset(k) being the fragments of the earlier
// old positions of the same new position. Inserting a run moves everything at its index
// or later up by one. The mapping keeps document order, so no list needs re-sorting for
// the writer; the sorts below only guard models that were built out of order.
#include "oxml/comments/comment_marks.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <variant>

#include "oxml/body/paragraph_helpers.h"

namespace tavro::oxml {
namespace {

bool references_one_of(const RunContent& item, const CommentIdSet& ids) {
  const auto* reference = std::get_if<CommentReference>(&item);
  return reference != nullptr && ids.contains(reference->id);
}

bool is_hyperlink_revision(const ParagraphRevision& revision) {
  return (revision.owner & kHyperlinkRevisionOwner) != 0;
}

size_t hyperlink_of(const ParagraphRevision& revision) {
  return static_cast<size_t>(revision.owner & ~kHyperlinkRevisionOwner);
}

// Where the anchors of a paragraph go once some of its runs are deleted.
class RunRemoval {
 public:
  RunRemoval(const CT_P& paragraph, const std::vector<bool>& emptied)
      : runs_(paragraph.runs.size()), new_index_(runs_ + 1, 0), fragments_(runs_ + 1, 0), offset_(runs_ + 1, 0) {
    for (size_t k = 1; k <= runs_; ++k) new_index_[k] = new_index_[k - 1] + (emptied[k - 1] ? 0 : 1);
    for (const ParagraphFragment& f : paragraph.extra_xml) ++fragments_[clamp(f.run_index)];
    for (size_t k = 1; k <= runs_; ++k)
      offset_[k] = new_index_[k] == new_index_[k - 1] ? offset_[k - 1] + fragments_[k - 1] : 0;
  }

  size_t clamp(size_t k) const { return std::min(k, runs_); }
  size_t run(size_t k) const { return new_index_[clamp(k)]; }
  size_t removed_before(size_t k) const { return clamp(k) - run(k); }
  // The new (run index, fragments before) of an item at (k, b).
  std::pair<size_t, size_t> anchor(size_t k, size_t b) const {
    const size_t c = clamp(k);
    return {new_index_[c], offset_[c] + std::min(b, fragments_[c])};
  }
  template <class T>
  void move(T& run_index, T& before) const {
    std::tie(run_index, before) = anchor(run_index, before);
  }

 private:
  size_t runs_;
  std::vector<size_t> new_index_;  // new(k), k = 0..runs
  std::vector<size_t> fragments_;  // frag(k)
  std::vector<size_t> offset_;     // offset(k)
};

// The spans after the removal, with the new index of each old span (none when dropped),
// before any tracked change has moved.
std::vector<std::optional<size_t>> renumber_hyperlinks(CT_P& paragraph, const RunRemoval& removal) {
  const size_t n = paragraph.runs.size();
  std::vector<HyperlinkSpan> kept;
  std::vector<std::optional<size_t>> new_index;
  for (size_t s = 0; s < paragraph.hyperlinks.size(); ++s) {
    HyperlinkSpan span = std::move(paragraph.hyperlinks[s]);
    const size_t rs = std::min(span.run_start, n);
    const size_t re = std::max(rs, std::min(span.run_end, n));
    // The span's tracked changes at each of its run offsets.
    std::vector<size_t> changes(re - rs + 1, 0);
    bool has_change = false;
    for (const ParagraphRevision& r : paragraph.revisions) {
      if (!is_hyperlink_revision(r) || hyperlink_of(r) != s) continue;
      has_change = true;
      const size_t at = std::clamp(removal.clamp(r.run_index), rs, re) - rs;
      ++changes[at];
    }
    const size_t new_start = removal.run(rs);
    span.run_start = new_start;
    span.run_end = removal.run(re);
    if (span.preserved_raw_before) span.preserved_raw_before = removal.anchor(rs, *span.preserved_raw_before).second;
    for (HyperlinkFragment& f : span.extra_xml) {
      const size_t o = std::min(f.run_offset, re - rs);
      const size_t target = removal.run(rs + o);
      size_t before = std::min(f.revisions_before, changes[o]);
      for (size_t earlier = 0; earlier < o; ++earlier)
        if (removal.run(rs + earlier) == target) before += changes[earlier];
      f.run_offset = target - new_start;
      f.revisions_before = before;
    }
    if (span.run_start < span.run_end || !span.extra_xml.empty() || has_change) {
      new_index.push_back(kept.size());
      kept.push_back(std::move(span));
    } else {
      new_index.push_back(std::nullopt);
    }
  }
  paragraph.hyperlinks = std::move(kept);
  return new_index;
}

void renumber_after_removal(CT_P& paragraph, const std::vector<bool>& emptied) {
  const RunRemoval removal(paragraph, emptied);
  const std::vector<std::optional<size_t>> span_index = renumber_hyperlinks(paragraph, removal);
  for (ParagraphFragment& f : paragraph.extra_xml) f.run_index = removal.run(f.run_index);
  for (CommentRangeMarker& m : paragraph.comment_ranges) removal.move(m.run_index, m.raw_before);
  for (BookmarkMarker& b : paragraph.bookmark_markers) {
    // The emptied runs before a marker are direct runs, which every run sequence counts.
    const size_t removed = removal.removed_before(b.run_index);
    b.projected_run_index -= std::min(removed, b.projected_run_index);
    b.tracked_run_index -= std::min(removed, b.tracked_run_index);
    removal.move(b.run_index, b.raw_before);
  }
  for (ParagraphContentControl& c : paragraph.content_controls) removal.move(c.run_index, c.raw_before);
  for (ParagraphEquation& e : paragraph.equations) removal.move(e.run_index, e.fragment_index);
  for (ParagraphRevision& r : paragraph.revisions) {
    if (is_hyperlink_revision(r)) {
      r.run_index = removal.run(r.run_index);
      const size_t old = hyperlink_of(r);
      // A span with a tracked change always survives.
      if (old < span_index.size() && span_index[old]) r.owner = *span_index[old] | kHyperlinkRevisionOwner;
    } else {
      size_t before = static_cast<size_t>(r.owner);
      removal.move(r.run_index, before);
      r.owner = before;
    }
  }
  const auto by_anchor = [](const auto& a, const auto& b) {
    return std::tie(a.run_index, a.raw_before) < std::tie(b.run_index, b.raw_before);
  };
  std::stable_sort(paragraph.comment_ranges.begin(), paragraph.comment_ranges.end(), by_anchor);
  std::stable_sort(paragraph.content_controls.begin(), paragraph.content_controls.end(), by_anchor);
  size_t k = 0;
  erase_if(paragraph.runs, [&](const CT_R&) { return emptied[k++]; });
}

// Where one old span went when a run was inserted.
struct SpanPlacement {
  size_t first;                 // the span, or the part before the new run
  std::optional<size_t> second;  // the part after the new run of a split span
  bool ended_at_insertion;      // the span ended exactly where the run went in
};

std::vector<SpanPlacement> split_hyperlinks_at(CT_P& paragraph, size_t i) {
  std::vector<HyperlinkSpan> rebuilt;
  std::vector<SpanPlacement> placed;
  for (HyperlinkSpan& span : paragraph.hyperlinks) {
    if (span.run_start >= i) {
      ++span.run_start;
      ++span.run_end;
      placed.push_back({rebuilt.size(), std::nullopt, false});
      rebuilt.push_back(std::move(span));
    } else if (span.run_end > i) {
      const size_t split = i - span.run_start;
      HyperlinkSpan second;
      second.rel_id = span.rel_id;
      second.anchor = span.anchor;
      second.tooltip = span.tooltip;
      second.doc_location = span.doc_location;
      second.extra_attributes = span.extra_attributes;
      second.run_start = i + 1;
      second.run_end = span.run_end + 1;
      std::vector<HyperlinkFragment> before;
      for (HyperlinkFragment& f : span.extra_xml) {
        if (f.run_offset < split) {
          before.push_back(std::move(f));
        } else {
          f.run_offset -= split;
          second.extra_xml.push_back(std::move(f));
        }
      }
      span.extra_xml = std::move(before);
      span.run_end = i;
      placed.push_back({rebuilt.size(), rebuilt.size() + 1, false});
      rebuilt.push_back(std::move(span));
      rebuilt.push_back(std::move(second));
    } else {
      placed.push_back({rebuilt.size(), std::nullopt, span.run_end == i});
      rebuilt.push_back(std::move(span));
    }
  }
  paragraph.hyperlinks = std::move(rebuilt);
  return placed;
}

}  // namespace

CT_R comment_reference_run(int32_t id) {
  CT_R run;
  run.content.push_back(CommentReference{id, 0});
  return run;
}

void insert_comment_reference_run(CT_P& paragraph, size_t index, int32_t id) {
  if (index > paragraph.runs.size()) return;
  const auto raise = [index](size_t& k) {
    if (k >= index) ++k;
  };
  for (CommentRangeMarker& m : paragraph.comment_ranges) raise(m.run_index);
  for (BookmarkMarker& b : paragraph.bookmark_markers) {
    // The new run is a direct run before the marker, which every run sequence counts.
    if (b.run_index >= index) {
      ++b.projected_run_index;
      ++b.tracked_run_index;
    }
    raise(b.run_index);
  }
  for (ParagraphContentControl& c : paragraph.content_controls) raise(c.run_index);
  for (ParagraphRevision& r : paragraph.revisions) raise(r.run_index);
  const std::vector<SpanPlacement> placed = split_hyperlinks_at(paragraph, index);
  for (ParagraphRevision& r : paragraph.revisions) {
    if (!is_hyperlink_revision(r) || hyperlink_of(r) >= placed.size()) continue;
    const SpanPlacement& p = placed[hyperlink_of(r)];
    // A change at the end of a span that ended here stays at its end, before the new run.
    if (p.ended_at_insertion && r.run_index == index + 1) r.run_index = index;
    const size_t span = p.second && r.run_index > index ? *p.second : p.first;
    r.owner = span | kHyperlinkRevisionOwner;
  }
  for (ParagraphFragment& f : paragraph.extra_xml) raise(f.run_index);
  for (ParagraphEquation& e : paragraph.equations) raise(e.run_index);
  paragraph.runs.insert(paragraph.runs.begin() + static_cast<std::ptrdiff_t>(index), comment_reference_run(id));
  // A failed round trip leaves the paragraph as edited above, which writes correctly.
  (void)reparse_paragraph_xml(paragraph);
}

bool remove_comment_references_from_run(CT_R& run, const CommentIdSet& ids) {
  const size_t count = run.content.size();
  // removed[m]: marked items among the first m.
  std::vector<size_t> removed(count + 1, 0);
  for (size_t k = 0; k < count; ++k) removed[k + 1] = removed[k] + (references_one_of(run.content[k], ids) ? 1 : 0);
  if (removed[count] == 0) return false;
  const uint64_t slot = run.properties ? 1 : 0;
  for (uint64_t& position : run.extra_xml_positions) {
    const uint64_t p = position & kRunPositionMask;
    const size_t m = p < slot ? 0 : static_cast<size_t>(std::min<uint64_t>(count, p - slot));
    position = (p - std::min<uint64_t>(p, removed[m])) | (position & kHorizontalRuleBit);
  }
  std::vector<RunContentAttributes> attributes;
  for (RunContentAttributes& a : run.content_attributes) {
    if (a.content_index >= count) {
      attributes.push_back(std::move(a));
    } else if (!references_one_of(run.content[a.content_index], ids)) {
      a.content_index -= removed[a.content_index];
      attributes.push_back(std::move(a));
    }
  }
  run.content_attributes = std::move(attributes);
  erase_if(run.content, [&](const RunContent& item) { return references_one_of(item, ids); });
  return true;
}

void remove_comment_marks_from_paragraph(CT_P& paragraph, const CommentIdSet& ids) {
  if (ids.empty()) return;
  erase_if(paragraph.comment_ranges, [&](const CommentRangeMarker& m) { return ids.contains(m.id); });
  std::vector<bool> emptied(paragraph.runs.size(), false);
  bool any = false;
  for (size_t k = 0; k < paragraph.runs.size(); ++k) {
    CT_R& run = paragraph.runs[k];
    if (remove_comment_references_from_run(run, ids) && run.content.empty() && run.extra_xml.empty() &&
        run.alt_drawings.empty()) {
      emptied[k] = true;
      any = true;
    }
  }
  if (!any) return;
  renumber_after_removal(paragraph, emptied);
  (void)reparse_paragraph_xml(paragraph);
}

namespace {

// One container still to visit; pointers into the model, which the walk does not
// reshape (only paragraphs' own lists and runs' contents change).
using MarkWork = std::variant<CT_P*, CT_Tbl*, CT_Row*, CT_Tc*, CT_Sdt*>;

void push_controls(std::vector<MarkWork>& stack, CompactVector<TableContentControl>& controls) {
  for (TableContentControl& c : controls) stack.emplace_back(&*c.control);
}

void strip_walk(std::vector<MarkWork> stack, const CommentIdSet& ids) {
  while (!stack.empty()) {
    const MarkWork work = stack.back();
    stack.pop_back();
    if (CT_P* const* p = std::get_if<CT_P*>(&work)) {
      remove_comment_marks_from_paragraph(**p, ids);
      for (ParagraphContentControl& c : (*p)->content_controls) stack.emplace_back(&*c.control);
    } else if (CT_Tbl* const* t = std::get_if<CT_Tbl*>(&work)) {
      push_controls(stack, (*t)->content_controls);
      for (CT_Row& row : (*t)->rows) stack.emplace_back(&row);
    } else if (CT_Row* const* r = std::get_if<CT_Row*>(&work)) {
      push_controls(stack, (*r)->content_controls);
      for (CT_Tc& cell : (*r)->cells) stack.emplace_back(&cell);
    } else if (CT_Tc* const* c = std::get_if<CT_Tc*>(&work)) {
      for (CellItem& item : (*c)->content) {
        if (auto* paragraph = std::get_if<CT_P>(&item)) stack.emplace_back(paragraph);
        if (auto* table = std::get_if<CT_Tbl>(&item)) stack.emplace_back(table);
        if (auto* control = std::get_if<Box<CT_Sdt>>(&item)) stack.emplace_back(&**control);
      }
    } else if (CT_Sdt* const* s = std::get_if<CT_Sdt*>(&work)) {
      for (ControlContent& item : (*s)->content) {
        if (auto* paragraph = std::get_if<CT_P>(&item)) stack.emplace_back(paragraph);
        if (auto* table = std::get_if<CT_Tbl>(&item)) stack.emplace_back(table);
        if (auto* row = std::get_if<CT_Row>(&item)) stack.emplace_back(row);
        if (auto* cell = std::get_if<CT_Tc>(&item)) stack.emplace_back(cell);
        if (auto* control = std::get_if<Box<CT_Sdt>>(&item)) stack.emplace_back(&**control);
        // A control's run stays, even empty: its content is not renumbered.
        if (auto* run = std::get_if<CT_R>(&item)) (void)remove_comment_references_from_run(*run, ids);
      }
    }
  }
}

}  // namespace

void strip_comment_markers_in_paragraph(CT_P& paragraph, const CommentIdSet& ids) {
  if (!ids.empty()) strip_walk({&paragraph}, ids);
}

void strip_comment_markers_in_table(CT_Tbl& table, const CommentIdSet& ids) {
  if (!ids.empty()) strip_walk({&table}, ids);
}

void strip_comment_markers_in_inline_items(std::vector<ControlContent>& items, const CommentIdSet& ids) {
  if (ids.empty()) return;
  CT_Sdt holder;
  holder.content = std::move(items);
  strip_walk({&holder}, ids);
  items = std::move(holder.content);
}

void strip_comment_markers_in_blocks(std::vector<BodyItem>& items, const CommentIdSet& ids) {
  if (ids.empty()) return;
  std::vector<MarkWork> stack;
  for (BodyItem& item : items) {
    if (auto* paragraph = std::get_if<CT_P>(&item)) stack.emplace_back(paragraph);
    if (auto* table = std::get_if<CT_Tbl>(&item)) stack.emplace_back(table);
    if (auto* control = body_item_control(item)) stack.emplace_back(control);
  }
  strip_walk(std::move(stack), ids);
}

}  // namespace tavro::oxml
