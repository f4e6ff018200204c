// The story parts that comparison and revision resolution cover besides the main part:
// the headers and footers the sections reference and the comments, footnotes and
// endnotes parts of the main part, found on a document copy just serialized to its
// package; and the tests on them that comparison runs before it starts.
// Tested by tests/cpp/document/revision/related_story_parts_test.cpp.
//
//   TAVRO_TRY(serialize_document_to_package(copy));
//   TAVRO_ASSIGN_OR_RETURN(std::vector<RelatedStoryPart> parts, collect_related_story_parts(copy, {}));
#ifndef TAVRO_DOCUMENT_COMPARE_RELATED_STORY_PARTS_H_
#define TAVRO_DOCUMENT_COMPARE_RELATED_STORY_PARTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_options.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

struct RelatedStoryPart {
  std::string part_name;  // absolute part name
  ComparisonStoryKind kind = ComparisonStoryKind::Header;  // Header, Footer, Comment, Footnote or Endnote
  friend bool operator==(const RelatedStoryPart&, const RelatedStoryPart&) = default;
};

// In discovery order: the header and then the footer references of each top-level
// paragraph's section and then of the final section, each part once per kind; then the
// main part's comments, footnotes and endnotes relationships in that order. Kinds in
// options.ignored_stories are passed over, comments also under ignore_comments.
// References whose relationship has another type or an external target add nothing.
// Errors (the Other variant): "{kind} reference {id} has no relationship set", "{kind}
// reference {id} has {n} relationships", "{kind} relationship {id} targets missing part
// {name}", "{kind} story part {name} is referenced more than once".
[[nodiscard]] Result<std::vector<RelatedStoryPart>, DocumentError> collect_related_story_parts(
    const WordDocument& copy, const ComparisonOptions& options);

// Same kinds and the same part names, byte for byte, position by position.
bool related_story_shells_equal(const std::vector<RelatedStoryPart>& a, const std::vector<RelatedStoryPart>& b);

// Whether the main part (unless Main is ignored) or one of the listed parts holds
// revision elements. Errors: "missing main story {name}", "missing {kind} story
// {name}", count_story_revisions'.
[[nodiscard]] Result<bool, DocumentError> find_modeled_revisions(const WordDocument& copy,
                                                                 const std::vector<RelatedStoryPart>& parts,
                                                                 const std::vector<ComparisonStoryKind>& ignored);

// count_revisions_in_xml of the text, with its text-box contents removed first when
// TextBox is ignored. Errors: remove_text_box_contents' and the count's.
[[nodiscard]] Result<size_t, DocumentError> count_story_revisions(std::string_view story,
                                                                  const std::vector<ComparisonStoryKind>& ignored);

// The text without its outermost w:txbxContent elements. Errors: "comparison XML is not
// UTF-8: {}", the span scan's.
[[nodiscard]] Result<std::string, DocumentError> remove_text_box_contents(std::string_view story);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_RELATED_STORY_PARTS_H_
