// The names of the comparison story kinds, and the locations that name a story in the
// messages and diagnostics of comparison and revision resolution.
// Tested by tests/cpp/document/revision/story_kinds_test.cpp.
//
//   story_kind_name(ComparisonStoryKind::Footer) == "footer"
//   part_story_location(ComparisonStoryKind::Footer, "/word/footer2.xml") == "footer:/word/footer2.xml"
#ifndef TAVRO_DOCUMENT_COMPARE_STORY_KINDS_H_
#define TAVRO_DOCUMENT_COMPARE_STORY_KINDS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/compare/comparison_options.h"

namespace tavro::document {

// "body", "header", "footer", "comments", "text-box", "footnotes", "endnotes".
std::string_view story_kind_name(ComparisonStoryKind kind);
// The variant's own name ("Main", "TextBox", ...), as round-trip messages show it.
std::string_view story_kind_variant_name(ComparisonStoryKind kind);
// The local name of a story part's root element in the Word main namespace ("document"
// for the main story and for text boxes, which have no part of their own).
std::string_view story_root_name(ComparisonStoryKind kind);
// The local name of the root's children that each hold one story ("comment",
// "footnote", "endnote"), or nothing for the kinds whose part is one story.
std::optional<std::string_view> story_owner_name(ComparisonStoryKind kind);
// The kind with that value (0 to 6), or nothing.
std::optional<ComparisonStoryKind> story_kind_from_value(unsigned value);

// A header or footer part: "{kind name}:{part name}".
std::string part_story_location(ComparisonStoryKind kind, std::string_view part_name);
// One owner of a comments or notes part: "{kind name}:{part name}/{owner}[{index}]".
std::string owner_story_location(ComparisonStoryKind kind, std::string_view part_name, size_t index);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_STORY_KINDS_H_
