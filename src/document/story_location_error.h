// StoryLocationError: a story, or an item inside one, could not be located from the
// handle that named it. The story code and the editing layer build these values.
// Tested by tests/cpp/document/document_error_test.cpp.
//
//   error_text(StoryLocationError::out_of_bounds(5, 3))
//       == "story item index 5 is out of bounds for 3 items"
#ifndef TAVRO_DOCUMENT_STORY_LOCATION_ERROR_H_
#define TAVRO_DOCUMENT_STORY_LOCATION_ERROR_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::document {

// The kinds of story; each prints as its name.
enum class StoryKind { Body, TableCell, Header, Footer, Footnote, Endnote, Comment, TextBox };
// The kinds of item inside a story; each prints as its name.
enum class StoryItemKind { Paragraph, Table, ContentControl, Field, Drawing, PreservedNode };

std::string_view story_kind_name(StoryKind kind);
std::string_view story_item_kind_name(StoryItemKind kind);

// Which story: its kind, the part that holds it, the index of its owner there and
// the hash of its XML when it was found (which tells a later look-up that it changed).
struct StoryId {
  StoryKind kind = StoryKind::Body;
  std::string part_name;
  uint64_t owner_index = 0;
  uint64_t fingerprint = 0;
  friend bool operator==(const StoryId&, const StoryId&) = default;
};

// Declaration order is part of the contract.
enum class StoryLocationErrorKind {
  OwnerNotFound,   // story              "story owner {kind} at {part}[{index}] was not found"
  WrongOwner,      // expected, actual   "story owner kind is {actual}, expected {expected}"
  Stale,           // story              "story location for {kind} at {part}[{index}] is stale"
  InvalidPath,     // path               "invalid story item path [{i}, {j}, ...]"
  OutOfBounds,     // index, len         "story item index {} is out of bounds for {} items"
  KindMismatch,    // expected, actual   "story item kind is {actual}, expected {expected}"
  NotTextBearing,  // item kind          "story item kind {} has no editable text"
};

struct StoryLocationError {
  StoryLocationErrorKind kind = StoryLocationErrorKind::InvalidPath;
  StoryId story;                        // OwnerNotFound, Stale
  StoryKind expected_story = StoryKind::Body;  // WrongOwner
  StoryKind actual_story = StoryKind::Body;    // WrongOwner
  StoryItemKind expected_item = StoryItemKind::Paragraph;  // KindMismatch
  StoryItemKind actual_item = StoryItemKind::Paragraph;    // KindMismatch, NotTextBearing
  std::vector<uint64_t> path;           // InvalidPath
  uint64_t index = 0;                   // OutOfBounds
  uint64_t len = 0;                     // OutOfBounds

  static StoryLocationError owner_not_found(StoryId story);
  static StoryLocationError wrong_owner(StoryKind expected, StoryKind actual);
  static StoryLocationError stale(StoryId story);
  static StoryLocationError invalid_path(std::vector<uint64_t> path);
  static StoryLocationError out_of_bounds(uint64_t index, uint64_t len);
  static StoryLocationError kind_mismatch(StoryItemKind expected, StoryItemKind actual);
  static StoryLocationError not_text_bearing(StoryItemKind kind);

  friend bool operator==(const StoryLocationError&, const StoryLocationError&) = default;
};

std::string error_text(const StoryLocationError& e);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_STORY_LOCATION_ERROR_H_
