// Script itemization and multilingual shaping: one styled run cut into items of one
// script class, one bidi level and one face, cut again at every break position, and
// each item shaped on its own into a GlyphRun.
// Tested by tests/cpp/text/font/script_itemizer_test.cpp.
//
//   auto items = itemize_text("Hello world", levels);  // [0,5) [5,6) [6,11), all Latn
//   auto runs = shape_multilingual_text(context, std::move(run), "en", levels, 0);
//
// Segmentation is ICU's, in the root locale: extended grapheme clusters, word
// boundaries (with ICU's dictionaries for Thai, Lao, Khmer, Burmese, Chinese and
// Japanese) and UAX #14 line-break opportunities. Everything is made per call and
// dropped at its end; time is linear in the text plus the shaping of each item.
#ifndef TAVRO_TEXT_FONT_SCRIPT_ITEMIZER_H_
#define TAVRO_TEXT_FONT_SCRIPT_ITEMIZER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/font/font_context.h"
#include "text/font_id.h"
#include "text/glyph_cluster.h"
#include "text/shaped_run.h"

namespace tavro::text {

// The script class of a character when it lies in one of the classified ranges.
std::optional<ScriptClass> classified_script(char32_t c);

// The boundaries of the extended grapheme clusters, from 0 to the text's length.
std::vector<std::size_t> grapheme_boundaries(std::string_view text);

// The byte offsets at which a glyph run may end: word boundaries and line-break
// opportunities after 0, less those just after an opening bracket or just before
// closing punctuation; the text's end is always one.
std::unordered_set<std::size_t> break_positions(std::string_view text);

// One item: a byte range of the text with one script class and one bidi level (and,
// after face assignment, one face).
struct TextItem {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  ScriptClass script = ScriptClass::Zyyy;
  std::uint8_t level = 0;
  FontId font = 0;
  friend bool operator==(const TextItem&, const TextItem&) = default;
};

// The items of `text` in logical order, cut where the class or the level changes and
// after every break position; together they cover the text without gaps. `levels`
// holds one level per byte; a missing level counts as 0.
std::vector<TextItem> itemize_text(std::string_view text, std::span<const std::uint8_t> levels);

// The glyph runs of one styled run, in logical order, numbered from
// `first_glyph_run_index`. Clusters that the run's face cannot map take the face of
// font fallback (text/font/font_fallback.h), which may load it into `context` and
// record its use. Fails with FontNotFound "FontId({}) not loaded" for an item
// whose face is not loaded, Shaping "failed to read font face: {}" for a face the
// shaping engine cannot read, and the Layout error of build_glyph_run; faces the
// fallback query loaded before a failure stay loaded. `run.text` must not be empty.
[[nodiscard]] Result<std::vector<GlyphRun>, document::TextLayoutError> shape_multilingual_text(
    FontContext& context, ShapedRun run, const std::optional<std::string>& language,
    std::span<const std::uint8_t> levels, std::uint64_t first_glyph_run_index);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_SCRIPT_ITEMIZER_H_
