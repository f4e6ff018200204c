// The bookmarks of the body as REF and PAGEREF fields look them up: for every name
// that exactly one bookmark carries (one start with that name and one end under its
// id, the start not after the end), where it starts and ends; and the text it encloses
// (the REF display). Built once per layout run, so that a document with many fields
// lists its paragraphs once, not once per field.
// Tested by tests/cpp/layout/fields/field_lookups_test.cpp.
//
//   BookmarkIndex index(list_body_paragraphs(input.body), input.revision_markup);
//   if (const std::string* text = index.text("Figure1")) ...
//
// A bookmark's position is (paragraph ordinal, run position in the paragraph's
// inline-item listing, order among the markers with an id); a marker whose run
// position lies beyond its paragraph's runs is passed over on its own, and its
// bookmark does not resolve unless its other markers do.
//
// Building is linear in the paragraphs' runs and markers. A text is made on its first
// lookup, linear in the runs the bookmark encloses, and kept for later lookups; the
// index borrows the paragraphs and must not outlive them. Not for use by two threads.
#ifndef TAVRO_LAYOUT_FIELDS_BOOKMARK_INDEX_H_
#define TAVRO_LAYOUT_FIELDS_BOOKMARK_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "oxml/body/paragraph.h"

namespace tavro::layout {

struct BookmarkPosition {
  std::size_t paragraph = 0;  // ordinal in the body's paragraph order
  std::size_t run = 0;        // position in the paragraph's inline-item listing
  std::size_t marker = 0;     // order among all markers with an id
  friend auto operator<=>(const BookmarkPosition&, const BookmarkPosition&) = default;
};

class BookmarkIndex {
 public:
  BookmarkIndex() = default;
  BookmarkIndex(std::vector<const oxml::CT_P*> paragraphs, bool revision_markup);

  // The text the bookmark encloses: per paragraph of its range the plain text of the
  // runs in range, joined by line feeds. nullptr when the name does not resolve.
  const std::string* text(std::string_view name) const;
  bool resolves(std::string_view name) const { return ranges_.contains(std::string(name)); }
  // Every (name, text) made so far, in order of first lookup.
  std::vector<std::pair<std::string, std::string>> texts_made() const;

 private:
  struct Range {
    BookmarkPosition start;
    BookmarkPosition end;
  };
  std::string text_of(const Range& range) const;

  std::vector<const oxml::CT_P*> paragraphs_;
  bool revision_markup_ = false;
  std::unordered_map<std::string, Range> ranges_;                // resolvable names only
  mutable std::unordered_map<std::string, std::string> texts_;  // made on first lookup
  mutable std::vector<const std::pair<const std::string, std::string>*> made_;  // texts_'s, in order
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_BOOKMARK_INDEX_H_
