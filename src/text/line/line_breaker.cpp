// Line breaking in two passes.
//
// Pass 1 cuts the items into groups that must stay on one line: a text run is cut at
// its UAX #14 break opportunities (ICU's line break iterator of the root locale, or for
// plain prose a byte scan that gives the same: detail/segment_ends.h), each
// segment becomes a piece of its own, measured but cut out only when a line takes it:
// its glyphs are cut from the run's shaping where the font interface knows them to be
// what the segment shaped alone gives (LineFonts::segment_glyphs), else the segment is
// shaped again, and the whole run is its own piece. The items that stick to the next
// word (pictures, drawings, links, list labels) join the segment that follows them
// unless that segment starts with white space. A segment of
// a run with a hyphenation language that is one word with split points becomes a
// hyphenatable group; a tab, an empty run and a break each form a group alone.
//
// Pass 2 fills lines greedily from a queue of groups. A group that does not fit, not
// counting the white space that ends it, ends the line, unless the line is empty; a
// hyphenatable word that does not fit is split at the last split point at which its
// prefix and a hyphen still fit, and its rest goes back to the front of the queue to
// be tried on the next line the same way.
//
// Tested by tests/cpp/text/line/line_breaker_test.cpp.
#include "text/line/line_breaker.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "core/overloaded.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "text/font/glyph_run_rules.h"
#include "text/detail/next_char.h"
#include "text/detail/run_style.h"
#include "text/line/detail/segment_ends.h"
#include "text/line/hyphenator.h"
#include "text/right_to_left.h"

namespace tavro::text {

namespace {

using document::TextLayoutError;

constexpr double kFitTolerance = 0.01;
constexpr double kDefaultTabWidth = 36.0;
constexpr double kEmptyLineHeight = 12.0;
// The most glyphs a tab leader gets: a leader across a whole 22-inch line at the
// smallest advance it may have (0.5 points) needs about 3200. A hostile tab stop far
// beyond the page cannot make a leader longer.
constexpr std::size_t kMaxLeaderGlyphs = 4096;

struct ItemsGroup {
  std::size_t begin = 0;      // the group's items: Groups::items[begin, end)
  std::size_t end = 0;
  double trailing_white = 0;  // width of the white space that ends the last item
};
struct HyphenatableWord {
  ShapedRun run;                     // one word with any trailing non-letters
  std::vector<std::size_t> offsets;  // ascending byte offsets where it may split
  double trailing_white = 0;         // width of the white space that ends it
};
struct BreakGroup {
  int kind = 0;  // 0 line, 1 page, 2 column
};
// A hyphenatable word of the queue, by its place in Groups::words: a group stays a few
// words wide instead of the size of a run.
struct WordGroup {
  std::size_t index = 0;
};
using LineGroup = std::variant<ItemsGroup, WordGroup, BreakGroup>;

// A segment of a text run, measured but not cut out yet: only the line that takes it
// makes its piece, or grows the piece of the segment before it, from the run's style
// and the glyphs kept in Groups.
struct TextSlice {
  const ShapedRun* run = nullptr;
  std::size_t start = 0;          // bytes of run->text
  std::size_t end = 0;
  std::uint32_t start_chars = 0;  // characters of run->text before start and end
  std::uint32_t end_chars = 0;
  std::size_t glyphs_begin = 0;   // Groups::glyph_ids and Groups::advances [begin, end)
  std::size_t glyphs_end = 0;
  double width = 0;
  bool whole = false;             // the run's whole text: its piece is the run itself
  bool joinable = false;          // may grow the piece of the run's segment before it
};
// An item of an item group: one of the paragraph's own, or a text run's segment.
using GroupItem = std::variant<const RichTextItem*, TextSlice>;

// The groups in order and, in one array each, the items of all item groups, the
// hyphenatable words and the glyphs of the segments: sized once from the segment
// count, so that no array moves its items while it fills.
struct Groups {
  std::vector<GroupItem> items;
  std::vector<HyphenatableWord> words;
  std::vector<LineGroup> groups;
  std::vector<std::uint16_t> glyph_ids;
  std::vector<double> advances;  // the run's extra spacing included
};

struct LeaderFont {
  FontId id = 0;
  double size = 0;
};

// The line break iterator of the root locale, made once and cloned once per thread:
// a clone is cheap next to building the rules again, but not next to breaking a short
// paragraph. The prototype is never used for breaking, so cloning it from several
// threads is safe; each thread's clone is given a new text before every use and holds
// no state between calls that a result depends on.
icu::BreakIterator* line_iterator() {
  static const icu::BreakIterator* prototype = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::BreakIterator* it = icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) {
      delete it;
      return static_cast<icu::BreakIterator*>(nullptr);
    }
    return it;
  }();
  if (prototype == nullptr) return nullptr;
  thread_local const std::unique_ptr<icu::BreakIterator> clone(prototype->clone());
  return clone.get();
}

// ASCII white space, as is_white_space has it: a test without a call, for the scans
// below that read mostly ASCII.
constexpr bool is_ascii_white_space(unsigned char byte) { return byte == ' ' || (byte >= 0x09 && byte <= 0x0D); }

