// The comparison of one header, footer, comments, footnotes or endnotes part of the
// base with the same part of the edited document: the content under the root (or under
// each owner, position by position) is compared as a story, and everything around it is
// carried over from the base byte for byte. Owners are never added or removed, and the
// text around them, their start tags and the special notes must not change.
// Tested by tests/cpp/document/compare/related_story_comparison_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string revised,
//                          compare_related_story(base_bytes, edited_bytes, part, context, diagnostics));
#ifndef TAVRO_DOCUMENT_COMPARE_RELATED_STORY_COMPARISON_H_
#define TAVRO_DOCUMENT_COMPARE_RELATED_STORY_COMPARISON_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_story_document.h"
#include "document/compare/related_story_parts.h"
#include "document/compare/revision_markup.h"
#include "document/document_error.h"

namespace tavro::document {

// The base part's text with the differences marked. Errors: "comparison XML is not
// UTF-8: {}", the root scans', compare_owner_story's, build_comparison_story_document's,
// the revision scan's on the result.
[[nodiscard]] Result<std::string, DocumentError> compare_related_story(
    std::string_view base, std::string_view edited, const RelatedStoryPart& part, RevisionWriteContext& context,
    std::vector<ComparisonDiagnostic>& diagnostics, const StoryBodyMarker& marker = mark_story_body);

// The owners of a comments or notes part compared by position. Errors: "{kind} story
// shell count changed in {part}", "{kind} story root shell changed in {part}", "{kind}
// owner shell changed at {part}[{i}]", "{kind} separator shell changed at {part}[{i}]",
// "comparison story root moved unexpectedly", the scans'.
[[nodiscard]] Result<std::string, DocumentError> compare_owner_story(
    std::string_view base, std::string_view edited, size_t base_root_start, std::string_view owner_name,
    const RelatedStoryPart& part, std::string_view prefix, RevisionWriteContext& context,
    std::vector<ComparisonDiagnostic>& diagnostics, const StoryBodyMarker& marker = mark_story_body);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_RELATED_STORY_COMPARISON_H_
