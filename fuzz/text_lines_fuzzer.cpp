// Itemization, bidi levels, line breaking and bidirectional line layout over random
// paragraphs: runs of text drawn from many scripts (with separators, bidi controls,
// brackets and combining marks), raw bytes, tabs, breaks, pictures, links, list labels
// and multilingual runs, at random widths, tab stops, spacing rules and directions.
// Some runs go through multilingual shaping with the built-in faces (fallback
// included) and enter the paragraph as its glyph runs.
// No paragraph may fail: every piece of text has a level, every item a line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utf8.h"
#include "text/font/builtin_fonts.h"
#include "text/font/font_context.h"
#include "text/font/glyph_run_rules.h"
#include "text/font/run_bidi_levels.h"
#include "text/font/script_itemizer.h"
#include "text/line/bidi_line_layout.h"
#include "text/line/line_breaker.h"

namespace text_lines_fuzzer {

using namespace tavro::text;  // NOLINT: a harness, not a library

// Every character one glyph, advance half the size.
class FuzzFonts : public LineFonts {
 public:
  // The font id and the bold flag are ignored, so the result depends on the text and size alone.
  // The call has no failing path, which is why run_of reads its result untested.
  tavro::Result<ShapedGlyphs, tavro::document::TextLayoutError> shape_text_run(
      FontId, std::string_view text, double size, bool) override {
    ShapedGlyphs out;
    size_t pos = 0;
    while (pos < text.size()) {
      auto c = tavro::decode_utf8(text, pos);
      // A failed decode leaves pos where it was, so the step of one byte keeps the loop from
      // running forever. Each undecodable byte thus becomes one 0xFFFD glyph with a normal
      // advance.
      if (!c) ++pos;
      // The cast keeps the low 16 bits: U+1F600 becomes glyph 0xF600. Ids need not be unique here.
      out.glyph_ids.push_back(static_cast<std::uint16_t>(c ? *c : 0xFFFD));
      out.advances.push_back(size / 2);
      out.width += size / 2;
    }
    return out;
  }
  std::optional<FontMetrics> font_metrics_at_size(FontId, double size) override {
    // The ratios 0.8, 0.2 and 0.1 are the ones run_of stores in its runs; change them together.
    return FontMetrics{0.8 * size, 0.2 * size, 0.1 * size, 1000};
  }
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  // Past the end this yields 0 without advancing, so a decision can be read at any point. Loops
  // that consume input must test done() themselves, as zeros would go on without end.
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
  bool done() const { return pos >= size; }
};

struct Range {
  // Both ends are included, hence the + 1 in random_text.
  char32_t lo, hi;
};
constexpr Range kRanges[] = {
    {0x20, 0x7E},     {0xC0, 0x17F},    {0x5D0, 0x5EA},   {0x600, 0x6FF},   {0x900, 0x97F},
    {0xE01, 0xE5B},   {0x4E00, 0x9FFF}, {0x300, 0x36F},   {0x1000, 0x109F}, {0x1780, 0x17FF},
    {0xE80, 0xEFF},   {0x3040, 0x30FF}, {0x1F600, 0x1F64F}, {0x3000, 0x303F}, {0xFF00, 0xFF5E},
    {0x2000, 0x206F},  // spaces, separators, bidi marks, embeddings and isolates
};
constexpr char32_t kSpecials[] = {0x0A, 0x0D, 0x1C, 0x1D, 0x1E, 0x85, 0x2029, 0x2028, 0x09,
                                  0x20, 0xA0, 0x202B, 0x202E, 0x2067, 0x200F, '(', ')', '-'};

// Returns at most `chars` characters, fewer or none when the input runs out. No table holds a
// surrogate, so the text is valid UTF-8; undecodable bytes come from case 15 of the main loop
// instead.
std::string random_text(Reader& in, size_t chars) {
  std::string out;
  for (size_t i = 0; i < chars && !in.done(); ++i) {
    const uint8_t a = in.byte();
    const uint8_t b = in.byte();
    char32_t c = 0;
    if (a % 8 == 7) {
      c = kSpecials[b % std::size(kSpecials)];
    } else {
      const Range& r = kRanges[a % std::size(kRanges)];
      // The high four bits of a extend b to 12 bits. With a = 0x12 and b = 5, the range is 0x5D0
      // to 0x5EA and the number 0x105 = 261; 261 % 27 = 18 gives U+05E2. Of a range longer than
      // 4096 only the start is reached: from 0x4E00, up to 0x5DFF.
      c = r.lo + static_cast<char32_t>((b | (a >> 4) << 8) % (r.hi - r.lo + 1));
    }
    tavro::append_utf8(out, c);
  }
  return out;
}

// Shaping must come before the text is moved into the run. Font id 0 is a placeholder that
// FuzzFonts ignores.
ShapedRun run_of(std::string text, double size, FuzzFonts& fonts) {
  auto shaped = fonts.shape_text_run(0, text, size, false);
  ShapedRun run;
  run.text = std::move(text);
  run.glyph_ids = shaped->glyph_ids;
  run.advances = shaped->advances;
  run.width = shaped->width;
  run.font_size = size;
  run.ascent = 0.8 * size;
  run.descent = 0.2 * size;
  run.line_gap = 0.1 * size;
  return run;
}

// A multilingual run with one glyph and one cluster per character at `level`.
std::optional<GlyphRun> glyph_run_of(ShapedRun run, std::uint8_t level) {
  const auto n = static_cast<std::uint32_t>(run.glyph_ids.size());
  std::vector<GlyphCluster> clusters;
  for (std::uint32_t i = 0; i < n; ++i) {
    // At an odd level the glyphs stand in visual order, so the characters count down: with n = 3,
    // glyphs 0, 1, 2 map to characters 2, 1, 0. This relies on one glyph per character, which
    // FuzzFonts gives for valid UTF-8.
    const std::uint32_t c = (level & 1) != 0 ? n - 1 - i : i;
    clusters.push_back({i, i + 1, c, c + 1});
  }
  std::vector<double> zeros(n, 0.0);
  // Copied first because the run is moved away in the call below.
  std::vector<double> advances = run.advances;
  auto built = build_glyph_run(std::move(run), 0, std::nullopt, ScriptClass::Zyyy,
                               (level & 1) != 0 ? TextDirection::RightToLeft : TextDirection::LeftToRight,
                               level, advances, zeros, zeros, zeros, clusters, (level & 2) != 0);
  if (!built.ok()) std::abort();  // the harness builds only valid runs
  return std::move(built).value();
}

// One context for every input: loading the built-in faces per input would cost more
// than the rest of the run. What it learns (loaded faces, fallback memo) is bounded.
FontContext& builtin_context() {
  // Built on the first call, so inputs that never reach multilingual shaping do not load the
  // faces.
  static FontContext context(load_builtin_fonts());
  return context;
}

// `levels` needs one entry per byte of `text`. The items must tile the text: each starts where the
// last ended, none is empty, and the last ends at the text's size. Empty text must therefore give
// no items.
void check_items(std::string_view text, const std::vector<std::uint8_t>& levels) {
  const auto items = itemize_text(text, levels);
  std::uint32_t at = 0;
  for (const auto& item : items) {
    if (item.start != at || item.end <= item.start) std::abort();
    if (item.level != levels[item.start]) std::abort();
    at = item.end;
  }
  if (at != text.size()) std::abort();
  // The end of a non-empty text must itself be a break position.
  if (!text.empty() && break_positions(text).count(text.size()) == 0) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  Reader in{data, size};
  FuzzFonts fonts;
  // The bytes are taken in a fixed order: flags, spacing, width, first-line indent, hanging indent
  // if flagged, tab stops, then items. Adding or moving a read changes what every stored input
  // means.
  const uint8_t flags = in.byte();
  const auto base = static_cast<BaseDirection>(flags % 3);
  ParagraphLineOptions options;
  options.wrap = (flags & 4) == 0;
  options.line_spacing = {static_cast<LineSpacingRule>((flags >> 3) % 4), (in.byte() % 40) / 8.0};
  // From 0 to 1020, so a paragraph may have no room at all.
  options.width = in.byte() * 4.0;
  // From -16 to 47; negative values let the first line start before the others.
  options.first_line_indent = (in.byte() % 64) - 16.0;
  options.hanging_indent = (flags & 0x80) ? (in.byte() % 32) : 0;
  for (int stops = in.byte() % 4, k = 0; k < stops; ++k) {
    // Stops are neither sorted nor distinct, so the layout has to take them in any order.
    options.tab_stops.push_back({in.byte() * 3.0, static_cast<std::uint8_t>(in.byte() % 7), 0});
  }
  static const char* const kLanguages[] = {"en", "de-DE", "fr", "es", "", "EN-us", "it"};
  std::vector<RichTextItem> items;
  // The limit is tested once per operation; a shaped text may add several glyph runs and pass 256.
  while (!in.done() && items.size() < 256) {
    const uint8_t op = in.byte();
    const double font_size = 4 + op % 20;
    switch (op % 16) {
      case 0: case 1: case 2: case 3: case 4: case 5: {
        std::string text = random_text(in, in.byte() % 48);
        // One level for the whole text, 0 or 1 by the low bit of op, before the resolved levels
        // are tried.
        check_items(text, std::vector<std::uint8_t>(text.size(), op & 1));
        const auto direction = static_cast<BaseDirection>((op >> 4) % 3);
        auto levels = resolve_run_bidi_levels(text, direction, (op >> 6) & 1);
        if (!levels.ok() || levels->size() != text.size()) std::abort();
        // Has to run while `text` still holds its bytes; both paths below move it out.
        check_items(text, *levels);
        if ((op & 0x80) != 0 && !text.empty()) {
          FontContext& context = builtin_context();
          ShapedRun run;
          run.text = std::move(text);
          run.font_size = font_size;
          run.bold = (op & 0x20) != 0;
          run.font_id = *context.resolve_font_family("Calibri", run.bold, false, false);
          // The range counts characters, not bytes: U+00E9 takes two bytes but counts as one.
          run.char_range = std::make_pair(0u, count_chars(run.text));
          // Within these cases bit 1 is set when op % 16 is 2 or 3; the others shape with no
          // language.
          const auto language = (op & 2) != 0 ? std::optional<std::string>(kLanguages[op % std::size(kLanguages)])
                                              : std::nullopt;
          auto glyph_runs = shape_multilingual_text(context, std::move(run), language, *levels, 0);
          if (!glyph_runs.ok()) std::abort();
          for (GlyphRun& g : *glyph_runs) items.push_back(rich_item::Shaped{std::move(g)});
          break;
        }
        ShapedRun run = run_of(std::move(text), font_size, fonts);
        run.embedding_direction = direction;
        if (op % 16 < 3) {
          items.push_back(rich_item::Text{std::move(run)});
        } else {
          items.push_back(rich_item::LanguageText{std::move(run), kLanguages[op % std::size(kLanguages)]});
        }
        break;
      }
      case 6: items.push_back(rich_item::Tab{}); break;
      case 7: items.push_back(rich_item::LineBreak{}); break;
      case 8: items.push_back(rich_item::PageBreak{}); break;
      case 9: items.push_back(rich_item::ColumnBreak{}); break;
      case 10: items.push_back(rich_item::InlineImage{in.byte() * 1.0, in.byte() * 1.0, 1}); break;
      case 11: {
        rich_item::InlineDrawing d;
        d.width = in.byte();
        d.height = in.byte();
        // Otherwise the baseline stays unset; set, it runs from -64 to 191 and may lie outside the
        // drawing's height.
        if (op & 0x10) d.baseline = in.byte() - 64.0;
        items.push_back(std::move(d));
        break;
      }
      case 12: {
        RichTextItem inner = (op & 0x10) ? RichTextItem(rich_item::Tab{})
                                         : RichTextItem(rich_item::LineBreak{});
        items.push_back(rich_item::Link{"x", op, tavro::Box<RichTextItem>(std::move(inner))});
        break;
      }
      case 13: items.push_back(rich_item::ListLabel{run_of(random_text(in, 3), font_size, fonts)}); break;
      case 14: {
        // The length may be 0, so build_glyph_run must accept an empty run. Levels go from 0 to
        // 126, the highest that the bidi algorithm's implicit rules can reach.
        auto glyphs = glyph_run_of(run_of(random_text(in, in.byte() % 16), font_size, fonts),
                                   static_cast<std::uint8_t>(in.byte() % 127));
        items.push_back(rich_item::Shaped{std::move(*glyphs)});
        break;
      }
      case 15: {
        const size_t n = in.byte() % 32;
        std::string raw;
        // Without the done() test the rest would be filled with zero bytes.
        for (size_t k = 0; k < n && !in.done(); ++k) raw.push_back(static_cast<char>(in.byte()));
        check_items(raw, std::vector<std::uint8_t>(raw.size(), 0));
        items.push_back(rich_item::LanguageText{run_of(std::move(raw), font_size, fonts), "de"});
        break;
      }
    }
  }
  auto lines = break_text_into_lines(items, options, fonts);
  // Holds for an empty item list too: there is at least one line, and the last is marked final.
  if (!lines.ok() || lines->empty() || !lines->back().final_line) std::abort();
  for (const auto& line : *lines) {
    // Indents may exceed the width, yet the room left must not drop below zero.
    if (!std::isfinite(line.height) || line.available_width < 0) std::abort();
  }
  auto bidi = layout_bidi_lines(items, options, fonts, base);
  // Bidi layout may reorder items within a line but must keep the line count and, below, each
  // line's item count.
  if (!bidi.ok() || bidi->size() != lines->size()) std::abort();
  for (size_t i = 0; i < bidi->size(); ++i) {
    if ((*bidi)[i].items.size() != (*lines)[i].items.size()) std::abort();
    for (const auto& item : (*bidi)[i].items) {
      if (const auto* s = std::get_if<line_item::Shaped>(&item)) {
        const GlyphRun& g = s->glyphs;
        // Breaking may have cut a run, so each piece must still map its own glyphs to its own
        // characters, counting down at odd levels as in glyph_run_of.
        if (!clusters_cover_text(g.clusters, static_cast<std::uint32_t>(g.run.glyph_ids.size()),
                                 count_chars(g.run.text), (g.bidi_level & 1) != 0)) {
          std::abort();
        }
      }
    }
  }
  return 0;
}

}  // namespace text_lines_fuzzer
