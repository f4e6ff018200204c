// Tested by tests/cpp/document/compare/related_story_comparison_test.cpp.
#include "document/compare/related_story_comparison.h"

#include <utility>

#include "core/str_cat.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/item_marks.h"
#include "document/compare/revision_scan.h"
#include "document/compare/serialized_body.h"
#include "document/compare/story_kinds.h"
#include "document/compare/story_roots.h"

namespace tavro::document {

namespace {

// Produces the revised XML of one related story part from its base and edited XML.
// compare_related_story finds both roots and takes one of two paths: a kind without owner elements
// has its root range compared in one go, while a kind with owners goes to compare_owner_story,
// which pairs them by position and compares the inside of each pair. Text outside the compared
// ranges is copied from the base. Both paths end in the same renewal of pairing ids and a trial
// count of the revisions. Context and diagnostics run through each comparison, so a part with many
// owners adds to one shared set.
DocumentError related_owner_failure(const RelatedStoryPart& part, std::string_view what, size_t index) {
  return DocumentError::other(str_cat({story_kind_name(part.kind), " ", what, " changed at ", part.part_name, "[",
                                       std::to_string(index), "]"}));
}

std::string_view related_range_text(std::string_view text, size_t begin, size_t end) { return text.substr(begin, end - begin); }

}  // namespace

Result<std::string, DocumentError> compare_related_story(std::string_view base, std::string_view edited,
                                                         const RelatedStoryPart& part, RevisionWriteContext& context,
                                                         std::vector<ComparisonDiagnostic>& diagnostics,
                                                         const StoryBodyMarker& marker) {
  TAVRO_TRY(require_comparison_utf8(base));
  TAVRO_TRY(require_comparison_utf8(edited));
  const std::string_view root_name = story_root_name(part.kind);
  TAVRO_ASSIGN_OR_RETURN(StoryRootRange base_root, find_story_root(base, root_name));
  TAVRO_ASSIGN_OR_RETURN(StoryRootRange edited_root, find_story_root(edited, root_name));
  // Taken from the base because the revised content is placed inside the base's root.
  TAVRO_ASSIGN_OR_RETURN(std::string prefix, story_root_prefix(base, root_name));
  std::string revised;
  if (const std::optional<std::string_view> owner = story_owner_name(part.kind)) {
    TAVRO_ASSIGN_OR_RETURN(revised, compare_owner_story(base, edited, base_root.begin, *owner, part, prefix, context,
                                                        diagnostics, marker));
  } else {
    // Each side gets its own declarations, since the two parts may bind the same prefix to
    // different namespaces.
    TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> base_scope,
                           story_scope_declarations(story_root_start_tag(base, base_root)));
    TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> edited_scope,
                           story_scope_declarations(story_root_start_tag(edited, edited_root)));
    TAVRO_ASSIGN_OR_RETURN(
        std::string content,
        build_comparison_story_document(related_range_text(base, base_root.begin, base_root.end),
                                        related_range_text(edited, edited_root.begin, edited_root.end),
                                        part_story_location(part.kind, part.part_name), prefix, context, diagnostics,
                                        true, marker, base_scope, edited_scope));
    // With a base of 1000 bytes and a root range from 200 to 900, bytes 0 to 199 and 900 to 999
    // are copied as they are and the new content goes between them.
    revised = str_cat({base.substr(0, base_root.begin), content, base.substr(base_root.end)});
  }
  // Works on the assembled part, so insertions from different owners are covered in one pass.
  TAVRO_ASSIGN_OR_RETURN(revised, renew_inserted_pairing_ids(std::move(revised), context));
  // Proves that resolution will be able to read what was written.
  TAVRO_TRY(count_revisions_in_xml(revised));
  return revised;
}

