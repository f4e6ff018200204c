// Tested by tests/cpp/document/revision/revision_property_changes_test.cpp.
#include "document/compare/revision_property_changes.h"

#include <algorithm>
#include <optional>

#include "core/str_cat.h"
#include "document/compare/revision_transform.h"
#include "xml/reader.h"

namespace tavro::document {

namespace {

// The prior element in a change record has the same name as the properties it replaces, so this
// mirrors owned_change_kind. The kinds that hold no prior properties are listed without a default
// and give an empty name.
std::string_view prior_properties_name(RevisionElementKind kind) {
  switch (kind) {
    case RevisionElementKind::RunPropertyChange: return "rPr";
    case RevisionElementKind::ParagraphPropertyChange: return "pPr";
    case RevisionElementKind::TablePropertyChange: return "tblPr";
    case RevisionElementKind::SectionPropertyChange: return "sectPr";
    case RevisionElementKind::RowPropertyChange: return "trPr";
    case RevisionElementKind::CellPropertyChange: return "tcPr";
    case RevisionElementKind::Insertion:
    case RevisionElementKind::Deletion:
    case RevisionElementKind::MoveSource:
    case RevisionElementKind::MoveDestination: break;
  }
  return "";
}

std::optional<RevisionElementKind> owned_change_kind(std::string_view owner_local) {
  if (owner_local == "rPr") return RevisionElementKind::RunPropertyChange;
  if (owner_local == "pPr") return RevisionElementKind::ParagraphPropertyChange;
  if (owner_local == "tblPr") return RevisionElementKind::TablePropertyChange;
  if (owner_local == "sectPr") return RevisionElementKind::SectionPropertyChange;
  if (owner_local == "trPr") return RevisionElementKind::RowPropertyChange;
  if (owner_local == "tcPr") return RevisionElementKind::CellPropertyChange;
  return std::nullopt;
}

// The names of the change records and markers an owner may hold: an element of such a
// name that is no revision element (a malformed record, or a cell's own records) is
// carried over as it is.
bool names_owner_record(std::string_view owner_local, std::string_view local) {
  if (owner_local == "tblPr") return local == "tblPrChange";
  if (owner_local == "numPr") return local == "ins";
  if (owner_local == "pPr") return local == "pPrChange";
  // In a run property container, ins and del are the records for a paragraph mark that was
  // inserted or deleted, not for run content.
  if (owner_local == "rPr") return local == "ins" || local == "del" || local == "rPrChange";
  if (owner_local == "sectPr") return local == "sectPrChange";
  if (owner_local == "trPr") return local == "ins" || local == "del" || local == "trPrChange";
  // A cell's insertion, deletion and merge records have no place in its prior properties.
  if (owner_local == "tcPr")
    return local == "tcPrChange" || local == "cellIns" || local == "cellDel" || local == "cellMerge";
  // For other owners no name is special, but the remaining tests in expand_kept_owner_children can
  // still keep a child.
  return false;
}

}  // namespace

namespace detail {

// Picks the children that survive when the owner's plain properties are given up, and plans a
// transform for each in document order. The declarations in scope at the owner travel along, since
// the children are written without it.
Result<RevisionExpansion, DocumentError> expand_kept_owner_children(RevisionWalk& walk, const RevisionTask& task) {
  const RevisionScan& scan = walk.scan;
  const uint32_t owner = task.element;
  const InheritedDeclarations declarations = merge_inherited_declarations(task.extra, scan.own_declarations(owner));
  const std::string_view owner_local = scan.local_name(owner);
  RevisionPlan plan;
  for (uint32_t c = scan.element(owner).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling) {
    // Skipping goes before all reasons to keep: a change record that is being resolved is itself a
    // revision and would otherwise be carried over.
    if (std::find(task.skip.begin(), task.skip.end(), c) != task.skip.end()) continue;
    const ScannedElement& child = scan.element(c);
    // A plain property in the main namespace fails all of these tests and is dropped. With a w:b,
    // a skipped w:rPrChange and a w:ins in a w:rPr, only the w:ins is planned.
    const bool kept = scan.revision(c) != nullptr || !child.in_main_namespace ||
                      names_owner_record(owner_local, scan.local_name(c)) || child.revision_below ||
                      std::find(task.keep.begin(), task.keep.end(), c) != task.keep.end();
    if (kept) plan.add_sub({RevisionTaskKind::Transform, c, false, declarations, {}});
  }
  if (plan.subs.empty()) return std::string();
  return plan;
}

// Plans how the owner gives way to the prior properties of its change record: the records are
// discarded, the prior element is transformed, and the owner's kept children are gathered to be
// put into it. `pairs` must not be empty, as its first entry is read without a test.
Result<RevisionExpansion, DocumentError> expand_owner_replacement(RevisionWalk& walk, const RevisionTask& task,
                                                                  const std::vector<PropertyChangePairIndices>& pairs) {
  const RevisionScan& scan = walk.scan;
  const uint32_t owner = task.element;
  RevisionPlan plan;
  plan.finish = RevisionFinish::OwnerReplace;
  std::vector<uint32_t> changes;
  for (const PropertyChangePairIndices& p : pairs) {
    // Records whose prior properties go unused are marked as resolved too.
    walk.context.resolved.insert(p.change);
    changes.push_back(p.change);
    plan.add_sub({RevisionTaskKind::Discard, p.change, false, nullptr, {}});
  }
  // Only the first change's prior properties are used; the others go with their records.
  const uint32_t prior = pairs.front().prior;
  // The prior element is lifted out of both the owner and the change record, so prefixes declared
  // on either must be carried along.
  const InheritedDeclarations declarations = merge_inherited_declarations(
      merge_inherited_declarations(task.extra, scan.own_declarations(owner)), scan.own_declarations(pairs.front().change));
  // A prior element records the owner's own properties only: a paragraph's prior w:pPr
  // has no mark properties and no section, a section's prior w:sectPr no header or
  // footer references. What it has no element for is the current one's to keep, or
  // rejecting a formatting change would drop a section break or a header.
  const std::string_view owner_local = scan.local_name(owner);
  const auto prior_has = [&](std::string_view local) {
    for (uint32_t c = scan.element(prior).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling)
      if (scan.is_word(c, local)) return true;
    return false;
  };
  std::vector<uint32_t> keep;
  const bool prior_has_references = prior_has("headerReference") || prior_has("footerReference");
  const std::span<const RevisionNamespaceDeclaration> extra =
      declarations ? std::span<const RevisionNamespaceDeclaration>(*declarations)
                   : std::span<const RevisionNamespaceDeclaration>();
  for (uint32_t c = scan.element(owner).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling) {
    // If the current w:pPr has w:jc, w:rPr and w:sectPr and the prior one only w:jc, the current
    // w:rPr and w:sectPr are kept and the current w:jc gives way to the prior one.
    if (owner_local == "pPr" && (scan.is_word(c, "rPr") || scan.is_word(c, "sectPr")) && !prior_has(scan.local_name(c)))
      keep.push_back(c);
    // References are taken as one set: a single header or footer reference in the prior element
    // means that no current one of either kind is put in front. They go to the leading text
    // because the schema wants them before the other section properties.
    if (owner_local == "sectPr" && !prior_has_references &&
        (scan.is_word(c, "headerReference") || scan.is_word(c, "footerReference"))) {
      // References hold no revisions: their text only needs the dropped declarations.
      plan.leading += redeclare_namespaces(scan.start_tag(c), scan.own_declarations(c), extra);
      // For an empty element the start tag is already the whole element.
      if (!scan.element(c).empty) plan.leading += str_cat({scan.content(c), scan.end_tag(c)});
    }
  }
  // The slot of the prior element follows the discards. With two change records it is 2, after
  // slots 0 and 1, so this must be read before the next add_sub.
  plan.value_slot = plan.subs.size();
  plan.add_sub({RevisionTaskKind::Transform, prior, false, declarations, {}});
  // `changes` becomes the skip list and `keep` the list of children to hold on to, so the records
  // discarded above cannot come back as kept children.
  plan.add_sub({RevisionTaskKind::KeptOwnerChildren, owner, false, declarations, std::move(changes), std::move(keep)});
  const std::string_view prior_local = scan.local_name(prior);
  // Block-level property containers whose prior form was empty disappear; run and
  // section properties keep their (empty) prior element.
  plan.prior_is_block_properties =
      prior_local == "pPr" || prior_local == "tblPr" || prior_local == "trPr" || prior_local == "tcPr";
  TAVRO_ASSIGN_OR_RETURN(plan.prior_has_attributes, start_tag_has_attributes(scan.start_tag(prior)));
  // Blankness is judged on the source of the prior element: self-closing, or nothing but white
  // space inside.
  plan.prior_blank = scan.element(prior).empty || revision_ascii_blank(scan.content(prior));
  plan.prior_name = std::string(scan.qualified_name(prior));
  return plan;
}

Result<std::string, DocumentError> finish_owner_replacement(const RevisionPlan& plan, std::string prior,
                                                            std::string carried) {
  const std::string& leading = plan.leading;
  // With nothing to insert, the prior text is returned without being parsed. A block-level
  // container goes away only if it has neither attributes nor content, so a prior element with
  // attributes stays.
  if (carried.empty() && leading.empty()) {
    if (plan.prior_is_block_properties && !plan.prior_has_attributes && plan.prior_blank) return std::string();
    return prior;
  }
  // The carried-over children go at the end of the prior root's content, the leading
  // ones at its start.
  const std::string_view text(prior);
  xml::Reader reader(text);
  size_t depth = 0;
  size_t content_start = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("revision XML transformation failed: " + xml::error_text(ev.error())));
    // This also catches a prior text without any element, which would leave no place for the kept
    // children.
    if (ev->is_eof()) return Err(DocumentError::other("property XML ended before its root element closed"));
    if (ev->is_start()) {
      // Only the root's start tag is seen at depth 0, so `content_start` is the offset just after
      // it, whatever is nested below.
      if (depth++ == 0) content_start = ev->end;
    } else if (ev->is_end()) {
      if (depth > 0 && --depth == 0) {
        // The order is root start tag, leading, prior content, carried, root end tag. Anything
        // after the root stays behind it.
        return str_cat({text.substr(0, content_start), leading, text.substr(content_start, ev->begin - content_start),
                        carried, text.substr(ev->begin)});
      }
    } else if (ev->is_empty() && depth == 0) {
      const std::string_view tag = text.substr(ev->begin, ev->end - ev->begin);
      // The search runs from the back because attribute values, such as namespace names, may hold
      // slashes of their own.
      const size_t slash = tag.rfind('/');
      if (slash == std::string_view::npos) return Err(DocumentError::other("empty XML element has no closing slash"));
      // The self-closing root is opened up under its own qualified name, so its prefix and
      // attributes stay.
      return str_cat({text.substr(0, ev->begin + slash), ">", leading, carried, "</", ev->name, ">",
                      text.substr(ev->end)});
    }
  }
}

}  // namespace detail

