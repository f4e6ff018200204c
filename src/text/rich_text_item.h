// RichTextItem: one input item of line layout, and ParagraphLineOptions: what
// paragraph layout supplies to break one paragraph into lines.
//
// The alternatives live in namespace rich_item (rich_item::Text, rich_item::Link, ...)
// so that they do not collide with the page items and line items of the same names.
#ifndef TAVRO_TEXT_RICH_TEXT_ITEM_H_
#define TAVRO_TEXT_RICH_TEXT_ITEM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/box.h"
#include "text/page_item.h"
#include "text/shaped_run.h"

namespace tavro::text {

struct RichTextItem;

namespace rich_item {

struct Text {                  // a styled run, shaped as a whole
  ShapedRun run;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Shaped {                // a run of multilingual shaping; never split
  GlyphRun glyphs;
  friend bool operator==(const Shaped&, const Shaped&) = default;
};
struct LanguageText {          // a styled run that may be hyphenated
  ShapedRun run;
  std::string language;
  friend bool operator==(const LanguageText&, const LanguageText&) = default;
};
struct Tab {
  friend bool operator==(const Tab&, const Tab&) = default;
};
struct LineBreak {             // a text-wrapping break
  friend bool operator==(const LineBreak&, const LineBreak&) = default;
};
struct PageBreak {
  friend bool operator==(const PageBreak&, const PageBreak&) = default;
};
struct ColumnBreak {
  friend bool operator==(const ColumnBreak&, const ColumnBreak&) = default;
};
struct InlineImage {
  double width = 0;            // points
  double height = 0;
  std::uint64_t image_key = 0;
  friend bool operator==(const InlineImage&, const InlineImage&) = default;
};
struct InlineDrawing {
  std::optional<double> baseline;  // offset of the baseline from the drawing's top
  double width = 0;
  double height = 0;
  std::vector<PageItem> items;     // the drawing's prepared display items
  friend bool operator==(const InlineDrawing&, const InlineDrawing&) = default;
};
struct Link {                  // a hyperlink around one item
  std::string target;
  std::uint32_t value = 0;
  Box<RichTextItem> item;
  friend bool operator==(const Link&, const Link&) = default;
};
struct ListLabel {             // the numbering label of a list paragraph
  ShapedRun run;
  friend bool operator==(const ListLabel&, const ListLabel&) = default;
};
struct Described {             // a picture or drawing with its alternative text
  Box<RichTextItem> item;      // an InlineImage or InlineDrawing, possibly in a Link
  std::string alt_text;
  friend bool operator==(const Described&, const Described&) = default;
};

}  // namespace rich_item

// The alternatives in their stored order.
using RichTextItemVariant =
    std::variant<rich_item::Text, rich_item::Shaped, rich_item::LanguageText, rich_item::Tab,
                 rich_item::LineBreak, rich_item::PageBreak, rich_item::ColumnBreak,
                 rich_item::InlineImage, rich_item::InlineDrawing, rich_item::Link,
                 rich_item::ListLabel, rich_item::Described>;

struct RichTextItem : RichTextItemVariant {
  using RichTextItemVariant::RichTextItemVariant;
  using RichTextItemVariant::operator=;
  const RichTextItemVariant& variant() const { return *this; }
  RichTextItemVariant& variant() { return *this; }
  friend bool operator==(const RichTextItem& a, const RichTextItem& b) {
    return a.variant() == b.variant();
  }
};

// How a line's height follows from its content; the codes are stored.
enum class LineSpacingRule : std::uint8_t { Natural = 0, Multiple = 1, Exact = 2, AtLeast = 3 };

struct LineSpacing {
  LineSpacingRule rule = LineSpacingRule::Natural;
  double value = 0;
  friend bool operator==(const LineSpacing&, const LineSpacing&) = default;
};

// Leader codes: 0 none, 1 dot, 2 hyphen, 3 underscore, 4 heavy, 5 middle dot; any
// other value means none.
struct TabStop {
  double position = 0;         // from the paragraph's left edge, where a line's x is 0
  std::uint8_t leader = 0;
  std::uint8_t alignment = 0;  // carried; every stop acts as a left stop
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

// All lengths in points.
struct ParagraphLineOptions {
  LineSpacing line_spacing;
  std::vector<TabStop> tab_stops;          // ascending by position
  std::vector<double> line_left_insets;    // by line number; missing lines have none
  std::vector<double> line_right_insets;
  double width = 0;
  double left_indent = 0;
  double right_indent = 0;
  double first_line_indent = 0;
  double hanging_indent = 0;               // when > 0 it takes precedence over first_line_indent
  bool wrap = true;                        // off: lines end only at breaks
  friend bool operator==(const ParagraphLineOptions&, const ParagraphLineOptions&) = default;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_RICH_TEXT_ITEM_H_
