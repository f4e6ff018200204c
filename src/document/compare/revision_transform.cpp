// Tested by tests/cpp/document/revision/revision_transform_test.cpp.
//
// transform_revision_element's decision for one element, in order: a selected revision
// goes (removing kinds, markers, accepted property changes), is unwrapped (retaining
// kinds) or gives way to its prior properties (rejected property changes standing
// alone); an unselected element may be replaced as the owner of rejected property
// changes, disappear as a run or row marked removed, lose its numbering reference, or
// be copied with its content walked, its tags redeclared and renamed, and emptied
// property containers dropped. The driver below runs those decisions as tasks on an
// explicit stack (detail/revision_plan.h).
#include "document/compare/revision_transform.h"

#include <utility>

#include "document/compare/revision_content_walk.h"
#include "document/compare/revision_property_changes.h"
#include "xml/attributes.h"
#include "xml/reader.h"

namespace tavro::document {

namespace detail {

namespace {

// Rewrites an element's source text with the selected revisions resolved, as a depth-first
// evaluation on a heap vector of these frames in place of recursive calls. Expanding a task gives
// either finished text or a plan; a plan becomes a frame whose pieces are taken in order, and a
// finished text is handed to the frame beneath until the bottom frame's text is the result. The
// decisions share one walk: its scan is read, while the context's resolved set grows as revisions
// are handled. The functions after the driver are the tree tests and tag edits that the decisions
// rest on.
struct RevisionFrame {
  RevisionPlan plan;
  bool discarding = false;  // the frame's text is dropped: so is every sub-task's
  // Index of the next piece. It moves on before the piece is handled, so a frame that waited for a
  // sub-frame resumes with the piece after it.
  size_t next = 0;
  std::string out;                     // Concat
  std::vector<std::string> collected;  // the other rules: one text per sub-task
};

Result<RevisionExpansion, DocumentError> expand_revision_task(RevisionWalk& walk, const RevisionTask& task) {
  switch (task.kind) {
    case RevisionTaskKind::Transform: return expand_transform(walk, task);
    case RevisionTaskKind::Content: return expand_content(walk, task);
    case RevisionTaskKind::Discard: return expand_discard(walk, task);
    case RevisionTaskKind::KeptOwnerChildren: return expand_kept_owner_children(walk, task);
  }
  // A kind without a case above is treated as a Transform.
  return expand_transform(walk, task);
}

void deliver_revision_text(RevisionFrame& frame, std::string text) {
  switch (frame.plan.finish) {
    case RevisionFinish::Concat:
      // A frame whose text so far is empty takes the child's over: a chain of unwrapped
      // wrappers then moves its text up instead of copying it at every level.
      if (frame.out.empty()) {
        frame.out = std::move(text);
      } else {
        frame.out += text;
      }
      return;
    // The sub-task has run all the same: its errors end the call and its entries in the resolved
    // set stay, although its text is dropped.
    case RevisionFinish::Empty: return;
    case RevisionFinish::CleanupWrap:
    case RevisionFinish::WrapUnlessEmpty:
    // Texts stay separate and in sub-task order, because finish_revision_frame picks some of them
    // by position.
    case RevisionFinish::OwnerReplace: frame.collected.push_back(std::move(text)); return;
  }
}

// Moves text out of the frame, so it is called once per frame, after the last piece and just
// before the frame is popped.
Result<std::string, DocumentError> finish_revision_frame(RevisionFrame& frame) {
  RevisionPlan& plan = frame.plan;
  switch (plan.finish) {
    case RevisionFinish::Concat: return std::move(frame.out);
    case RevisionFinish::Empty: return std::string();
    case RevisionFinish::CleanupWrap: {
      // Relies on one delivered text: a CleanupWrap plan must have a sub-task, as the one
      // expand_transform makes has for the element's content.
      std::string& content = frame.collected.front();
      if (revision_ascii_blank(content)) {
        if (!plan.keep_when_blank) return std::string();
        // Written as the side that keeps it has it: a hyperlink or simple field without
        // children is an empty-element tag, and the kept revision left nothing inside.
        if (plan.blank_as_empty_tag && plan.head.ends_with('>')) {
          // Swaps the closing '>' for "/>" and leaves the tail out. expand_transform returns an
          // empty element before it sets this flag, so the head it passes on is that of an element
          // with an end tag.
          return plan.head.substr(0, plan.head.size() - 1) + "/>";
        }
      }
      return plan.head + content + plan.tail;
    }
    case RevisionFinish::WrapUnlessEmpty: {
      std::string joined;
      for (const std::string& s : frame.collected) joined += s;
      // When no sub-task left any text, the tags go too.
      if (joined.empty()) return std::string();
      return plan.head + joined + plan.tail;
    }
    case RevisionFinish::OwnerReplace:
      // The two texts are neighbours in sub-task order, starting at value_slot, so the plan must
      // have added both sub-tasks in that order.
      return finish_owner_replacement(plan, std::move(frame.collected[plan.value_slot]),
                                      std::move(frame.collected[plan.value_slot + 1]));
  }
  return std::string();
}

}  // namespace

Result<std::string, DocumentError> run_revision_task(RevisionWalk& walk, RevisionTask task) {
  TAVRO_ASSIGN_OR_RETURN(RevisionExpansion first, expand_revision_task(walk, task));
  // Text at once needs no frame; untouched elements end here.
  if (auto* text = std::get_if<std::string>(&first)) return std::move(*text);
  const auto frame_of = [](RevisionExpansion& expanded, bool discarding) {
    RevisionFrame frame{std::get<RevisionPlan>(std::move(expanded))};
    // An Empty frame throws its text away, so everything under it counts as discarded, even when
    // the task that led to it did not.
    frame.discarding = discarding || frame.plan.finish == RevisionFinish::Empty;
    return frame;
  };
  std::vector<RevisionFrame> stack;
  stack.push_back(frame_of(first, task.discarding));
  for (;;) {
    // Fetched anew on each turn, since the push below may reallocate the vector and move the
    // frames.
    RevisionFrame& frame = stack.back();
    if (frame.next < frame.plan.pieces.size()) {
      RevisionPiece& piece = frame.plan.pieces[frame.next++];
      // A negative index marks literal text: made when it is not empty, otherwise a view. It goes
      // into out, which finish_revision_frame reads for Concat alone, so literal pieces have no
      // effect under the other rules.
      if (piece.sub < 0) {
        frame.out += piece.made.empty() ? piece.view : std::string_view(piece.made);
        continue;
      }
      RevisionTask& sub = frame.plan.subs[static_cast<size_t>(piece.sub)];
      // Set before the expansion, which reads the flag and passes it on to the tasks it creates.
      sub.discarding = sub.discarding || frame.discarding;
      TAVRO_ASSIGN_OR_RETURN(RevisionExpansion expanded, expand_revision_task(walk, sub));
      if (auto* text = std::get_if<std::string>(&expanded)) {
        deliver_revision_text(frame, std::move(*text));
      } else {
        const bool discarding = sub.discarding;
        stack.push_back(frame_of(expanded, discarding));  // `frame` and `sub` are stale now
      }
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string done, finish_revision_frame(frame));
    stack.pop_back();
    if (stack.empty()) return done;
    deliver_revision_text(stack.back(), std::move(done));
  }
}

// True when the source bytes can be copied whole. Three things prevent that: a revision in the
// subtree, selected or not; inherited declarations that still have to be written on a start tag;
// and deleted text to be renamed while restoring. With content_only a revision that is the element
// itself does not count, just those below it.
bool revision_subtree_untouched(const RevisionScan& scan, uint32_t e, bool restoring,
                                const InheritedDeclarations& extra, bool content_only) {
  const ScannedElement& el = scan.element(e);
  const bool revisions = content_only ? el.revision_below : scan.revision_in_subtree(e);
  return !revisions && (!extra || extra->empty()) && !(restoring && el.deleted_text_in_subtree);
}

Result<RevisionExpansion, DocumentError> expand_transform(RevisionWalk& walk, const RevisionTask& task) {
  const RevisionScan& scan = walk.scan;
  const uint32_t e = task.element;
  if (revision_subtree_untouched(scan, e, task.restoring, task.extra, false)) return std::string(scan.text(e));
  const bool reject = walk.context.reject;
  const std::span<const RevisionNamespaceDeclaration> own = scan.own_declarations(e);

  if (walk.selected(e)) {
    walk.context.resolved.insert(e);
    const RevisionAttributes& revision = *scan.revision(e);
    if (!is_content_revision(revision.kind)) {
      // Looked up before the direction is tested, so a change record whose lookup fails ends the
      // call on acceptance as well as on rejection.
      TAVRO_ASSIGN_OR_RETURN(uint32_t prior, find_prior_properties(scan, e, revision.kind));
      if (!reject) return std::string();
      RevisionPlan plan;
      // The prior properties lose the change element around them, so the declarations made on its
      // tag are handed down with the inherited ones.
      plan.add_sub({RevisionTaskKind::Transform, prior, false, merge_inherited_declarations(task.extra, own), {}});
      return plan;
    }
    const uint32_t parent = scan.element(e).parent;
    // A content revision directly inside one of these containers marks the run, row or numbering
    // around it and holds nothing to unwrap. It goes in both directions; what it means for its
    // owner is decided through selected_markers when the owner is expanded.
    if (parent != kNoScannedElement) {
      const std::string_view owner = scan.local_name(parent);
      if (owner == "rPr" || owner == "trPr" || owner == "numPr") return std::string();
    }
    if (is_removing_revision(revision.kind, reject)) {
      return expand_discard(walk, {RevisionTaskKind::Discard, e, false, nullptr, {}, {}, true});
    }
    // The revision's own tags vanish here, so its declarations travel with the content. Restoring
    // follows the direction: rejecting keeps the content of a deletion, whose delText has to
    // become t, while accepting keeps that of an insertion, which needs no renaming.
    return expand_content(walk, {RevisionTaskKind::Content, e, reject, merge_inherited_declarations(task.extra, own),
                                 {}, {}, task.discarding});
  }

  // Rejection is settled at the owner because the owner as a whole is replaced. On acceptance no
  // pairs are needed: a selected change is dropped by the branch above when the walk reaches it.
  if (reject) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<PropertyChangePair> pairs, selected_property_changes(scan, e, walk.context));
    if (!pairs.empty()) {
      std::vector<PropertyChangePairIndices> indices;
      for (const PropertyChangePair& p : pairs) indices.push_back({p.change, p.prior});
      return expand_owner_replacement(walk, task, indices);
    }
  }