bool starts_with_white_space(std::string_view text) {
  if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) {
    return is_ascii_white_space(static_cast<unsigned char>(text[0]));
  }
  size_t pos = 0;
  auto c = decode_utf8(text, pos);
  return c && is_white_space(*c);
}

std::uint32_t chars_before(std::string_view text, std::size_t offset) {
  return count_chars(text.substr(0, std::min(offset, text.size())));
}

// White space that may hang past the line's end: the no-break spaces glue words
// together and so never end a line.
bool is_hanging_white_space(char32_t c) {
  return is_white_space(c) && c != U'\u00A0' && c != U'\u2007' && c != U'\u202F';
}

// What one pass over a segment tells: its characters, and where the white space that
// ends it begins (bytes and characters from the segment's start).
struct SegmentShape {
  std::uint32_t chars = 0;
  std::size_t content_bytes = 0;
  std::uint32_t content_chars = 0;
};

SegmentShape measure_segment(std::string_view segment) {
  SegmentShape shape;
  size_t pos = 0;
  while (pos < segment.size()) {
    const auto byte = static_cast<unsigned char>(segment[pos]);
    bool content = false;
    if (byte < 0x80) {
      // No ASCII white space glues words, so all of it hangs.
      ++pos;
      content = !is_ascii_white_space(byte);
    } else {
      const std::optional<char32_t> c = detail::next_char(segment, pos);
      if (!c) ++pos;
      content = !c || !is_hanging_white_space(*c);
    }
    ++shape.chars;
    if (content) {
      shape.content_bytes = pos;
      shape.content_chars = shape.chars;
    }
  }
  return shape;
}

// The piece [start, end) of `run` into `piece`, whose first characters before start
// and end are given, so that cutting a run into n pieces stays linear. Copies only the
// style of the run, never its arrays; the piece is made where it is kept, not moved
// there.
Result<void, TextLayoutError> slice_counted_into(const ShapedRun& run, std::size_t start, std::size_t end,
                                                 std::uint32_t start_chars, std::uint32_t end_chars, double extra,
                                                 LineFonts& fonts, ShapedRun& piece) {
  if (start == 0 && end == run.text.size()) {
    piece = run;
    return Ok{};
  }
  end = std::min(end, run.text.size());
  start = std::min(start, end);
  const std::string_view piece_text = std::string_view(run.text).substr(start, end - start);
  TAVRO_ASSIGN_OR_RETURN(ShapedGlyphs shaped,
                         fonts.shape_text_run(run.font_id, piece_text, run.font_size, run.kerning));
  detail::assign_run_style(run, piece);
  piece.text.assign(piece_text);
  piece.glyph_ids = std::move(shaped.glyph_ids);
  piece.advances = std::move(shaped.advances);
  for (double& a : piece.advances) a += extra;
  piece.width = shaped.width + extra * static_cast<double>(piece.advances.size());
  if (run.char_range) {
    piece.char_range = std::make_pair(run.char_range->first + start_chars, run.char_range->first + end_chars);
  }
  return Ok{};
}

Result<ShapedRun, TextLayoutError> slice_counted(const ShapedRun& run, std::size_t start, std::size_t end,
                                                 std::uint32_t start_chars, std::uint32_t end_chars, double extra,
                                                 LineFonts& fonts) {
  ShapedRun piece;
  TAVRO_TRY(slice_counted_into(run, start, end, start_chars, end_chars, extra, fonts, piece));
  return piece;
}

// The width of the white space that ends a piece of `text`, `advances` and `width`
// shaped in the face of `style`, of `shape`: it hangs past the line's end instead of
// counting against it. Where glyphs and characters pair one to one it is the sum of
// the last advances; otherwise the piece is measured without it.
Result<double, TextLayoutError> trailing_white_width(const ShapedRun& style, std::string_view text,
                                                     std::span<const double> advances, double width,
                                                     const SegmentShape& shape, double extra, LineFonts& fonts) {
  const std::uint32_t white = shape.chars - shape.content_chars;
  if (white == 0) return 0.0;
  if (shape.content_bytes == 0) return width;
  if (advances.size() == shape.chars) {
    double sum = 0;
    for (std::size_t i = advances.size() - white; i < advances.size(); ++i) sum += advances[i];
    return sum;
  }
  TAVRO_ASSIGN_OR_RETURN(const ShapedExtent content, fonts.shaped_extent(style.font_id, text.substr(0, shape.content_bytes),
                                                                         style.font_size, style.kerning));
  const double content_width = content.width + extra * static_cast<double>(content.glyphs);
  return std::max(0.0, width - content_width);
}

Result<double, TextLayoutError> trailing_white_width(const ShapedRun& piece, const SegmentShape& shape, double extra,
                                                     LineFonts& fonts) {
  return trailing_white_width(piece, piece.text, piece.advances, piece.width, shape, extra, fonts);
}

// Whether pieces of `run` may be joined on a line at all: a note reference or a number
// that layout fills in stays an item of its own.
bool joinable_style(const ShapedRun& run) {
  return !run.note_reference && std::holds_alternative<std::monostate>(run.dynamic_number);
}

