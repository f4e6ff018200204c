// Tested by tests/cpp/document/document_error_test.cpp.
#include "document/story_location_error.h"

#include <utility>

#include "core/str_cat.h"

namespace tavro::document {
namespace {

// Builds the story part of the OwnerNotFound and Stale messages, so both read alike: a TableCell
// with owner index 2 in part "p.xml" gives "TableCell at p.xml[2]". The fingerprint is left out,
// so two ids that differ in it alone print the same text.
std::string story_place(const StoryId& story) {
  return str_cat({story_kind_name(story.kind), " at ", story.part_name, "[", std::to_string(story.owner_index), "]"});
}

// Common start of the factories below. Fields that the kind does not use keep their defaults,
// which matters because the defaulted operator== compares every field: two errors built from equal
// arguments compare equal.
StoryLocationError story_location_error_of(StoryLocationErrorKind kind) {
  StoryLocationError e;
  e.kind = kind;
  return e;
}

}  // namespace

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when a kind is added. The views refer to string literals and stay valid for the whole run.
std::string_view story_kind_name(StoryKind kind) {
  switch (kind) {
    case StoryKind::Body: return "Body";
    case StoryKind::TableCell: return "TableCell";
    case StoryKind::Header: return "Header";
    case StoryKind::Footer: return "Footer";
    case StoryKind::Footnote: return "Footnote";
    case StoryKind::Endnote: return "Endnote";
    case StoryKind::Comment: return "Comment";
    case StoryKind::TextBox: return "TextBox";
  }
  return {};
}

// These names go into the KindMismatch and NotTextBearing messages of error_text, so renaming one
// changes the error text.
std::string_view story_item_kind_name(StoryItemKind kind) {
  switch (kind) {
    case StoryItemKind::Paragraph: return "Paragraph";
    case StoryItemKind::Table: return "Table";
    case StoryItemKind::ContentControl: return "ContentControl";
    case StoryItemKind::Field: return "Field";
    case StoryItemKind::Drawing: return "Drawing";
    case StoryItemKind::PreservedNode: return "PreservedNode";
  }
  return {};
}

StoryLocationError StoryLocationError::owner_not_found(StoryId story) {
  StoryLocationError e = story_location_error_of(StoryLocationErrorKind::OwnerNotFound);
  e.story = std::move(story);
  return e;
}
// Both parameters have the same type, so swapped arguments still compile. The message prints them
// in the opposite order: wrong_owner(Header, Footer) reads "story owner kind is Footer, expected
// Header".
StoryLocationError StoryLocationError::wrong_owner(StoryKind expected, StoryKind actual) {
  StoryLocationError e = story_location_error_of(StoryLocationErrorKind::WrongOwner);
  e.expected_story = expected;
  e.actual_story = actual;
  return e;
}
StoryLocationError StoryLocationError::stale(StoryId story) {
  StoryLocationError e = story_location_error_of(StoryLocationErrorKind::Stale);
  e.story = std::move(story);
  return e;
}
StoryLocationError StoryLocationError::invalid_path(std::vector<uint64_t> path) {
  StoryLocationError e = story_location_error_of(StoryLocationErrorKind::InvalidPath);
  e.path = std::move(path);
  return e;
}
// The index comes first and the item count second; both are stored as given, without a check that
// the index really lies past the end.
StoryLocationError StoryLocationError::out_of_bounds(uint64_t index, uint64_t len) {
  StoryLocationError e = story_location_error_of(StoryLocationErrorKind::OutOfBounds);
  e.index = index;
  e.len = len;
  return e;
}
StoryLocationError StoryLocationError::kind_mismatch(StoryItemKind expected, StoryItemKind actual) {
  StoryLocationError e = story_location_error_of(StoryLocationErrorKind::KindMismatch);
  e.expected_item = expected;
  e.actual_item = actual;
  return e;
}
// The kind is kept in actual_item, where error_text reads it; expected_item stays at its default
// and means nothing for this error.
StoryLocationError StoryLocationError::not_text_bearing(StoryItemKind kind) {
  StoryLocationError e = story_location_error_of(StoryLocationErrorKind::NotTextBearing);
  e.actual_item = kind;
  return e;
}

// Reads just the fields that belong to e.kind.
std::string error_text(const StoryLocationError& e) {
  switch (e.kind) {
    case StoryLocationErrorKind::OwnerNotFound:
      return str_cat({"story owner ", story_place(e.story), " was not found"});
    case StoryLocationErrorKind::WrongOwner:
      return str_cat({"story owner kind is ", story_kind_name(e.actual_story), ", expected ",
                      story_kind_name(e.expected_story)});
    case StoryLocationErrorKind::Stale:
      return str_cat({"story location for ", story_place(e.story), " is stale"});
    case StoryLocationErrorKind::InvalidPath: {
      std::string out = "invalid story item path [";
      for (size_t i = 0; i < e.path.size(); ++i) {
        // The separator goes before every element but the first, so {1, 0} prints as "[1, 0]" and
        // an empty path as "[]".
        if (i != 0) out += ", ";
        out += std::to_string(e.path[i]);
      }
      out += ']';
      return out;
    }
    case StoryLocationErrorKind::OutOfBounds:
      return str_cat({"story item index ", std::to_string(e.index), " is out of bounds for ", std::to_string(e.len),
                      " items"});
    case StoryLocationErrorKind::KindMismatch:
      return str_cat({"story item kind is ", story_item_kind_name(e.actual_item), ", expected ",
                      story_item_kind_name(e.expected_item)});
    case StoryLocationErrorKind::NotTextBearing:
      return str_cat({"story item kind ", story_item_kind_name(e.actual_item), " has no editable text"});
  }
  return {};
}

}  // namespace tavro::document