  const std::vector<uint32_t> markers = selected_markers(scan, e, walk.context);
  // One removing marker is enough. A row marked both inserted and deleted goes in either
  // direction: accepting removes it for the deletion, rejecting for the insertion.
  bool removed = false;
  for (const uint32_t m : markers) removed = removed || is_removing_revision(scan.revision(m)->kind, reject);
  if (removed) {
    if (scan.local_name(e) != "numPr") {
      return expand_discard(walk, {RevisionTaskKind::Discard, e, false, nullptr, {}, {}, true});
    }
    // A numPr is not discarded whole: its markers are, and the children that
    // expand_kept_owner_children returns stay inside the old tags. If nothing comes back, the tags
    // are not written either.
    RevisionPlan plan;
    plan.finish = RevisionFinish::WrapUnlessEmpty;
    plan.head = std::string(scan.start_tag(e));
    plan.tail = std::string(scan.end_tag(e));
    for (const uint32_t m : markers) {
      walk.context.resolved.insert(m);
      plan.add_sub({RevisionTaskKind::Discard, m, false, nullptr, {}});
    }
    // The start tag above is copied unchanged, so the inherited declarations go on to the kept
    // children instead.
    plan.add_sub({RevisionTaskKind::KeptOwnerChildren, e, false, task.extra, markers});
    return plan;
  }

