// Tested by tests/cpp/document/revision/story_kinds_test.cpp.
#include "document/compare/story_kinds.h"

#include "core/str_cat.h"

namespace tavro::document {

// Turns a story kind into the texts comparison uses for it: names for messages, the XML names of a
// part's root and owners, and the locations built from them. The name lookups are switches that
// list the kinds without a default, so a compiler can warn when a new kind is left out. The return
// after each switch answers a value outside the enumeration.
std::string_view story_kind_name(ComparisonStoryKind kind) {
  switch (kind) {
    case ComparisonStoryKind::Main: return "body";
    case ComparisonStoryKind::Header: return "header";
    case ComparisonStoryKind::Footer: return "footer";
    case ComparisonStoryKind::Comment: return "comments";
    case ComparisonStoryKind::TextBox: return "text-box";
    case ComparisonStoryKind::Footnote: return "footnotes";
    case ComparisonStoryKind::Endnote: return "endnotes";
  }
  return "body";
}

std::string_view story_kind_variant_name(ComparisonStoryKind kind) {
  switch (kind) {
    case ComparisonStoryKind::Main: return "Main";
    case ComparisonStoryKind::Header: return "Header";
    case ComparisonStoryKind::Footer: return "Footer";
    case ComparisonStoryKind::Comment: return "Comment";
    case ComparisonStoryKind::TextBox: return "TextBox";
    case ComparisonStoryKind::Footnote: return "Footnote";
    case ComparisonStoryKind::Endnote: return "Endnote";
  }
  return "Main";
}

std::string_view story_root_name(ComparisonStoryKind kind) {
  switch (kind) {
    case ComparisonStoryKind::Main: return "document";
    case ComparisonStoryKind::Header: return "hdr";
    case ComparisonStoryKind::Footer: return "ftr";
    case ComparisonStoryKind::Comment: return "comments";
    case ComparisonStoryKind::TextBox: return "document";
    case ComparisonStoryKind::Footnote: return "footnotes";
    case ComparisonStoryKind::Endnote: return "endnotes";
  }
  return "document";
}

std::optional<std::string_view> story_owner_name(ComparisonStoryKind kind) {
  switch (kind) {
    case ComparisonStoryKind::Comment: return "comment";
    case ComparisonStoryKind::Footnote: return "footnote";
    case ComparisonStoryKind::Endnote: return "endnote";
    case ComparisonStoryKind::Main:
    case ComparisonStoryKind::Header:
    case ComparisonStoryKind::Footer:
    case ComparisonStoryKind::TextBox: return std::nullopt;
  }
  return std::nullopt;
}

// The bound is the last kind, so this relies on Endnote having the highest value and on the values
// having no gaps: 6 is converted, 7 gives nothing.
std::optional<ComparisonStoryKind> story_kind_from_value(unsigned value) {
  if (value > static_cast<unsigned>(ComparisonStoryKind::Endnote)) return std::nullopt;
  return static_cast<ComparisonStoryKind>(value);
}

std::string part_story_location(ComparisonStoryKind kind, std::string_view part_name) {
  return str_cat({story_kind_name(kind), ":", part_name});
}

// The index is written as given: Footnote, /word/footnotes.xml and 2 give
// footnotes:/word/footnotes.xml/footnote[2]. A kind without owners leaves the owner name empty, so
// a Header location would end in /[2].
std::string owner_story_location(ComparisonStoryKind kind, std::string_view part_name, size_t index) {
  return str_cat({part_story_location(kind, part_name), "/", story_owner_name(kind).value_or(""), "[",
                  std::to_string(index), "]"});
}

}  // namespace tavro::document