// The spacing per glyph that the run carries beyond what its text shapes to, so that
// its pieces keep it.
Result<double, TextLayoutError> extra_spacing(const ShapedRun& run, LineFonts& fonts) {
  TAVRO_ASSIGN_OR_RETURN(const ShapedExtent fresh,
                         fonts.shaped_extent(run.font_id, run.text, run.font_size, run.kerning));
  if (fresh.glyphs != 0 && fresh.glyphs == run.advances.size()) {
    return (run.width - fresh.width) / static_cast<double>(fresh.glyphs);
  }
  return 0.0;
}

const ShapedRun* text_run_of(const RichTextItem& item) {
  if (auto* t = std::get_if<rich_item::Text>(&item)) return &t->run;
  if (auto* t = std::get_if<rich_item::LanguageText>(&item)) return &t->run;
  return nullptr;
}

std::optional<LeaderFont> first_leader_font(std::span<const RichTextItem> items) {
  for (const auto& item : items) {
    if (const ShapedRun* run = text_run_of(item)) return LeaderFont{run->font_id, run->font_size};
    if (auto* s = std::get_if<rich_item::Shaped>(&item)) {
      return LeaderFont{s->glyphs.run.font_id, s->glyphs.run.font_size};
    }
    if (auto* l = std::get_if<rich_item::ListLabel>(&item)) {
      return LeaderFont{l->run.font_id, l->run.font_size};
    }
  }
  return std::nullopt;
}

// Pass 1. The pending items are always the last ones of `out.items`, from
// `pending` on.
Result<Groups, TextLayoutError> build_groups(std::span<const RichTextItem> items, LineFonts& fonts) {
  // The segments of every text run first, in one array (`segment_ends`, from
  // `ends_begin[k]` for the k-th run with text): every segment becomes an item and
  // a group, so the arrays are sized once.
  std::vector<std::size_t> all_ends;
  std::vector<std::size_t> ends_begin;
  icu::BreakIterator* breaker = nullptr;
  for (const auto& item : items) {
    const ShapedRun* run = text_run_of(item);
    if (run == nullptr || run->text.empty()) continue;
    if (breaker == nullptr) breaker = line_iterator();
    ends_begin.push_back(all_ends.size());
    detail::append_segment_ends(breaker, run->text, all_ends);
  }
  ends_begin.push_back(all_ends.size());
  Groups out;
  out.items.reserve(items.size() + all_ends.size());
  out.groups.reserve(items.size() + all_ends.size());
  std::size_t text_bytes = 0;
  for (const auto& item : items) {
    if (const ShapedRun* run = text_run_of(item)) text_bytes += run->text.size();
  }
  // About a glyph a byte, as most text shapes.
  out.glyph_ids.reserve(text_bytes);
  out.advances.reserve(text_bytes);
  std::vector<LineGroup>& groups = out.groups;
  std::size_t text_runs = 0;
  std::size_t pending = 0;
  std::vector<std::size_t> segment_glyph_ends;
  const auto pending_empty = [&] { return pending == out.items.size(); };
  const auto flush_with = [&](double trailing_white) {
    if (!pending_empty()) groups.push_back(ItemsGroup{pending, out.items.size(), trailing_white});
    pending = out.items.size();
  };
  const auto flush = [&] { flush_with(0); };
  const auto alone = [&](const RichTextItem& item) {
    flush();
    out.items.emplace_back(&item);
    flush();
  };
  for (const auto& item : items) {
    const ShapedRun* run = text_run_of(item);
    if (run != nullptr) {
      if (run->text.empty()) {
        alone(item);
        continue;
      }
      const auto* language_text = std::get_if<rich_item::LanguageText>(&item);
      const std::span<const std::size_t> ends(all_ends.data() + ends_begin[text_runs],
                                              ends_begin[text_runs + 1] - ends_begin[text_runs]);
      ++text_runs;
      double extra = 0;
      // The segments' glyphs cut from the run's shaping where that is known to be
      // theirs (from `cut_base` on in the glyph arrays), else each segment shaped.
      std::size_t cut_base = 0;
      bool cut = false;
      if (ends.size() > 1) {
        TAVRO_ASSIGN_OR_RETURN(extra, extra_spacing(*run, fonts));
        cut_base = out.glyph_ids.size();
        segment_glyph_ends.clear();
        cut = fonts.segment_glyphs(run->font_id, run->text, run->font_size, run->kerning, ends, out.glyph_ids,
                                   out.advances, segment_glyph_ends);
      }
      std::size_t segment_index = 0;
      std::size_t start = 0;
      std::uint32_t start_chars = 0;
      for (std::size_t end : ends) {
        const std::string_view segment = std::string_view(run->text).substr(start, end - start);
        if (!pending_empty() && starts_with_white_space(segment)) flush();
        const SegmentShape shape = measure_segment(segment);
        std::vector<std::size_t> offsets;
        if (language_text != nullptr) offsets = hyphenation_offsets(language_text->language, segment);
        // The piece is cut straight into the word or the item that keeps it.
        if (!offsets.empty()) {
          flush();
          groups.push_back(WordGroup{out.words.size()});
          HyphenatableWord& word = out.words.emplace_back();
          TAVRO_TRY(slice_counted_into(*run, start, end, start_chars, start_chars + shape.chars, extra, fonts,
                                       word.run));
          TAVRO_ASSIGN_OR_RETURN(word.trailing_white, trailing_white_width(word.run, shape, extra, fonts));
          word.offsets = std::move(offsets);
        } else {
          TextSlice slice;
          slice.run = run;
          slice.start = start;
          slice.end = end;
          slice.start_chars = start_chars;
          slice.end_chars = start_chars + shape.chars;
          double trailing = 0;
          if (start == 0 && end == run->text.size()) {
            slice.whole = true;
            slice.width = run->width;
            TAVRO_ASSIGN_OR_RETURN(trailing, trailing_white_width(*run, shape, extra, fonts));
          } else {
            double shaped_width = 0;
            if (cut) {
              slice.glyphs_begin = cut_base + (segment_index == 0 ? 0 : segment_glyph_ends[segment_index - 1]);
              slice.glyphs_end = cut_base + segment_glyph_ends[segment_index];
              // Summed as shaping sums them, so that the width is the same to the bit.
              for (std::size_t k = slice.glyphs_begin; k < slice.glyphs_end; ++k) shaped_width += out.advances[k];
            } else {
              slice.glyphs_begin = out.glyph_ids.size();
              TAVRO_ASSIGN_OR_RETURN(shaped_width, fonts.append_shaped(run->font_id, segment, run->font_size,
                                                                       run->kerning, out.glyph_ids, out.advances));
              slice.glyphs_end = out.glyph_ids.size();
            }
            for (std::size_t k = slice.glyphs_begin; k < slice.glyphs_end; ++k) out.advances[k] += extra;
            const std::size_t glyphs = slice.glyphs_end - slice.glyphs_begin;
            slice.width = shaped_width + extra * static_cast<double>(glyphs);
            // Right-to-left pieces stand in drawing order, against their text: joined,
            // the text of the words would read backwards.
            slice.joinable = joinable_style(*run) && !has_right_to_left_char(segment);
            TAVRO_ASSIGN_OR_RETURN(
                trailing, trailing_white_width(*run, segment,
                                               std::span<const double>(out.advances.data() + slice.glyphs_begin, glyphs),
                                               slice.width, shape, extra, fonts));
          }
          out.items.emplace_back(slice);
          flush_with(trailing);
        }
        start = end;
        start_chars += shape.chars;
        ++segment_index;
      }
      continue;
    }
    std::visit(Overloaded{
                   [&](const rich_item::Shaped& s) {
                     out.items.emplace_back(&item);
                     if (s.glyphs.break_after) flush();
                   },
                   [&](const rich_item::Tab&) { alone(item); },
                   [&](const rich_item::LineBreak&) {
                     flush();
                     groups.push_back(BreakGroup{0});
                   },
                   [&](const rich_item::PageBreak&) {
                     flush();
                     groups.push_back(BreakGroup{1});
                   },
                   [&](const rich_item::ColumnBreak&) {
                     flush();
                     groups.push_back(BreakGroup{2});
                   },
                   // These stick to the next word unless its segment starts with
                   // white space.
                   [&](const rich_item::InlineImage&) { out.items.emplace_back(&item); },
                   [&](const rich_item::InlineDrawing&) { out.items.emplace_back(&item); },
                   [&](const rich_item::Link&) { out.items.emplace_back(&item); },
                   [&](const rich_item::ListLabel&) { out.items.emplace_back(&item); },
                   [&](const rich_item::Described&) { out.items.emplace_back(&item); },
                   // Handled above.
                   [&](const rich_item::Text&) {},
                   [&](const rich_item::LanguageText&) {},
               },
               item.variant());
  }
  flush();
  return out;
}

