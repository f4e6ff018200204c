// Content that leaves one story and arrives in another (cut from a footer, pasted into
// the body) cannot be written as tracked revisions: a move pairs a source and a
// destination inside one story. Before anything is marked the stories of the two
// documents are paired and such a comparison is refused. Also the private marker names
// that stand in for text-box hosts when text boxes are not compared.
// Tested by tests/cpp/document/compare/story_correlation_test.cpp.
//
//   TAVRO_TRY(correlate_comparison_stories(base_copy, edited_copy, parts, options));
#ifndef TAVRO_DOCUMENT_COMPARE_STORY_CORRELATION_H_
#define TAVRO_DOCUMENT_COMPARE_STORY_CORRELATION_H_

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_options.h"
#include "document/compare/related_story_parts.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// The marker names of ignored text-box hosts: one for the main story, one per related
// part; all empty when text boxes are compared.
struct TextBoxHostNames {
  std::string main_marker;
  std::map<std::string, std::string> part_markers;  // by part name
};

// Fails with "comparison cannot represent a move between Word stories" when some
// signature occurs fewer times in one story of the edited copy than in the base's and
// more times in another. Errors: "missing {kind} story {part}", "comparison XML is not
// UTF-8: {}", the signatures' and the scans'.
[[nodiscard]] Result<void, DocumentError> correlate_comparison_stories(const WordDocument& base,
                                                                       const WordDocument& edited,
                                                                       const std::vector<RelatedStoryPart>& parts,
                                                                       const ComparisonOptions& options);

// How often each distinct text occurs.
std::unordered_map<std::string, size_t> count_signature_occurrences(const std::vector<std::string>& signatures);

// Errors: "missing main story {}", "missing {kind} story {part}", "comparison XML is not
// UTF-8: {}", the root prefix's and the marker scans'.
[[nodiscard]] Result<TextBoxHostNames, DocumentError> prepare_text_box_host_names(
    const WordDocument& base, const WordDocument& edited, const std::vector<RelatedStoryPart>& parts,
    const std::vector<ComparisonStoryKind>& ignored);

// The part's bytes in the copy's package. Error: "missing {kind} story {part}".
[[nodiscard]] Result<std::string_view, DocumentError> story_part_bytes(const WordDocument& copy,
                                                                       const RelatedStoryPart& part);

// The main part's bytes in the copy's package. Error: "missing main story {name}".
[[nodiscard]] Result<std::string_view, DocumentError> main_story_bytes(const WordDocument& copy);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_STORY_CORRELATION_H_
