// The story element scan: where the stories of one part's XML lie (the body, headers,
// footers, notes, comments, table cells and text boxes), as byte spans of the XML as
// stored, with a content hash and an ordinal among the stories of their kind.
// Tested by tests/cpp/oxml/field/story_elements_test.cpp.
//
// Inside a story only paragraphs, tables and content controls are searched further:
// properties and every other non-block child hide their content, and so do VML shapes
// under w:pict or w:object and wp:anchor or wp:inline under w:drawing. Separator and
// continuation notes are no stories.
//
// One pass over the XML; linear in its size.
//
//   TAVRO_ASSIGN_OR_RETURN(auto spans, scan_story_xml_elements(header_xml, kStoryHeader));
#ifndef TAVRO_OXML_FIELD_STORY_ELEMENTS_H_
#define TAVRO_OXML_FIELD_STORY_ELEMENTS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Story kind codes.
inline constexpr uint8_t kStoryBody = 0;
inline constexpr uint8_t kStoryTableCell = 1;
inline constexpr uint8_t kStoryHeader = 2;
inline constexpr uint8_t kStoryFooter = 3;
inline constexpr uint8_t kStoryFootnote = 4;
inline constexpr uint8_t kStoryEndnote = 5;
inline constexpr uint8_t kStoryComment = 6;
inline constexpr uint8_t kStoryTextBox = 7;
inline constexpr uint8_t kNoStory = 255;

struct StoryElementSpan {
  uint64_t ordinal = 0;  // among the spans of its kind, by start offset, from 0
  uint64_t start = 0;    // of the '<' of its start tag
  uint64_t end = 0;      // just after its end tag (after "/>" when empty)
  uint64_t hash = 0;     // 64-bit FNV-1a of the bytes start..end
  uint8_t kind = kNoStory;

  friend bool operator==(const StoryElementSpan&, const StoryElementSpan&) = default;
};

// The stories of `requested_kind` and every table-cell and text-box story, by start
// offset. Elements still open at the end add nothing. Errors (InvalidValue): "story XML
// scan failed: {}" (malformed XML), "story XML contains an unmatched closing element".
[[nodiscard]] Result<std::vector<StoryElementSpan>, xml::OxmlError> scan_story_xml_elements(
    std::string_view xml, uint8_t requested_kind);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_STORY_ELEMENTS_H_