struct LeaderChoice {
  char32_t character = 0;
  double gap_factor = 0;
};

std::optional<LeaderChoice> leader_choice(std::uint8_t code) {
  switch (code) {
    case 1: return LeaderChoice{U'.', 0.5};
    case 2: return LeaderChoice{U'-', 0.15};
    case 3:
    case 4: return LeaderChoice{U'_', 0.15};
    case 5: return LeaderChoice{U'\u00B7', 0.5};
    default: return std::nullopt;
  }
}

// The leader run of a tab of `width`, or nothing when it cannot be drawn.
std::optional<ShapedRun> tab_leader(const LeaderChoice& choice, double width,
                                    const std::optional<LeaderFont>& font, LineFonts& fonts) {
  if (!font || !(width >= 1.0)) return std::nullopt;
  std::string character;
  append_utf8(character, choice.character);
  auto shaped = fonts.shape_text_run(font->id, character, font->size, false);
  if (!shaped.ok() || shaped->glyph_ids.empty()) return std::nullopt;
  const double a = shaped->advances[0];
  if (!(a >= 0.5)) return std::nullopt;
  auto metrics = fonts.font_metrics_at_size(font->id, font->size);
  if (!metrics) return std::nullopt;
  const double g = choice.gap_factor * a;
  const double s = a + g;
  const double count = std::floor((width - g) / s);
  if (!(count > 0)) return std::nullopt;
  const auto n = static_cast<std::size_t>(std::min(count, static_cast<double>(kMaxLeaderGlyphs)));
  ShapedRun leader;
  for (std::size_t i = 0; i < n; ++i) leader.text += character;
  leader.glyph_ids.assign(n, shaped->glyph_ids[0]);
  leader.advances.assign(n, s);
  leader.advances.back() = a;
  leader.width = width;
  leader.font_id = font->id;
  leader.font_size = font->size;
  leader.ascent = metrics->ascent;
  leader.descent = metrics->descent;
  leader.line_gap = metrics->line_gap;
  return leader;
}

