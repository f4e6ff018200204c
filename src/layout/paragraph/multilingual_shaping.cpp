// Tested by tests/cpp/layout/paragraph/multilingual_shaping_test.cpp.
#include "layout/paragraph/multilingual_shaping.h"

#include <limits>
#include <utility>
#include <variant>

#include "core/utf8.h"
#include "text/font/run_bidi_levels.h"
#include "text/font/script_itemizer.h"

namespace tavro::layout {
namespace {

using document::TextLayoutError;
using document::TextLayoutErrorKind;

TextLayoutError layout_error(std::string text) { return TextLayoutError{TextLayoutErrorKind::Layout, std::move(text)}; }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). Source ranges count
// characters while spans count bytes, so this converts between the two: a two-byte é counts once.
std::uint64_t count_characters(std::string_view text) {
  std::uint64_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The run of an item that is shaped again, when it is one.
const text::ShapedRun* shapeable_run(const text::RichTextItem& item) {
  const text::ShapedRun* run = nullptr;
  if (const auto* t = std::get_if<text::rich_item::Text>(&item)) run = &t->run;
  if (const auto* h = std::get_if<text::rich_item::LanguageText>(&item)) run = &h->run;
  // Note marks keep the run they have, and an empty text would yield no span to shape.
  if (run == nullptr || run->text.empty() || run->note_reference) return nullptr;
  // Page numbers are filled into their plain text item after pagination.
  if (!std::holds_alternative<std::monostate>(run->dynamic_number)) return nullptr;
  return run;
}

// The plan holds these in item order and, within an item, in text order; the rebuilding loop walks
// it once with a single cursor and depends on that order. The offsets in `span` are bytes within
// the item's own text, while `joined` is a byte offset in the whole paragraph.
struct PlannedSpan {
  std::size_t item = 0;
  ScriptSpan span;
  std::size_t joined = 0;  // where its text starts in the paragraph's joined text
};

// [s + p, s + p + n) for a span p characters into an item whose own range starts at s.
Result<std::pair<std::uint32_t, std::uint32_t>, TextLayoutError> span_range(std::uint64_t s, std::uint64_t p,
                                                                           std::uint64_t n) {
  // The sums are formed in 64 bits and compared before they are narrowed, so an overflow is
  // reported instead of wrapping. With s = 4294967290, p = 4 and n = 3 the start 4294967294 still
  // fits, but the end 4294967297 does not.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (p > kMax) return Err(layout_error("Word multilingual source offset exceeds the supported range"));
  if (n > kMax) return Err(layout_error("Word multilingual source length exceeds the supported range"));
  if (s + p > kMax) return Err(layout_error("Word multilingual source offset overflowed"));
  if (s + p + n > kMax) return Err(layout_error("Word multilingual source range overflowed"));
  return std::pair(static_cast<std::uint32_t>(s + p), static_cast<std::uint32_t>(s + p + n));
}

}  // namespace

// Digits, spaces and the ASCII signs below "A" have no class, nor has anything else outside these
// ranges. The class 0 range runs from U+0041 without gaps, so "[" (U+005B) has class 0 while "("
// (U+0028) has none.
std::optional<std::uint8_t> span_script_class(char32_t c) {
  if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return 2;
  if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) return 1;
  if ((c >= 0x0041 && c <= 0x024F) || (c >= 0x0900 && c <= 0x097F) || (c >= 0x0E00 && c <= 0x0E7F) ||
      (c >= 0x1E00 && c <= 0x1EFF)) {
    return 0;
  }
  return std::nullopt;
}

// The spans are contiguous and cover every byte, so no text is lost when they are shaped one by
// one. "ab 漢字 c" gives [0, 3) class 0, [3, 10) class 1 and [10, 11) class 0: each space stays with
// the span before it.
std::vector<ScriptSpan> split_script_spans(std::string_view text) {
  std::vector<ScriptSpan> spans;
  std::uint8_t current = 0;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const std::optional<char32_t> c = decode_utf8(text, pos);
    if (!c) {
      // Moves on by one byte only, so that decoding picks up again at the next valid character;
      // the bad byte stays in the current span.
      pos = at + 1;
      continue;
    }
    const std::optional<std::uint8_t> cls = span_script_class(*c);
    if (!cls || *cls == current) continue;
    // A text that opens with a character of class 1 or 2 has nothing before it, and the check
    // keeps an empty span out.
    if (at > start) spans.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(at), current});
    start = at;
    current = *cls;
  }
  if (text.size() > start) {
    spans.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(text.size()), current});
  }
  return spans;
}

// Falls back to the run's general language, which may itself be absent. The result refers into
// `facts`, which must outlive its use.
const std::optional<std::string>& span_language(const RunScriptFacts& facts, std::uint8_t script_class) {
  if (script_class == 1 && facts.language_east_asia) return facts.language_east_asia;
  if (script_class == 2 && facts.language_bidi) return facts.language_bidi;
  return facts.language;
}

