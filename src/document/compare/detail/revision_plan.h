// The explicit-stack form of the revision transformation. Producing an element's new
// text needs its children's new texts first, and parts nest as deep as the XML
// reader's cap; so instead of calling itself, each step is a task that expands into a
// plan, a list of pieces (source bytes, made text, or the output of a sub-task), and a
// rule that finishes the plan once every sub-task has produced its text. The driver
// (run_revision_task) keeps the plans of open tasks on a vector: its length is at most
// a small multiple of the element depth, and no C++ frame grows with the input.
//
// The expansions live beside the rules they implement: transform_revision_element's
// in revision_transform.cpp, the content walk's in revision_content_walk.cpp, the
// property changes' in revision_property_changes.cpp.
#ifndef TAVRO_DOCUMENT_COMPARE_DETAIL_REVISION_PLAN_H_
#define TAVRO_DOCUMENT_COMPARE_DETAIL_REVISION_PLAN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "document/compare/revision_scan.h"
#include "document/compare/revision_selection.h"
#include "document/document_error.h"

namespace tavro::document {

// Declarations an element must repeat on its start tag because an enclosing tag that
// made them was dropped; null stands for none. Shared: most elements pass on the list
// they received.
using InheritedDeclarations = std::shared_ptr<const std::vector<RevisionNamespaceDeclaration>>;

}  // namespace tavro::document

namespace tavro::document::detail {

enum class RevisionTaskKind : uint8_t {
  Transform,          // transform_revision_element
  Content,            // keep_element_content
  Discard,            // transform_children_discarding: children transformed, output dropped
  KeptOwnerChildren,  // kept_owner_children
};

struct RevisionTask {
  RevisionTaskKind kind = RevisionTaskKind::Transform;
  uint32_t element = 0;
  bool restoring = false;
  InheritedDeclarations extra;
  std::vector<uint32_t> skip;  // KeptOwnerChildren: children left out
  std::vector<uint32_t> keep;  // KeptOwnerChildren: children carried whatever they hold
  // The text will be dropped (content of something removed): resolutions still count and
  // malformed records still fail, but paragraphs are not joined, since a paragraph mark
  // that could not be removed in place goes with everything around it.
  bool discarding = false;
};

// A piece of a plan: the output of sub-task `sub`, or else literal text (`made` when
// not empty, else `view` into the source).
struct RevisionPiece {
  int32_t sub = -1;
  std::string_view view;
  std::string made;
};

enum class RevisionFinish : uint8_t {
  Concat,           // the pieces in order
  Empty,            // nothing: the sub-tasks run for their resolutions and failures
  CleanupWrap,      // head, the content (the one sub-task), tail; nothing when blank
  WrapUnlessEmpty,  // head, the sub-tasks' outputs, tail; nothing when those are empty
  OwnerReplace,     // a rejected property change's prior properties with carried children
};

struct RevisionPlan {
  std::vector<RevisionTask> subs;
  std::vector<RevisionPiece> pieces;
  RevisionFinish finish = RevisionFinish::Concat;
  std::string head, tail;          // CleanupWrap, WrapUnlessEmpty
  bool keep_when_blank = false;    // CleanupWrap: the start tag has attributes or declarations
  bool blank_as_empty_tag = false;  // CleanupWrap: one kept blank is written as an empty-element tag
  // OwnerReplace: the outputs of subs[value_slot] (the prior text) and subs[value_slot + 1]
  // (the carried-over children); the facts of the prior element that decide.
  size_t value_slot = 0;
  bool prior_is_block_properties = false;  // w:pPr, w:tblPr, w:trPr or w:tcPr
  bool prior_has_attributes = false;
  bool prior_blank = false;                // empty, or only ASCII white space inside
  std::string prior_name;                  // the prior root's qualified name
  std::string leading;                     // goes first in the prior root (section references)

