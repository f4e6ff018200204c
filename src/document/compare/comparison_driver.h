// Comparing a document (the base) with an edited one into tracked revisions by one
// author at one time. Both are cloned and written to their packages, the stories are
// compared as XML and the marks spliced into a further clone, which is reloaded; the
// result replaces the base only after a copy with every revision accepted reproduces
// the edited stories and a copy with every revision rejected the base's. Every failure
// leaves both documents as they were.
// Tested by tests/cpp/document/compare/comparison_driver_test.cpp and
// tests/python/test_compare.py.
//
//   TAVRO_ASSIGN_OR_RETURN(std::vector<ComparisonDiagnostic> notes,
//                          compare_documents(base, edited, "Ann", "2024-05-01T10:00:00Z", {}));
#ifndef TAVRO_DOCUMENT_COMPARE_COMPARISON_DRIVER_H_
#define TAVRO_DOCUMENT_COMPARE_COMPARISON_DRIVER_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_options.h"
#include "document/compare/comparison_snapshot.h"
#include "document/compare/comparison_story_document.h"
#include "document/compare/related_story_parts.h"
#include "document/compare/revision_markup.h"
#include "document/compare/story_correlation.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// The diagnostics of the marking. After a success that found differences the base is
// the revised document; when the serialized documents are equal nothing changes.
// The related stories of the two must be the same parts, except headers and footers
// that only sections the edited document dropped name: those stay as the base has
// them, and the acceptance check leaves them out; and headers and footers that only
// sections the edited document added name: those are carried over whole
// (carry_story_part), and the rejection leaves them named by nothing. Related parts
// stored under another prefix for the Word namespace are written afresh from their
// models first, as the main part is. Bookmark and drawing ids stay unique across all
// the stories.
// Errors: the timestamp's, "comparison options contain a duplicate ignored story",
// "document comparison requires identical related-story shells", "comparison cannot
// carry over {part}, a header or footer only the edited document names", "comparison needs the Word
// names of {part} in the w prefix", "document comparison
// requires inputs without existing modeled revisions", "missing main story {}",
// "missing {kind} story {part}", "comparison could not correlate main-story owners",
// "comparison acceptance does not reproduce the edited stories at {}", "comparison
// rejection does not reproduce the original stories at {}" (where the snapshots first
// differ, comparison_snapshot_difference), the reader's and
// writer's (Oxml), and those of the steps called.
[[nodiscard]] Result<std::vector<ComparisonDiagnostic>, DocumentError> compare_documents(
    WordDocument& base, const WordDocument& edited, std::string_view author, std::string_view timestamp,
    const ComparisonOptions& options, const StoryBodyMarker& marker = mark_story_body);

// The signature texts of every compared story of a serialized or reloaded document.
// Relationship ids are shown as what they point to (type, and the target's content or
// the external target), so two packages compare by what their content references.
[[nodiscard]] Result<ComparisonSnapshot, DocumentError> build_comparison_snapshot(
    const WordDocument& document, const std::vector<RelatedStoryPart>& parts, const ComparisonOptions& options,
    const TextBoxHostNames& host_names);

// Every Word-namespace `id` attribute of the story that parses as a 32-bit decimal
// (text boxes left out when ignored). Errors: "comparison XML scan failed: {}", an
// attribute's own error text, remove_text_box_contents'.
[[nodiscard]] Result<std::set<int32_t>, DocumentError> collect_story_word_ids(
    std::string_view story, const std::vector<ComparisonStoryKind>& ignored);

void merge_word_ids(std::set<int32_t>& into, const std::set<int32_t>& from);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_COMPARISON_DRIVER_H_
