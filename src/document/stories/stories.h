// The stories of a document: the body, each header and footer part, each note and
// comment, and every table cell and text box inside any of these, found by reading
// story XML. The main part is taken as the body writer writes it now, so that edits
// are visible; every other story part as its bytes are stored in the package.
// Tested by tests/cpp/document/stories/stories_test.cpp.
//
// A story is named by value (StoryId): kind, part, ordinal among the stories of that
// kind in that part, and the FNV-1a hash of its element's bytes, so that a later call
// finds it again and can tell whether it changed. Nothing is cached: every call writes
// the main part anew and scans each story part once; each scan is linear in the part
// (plus the reader tests of the classification) and holds one frame per open element.
//
//   TAVRO_ASSIGN_OR_RETURN(std::vector<StoryId> stories, list_stories(document));
//   TAVRO_ASSIGN_OR_RETURN(ResolvedStory story, resolve_story_source(document, stories[0]));
#ifndef TAVRO_DOCUMENT_STORIES_STORIES_H_
#define TAVRO_DOCUMENT_STORIES_STORIES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "document/stories/story_classification.h"
#include "document/stories/story_fragment.h"
#include "document/story_location_error.h"

namespace tavro::document {

// One story part to scan.
// The bytes are shared, so that the stories located in one part share one copy.
struct StorySource {
  std::string part_name;
  std::shared_ptr<const std::string> bytes;  // for the main part, the freshly written bytes
  StoryKind kind = StoryKind::Body;          // the part kind (for notes and comments, of their owners)
  std::string_view xml() const { return *bytes; }
};

// One story element found in a part's XML.
struct StoryElement {
  StoryKind kind = StoryKind::Body;
  uint64_t owner_index = 0;  // among the elements of its kind in the part, by start
  size_t start = 0;          // of its start tag
  size_t end = 0;            // just after its end tag (or its empty-element tag)
  uint64_t fingerprint = 0;  // FNV-1a of the bytes start..end
  SharedBindings scope;      // the namespace bindings in force around the element
};

// A located story: its part's XML and the element's span in it.
struct ResolvedStory {
  std::string part_name;
  std::shared_ptr<const std::string> bytes;
  StoryKind part_kind = StoryKind::Body;
  StoryId story;
  size_t start = 0;
  size_t end = 0;
  SharedBindings scope;  // the namespace bindings in force around the story element
  // The verdicts of the part-wide scan that found the story, shared by the stories of
  // one part; none when the story was located otherwise.
  std::shared_ptr<TestedElementVerdicts> verdicts;
  std::string_view xml() const { return *bytes; }
};

// The 64-bit FNV-1a hash of `bytes` from the standard offset basis.
uint64_t story_fingerprint(std::string_view bytes);

// The story elements of one part of kind `part_kind`, by start offset: the part's own
// stories of that kind and every table cell and text box reached through transparent
// elements. Elements still open at the end add nothing.
// The verdicts of the tested elements met are noted in `verdicts` when given.
// Errors: "story XML scan failed: {}", "story XML contains an unmatched closing
// element", and those of the classification.
[[nodiscard]] Result<std::vector<StoryElement>, DocumentError> scan_story_elements(
    std::string_view xml, StoryKind part_kind, TestedElementVerdicts* verdicts = nullptr);

// The story parts: the main part, the header and footer parts in section order (each
// part once per kind), then the notes and comments parts in relationship order.
// Errors: the writer's (Oxml); "{} reference {} has no valid internal relationship",
// "{} story targets missing part {}", "{} story part {} is referenced more than once".
[[nodiscard]] Result<std::vector<StorySource>, DocumentError> collect_story_sources(const WordDocument& document);

// Every story once (by kind, part and owner index), in source order, each part's
// stories by start offset. Errors: those of collect_story_sources and
// scan_story_elements.
[[nodiscard]] Result<std::vector<StoryId>, DocumentError> list_stories(const WordDocument& document);

// Finds `story` in the current document: table-cell and text-box stories by part name
// alone, the others by part name and kind, then the owner by kind and index.
// Errors: those of collect_story_sources and scan_story_elements; Story WrongOwner
// (the part holds stories of another kind), OwnerNotFound, Stale (the fingerprint
// differs).
[[nodiscard]] Result<ResolvedStory, DocumentError> resolve_story_source(const WordDocument& document,
                                                                      const StoryId& story);

// Every story of list_stories, in its order, already located: each source is written
// or taken once and scanned once, so listing and locating together stay linear in the
// story parts however many stories they hold. Errors: those of list_stories.
[[nodiscard]] Result<std::vector<ResolvedStory>, DocumentError> locate_stories(const WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_STORIES_STORIES_H_
