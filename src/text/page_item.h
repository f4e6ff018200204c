// PageItem: one positioned display item of a laid-out page. A page is a list of them
// in painting order; every layout step produces them and the PDF writer and the
// raster painter consume them. An item owns all its data (texts, glyph arrays, image
// bytes, children), so copying an item copies everything and nothing in it refers
// back to the document.
//
// Lengths are points, origin at the page's top-left corner, y growing downward. Text
// items stand on their baseline, everything else on its top-left corner.
#ifndef TAVRO_TEXT_PAGE_ITEM_H_
#define TAVRO_TEXT_PAGE_ITEM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "text/font_id.h"
#include "text/geometry.h"
#include "text/glyph_cluster.h"
#include "text/paint.h"
#include "text/path.h"
#include "text/text_marks.h"

namespace tavro::text {

struct PageItem;

// Glyphs of one font and size, placed left to right with horizontal advances only:
// glyph i has its origin at (x + sum of the advances before i, baseline).
struct PlainText {
  DynamicNumber dynamic_number;
  std::vector<std::uint16_t> glyph_ids;  // drawing order
  std::vector<double> advances;          // one per glyph
  std::string text;                      // what the glyphs show, UTF-8
  std::optional<NoteReference> note_reference;
  double x = 0;
  double baseline = 0;
  double size = 0;
  Color color;
  FontId font = 0;
  std::uint32_t source = 0;              // SourceId of the paragraph, 0 = none
  std::uint32_t source_start = 0;
  std::uint32_t source_end = 0;
  std::uint8_t bold = 0;
  std::uint8_t italic = 0;
  friend bool operator==(const PlainText&, const PlainText&) = default;
};

// A fully positioned glyph run. Vertical advances and offsets count upward as in the
// font: glyph i has its pen at (x + sum of x_advances before i, baseline − sum of
// y_advances before i) and is drawn at (pen x + x_offsets[i], pen y − y_offsets[i]).
// Writers draw it only when glyph_run_is_consistent holds.
struct RichText {
  DynamicNumber dynamic_number;
  std::vector<std::uint16_t> glyph_ids;  // visual order
  std::vector<double> x_advances;
  std::vector<double> y_advances;
  std::vector<double> x_offsets;
  std::vector<double> y_offsets;
  std::vector<GlyphCluster> clusters;
  std::string text;                      // logical order
  std::optional<std::string> language;
  std::optional<NoteReference> note_reference;
  double x = 0;
  double baseline = 0;
  double size = 0;
  std::uint64_t source_offset = 0;       // the run's start in its paragraph's text
  Color color;
  FontId font = 0;
  std::uint32_t source = 0;
  std::uint32_t source_start = 0;
  std::uint32_t source_end = 0;
  std::uint8_t bold = 0;
  std::uint8_t italic = 0;
  std::uint8_t direction = 0;            // 2 = right-to-left
  std::uint8_t script = 0;               // a ScriptClass ordinal
  std::uint8_t bidi_level = 0;           // at most 126; odd = right-to-left
  friend bool operator==(const RichText&, const RichText&) = default;
};

struct Line {
  std::optional<std::pair<double, double>> dash;  // on and off lengths, phase 0; absent = solid
  Point from;
  Point to;
  double width = 0;
  Color color;
  friend bool operator==(const Line&, const Line&) = default;
};

struct FilledRect {
  Rect rect;
  Color color;
  friend bool operator==(const FilledRect&, const FilledRect&) = default;
};

// Empty data draws nothing.
struct Image {
  std::vector<unsigned char> data;       // as stored in the package
  std::string format_hint;
  Rect rect;                             // stretched to fill it
  std::uint64_t image_key = 0;
  friend bool operator==(const Image&, const Image&) = default;
};

// A clickable area; draws nothing.
struct Link {
  std::string target;
  Rect rect;
  friend bool operator==(const Link&, const Link&) = default;
};

struct Shape {
  PathElement element;
  friend bool operator==(const Shape&, const Shape&) = default;
};

// Children drawn in their own coordinates, mapped to the parent's by `transform`.
struct TransformedGroup {
  std::vector<OuterShadow> shadows;
  std::vector<PageItem> children;        // painting order
  std::optional<Path> clip;              // in the group's coordinates
  Transform transform;
  double opacity = 1;
  friend bool operator==(const TransformedGroup&, const TransformedGroup&);
};

// Children that belong to one node of the logical structure tree; coordinates are
// unchanged.
struct Group {
  std::vector<PageItem> children;
  std::uint32_t structure_element = 0;   // 0 = none
  friend bool operator==(const Group&, const Group&);
};

// The alternatives in their stored order.
using PageItemVariant = std::variant<PlainText, RichText, Line, FilledRect, Image, Link,
                                     Shape, TransformedGroup, Group>;

struct PageItem : PageItemVariant {
  using PageItemVariant::PageItemVariant;
  using PageItemVariant::operator=;
  const PageItemVariant& variant() const { return *this; }
  PageItemVariant& variant() { return *this; }
  friend bool operator==(const PageItem& a, const PageItem& b) {
    return a.variant() == b.variant();
  }
};

inline bool operator==(const TransformedGroup& a, const TransformedGroup& b) {
  return a.shadows == b.shadows && a.children == b.children && a.clip == b.clip &&
         a.transform == b.transform && a.opacity == b.opacity;
}
inline bool operator==(const Group& a, const Group& b) {
  return a.children == b.children && a.structure_element == b.structure_element;
}

// The items a group holds, or null for an item that holds none.
inline const std::vector<PageItem>* children_of(const PageItem& item) {
  if (const auto* group = std::get_if<Group>(&item)) return &group->children;
  if (const auto* group = std::get_if<TransformedGroup>(&item)) return &group->children;
  return nullptr;
}
inline std::vector<PageItem>* children_of(PageItem& item) {
  if (auto* group = std::get_if<Group>(&item)) return &group->children;
  if (auto* group = std::get_if<TransformedGroup>(&item)) return &group->children;
  return nullptr;
}

}  // namespace tavro::text

#endif  // TAVRO_TEXT_PAGE_ITEM_H_
