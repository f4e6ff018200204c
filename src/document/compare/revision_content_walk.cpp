// Tested by tests/cpp/document/revision/revision_content_walk_test.cpp.
#include "document/compare/revision_content_walk.h"

#include <vector>

#include "document/compare/revision_transform.h"

namespace tavro::document {

namespace detail {

namespace {

uint32_t content_walk_first_child(const RevisionScan& scan, uint32_t e, std::string_view local) {
  for (uint32_t c = scan.element(e).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
    if (scan.is_word(c, local)) return c;
  return kNoScannedElement;
}

// An empty range marker between paragraphs: it holds no content, so a join can pass it.
bool content_walk_range_marker(const RevisionScan& scan, uint32_t e) {
  if (!scan.element(e).empty) return false;
  for (const std::string_view name : {"bookmarkStart", "bookmarkEnd", "commentRangeStart", "commentRangeEnd",
                                      "permStart", "permEnd", "proofErr"}) {
    if (scan.is_word(e, name)) return true;
  }
  return false;
}

// A block that keeps a parent from being left without one when a run goes whole.
bool content_walk_block(const RevisionScan& scan, uint32_t e, bool paragraph) {
  return scan.is_word(e, "tbl") || scan.is_word(e, "sdt") || (paragraph && scan.is_word(e, "p"));
}

// Nothing but white space stands between the element's children.
bool content_walk_text_between_blank(const RevisionScan& scan, uint32_t e) {
  const std::string_view source = scan.source();
  size_t cursor = scan.element(e).start_tag_end;
  for (uint32_t c = scan.element(e).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling) {
    if (!revision_ascii_blank(source.substr(cursor, scan.element(c).start - cursor))) return false;
    cursor = scan.element(c).end;
  }
  return revision_ascii_blank(source.substr(cursor, scan.element(e).end_tag_start - cursor));
}

// Every child but the properties goes with the resolution: nothing of the paragraph stays.
// A hyperlink goes when everything inside it goes (the transformation drops it then),
// so hyperlinks are looked into on an explicit stack.
bool content_walk_content_removed(const RevisionScan& scan, const RevisionResolutionContext& context, uint32_t p) {
  std::vector<uint32_t> stack;
  for (uint32_t c = scan.element(p).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
    if (!scan.is_word(c, "pPr")) stack.push_back(c);
  while (!stack.empty()) {
    const uint32_t c = stack.back();
    stack.pop_back();
    if (selected_content_revision(scan, context, c)) {
      if (!is_removing_revision(scan.revision(c)->kind, context.reject)) return false;
      continue;
    }
    if (!(scan.is_word(c, "hyperlink") || scan.is_word(c, "fldSimple")) || !scan.revision_in_subtree(c) || !content_walk_text_between_blank(scan, c))
      return false;
    for (uint32_t g = scan.element(c).first_child; g != kNoScannedElement; g = scan.element(g).next_sibling)
      stack.push_back(g);
  }
  return true;
}

// Appends the joined paragraph that starts with `first` (whose mark goes) to `plan`;
// returns the last paragraph of the run. Range markers between the paragraphs are
// passed. When no paragraph follows to join and the run's whole content goes too, the
// run goes as a whole, provided its parent is a body or a block before it (past range
// markers) or a table or content control after it keeps the parent from being left
// without one.
Result<uint32_t, DocumentError> plan_paragraph_join(const RevisionScan& scan, const RevisionResolutionContext& context,
                                                    uint32_t previous, uint32_t first, RevisionPlan& plan) {
  std::vector<uint32_t> run{first};
  std::vector<uint32_t> passed;  // the run's paragraphs and the markers between them, in order
  std::vector<uint32_t> markers;
  passed.push_back(first);
  // A range's start goes before the joined paragraph and every other marker after it,
  // so that a range keeps all the content it held.
  const auto is_start = [&scan](uint32_t m) { return scan.local_name(m).ends_with("Start"); };
  const auto add_markers = [&](bool starts) {
    for (const uint32_t m : markers)
      if (is_start(m) == starts) plan.add_text(scan.text(m));
  };
  bool dropped = false;
  for (;;) {
    uint32_t next = scan.element(run.back()).next_sibling;
    std::vector<uint32_t> pending;
    while (next != kNoScannedElement && content_walk_range_marker(scan, next)) {
      pending.push_back(next);
      next = scan.element(next).next_sibling;
    }
    if (next == kNoScannedElement || !scan.is_word(next, "p")) {
      // A document body may hold no block at all; other parents need one.
      const uint32_t parent = scan.element(first).parent;
      const bool block_kept = (previous != kNoScannedElement && content_walk_block(scan, previous, true)) ||
                              (next != kNoScannedElement && content_walk_block(scan, next, false)) ||
                              (parent != kNoScannedElement && scan.is_word(parent, "body"));
      bool removed = block_kept;
      for (const uint32_t p : run) removed = removed && content_walk_content_removed(scan, context, p);
      if (removed) {
        dropped = true;
        break;
      }
      if (next == kNoScannedElement) return Err(DocumentError::other("cannot remove the final paragraph mark"));
      return Err(DocumentError::other("paragraph mark removal requires an adjacent paragraph"));
    }
    markers.insert(markers.end(), pending.begin(), pending.end());
    passed.insert(passed.end(), pending.begin(), pending.end());
    passed.push_back(next);
    run.push_back(next);
    if (!paragraph_mark_removed(scan, next, context)) break;
  }
  const uint32_t last = run.back();
  const std::string_view source = scan.source();
  for (size_t i = 1; i < passed.size(); ++i) {
    const size_t from = scan.element(passed[i - 1]).end;
    plan.add_text(source.substr(from, scan.element(passed[i]).start - from));
  }
  if (dropped) {
    add_markers(true);
    add_markers(false);
    for (const uint32_t p : run) plan.add_sub({RevisionTaskKind::Discard, p, false, nullptr, {}});
    return last;
  }
  add_markers(true);
  plan.add_text(scan.start_tag(first));
  if (const uint32_t properties = content_walk_first_child(scan, last, "pPr"); properties != kNoScannedElement)
    plan.add_sub({RevisionTaskKind::Transform, properties, false, nullptr, {}});
  for (const uint32_t p : run) {
    for (uint32_t c = scan.element(p).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling) {
      if (scan.is_word(c, "pPr")) {
        if (p != last) plan.add_sub({RevisionTaskKind::Discard, c, false, nullptr, {}});
        continue;
      }
      plan.add_sub({RevisionTaskKind::Transform, c, false, nullptr, {}});
    }
  }
  // A last paragraph written as <w:p/> has no end tag to take: close the first one's.
  if (scan.element(last).empty) {
    plan.add_made("</" + std::string(scan.qualified_name(first)) + ">");
  } else {
    plan.add_text(scan.end_tag(last));
  }
  add_markers(false);
  return last;
}

}  // namespace

Result<RevisionExpansion, DocumentError> expand_content(RevisionWalk& walk, const RevisionTask& task) {
  const RevisionScan& scan = walk.scan;
  const uint32_t e = task.element;
  if (revision_subtree_untouched(scan, e, task.restoring, task.extra, true)) return std::string(scan.content(e));
  const std::string_view source = scan.source();
  RevisionPlan plan;
  size_t cursor = scan.element(e).start_tag_end;
  uint32_t previous = kNoScannedElement;
  for (uint32_t c = scan.element(e).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling) {
    plan.add_text(source.substr(cursor, scan.element(c).start - cursor));
    if (!task.discarding && scan.is_word(c, "p") && paragraph_mark_removed(scan, c, walk.context)) {
      TAVRO_ASSIGN_OR_RETURN(c, plan_paragraph_join(scan, walk.context, previous, c, plan));
    } else if (revision_subtree_untouched(scan, c, task.restoring, task.extra, false)) {
      plan.add_text(scan.text(c));
    } else {
      plan.add_sub({RevisionTaskKind::Transform, c, task.restoring, task.extra, {}});
    }
    cursor = scan.element(c).end;
    if (!content_walk_range_marker(scan, c)) previous = c;
  }
  plan.add_text(source.substr(cursor, scan.element(e).end_tag_start - cursor));
  return plan;
}

Result<RevisionExpansion, DocumentError> expand_discard(RevisionWalk& walk, const RevisionTask& task) {
  const RevisionScan& scan = walk.scan;
  RevisionPlan plan;
  plan.finish = RevisionFinish::Empty;
  // Children without a revision below them resolve nothing and cannot fail.
  for (uint32_t c = scan.element(task.element).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
    if (scan.revision_in_subtree(c)) plan.add_sub({RevisionTaskKind::Transform, c, false, nullptr, {}});
  if (plan.subs.empty()) return std::string();
  return plan;
}

}  // namespace detail

Result<std::string, DocumentError> keep_element_content(const RevisionScan& scan, uint32_t element,
                                                        RevisionResolutionContext& context, bool restoring,
                                                        const InheritedDeclarations& extra) {
  return detail::run_revision_task(scan, context, detail::RevisionTaskKind::Content, element, restoring, extra);
}

bool paragraph_mark_removed(const RevisionScan& scan, uint32_t paragraph, const RevisionResolutionContext& context) {
  if (!scan.element(paragraph).revision_below) return false;
  const uint32_t properties = detail::content_walk_first_child(scan, paragraph, "pPr");
  if (properties == kNoScannedElement) return false;
  const uint32_t mark = detail::content_walk_first_child(scan, properties, "rPr");
  if (mark == kNoScannedElement) return false;
  for (uint32_t c = scan.element(mark).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling) {
    if (detail::selected_content_revision(scan, context, c) &&
        is_removing_revision(scan.revision(c)->kind, context.reject))
      return true;
  }
  return false;
}

Result<void, DocumentError> transform_children_discarding(const RevisionScan& scan, uint32_t element,
                                                          RevisionResolutionContext& context) {
  TAVRO_TRY(detail::run_revision_task(scan, context, detail::RevisionTaskKind::Discard, element, false, nullptr));
  return Ok{};
}

}  // namespace tavro::document
