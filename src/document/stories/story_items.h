// The items of a story: the blocks directly inside it (paragraphs, tables, content
// controls, and what the model keeps only as retained XML, the preserved nodes), and
// the content controls, drawings and fields deeper inside; and the text of one item.
// Tested by tests/cpp/document/stories/story_items_test.cpp.
//
// Both walks read story XML with the classification of story_classification.h. Items
// inside a nested story (a table cell or text box) belong to that story. A complex
// field (w:fldChar markers) is an item only where the paragraph reader itself sees one
// field: its runs are cut out, wrapped in a paragraph and read back.
//
// Cost: the item scan reads the story element once (and, per complex field, its
// paragraph's first tag, its runs and the wrapper paragraph); the text of an item reads
// that item alone, using the namespace bindings the scan recorded, and story_item_texts
// reads all the items of a story in one more read of the story (and of its complex
// fields), where reading each item alone would read nested items once per enclosing one.
//
//   TAVRO_ASSIGN_OR_RETURN(std::vector<StoryItemRecord> items, scan_story_items(story));
//   TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> text, story_item_text(story.xml(), items[0]));
#ifndef TAVRO_DOCUMENT_STORIES_STORY_ITEMS_H_
#define TAVRO_DOCUMENT_STORIES_STORY_ITEMS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/stories/stories.h"
#include "document/stories/story_classification.h"
#include "document/stories/story_fragment.h"
#include "document/story_location_error.h"

namespace tavro::document {

struct StoryItemRecord {
  StoryItemKind kind = StoryItemKind::Paragraph;
  size_t start = 0;        // of its start tag (of the beginning w:fldChar for a complex field)
  size_t end = 0;          // after its end tag (after the ending w:fldChar)
  size_t outer_start = 0;  // what the text and hyperlink walks read: start, or for a
  size_t outer_end = 0;    // complex field the runs holding its first and last marker
  bool top_level = false;  // a direct child of the story element
  bool complex_field = false;
  uint8_t content_control_level = kNoControlLevel;
  std::vector<size_t> enclosing_fields;  // starts of the complex fields around it, outermost first
  SharedBindings scope;  // the bindings in force around outer_start; empty: found again when needed
  std::shared_ptr<TestedElementVerdicts> verdicts;  // of the story's part; none: tested again
};

// The items of the story element spanning story_start..story_end of `xml`, in
// document order. This reads the part up to the story once for its namespace bindings.
// Errors: "story item XML contains an unmatched closing element", "field instruction
// decode failed: {}", "field instruction unescape failed: {}", "field instruction CDATA
// decode failed: {}", "field marker attribute scan failed: {}", "field marker type
// decode failed: {}", "typed story field paragraph scan failed: {}", "typed story field
// paragraph has no root element", "complex story field starts outside its run span",
// "complex story field ends outside its run span", "typed story field run scan failed:
// {}", "story item scan failed: {}"; and those of the classification, the element-end
// scan and the namespace-scope scan.
[[nodiscard]] Result<std::vector<StoryItemRecord>, DocumentError> scan_story_items(std::string_view xml,
                                                                                 size_t story_start,
                                                                                 size_t story_end);
// The same for a located story, whose bindings are known already.
[[nodiscard]] Result<std::vector<StoryItemRecord>, DocumentError> scan_story_items(const ResolvedStory& story);

// The text of one item of `xml`, read as the model's text views read a paragraph
// (accepted_text.h): the character data of its w:t elements, a tab as U+0009 and a
// break as U+000A, outside nested stories and outside tracked deletions and moves
// from (for a complex field, only its displayed result); nothing when it has no w:t at
// all (a complex field always has a text).
// Errors: "story text scan failed: {}", "story text decode failed: {}", "story text
// unescape failed: {}", "story CDATA decode failed: {}", and those of the
// classification.
[[nodiscard]] Result<std::optional<std::string>, DocumentError> story_item_text(std::string_view xml,
                                                                              const StoryItemRecord& item);

// story_item_text of each of `items` (one story's scan, in its order), at the cost of
// reading each block directly in the story once: the texts of the items inside a block
// are gathered in the block's walk (a complex field is still read alone).
// Errors: those of story_item_text.
[[nodiscard]] Result<std::vector<std::optional<std::string>>, DocumentError> story_item_texts(
    std::string_view xml, const std::vector<StoryItemRecord>& items);

// The frame of an element met in a walk over `item` alone, read from `fragment`: the
// item's own element, when the item is a content control, stands at the item's level
// unclassified; every other element is classified under `frames`, with the verdicts
// of the item's part. Errors: those of the classification.
[[nodiscard]] Result<StoryFrame, DocumentError> classify_item_walk_element(const std::vector<StoryFrame>& frames,
                                                                          const xml::NsReader& reader,
                                                                          const xml::Event& tag,
                                                                          const StoryFragment& fragment,
                                                                          const StoryItemRecord& item);

// The index path of each item of one story's scan: a block directly in the story has
// its place among those blocks; an item inside another has the path of the innermost
// item that holds it, followed by its place among that item's items. So a content
// control inside the second paragraph is (1, 0), and every path names items that
// exist. Linear in the items (times the depth of the paths).
std::vector<std::vector<uint64_t>> story_item_paths(const std::vector<StoryItemRecord>& items);

// The name the binding uses for story_item_text.
[[nodiscard]] inline Result<std::optional<std::string>, DocumentError> scan_story_item_fields(
    std::string_view xml, const StoryItemRecord& item) {
  return story_item_text(xml, item);
}

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_STORIES_STORY_ITEMS_H_