  const bool deleted_text = task.restoring && scan.is_word(e, "delText");
  const std::span<const RevisionNamespaceDeclaration> extra =
      task.extra ? std::span<const RevisionNamespaceDeclaration>(*task.extra) : std::span<const RevisionNamespaceDeclaration>();
  std::string head = redeclare_namespaces(scan.start_tag(e), own, extra);
  if (deleted_text) head = rename_deleted_text_tag(head, scan.qualified_name(e));
  // An empty element has no content to walk and no end tag; its start tag is the whole text.
  if (scan.element(e).empty) return head;
  std::string tail(scan.end_tag(e));
  if (deleted_text) tail = rename_deleted_text_tag(tail, scan.qualified_name(e));

  // Singles out property containers that the resolution itself may empty. One that was blank in
  // the source and holds no selected revision takes the ordinary path and stays.
  bool cleanup = false;
  const std::string_view local = scan.local_name(e);
  if (local == "pPr" || local == "rPr" || local == "trPr" || local == "numPr") {
    for (uint32_t c = scan.element(e).first_child; c != kNoScannedElement && !cleanup; c = scan.element(c).next_sibling) {
      const RevisionAttributes* r = scan.revision(c);
      cleanup = (local == "pPr" && r != nullptr && r->kind == RevisionElementKind::ParagraphPropertyChange &&
                 walk.selected(c)) ||
                contains_selected_marker(scan, c, walk.context);
    }
  }

