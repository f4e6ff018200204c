// LayoutLine: one laid-out line of a paragraph, and LineItem: one item placed on it.
// The alternatives of LineItem live in namespace line_item.
#ifndef TAVRO_TEXT_LAYOUT_LINE_H_
#define TAVRO_TEXT_LAYOUT_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/box.h"
#include "text/page_item.h"
#include "text/shaped_run.h"

namespace tavro::text {

struct LineItem;

namespace line_item {

struct Text {                  // from a Text or LanguageText item, or a piece of one
  ShapedRun run;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Shaped {
  GlyphRun glyphs;
  friend bool operator==(const Shaped&, const Shaped&) = default;
};
struct Tab {
  double width = 0;                  // resolved against the tab stops
  std::optional<ShapedRun> leader;   // the leader characters, when drawn
  friend bool operator==(const Tab&, const Tab&) = default;
};
struct InlineImage {
  double width = 0;
  double height = 0;
  std::uint64_t image_key = 0;
  friend bool operator==(const InlineImage&, const InlineImage&) = default;
};
struct InlineDrawing {
  std::optional<double> baseline;
  double width = 0;
  double height = 0;
  std::vector<PageItem> items;
  double ascent = 0;                 // the ascent actually used
  bool baseline_applied = false;     // whether the baseline offset set it
  friend bool operator==(const InlineDrawing&, const InlineDrawing&) = default;
};
struct Link {
  std::string target;
  std::uint32_t value = 0;
  Box<LineItem> item;
  friend bool operator==(const Link&, const Link&) = default;
};
struct ListLabel {
  ShapedRun run;
  friend bool operator==(const ListLabel&, const ListLabel&) = default;
};
struct Described {                   // a picture or drawing with its alternative text
  Box<LineItem> item;
  std::string alt_text;
  std::uint32_t figure = 0;          // its figure's structure node; 0 until stamped
  friend bool operator==(const Described&, const Described&) = default;
};

}  // namespace line_item

using LineItemVariant =
    std::variant<line_item::Text, line_item::Shaped, line_item::Tab, line_item::InlineImage,
                 line_item::InlineDrawing, line_item::Link, line_item::ListLabel,
                 line_item::Described>;

struct LineItem : LineItemVariant {
  using LineItemVariant::LineItemVariant;
  using LineItemVariant::operator=;
  const LineItemVariant& variant() const { return *this; }
  LineItemVariant& variant() { return *this; }
  friend bool operator==(const LineItem& a, const LineItem& b) {
    return a.variant() == b.variant();
  }
};

struct LayoutLine {
  std::vector<LineItem> items;   // logical order; visual order after bidi line layout
  double width = 0;              // placed items, trailing spaces included
  double ascent = 0;             // largest item ascent
  double descent = 0;            // largest item descent
  double gap = 0;                // largest item height − ascent − descent, at least 0
  double height = 0;             // after the line-spacing rule
  double x = 0;                  // start offset from the paragraph's left edge
  double available_width = 0;    // at least 0
  bool final_line = false;       // last line, or ended by a page or column break
  friend bool operator==(const LayoutLine&, const LayoutLine&) = default;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_LAYOUT_LINE_H_