// Works in two passes: the first plans the spans and joins their text, the second shapes each span
// and builds a new list. `items` is replaced only at the very end, so an error on the way leaves
// it as it was.
Result<void, TextLayoutError> shape_multilingual_items(std::vector<text::RichTextItem>& items,
                                                       std::span<const std::optional<RunScriptFacts>> facts,
                                                       text::BaseDirection direction, text::FontContext& fonts) {
  // The offsets below are 32-bit, as bidi levels and clusters count them.
  constexpr std::size_t kMaxJoined = std::numeric_limits<std::uint32_t>::max();
  std::vector<PlannedSpan> planned;
  std::string joined;
  for (std::size_t i = 0; i < items.size() && i < facts.size(); ++i) {
    if (!facts[i]) continue;
    const text::ShapedRun* run = shapeable_run(items[i]);
    if (run == nullptr) continue;
    // Written as a subtraction so that the check itself cannot overflow; the joined size never
    // exceeds the limit, as each earlier round made the same check.
    if (run->text.size() > kMaxJoined - joined.size()) {
      return Err(layout_error("Word multilingual source offset exceeds the supported range"));
    }
    for (const ScriptSpan& span : split_script_spans(run->text)) {
      planned.push_back({i, span, joined.size() + span.start});
    }
    // Only the texts to be shaped are joined. Items that pass through, such as tabs and labels,
    // contribute nothing to the bidi analysis.
    joined += run->text;
  }
  if (planned.empty()) return Ok();

  // One analysis of the whole paragraph at the paragraph's own level (never guessed
  // from the text); a run with a direction of its own is analysed again inside it.
  const bool rtl = direction == text::BaseDirection::RightToLeft;
  const std::uint8_t base_level = rtl ? 1 : 0;
  TAVRO_ASSIGN_OR_RETURN(
      const std::vector<std::uint8_t> paragraph_levels,
      text::resolve_run_bidi_levels(joined, rtl ? text::BaseDirection::RightToLeft : text::BaseDirection::LeftToRight,
                                    0));

  std::vector<text::RichTextItem> out;
  out.reserve(items.size() + planned.size());
  std::uint64_t glyph_run_index = 0;
  std::size_t next_span = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The cursor stands on the next planned span, so an item that does not own it has none and is
    // copied as it is.
    if (next_span == planned.size() || planned[next_span].item != i) {
      out.push_back(items[i]);
      continue;
    }
    // Not null here, since only items with a shapeable run were planned and `items` has not
    // changed since.
    const text::ShapedRun& whole = *shapeable_run(items[i]);
    const RunScriptFacts& fact = *facts[i];
    // Pieces of a field's display share the field's range: only an item's own range is
    // divided among its spans.
    const bool own_range = whole.source != 0 && whole.source_end >= whole.source_start &&
                           whole.source_end - whole.source_start == count_characters(whole.text);
    std::uint64_t chars_before = 0;
    for (; next_span < planned.size() && planned[next_span].item == i; ++next_span) {
      const PlannedSpan& piece = planned[next_span];
      const std::string_view text =
          std::string_view(whole.text).substr(piece.span.start, piece.span.end - piece.span.start);
      const std::uint64_t n = count_characters(text);
      // The copy carries the item's formatting over. Its glyphs, advances and width measure the
      // whole run and are cleared for the span to be shaped afresh.
      text::ShapedRun span_run = whole;
      span_run.text = std::string(text);
      span_run.glyph_ids.clear();
      span_run.advances.clear();
      span_run.width = 0;
      if (own_range) {
        // An item whose range starts at 20, split into "ab " and "漢字", gets [20, 23) and [23, 25).
        // Without a range of its own, each span keeps the item's full range from the copy.
        TAVRO_ASSIGN_OR_RETURN(const auto range, span_range(whole.source_start, chars_before, n));
        span_run.char_range = range;
        span_run.source_start = range.first;
        span_run.source_end = range.second;
      }
      chars_before += n;
      std::vector<std::uint8_t> levels;
      // A run with its own direction has each span resolved by itself, starting from the
      // paragraph's level. Otherwise the span's slice of the paragraph's levels is taken. There is
      // one level per byte, hence the byte offsets.
      if (whole.embedding_direction != text::BaseDirection::Auto) {
        TAVRO_ASSIGN_OR_RETURN(levels, text::resolve_run_bidi_levels(text, whole.embedding_direction, base_level));
      } else {
        const auto from = paragraph_levels.begin() + static_cast<std::ptrdiff_t>(piece.joined);
        levels.assign(from, from + static_cast<std::ptrdiff_t>(text.size()));
      }
      TAVRO_ASSIGN_OR_RETURN(std::vector<text::GlyphRun> runs,
                             text::shape_multilingual_text(fonts, std::move(span_run),
                                                           span_language(fact, piece.span.script_class), levels,
                                                           glyph_run_index));
      // An empty result would silently drop the text from the paragraph, so it counts as an error.
      if (runs.empty()) return Err(layout_error("multilingual Word shaping lost a styled text run"));
      glyph_run_index += runs.size();
      for (text::GlyphRun& glyphs : runs) {
        // Shaping narrowed the character range to the glyph run; the source range the
        // page items carry follows it.
        if (own_range && glyphs.run.char_range) {
          glyphs.run.source_start = glyphs.run.char_range->first;
          glyphs.run.source_end = glyphs.run.char_range->second;
        }
        // Both advance lists and the width must grow together, or the run's width would disagree
        // with its glyphs. Five advances with a spacing of 0.5 points widen the run by 2.5.
        if (fact.character_spacing != 0) {
          for (double& a : glyphs.x_advances) a += fact.character_spacing;
          for (double& a : glyphs.run.advances) a += fact.character_spacing;
          glyphs.run.width += fact.character_spacing * static_cast<double>(glyphs.run.advances.size());
        }
        out.push_back(text::rich_item::Shaped{std::move(glyphs)});
      }
    }
  }
  items = std::move(out);
  return Ok();
}

}  // namespace tavro::layout