  const RevisionTask content{RevisionTaskKind::Content, e, task.restoring, task.extra, {}, {}, task.discarding};
  if (scan.is_word(e, "tbl") && table_loses_all_rows(scan, e, walk.context)) {
    // The content is still walked under an Empty frame, so that the revisions in the lost rows are
    // recorded as resolved.
    RevisionPlan plan;
    plan.finish = RevisionFinish::Empty;
    plan.add_sub(content);
    return plan;
  }
  // A hyperlink or simple field holds its revisions inside (a revision element admits
  // neither): one that resolution leaves without content goes with it, as its runs did.
  // One left blank by revisions that all stay was blank on that side too (an empty one
  // is written with an empty revision inside), so it stays.
  const bool hyperlink = scan.is_word(e, "hyperlink") || scan.is_word(e, "fldSimple");
  if (cleanup || hyperlink) {
    RevisionPlan plan;
    plan.finish = RevisionFinish::CleanupWrap;
    if (hyperlink) {
      plan.keep_when_blank = !contains_selected_removal(scan, e, walk.context);
      plan.blank_as_empty_tag = true;
    } else {
      // A container whose start tag carries something is kept though blank. The source tag is
      // read, not head, so declarations added by redeclare_namespaces do not keep it.
      TAVRO_ASSIGN_OR_RETURN(bool attributes, start_tag_has_attributes(scan.start_tag(e)));
      plan.keep_when_blank = attributes || !own.empty();
    }
    plan.head = std::move(head);
    plan.tail = std::move(tail);
    plan.add_sub(content);
    return plan;
  }
  // The content's own plan, framed by the tags: one frame per element level.
  TAVRO_ASSIGN_OR_RETURN(RevisionExpansion walked, expand_content(walk, content));
  if (auto* text = std::get_if<std::string>(&walked)) return head + *text + tail;
  RevisionPlan& plan = std::get<RevisionPlan>(walked);
  // Pieces refer to sub-tasks by index into subs, so putting one in front disturbs none of them.
  // The tags reach the result only under Concat, which the content's plan must therefore use.
  plan.pieces.insert(plan.pieces.begin(), RevisionPiece{-1, {}, std::move(head)});
  plan.add_made(std::move(tail));
  return walked;
}

}  // namespace detail

// The context is changed as the walk goes: after a failure its resolved set still holds the
// revisions met before the error.
Result<std::string, DocumentError> transform_revision_element(const RevisionScan& scan, uint32_t element,
                                                              RevisionResolutionContext& context, bool restoring,
                                                              const InheritedDeclarations& extra) {
  return detail::run_revision_task(scan, context, detail::RevisionTaskKind::Transform, element, restoring, extra);
}