Result<uint32_t, DocumentError> find_prior_properties(const RevisionScan& scan, uint32_t change,
                                                      RevisionElementKind kind) {
  const std::string_view expected = prior_properties_name(kind);
  const uint32_t first = scan.element(change).first_child;
  // No child and more than one child are both errors, since either way it would be unclear which
  // properties to restore.
  if (first == kNoScannedElement || scan.element(first).next_sibling != kNoScannedElement) {
    return Err(DocumentError::other(
        str_cat({"selected property revision requires exactly one prior w:", expected, " value"})));
  }
  // The one child must also be a word element of the expected name; a w:pPr inside a w:rPrChange
  // is refused.
  if (!scan.is_word(first, expected)) {
    return Err(DocumentError::other(str_cat({"selected property revision requires a prior w:", expected, " value"})));
  }
  return first;
}

Result<std::vector<PropertyChangePair>, DocumentError> selected_property_changes(
    const RevisionScan& scan, uint32_t owner, const RevisionResolutionContext& context) {
  std::vector<PropertyChangePair> pairs;
  const std::optional<RevisionElementKind> kind = owned_change_kind(scan.local_name(owner));
  // An owner of another kind, or one with no revision below it, gives an empty list, not an error.
  if (!kind || !scan.element(owner).revision_below) return pairs;
  for (uint32_t c = scan.element(owner).first_child; c != kNoScannedElement; c = scan.element(c).next_sibling) {
    const RevisionAttributes* r = scan.revision(c);
    if (r == nullptr || r->kind != *kind || !revision_matches_selection(context.selection, *r)) continue;
    // The prior element is looked up only for records that match the selection, so a malformed
    // record outside it does not fail the call. The pairs come out in document order.
    TAVRO_ASSIGN_OR_RETURN(uint32_t prior, find_prior_properties(scan, c, *kind));
    pairs.push_back({c, prior});
  }
  return pairs;
}

Result<std::string, DocumentError> kept_owner_children(const RevisionScan& scan, uint32_t owner,
                                                       const std::vector<uint32_t>& skip,
                                                       RevisionResolutionContext& context,
                                                       const InheritedDeclarations& extra) {
  // Starts the same kind of task that expand_owner_replacement queues for its owner, but passes no
  // keep list.
  return detail::run_revision_task(scan, context, detail::RevisionTaskKind::KeptOwnerChildren, owner, false, extra, skip);
}

}  // namespace tavro::document