// A tab at line width p on a line that starts `line_x` from the paragraph's left edge:
// stops and the default grid are measured from that edge, as the document gives them,
// so a tab lands at the same place on an indented line as on any other. To the first
// stop beyond line_x + p, else to the next multiple of 36 beyond it.
line_item::Tab place_tab(double line_x, double line_p, std::span<const TabStop> stops,
                         const std::optional<LeaderFont>& font, LineFonts& fonts) {
  const double p = line_x + line_p;
  line_item::Tab tab;
  const TabStop* stop = nullptr;
  for (const auto& s : stops) {
    if (s.position > p) {
      stop = &s;
      break;
    }
  }
  if (stop != nullptr) {
    tab.width = stop->position - p;
    if (auto choice = leader_choice(stop->leader)) {
      tab.leader = tab_leader(*choice, tab.width, font, fonts);
    }
  } else {
    tab.width = (std::floor(p / kDefaultTabWidth) + 1) * kDefaultTabWidth - p;
  }
  return tab;
}

double drawing_ascent(const std::optional<double>& baseline, double height, bool* applied) {
  if (std::isfinite(height) && baseline && std::isfinite(*baseline)) {
    *applied = true;
    return std::min(std::max(height, 0.0), std::max(*baseline, 0.0));
  }
  *applied = false;
  return height;
}

LineItem place_line_item(const RichTextItem& item, double line_x, double p, std::span<const TabStop> stops,
                         const std::optional<LeaderFont>& font, LineFonts& fonts) {
  return std::visit(
      Overloaded{
          [&](const rich_item::Text& t) -> LineItem { return line_item::Text{t.run}; },
          [&](const rich_item::LanguageText& t) -> LineItem { return line_item::Text{t.run}; },
          [&](const rich_item::Shaped& s) -> LineItem { return line_item::Shaped{s.glyphs}; },
          [&](const rich_item::ListLabel& l) -> LineItem { return line_item::ListLabel{l.run}; },
          [&](const rich_item::Tab&) -> LineItem { return place_tab(line_x, p, stops, font, fonts); },
          [&](const rich_item::InlineImage& i) -> LineItem {
            return line_item::InlineImage{i.width, i.height, i.image_key};
          },
          [&](const rich_item::InlineDrawing& d) -> LineItem {
            line_item::InlineDrawing out{d.baseline, d.width, d.height, d.items, 0, false};
            out.ascent = drawing_ascent(d.baseline, d.height, &out.baseline_applied);
            return out;
          },
          [&](const rich_item::Link& l) -> LineItem {
            return line_item::Link{l.target, l.value,
                                   Box<LineItem>(place_line_item(*l.item, line_x, p, stops, font, fonts))};
          },
          [&](const rich_item::Described& d) -> LineItem {
            return line_item::Described{Box<LineItem>(place_line_item(*d.item, line_x, p, stops, font, fonts)),
                                        d.alt_text, 0};
          },
          // Only a break inside a link reaches conversion.
          [&](const rich_item::LineBreak&) -> LineItem { return line_item::Tab{0, std::nullopt}; },
          [&](const rich_item::PageBreak&) -> LineItem { return line_item::Tab{0, std::nullopt}; },
          [&](const rich_item::ColumnBreak&) -> LineItem { return line_item::Tab{0, std::nullopt}; },
      },
      item.variant());
}

class LineFiller {
 public:
  LineFiller(const ParagraphLineOptions& options, LineFonts& fonts, std::optional<LeaderFont> leader,
             LinePieces pieces)
      : options_(options), fonts_(fonts), leader_(leader), pieces_(pieces) {}

  double available() const { return geometry(line_number_).second; }
  bool fits(double v) const { return v <= available() + kFitTolerance; }
  bool empty() const { return items_.empty(); }
  double width() const { return width_; }
  LineFonts& fonts() { return fonts_; }