Result<std::string, DocumentError> resolve_part_revisions(const RevisionScan& scan, RevisionResolutionContext& context) {
  const ScannedElement& root = scan.element(scan.root());
  TAVRO_ASSIGN_OR_RETURN(std::string transformed, transform_revision_element(scan, scan.root(), context, false, nullptr));
  const std::string_view source = scan.source();
  // Root offsets are bytes of the source, with end just past the root. For a root at 55 to 1000 in
  // a source of 1002 bytes, the first 55 and the last 2 bytes are kept.
  std::string out;
  out.reserve(root.start + transformed.size() + (source.size() - root.end));
  out += source.substr(0, root.start);
  out += transformed;
  out += source.substr(root.end);
  return out;
}

// The own entries win because they stand nearer to the content. A list of w=A, r=B merged with
// r=C, x=D gives w=A, r=C, x=D.
std::vector<RevisionNamespaceDeclaration> merge_namespace_declarations(std::span<const RevisionNamespaceDeclaration> list,
                                                               std::span<const RevisionNamespaceDeclaration> own) {
  std::vector<RevisionNamespaceDeclaration> merged(list.begin(), list.end());
  for (const RevisionNamespaceDeclaration& d : own) {
    bool replaced = false;
    for (RevisionNamespaceDeclaration& m : merged) {
      if (m.prefix == d.prefix) {
        m.uri = d.uri;
        replaced = true;
        break;
      }
    }
    if (!replaced) merged.push_back(d);
  }
  return merged;
}

InheritedDeclarations merge_inherited_declarations(const InheritedDeclarations& list,
                                                   std::span<const RevisionNamespaceDeclaration> own) {
  if (own.empty()) return list;
  const std::span<const RevisionNamespaceDeclaration> base =
      list ? std::span<const RevisionNamespaceDeclaration>(*list) : std::span<const RevisionNamespaceDeclaration>();
  // Builds a new vector and leaves the shared list as it was, since other tasks may hold the same
  // pointer.
  return std::make_shared<const std::vector<RevisionNamespaceDeclaration>>(merge_namespace_declarations(base, own));
}

std::string redeclare_namespaces(std::string_view tag, std::span<const RevisionNamespaceDeclaration> own,
                                 std::span<const RevisionNamespaceDeclaration> extra) {
  std::string inserted;
  for (const RevisionNamespaceDeclaration& d : extra) {
    bool declared = false;
    // The tag's own declaration is the nearer one and wins; writing the prefix a second time would
    // also make the tag ill-formed.
    for (const RevisionNamespaceDeclaration& o : own) declared = declared || o.prefix == d.prefix;
    if (declared) continue;
    inserted += d.prefix.empty() ? " xmlns=\"" : " xmlns:" + d.prefix + "=\"";
    // Tab, line feed and carriage return are written as character references because a parser
    // turns the bare characters into spaces in an attribute value.
    for (const char c : d.uri) {
      switch (c) {
        case '\t': inserted += "&#x9;"; break;
        case '\n': inserted += "&#xA;"; break;
        case '\r': inserted += "&#xD;"; break;
        case '"': inserted += "&quot;"; break;
        case '&': inserted += "&amp;"; break;
        case '<': inserted += "&lt;"; break;
        default: inserted += c;
      }
    }
    inserted += '"';
  }
  if (inserted.empty()) return std::string(tag);
  size_t at = tag.size();
  // Searches from the end, as a '>' may also stand inside an attribute value. In an empty-element
  // tag of six characters the '>' is at 5 and the '/' at 4, so the insertion goes to 4.
  if (const size_t gt = tag.rfind('>'); gt != std::string_view::npos) at = gt > 0 && tag[gt - 1] == '/' ? gt - 1 : gt;
  std::string out(tag.substr(0, at));
  out += inserted;
  out += tag.substr(at);
  return out;
}

std::string rename_deleted_text_tag(std::string_view tag, std::string_view qualified_name) {
  const size_t colon = qualified_name.find(':');
  const std::string renamed =
      colon == std::string_view::npos ? std::string("t") : std::string(qualified_name.substr(0, colon)) + ":t";
  std::string out(tag);
  // The name follows the opening bracket directly, so the first match is the tag name and
  // attributes are left alone. Without a match the tag comes back unchanged.
  if (const size_t at = out.find(qualified_name); at != std::string::npos) out.replace(at, qualified_name.size(), renamed);
  return out;
}