// Owners are matched by index, and their start tags must agree, so a pair with different tags is
// refused instead of being compared. base_root_start must be the start of the root range found in
// this same base: the tag lookup, the note test and the final check depend on it.
Result<std::string, DocumentError> compare_owner_story(std::string_view base, std::string_view edited,
                                                       size_t base_root_start, std::string_view owner_name,
                                                       const RelatedStoryPart& part, std::string_view prefix,
                                                       RevisionWriteContext& context,
                                                       std::vector<ComparisonDiagnostic>& diagnostics,
                                                       const StoryBodyMarker& marker) {
  const std::string_view kind_name = story_kind_name(part.kind);
  TAVRO_ASSIGN_OR_RETURN(std::vector<OwnerRange> base_owners, find_owner_ranges(base, owner_name));
  TAVRO_ASSIGN_OR_RETURN(std::vector<OwnerRange> edited_owners, find_owner_ranges(edited, owner_name));
  // Equal counts also keep edited_owners[i] within range in the loop below.
  if (base_owners.size() != edited_owners.size()) {
    return Err(DocumentError::other(str_cat({kind_name, " story shell count changed in ", part.part_name})));
  }
  // Compares what surrounds the owners. The result takes that text from the base, so an edit there
  // would otherwise vanish without notice.
  if (blank_owner_ranges(base, base_owners) != blank_owner_ranges(edited, edited_owners)) {
    return Err(DocumentError::other(str_cat({kind_name, " story root shell changed in ", part.part_name})));
  }
  // The caller passes just the base's root start, so the edited root is looked up here; for the
  // base, an empty range at that start is enough to get the tag.
  TAVRO_ASSIGN_OR_RETURN(StoryRootRange edited_root, find_story_root(edited, story_root_name(part.kind)));
  TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> base_scope,
                         story_scope_declarations(story_root_start_tag(base, {base_root_start, base_root_start})));
  TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> edited_scope,
                         story_scope_declarations(story_root_start_tag(edited, edited_root)));
  const bool notes = part.kind == ComparisonStoryKind::Footnote || part.kind == ComparisonStoryKind::Endnote;
  std::vector<std::string> results;
  results.reserve(base_owners.size());
  for (size_t i = 0; i < base_owners.size(); ++i) {
    const std::string_view base_owner = related_range_text(base, base_owners[i].begin, base_owners[i].end);
    const std::string_view edited_owner = related_range_text(edited, edited_owners[i].begin, edited_owners[i].end);
    TAVRO_ASSIGN_OR_RETURN(std::string_view base_tag, owner_start_tag(base_owner));
    TAVRO_ASSIGN_OR_RETURN(std::string_view edited_tag, owner_start_tag(edited_owner));
    // A comparison of text, not of parsed attributes: the same attributes in another order are
    // refused as well.
    if (base_tag != edited_tag) return Err(related_owner_failure(part, "owner shell", i));
    if (notes) {
      TAVRO_ASSIGN_OR_RETURN(bool regular, is_regular_note(base_owner, base.substr(0, base_root_start)));
      // Notes that are not regular, such as separators, cannot carry revisions here: they must
      // match byte for byte and are then copied.
      if (!regular) {
        if (base_owner != edited_owner) return Err(related_owner_failure(part, "separator shell", i));
        // The entry is needed even though nothing was compared, because the replacement loop reads
        // results by owner index.
        results.emplace_back(base_owner);
        continue;
      }
    }
    TAVRO_ASSIGN_OR_RETURN(XmlSpan base_inner, owner_inner_range(base_owner, owner_name));
    TAVRO_ASSIGN_OR_RETURN(XmlSpan edited_inner, owner_inner_range(edited_owner, owner_name));
    // The root's declarations are passed as the outer scope, so prefixes bound on the root are
    // still known inside the owner.
    TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> base_owner_scope,
                           story_scope_declarations(base_tag, base_scope));
    TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> edited_owner_scope,
                           story_scope_declarations(edited_tag, edited_scope));
    TAVRO_ASSIGN_OR_RETURN(
        std::string inner,
        build_comparison_story_document(related_range_text(base_owner, base_inner.begin, base_inner.end),
                                        related_range_text(edited_owner, edited_inner.begin, edited_inner.end),
                                        owner_story_location(part.kind, part.part_name, i), prefix, context,
                                        diagnostics, true, marker, base_owner_scope, edited_owner_scope));
    // The inner range counts from the start of the owner, not of the part, so it is applied to a
    // copy of the owner. The owner's own tags stay the base's.
    std::string result(base_owner);
    result.replace(base_inner.begin, base_inner.end - base_inner.begin, inner);
    results.push_back(std::move(result));
  }
  std::string revised(base);
  // Goes from last to first because the ranges are offsets into the unchanged base. With owners at
  // 100 to 150 and 200 to 260, growing the first by 30 bytes would move the second to 230;
  // replacing the second first leaves 100 to 150 valid. The test before the decrement ends the
  // unsigned loop after index 0, and an empty list is left untouched.
  for (size_t i = base_owners.size(); i-- > 0;) {
    revised.replace(base_owners[i].begin, base_owners[i].end - base_owners[i].begin, results[i]);
  }
  TAVRO_ASSIGN_OR_RETURN(StoryRootRange root, find_story_root(revised, story_root_name(part.kind)));
  // Owners lie behind the root's start, so replacing them must leave it where it was; a different
  // position means that a splice hit the wrong bytes.
  if (root.begin != base_root_start) return Err(DocumentError::other("comparison story root moved unexpectedly"));
  return revised;
}

}  // namespace tavro::document
