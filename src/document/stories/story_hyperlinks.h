// The w:hyperlink elements of a story item and what each one shows and points to: its
// text, its external address (from the story part's own relationships, so a link in a
// header resolves through the header's relationship part) and its in-document anchor.
// Tested by tests/cpp/document/stories/story_hyperlinks_test.cpp.
//
// The scan reads the item alone (with the bindings its scan recorded); hyperlinks
// inside a nested content control, table cell or text box belong to that item or
// story. Records come in the order of their end tags.
//
//   TAVRO_ASSIGN_OR_RETURN(auto links, scan_story_hyperlinks(story.xml(), items[n]));
//   TAVRO_ASSIGN_OR_RETURN(ResolvedHyperlink link, resolve_located_hyperlink(document, story, links[0]));
#ifndef TAVRO_DOCUMENT_STORIES_STORY_HYPERLINKS_H_
#define TAVRO_DOCUMENT_STORIES_STORY_HYPERLINKS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "document/stories/stories.h"
#include "document/stories/story_items.h"

namespace tavro::document {

struct HyperlinkRecord {
  std::optional<std::string> relationship_id;  // r:id
  std::optional<std::string> anchor;           // w:anchor
  size_t start = 0;                            // of its start tag
  size_t end = 0;                              // after its end tag
  SharedBindings scope;                        // in force around it
};

struct ResolvedHyperlink {
  std::optional<std::string> text;
  std::optional<std::string> url;
  std::optional<std::string> anchor;
  std::optional<std::string> relationship_id;
  friend bool operator==(const ResolvedHyperlink&, const ResolvedHyperlink&) = default;
};

// The hyperlinks of `item` in `xml`.
// Errors: "story hyperlink scan failed: {}", "story hyperlink XML contains an unmatched
// closing element", "story hyperlink has no matching start", "story hyperlink has no
// matching end", those of read_story_hyperlink_attributes and of the classification.
[[nodiscard]] Result<std::vector<HyperlinkRecord>, DocumentError> scan_story_hyperlinks(std::string_view xml,
                                                                                      const StoryItemRecord& item);

// (relationship id, anchor) of a w:hyperlink start tag read by `reader`; a later
// occurrence replaces an earlier one. Errors: "story hyperlink attribute scan failed:
// {}", "story hyperlink attribute decode failed: {}".
[[nodiscard]] Result<std::pair<std::optional<std::string>, std::optional<std::string>>, DocumentError>
read_story_hyperlink_attributes(const xml::NsReader& reader, const xml::Event& start);

// Resolves one hyperlink of a story located just now (the views list, locate and
// resolve under one borrow). Errors: "story owner {} has no relationship scope",
// "story owner {} has no relationship {}", "story relationship {} is not an external
// hyperlink", and those of story_item_text.
[[nodiscard]] Result<ResolvedHyperlink, DocumentError> resolve_located_hyperlink(const WordDocument& document,
                                                                               const ResolvedStory& story,
                                                                               const HyperlinkRecord& record);

// The same for a story named by value: a hyperlink with a relationship id first
// locates the story again (resolve_story_source), whose errors are returned.
[[nodiscard]] Result<ResolvedHyperlink, DocumentError> resolve_story_hyperlink(const WordDocument& document,
                                                                             const StoryId& story,
                                                                             std::string_view xml,
                                                                             const HyperlinkRecord& record);

// The binding's name for the resolution: the text is "" where the hyperlink has none.
[[nodiscard]] Result<ResolvedHyperlink, DocumentError> list_document_hyperlinks(const WordDocument& document,
                                                                              const StoryId& story,
                                                                              std::string_view xml,
                                                                              const HyperlinkRecord& record);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_STORIES_STORY_HYPERLINKS_H_