  // A segment of a text run: its piece made from `groups`' glyphs, or, when pieces are
  // joined, the open piece of the run's segment just before it grown by it. An open
  // piece takes its text and glyphs when it closes, at the next other item or the
  // line's end, so that each array is filled once at its size.
  void place(const TextSlice& slice, const Groups& groups) {
    const ShapedRun& run = *slice.run;
    width_ += slice.width;
    ascent_ = std::max(ascent_, run.ascent);
    descent_ = std::max(descent_, run.descent);
    height_ = std::max(height_, run.ascent + run.descent + run.line_gap);
    font_size_ = std::max(font_size_, run.font_size);
    leader_ = LeaderFont{run.font_id, run.font_size};
    std::optional<std::pair<std::uint32_t, std::uint32_t>> char_range;
    if (run.char_range) {
      char_range = std::make_pair(run.char_range->first + slice.start_chars, run.char_range->first + slice.end_chars);
    }
    const bool join = pieces_ == LinePieces::Joined && slice.joinable;
    if (join && open_.run == slice.run && open_.end == slice.start && open_.glyphs_end == slice.glyphs_begin) {
      open_.end = slice.end;
      open_.glyphs_end = slice.glyphs_end;
      open_.width += slice.width;
      if (open_.char_range && char_range) {
        open_.char_range->first = std::min(open_.char_range->first, char_range->first);
        open_.char_range->second = std::max(open_.char_range->second, char_range->second);
      } else {
        open_.char_range.reset();
      }
      return;
    }
    close_piece();
    ShapedRun& piece = std::get<line_item::Text>(items_.emplace_back(std::in_place_type<line_item::Text>).variant()).run;
    if (slice.whole) {
      piece = run;
      return;
    }
    detail::assign_run_style(run, piece);
    open_ = OpenPiece{&groups, slice.run, slice.start, slice.end, slice.glyphs_begin, slice.glyphs_end, slice.width,
                      char_range};
    if (!join) close_piece();
  }

  // `item` is consumed: a text run moves into its line item.
  void place(RichTextItem&& item) {
    close_piece();
    // A text run, most of what is placed, moves straight into its line item.
    ShapedRun* text = nullptr;
    if (auto* t = std::get_if<rich_item::Text>(&item)) text = &t->run;
    if (auto* t = std::get_if<rich_item::LanguageText>(&item)) text = &t->run;
    if (text != nullptr) {
      width_ += text->width;
      ascent_ = std::max(ascent_, text->ascent);
      descent_ = std::max(descent_, text->descent);
      height_ = std::max(height_, text->ascent + text->descent + text->line_gap);
      font_size_ = std::max(font_size_, text->font_size);
      if (std::holds_alternative<rich_item::Text>(item)) leader_ = LeaderFont{text->font_id, text->font_size};
      // Made in place: a temporary would cost a second move of the run and its destruction.
      std::get<line_item::Text>(items_.emplace_back(std::in_place_type<line_item::Text>).variant()).run =
          std::move(*text);
      return;
    }
    const ItemMetrics m = item_metrics(item);
    LineItem placed = take_line_item(std::move(item));
    if (auto* tab = std::get_if<line_item::Tab>(&placed)) {
      width_ += tab->width;
    } else {
      width_ += m.width;
    }
    ascent_ = std::max(ascent_, m.ascent);
    descent_ = std::max(descent_, m.descent);
    height_ = std::max(height_, m.height);
    font_size_ = std::max(font_size_, m.font_size);
    if (const auto* t = std::get_if<line_item::Text>(&placed); t && std::holds_alternative<rich_item::Text>(item)) {
      leader_ = LeaderFont{t->run.font_id, t->run.font_size};
    } else if (const auto* s = std::get_if<rich_item::Shaped>(&item)) {
      leader_ = LeaderFont{s->glyphs.run.font_id, s->glyphs.run.font_size};
    } else if (const auto* l = std::get_if<rich_item::ListLabel>(&item)) {
      leader_ = LeaderFont{l->run.font_id, l->run.font_size};
    }
    items_.push_back(std::move(placed));
  }
  void place(const RichTextItem& item) { place(RichTextItem(item)); }

  void emit(bool final_line) {
    close_piece();
    LayoutLine line;
    line.items = std::move(items_);
    line.width = width_;
    line.ascent = ascent_;
    line.descent = descent_;
    line.gap = std::max(0.0, height_ - ascent_ - descent_);
    line.height = line_height(options_.line_spacing,
                              natural_line_height(line.ascent, line.descent, line.gap), font_size_);
    std::tie(line.x, line.available_width) = geometry(line_number_);
    line.final_line = final_line;
    const std::size_t count = line.items.size();
    lines_.push_back(std::move(line));
    items_.clear();
    // The next line likely holds about as many items: room for them at once instead
    // of moving the items on every doubling.
    items_.reserve(count);
    width_ = ascent_ = descent_ = height_ = font_size_ = 0;
    ++line_number_;
  }

  std::vector<LayoutLine> take_lines() { return std::move(lines_); }

 private:
  // The piece that ends the line while it may still grow: its run's bytes and glyphs
  // of Groups, its width and character range so far.
  struct OpenPiece {
    const Groups* groups = nullptr;
    const ShapedRun* run = nullptr;  // null: none open
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t glyphs_begin = 0;
    std::size_t glyphs_end = 0;
    double width = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> char_range;
  };

  // The open piece, the last line item, given its text, glyphs, width and range.
  void close_piece() {
    if (open_.run == nullptr) return;
    ShapedRun& piece = std::get<line_item::Text>(items_.back()).run;
    const Groups& groups = *open_.groups;
    const auto glyphs_begin = static_cast<std::ptrdiff_t>(open_.glyphs_begin);
    const auto glyphs_end = static_cast<std::ptrdiff_t>(open_.glyphs_end);
    piece.text.assign(open_.run->text, open_.start, open_.end - open_.start);
    piece.glyph_ids.assign(groups.glyph_ids.begin() + glyphs_begin, groups.glyph_ids.begin() + glyphs_end);
    piece.advances.assign(groups.advances.begin() + glyphs_begin, groups.advances.begin() + glyphs_end);
    piece.width = open_.width;
    piece.char_range = open_.char_range;
    open_ = OpenPiece{};
  }