  // Source bytes; a piece that continues the previous one in the source extends it.
  void add_text(std::string_view v) {
    if (v.empty()) return;
    if (!pieces.empty()) {
      RevisionPiece& last = pieces.back();
      if (last.sub < 0 && last.made.empty() && last.view.data() + last.view.size() == v.data()) {
        last.view = std::string_view(last.view.data(), last.view.size() + v.size());
        return;
      }
    }
    pieces.push_back({-1, v, {}});
  }
  void add_made(std::string s) {
    if (!s.empty()) pieces.push_back({-1, {}, std::move(s)});
  }
  void add_sub(RevisionTask task) {
    pieces.push_back({static_cast<int32_t>(subs.size()), {}, {}});
    subs.push_back(std::move(task));
  }
};

// A task's expansion: its text at once, or a plan.
using RevisionExpansion = std::variant<std::string, RevisionPlan>;

// A revision element that the selection takes; of kinds 0 to 3 for the second.
inline bool selected_revision(const RevisionScan& scan, const RevisionResolutionContext& context, uint32_t e) {
  const RevisionAttributes* r = scan.revision(e);
  return r != nullptr && revision_matches_selection(context.selection, *r);
}
inline bool selected_content_revision(const RevisionScan& scan, const RevisionResolutionContext& context, uint32_t e) {
  const RevisionAttributes* r = scan.revision(e);
  return r != nullptr && is_content_revision(r->kind) && revision_matches_selection(context.selection, *r);
}

struct RevisionWalk {
  const RevisionScan& scan;
  RevisionResolutionContext& context;

  bool selected(uint32_t e) const { return selected_revision(scan, context, e); }
  bool selected_content_revision(uint32_t e) const { return detail::selected_content_revision(scan, context, e); }
};

Result<RevisionExpansion, DocumentError> expand_transform(RevisionWalk& walk, const RevisionTask& task);
Result<RevisionExpansion, DocumentError> expand_content(RevisionWalk& walk, const RevisionTask& task);
Result<RevisionExpansion, DocumentError> expand_discard(RevisionWalk& walk, const RevisionTask& task);
Result<RevisionExpansion, DocumentError> expand_kept_owner_children(RevisionWalk& walk, const RevisionTask& task);
// The owner replacement of a rejected property change, for an owner with `pairs`.
struct PropertyChangePairIndices {
  uint32_t change = 0;
  uint32_t prior = 0;
};
Result<RevisionExpansion, DocumentError> expand_owner_replacement(RevisionWalk& walk, const RevisionTask& task,
                                                                  const std::vector<PropertyChangePairIndices>& pairs);
// OwnerReplace's finishing rule over the prior text and the carried-over text.
Result<std::string, DocumentError> finish_owner_replacement(const RevisionPlan& plan, std::string prior,
                                                            std::string carried);

// Runs a task to its text with an explicit stack.
Result<std::string, DocumentError> run_revision_task(RevisionWalk& walk, RevisionTask task);
// The public entry points: a task of `kind` for one element.
inline Result<std::string, DocumentError> run_revision_task(const RevisionScan& scan, RevisionResolutionContext& context,
                                                            RevisionTaskKind kind, uint32_t element, bool restoring,
                                                            InheritedDeclarations extra,
                                                            std::vector<uint32_t> skip = {}) {
  RevisionWalk walk{scan, context};
  return run_revision_task(walk, {kind, element, restoring, std::move(extra), std::move(skip), {}});
}

// Only ASCII white space (space, tab, line feed, form feed, carriage return), or empty.
constexpr bool revision_ascii_blank(std::string_view s) {
  for (const char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
  return true;
}

// Whether the task's text is the element's (or its content's) source bytes as they
// stand: nothing to resolve below, nothing to redeclare, no deleted text to rename.
bool revision_subtree_untouched(const RevisionScan& scan, uint32_t e, bool restoring,
                                const InheritedDeclarations& extra, bool content_only);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_COMPARE_DETAIL_REVISION_PLAN_H_
