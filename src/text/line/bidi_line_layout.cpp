// Bidirectional line layout.
//
// Each placed item stands for a piece of one paragraph-wide text: a run's text, "\t"
// for a tab, U+FFFC for a picture, drawing or link. That text is analysed once; each
// line's levels then get rule L1 (through ubidi_setLine), and each item takes one
// level: white-space-only and empty items the line level at their start, multilingual
// runs their own level, runs with an embedding direction the level that direction
// gives their first byte, everything else the line level at its start. Rule L2 then
// reverses runs of items from the highest level down to the lowest odd one.
//
// Tested by tests/cpp/text/line/bidi_line_layout_test.cpp.
#include "text/line/bidi_line_layout.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/overloaded.h"
#include "core/unicode.h"
#include "text/detail/bidi_text.h"
#include "text/font/glyph_run_rules.h"
#include "text/font/run_bidi_levels.h"
#include "text/line/line_breaker.h"

namespace tavro::text {

namespace {

using document::TextLayoutError;
using document::TextLayoutErrorKind;

TextLayoutError layout_error(const char* text) { return {TextLayoutErrorKind::Layout, text}; }

constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC

// What one placed item contributes to the paragraph text.
struct ItemRecord {
  std::uint32_t start = 0;                        // byte range in the paragraph text
  std::uint32_t end = 0;
  bool blank = false;                             // empty or only white space
  std::optional<BaseDirection> embedding;         // a run's own direction, if not Auto
  const std::string* run_text = nullptr;          // the text that embedding applies to
  std::optional<std::uint8_t> explicit_level;     // a multilingual run's level
};

struct LineRecord {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::vector<ItemRecord> items;
};

const ShapedRun* embedded_run(const LineItem& item) {
  if (auto* t = std::get_if<line_item::Text>(&item)) return &t->run;
  if (auto* l = std::get_if<line_item::ListLabel>(&item)) return &l->run;
  return nullptr;
}

Result<std::vector<LineRecord>, TextLayoutError> record_items(const std::vector<LayoutLine>& lines,
                                                              std::string& text) {
  std::vector<LineRecord> records;
  records.reserve(lines.size());
  for (const auto& line : lines) {
    LineRecord record;
    record.start = static_cast<std::uint32_t>(text.size());
    for (const auto& item : line.items) {
      ItemRecord r;
      r.start = static_cast<std::uint32_t>(text.size());
      if (const ShapedRun* run = embedded_run(item)) {
        detail::append_valid_utf8(text, run->text);
        if (run->embedding_direction != BaseDirection::Auto) {
          r.embedding = run->embedding_direction;
          r.run_text = &run->text;
        }
      } else if (auto* s = std::get_if<line_item::Shaped>(&item)) {
        if (s->glyphs.bidi_level > kMaxBidiLevel) {
          return Err(layout_error("rich text carried an invalid bidi level"));
        }
        detail::append_valid_utf8(text, s->glyphs.run.text);
        r.explicit_level = s->glyphs.bidi_level;
      } else if (std::holds_alternative<line_item::Tab>(item)) {
        text += '\t';
      } else {
        text += kObjectReplacement;
      }
      r.end = static_cast<std::uint32_t>(text.size());
      r.blank = is_all_white_space(std::string_view(text).substr(r.start, r.end - r.start));
      record.items.push_back(r);
    }
    record.end = static_cast<std::uint32_t>(text.size());
    records.push_back(std::move(record));
  }
  return records;
}

// Rule L2 over whole items.
std::vector<std::size_t> visual_order(const std::vector<std::uint8_t>& levels) {
  std::vector<std::size_t> order(levels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (levels.empty()) return order;
  const auto [lo_it, hi_it] = std::minmax_element(levels.begin(), levels.end());
  const unsigned lo = *lo_it;
  const unsigned hi = *hi_it;
  if (hi == lo && lo % 2 == 0) return order;
  for (unsigned level = hi; level >= (lo | 1u); --level) {
    std::size_t i = 0;
    while (i < order.size()) {
      if (levels[order[i]] < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < order.size() && levels[order[j]] >= level) ++j;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                   order.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
    if (level == 0) break;
  }
  return order;
}

// A multilingual run rebuilt for its resolved level: clusters reversed when the parity
// changes, each keeping its glyphs in their order.
Result<GlyphRun, TextLayoutError> rebuild_for_level(GlyphRun glyphs, std::uint8_t level) {
  std::vector<GlyphCluster> clusters = glyphs.clusters;
  if ((glyphs.bidi_level & 1) != (level & 1)) std::reverse(clusters.begin(), clusters.end());
  std::vector<std::uint16_t> ids;
  std::vector<double> xa, ya, xo, yo;
  std::vector<GlyphCluster> rebuilt;
  const std::size_t n = glyphs.run.glyph_ids.size();
  const auto within = [n](std::size_t g, const std::vector<double>& v) {
    return g < n && g < v.size();
  };
  for (const auto& c : clusters) {
    GlyphCluster out = c;
    out.glyph_start = static_cast<std::uint32_t>(ids.size());
    for (std::size_t g = c.glyph_start; g < c.glyph_end && g < n; ++g) {
      ids.push_back(glyphs.run.glyph_ids[g]);
      xa.push_back(within(g, glyphs.x_advances) ? glyphs.x_advances[g] : 0);
      ya.push_back(within(g, glyphs.y_advances) ? glyphs.y_advances[g] : 0);
      xo.push_back(within(g, glyphs.x_offsets) ? glyphs.x_offsets[g] : 0);
      yo.push_back(within(g, glyphs.y_offsets) ? glyphs.y_offsets[g] : 0);
    }
    out.glyph_end = static_cast<std::uint32_t>(ids.size());
    rebuilt.push_back(out);
  }
  ShapedRun run = std::move(glyphs.run);
  run.glyph_ids = ids;
  run.advances = xa;
  const TextDirection direction =
      (level & 1) != 0 ? TextDirection::RightToLeft : TextDirection::LeftToRight;
  return build_glyph_run(std::move(run), glyphs.glyph_run_index, std::move(glyphs.language),
                         glyphs.script, direction, level, std::move(xa), std::move(ya),
                         std::move(xo), std::move(yo), std::move(rebuilt), glyphs.break_after);
}

std::optional<std::uint8_t> paragraph_level_of(BaseDirection d) {
  switch (d) {
    case BaseDirection::Auto: return std::nullopt;
    case BaseDirection::LeftToRight: return 0;
    case BaseDirection::RightToLeft: return 1;
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<LayoutLine>, TextLayoutError> layout_bidi_lines(
    std::span<const RichTextItem> items, const ParagraphLineOptions& options, LineFonts& fonts,
    BaseDirection base_direction) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<LayoutLine> lines, break_text_into_lines(items, options, fonts));
  std::string text;
  TAVRO_ASSIGN_OR_RETURN(std::vector<LineRecord> records, record_items(lines, text));
  if (text.empty()) return lines;
  auto paragraph = detail::BidiParagraph::analyse(text, paragraph_level_of(base_direction));
  if (!paragraph || paragraph->paragraph_count() != 1) {
    return Err(layout_error("multilingual line layout requires one bidi paragraph"));
  }
  const std::uint8_t paragraph_level = paragraph->paragraph_level();
  for (std::size_t li = 0; li < lines.size(); ++li) {
    LayoutLine& line = lines[li];
    const LineRecord& record = records[li];
    if (line.items.empty()) continue;
    auto line_levels = paragraph->line_levels(record.start, record.end);
    if (!line_levels) return Err(layout_error("multilingual line range exceeded its bidi paragraph"));
    // The line level at a byte; an item that starts at the line's end covers nothing,
    // and takes the paragraph level like trailing white space.
    const auto level_at = [&](std::uint32_t byte) -> std::uint8_t {
      if (byte < record.start || byte >= record.end) return paragraph_level;
      return (*line_levels)[byte - record.start];
    };
    std::vector<std::uint8_t> levels;
    levels.reserve(line.items.size());
    for (const ItemRecord& r : record.items) {
      if (r.start > text.size()) {
        return Err(layout_error("multilingual line range exceeded its bidi paragraph"));
      }
      if (r.blank) {
        levels.push_back(level_at(r.start));
      } else if (r.explicit_level) {
        levels.push_back(*r.explicit_level);
      } else if (!r.embedding) {
        levels.push_back(level_at(r.start));
      } else {
        TAVRO_ASSIGN_OR_RETURN(auto run_levels,
                               resolve_run_bidi_levels(*r.run_text, *r.embedding, paragraph_level));
        levels.push_back(run_levels.empty() ? paragraph_level : run_levels.front());
      }
    }
    const std::vector<std::size_t> order = visual_order(levels);
    std::vector<LineItem> visual;
    visual.reserve(order.size());
    for (std::size_t index : order) {
      LineItem& item = line.items[index];
      if (auto* s = std::get_if<line_item::Shaped>(&item)) {
        TAVRO_ASSIGN_OR_RETURN(GlyphRun rebuilt, rebuild_for_level(std::move(s->glyphs), levels[index]));
        visual.push_back(line_item::Shaped{std::move(rebuilt)});
      } else {
        visual.push_back(std::move(item));
      }
    }
    line.items = std::move(visual);
  }
  return lines;
}

}  // namespace tavro::text