  LineItem take_line_item(RichTextItem&& item) {
    if (auto* t = std::get_if<rich_item::Text>(&item)) return line_item::Text{std::move(t->run)};
    if (auto* t = std::get_if<rich_item::LanguageText>(&item)) return line_item::Text{std::move(t->run)};
    return place_line_item(item, geometry(line_number_).first, width_, options_.tab_stops, leader_, fonts_);
  }

  // x and available width of line `i`.
  std::pair<double, double> geometry(std::size_t i) const {
    const auto inset = [](const std::vector<double>& v, std::size_t k) {
      return k < v.size() ? v[k] : 0.0;
    };
    const double left = inset(options_.line_left_insets, i);
    const double right = inset(options_.line_right_insets, i);
    double offset = 0;
    if (i == 0) {
      offset = options_.hanging_indent > 0 ? -options_.hanging_indent : options_.first_line_indent;
    }
    const double x = options_.left_indent + offset + left;
    const double available = std::max(
        0.0, options_.width - options_.left_indent - options_.right_indent - offset - left - right);
    return {x, available};
  }

  const ParagraphLineOptions& options_;
  LineFonts& fonts_;
  std::optional<LeaderFont> leader_;  // the font of the last text placed, for tab leaders
  LinePieces pieces_;
  std::vector<LineItem> items_;       // the current line
  OpenPiece open_;
  double width_ = 0;
  double ascent_ = 0;
  double descent_ = 0;
  double height_ = 0;                 // largest item height
  double font_size_ = 0;              // largest font size that counts for Multiple
  std::size_t line_number_ = 0;
  std::vector<LayoutLine> lines_;
};

// A hyphenatable word that does not fit whole: its longest prefix that fits with a
// hyphen ends the line and the rest goes back to the front of the queue, that is
// into `carried`, the group taken next.
Result<void, TextLayoutError> place_hyphenatable(LineFiller& line, HyphenatableWord word,
                                                 std::optional<HyphenatableWord>& carried) {
  LineFonts& fonts = line.fonts();
  TAVRO_ASSIGN_OR_RETURN(const double extra, extra_spacing(word.run, fonts));
  TAVRO_ASSIGN_OR_RETURN(ShapedGlyphs hyphen_glyphs,
                         fonts.shape_text_run(word.run.font_id, "-", word.run.font_size, word.run.kerning));
  ShapedRun hyphen = detail::copy_run_style(word.run);
  // Assigning the literal trips a false -Wrestrict of GCC 12 once inlined here.
  hyphen.text.assign(1, '-');
  hyphen.glyph_ids = std::move(hyphen_glyphs.glyph_ids);
  hyphen.advances = std::move(hyphen_glyphs.advances);
  for (double& a : hyphen.advances) a += extra;
  hyphen.width = hyphen_glyphs.width + extra * static_cast<double>(hyphen.advances.size());
  hyphen.char_range.reset();
  for (std::size_t k = word.offsets.size(); k-- > 0;) {
    const std::size_t split = word.offsets[k];
    TAVRO_ASSIGN_OR_RETURN(ShapedRun prefix, slice_text_run(word.run, 0, split, extra, fonts));
    if (!line.fits(line.width() + prefix.width + hyphen.width)) continue;
    TAVRO_ASSIGN_OR_RETURN(ShapedRun rest,
                           slice_text_run(word.run, split, word.run.text.size(), extra, fonts));
    line.place(rich_item::Text{std::move(prefix)});
    line.place(rich_item::Text{std::move(hyphen)});
    line.emit(false);
    std::vector<std::size_t> remaining;
    for (std::size_t offset : word.offsets) {
      if (offset > split) remaining.push_back(offset - split);
    }
    // The white space that ends the word ends its rest.
    carried = HyphenatableWord{std::move(rest), std::move(remaining), word.trailing_white};
    return Ok{};
  }
  if (line.empty()) {
    line.place(rich_item::Text{std::move(word.run)});
  } else {
    line.emit(false);
    carried = std::move(word);
  }
  return Ok{};
}

}  // namespace

ItemMetrics item_metrics(const RichTextItem& item) {
  const auto text = [](const ShapedRun& r, double font_size) {
    return ItemMetrics{r.width, r.ascent, r.descent, r.ascent + r.descent + r.line_gap, font_size};
  };
  return std::visit(
      Overloaded{
          [&](const rich_item::Text& t) { return text(t.run, t.run.font_size); },
          [&](const rich_item::LanguageText& t) { return text(t.run, t.run.font_size); },
          [&](const rich_item::Shaped& s) { return text(s.glyphs.run, s.glyphs.run.font_size); },
          [&](const rich_item::ListLabel& l) { return text(l.run, 0.0); },
          [&](const rich_item::Tab&) { return ItemMetrics{kDefaultTabWidth, 0, 0, 0, 0}; },
          [&](const rich_item::InlineImage& i) {
            return ItemMetrics{i.width, i.height, 0, i.height, 0};
          },
          [&](const rich_item::InlineDrawing& d) {
            bool applied = false;
            const double ascent = drawing_ascent(d.baseline, d.height, &applied);
            return ItemMetrics{d.width, ascent, d.height - ascent, d.height, 0};
          },
          [&](const rich_item::Link& l) { return item_metrics(*l.item); },
          [&](const rich_item::Described& d) { return item_metrics(*d.item); },
          [&](const rich_item::LineBreak&) { return ItemMetrics{}; },
          [&](const rich_item::PageBreak&) { return ItemMetrics{}; },
          [&](const rich_item::ColumnBreak&) { return ItemMetrics{}; },
      },
      item.variant());
}