Result<bool, DocumentError> start_tag_has_attributes(std::string_view start_tag) {
  xml::Reader reader(start_tag);
  auto ev = reader.next();
  if (!ev) return Err(DocumentError::other("revision XML transformation failed: " + xml::error_text(ev.error())));
  if (!ev->is_tag()) return Err(DocumentError::other("property owner XML has no start element"));
  xml::Attributes attributes(*ev);
  // The first attribute settles the answer; later ones are not read, so an error in them goes
  // unreported.
  auto first = attributes.next();
  if (!first) return Err(DocumentError::other("revision XML transformation failed: " + xml::error_text(first.error())));
  return first->has_value();
}

std::vector<uint32_t> selected_markers(const RevisionScan& scan, uint32_t element,
                                       const RevisionResolutionContext& context) {
  const std::string_view local = scan.local_name(element);
  uint32_t holder = kNoScannedElement;
  if (local == "numPr") {
    holder = element;
  } else if (local == "r" || local == "tr") {
    const std::string_view properties = local == "r" ? "rPr" : "trPr";
    for (uint32_t c = scan.element(element).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling) {
      if (scan.is_word(c, properties)) {
        // Only the first properties child counts; markers in a second one are ignored.
        holder = c;
        break;
      }
    }
  }
  std::vector<uint32_t> markers;
  if (holder == kNoScannedElement || !scan.element(holder).revision_below) return markers;
  for (uint32_t c = scan.element(holder).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
    if (detail::selected_content_revision(scan, context, c)) markers.push_back(c);
  return markers;
}

bool contains_selected_marker(const RevisionScan& scan, uint32_t element, const RevisionResolutionContext& context) {
  std::vector<uint32_t> stack{element};
  while (!stack.empty()) {
    const uint32_t e = stack.back();
    stack.pop_back();
    // Prunes subtrees without revisions. An unselected revision is still searched, since a
    // selected one may lie inside it.
    if (!scan.revision_in_subtree(e)) continue;
    if (detail::selected_content_revision(scan, context, e)) return true;
    for (uint32_t c = scan.element(e).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
      stack.push_back(c);
  }
  return false;
}

bool contains_selected_removal(const RevisionScan& scan, uint32_t element, const RevisionResolutionContext& context) {
  std::vector<uint32_t> stack{element};
  while (!stack.empty()) {
    const uint32_t e = stack.back();
    stack.pop_back();
    if (!scan.revision_in_subtree(e)) continue;
    // A selected revision that keeps its content does not end the search: an accepted insertion
    // may hold a deletion, which does take content away.
    if (detail::selected_content_revision(scan, context, e) &&
        is_removing_revision(scan.revision(e)->kind, context.reject))
      return true;
    for (uint32_t c = scan.element(e).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
      stack.push_back(c);
  }
  return false;
}

bool table_loses_all_rows(const RevisionScan& scan, uint32_t table, const RevisionResolutionContext& context) {
  std::vector<uint32_t> rows;
  std::vector<uint32_t> stack;
  for (uint32_t c = scan.element(table).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
    stack.push_back(c);
  // Document order does not matter here: every row is tested.
  while (!stack.empty()) {
    const uint32_t e = stack.back();
    stack.pop_back();
    if (scan.is_word(e, "tr")) {
      rows.push_back(e);
      // Rows inside this one belong to a nested table and have no say about this table.
      continue;
    }
    if (scan.is_word(e, "tbl")) continue;
    for (uint32_t c = scan.element(e).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
      stack.push_back(c);
  }
  // A table without rows has lost none, so it stays.
  if (rows.empty()) return false;
  for (const uint32_t row : rows) {
    // The same test by which expand_transform discards a row, so the table goes exactly when none
    // of its rows would be left. With two of three rows marked it stays.
    bool removed = false;
    for (const uint32_t m : selected_markers(scan, row, context))
      removed = removed || is_removing_revision(scan.revision(m)->kind, context.reject);
    if (!removed) return false;
  }
  return true;
}

}  // namespace tavro::document