double natural_line_height(double ascent, double descent, double gap) {
  const double natural = ascent + descent + gap;
  return natural < 1.0 ? kEmptyLineHeight : natural;
}

double line_height(const LineSpacing& spacing, double natural, double largest_font_size) {
  switch (spacing.rule) {
    case LineSpacingRule::Natural:
      return natural;
    case LineSpacingRule::Multiple:
      return spacing.value * (largest_font_size < 1.0 ? kEmptyLineHeight : largest_font_size);
    case LineSpacingRule::Exact:
      return spacing.value;
    case LineSpacingRule::AtLeast:
      return std::max(spacing.value, natural);
  }
  return natural;
}

Result<ShapedRun, TextLayoutError> slice_text_run(const ShapedRun& run, std::size_t start,
                                                  std::size_t end, double extra,
                                                  LineFonts& fonts) {
  if (start == 0 && end == run.text.size()) return run;
  const std::uint32_t start_chars = run.char_range ? chars_before(run.text, start) : 0;
  const std::uint32_t end_chars = run.char_range ? chars_before(run.text, end) : 0;
  return slice_counted(run, start, end, start_chars, end_chars, extra, fonts);
}

std::vector<std::size_t> hyphenation_offsets(std::string_view language_tag,
                                             std::string_view segment) {
  const auto language = hyphenation_language(language_tag);
  if (!language) return {};
  std::u32string word;
  std::vector<std::size_t> char_end;  // byte offset after each letter of the word
  size_t pos = 0;
  bool in_word = true;
  while (pos < segment.size()) {
    auto c = decode_utf8(segment, pos);
    if (!c) ++pos;
    const bool letter = c && u_hasBinaryProperty(static_cast<UChar32>(*c), UCHAR_ALPHABETIC);
    if (letter && !in_word) return {};  // a letter after the first non-letter
    if (!letter) {
      if (word.empty()) return {};       // the segment must start with a letter
      in_word = false;
      continue;
    }
    if (word.size() >= kMaxHyphenatedWordChars) return {};
    word.push_back(*c);
    char_end.push_back(pos);
  }
  std::vector<std::size_t> offsets;
  for (std::size_t split : hyphenate_word(*language, word)) offsets.push_back(char_end[split - 1]);
  return offsets;
}

Result<std::vector<LayoutLine>, TextLayoutError> break_text_into_lines(std::span<const RichTextItem> items,
                                                                       const ParagraphLineOptions& options,
                                                                       LineFonts& fonts, LinePieces pieces) {
  TAVRO_ASSIGN_OR_RETURN(Groups queue, build_groups(items, fonts));
  LineFiller line(options, fonts, first_leader_font(items), pieces);
  // The queue: `carried` (the rest of a split word, pushed back to the front) first,
  // then the groups from `next` on.
  std::optional<HyphenatableWord> carried;
  std::size_t next = 0;
  const auto place_word = [&](HyphenatableWord& word) -> Result<void, TextLayoutError> {
    if (!options.wrap || line.fits(line.width() + word.run.width - word.trailing_white)) {
      line.place(rich_item::Text{std::move(word.run)});
      return Ok{};
    }
    return place_hyphenatable(line, std::move(word), carried);
  };
  while (carried || next < queue.groups.size()) {
    if (carried) {
      HyphenatableWord word = std::move(*carried);
      carried.reset();
      TAVRO_TRY(place_word(word));
      continue;
    }
    LineGroup& group = queue.groups[next++];
    if (auto* b = std::get_if<BreakGroup>(&group)) {
      line.emit(b->kind != 0);
    } else if (auto* g = std::get_if<ItemsGroup>(&group)) {
      const std::span<const GroupItem> group_items(queue.items.data() + g->begin, g->end - g->begin);
      // White space that ends the group hangs past the line's end.
      double width = -g->trailing_white;
      for (const GroupItem& item : group_items) {
        if (const auto* slice = std::get_if<TextSlice>(&item)) {
          width += slice->width;
        } else {
          width += item_metrics(*std::get<const RichTextItem*>(item)).width;
        }
      }
      if (options.wrap && !line.empty() && !line.fits(line.width() + width)) line.emit(false);
      for (const GroupItem& item : group_items) {
        if (const auto* slice = std::get_if<TextSlice>(&item)) {
          line.place(*slice, queue);
        } else {
          line.place(*std::get<const RichTextItem*>(item));
        }
      }
    } else {
      TAVRO_TRY(place_word(queue.words[std::get<WordGroup>(group).index]));
    }
  }
  line.emit(true);
  return line.take_lines();
}

}  // namespace tavro::text
