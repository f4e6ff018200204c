// Font fallback for text: the face for a run whose requested family cannot draw all of
// its characters (Arabic in a Latin font, Chinese in Carlito).
// Tested by tests/cpp/text/font/font_fallback_test.cpp.
//
//   Result<FontId, TextLayoutError> id = resolve_font_for_text(context, "Calibri", false, false, "مرحبا");
//   // Noto Sans Arabic in a built-in context: Carlito maps no Arabic letter
//
// A run gets one face; it is not split. Candidates are scored by their character maps
// without being loaded: only the face chosen is loaded and recorded, so a search over
// every installed face keeps one face, not all of them. Answers are kept per style and
// set of missing characters until the context's loaded faces are rebuilt or reordered.
#ifndef TAVRO_TEXT_FONT_FONT_FALLBACK_H_
#define TAVRO_TEXT_FONT_FONT_FALLBACK_H_

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "text/font/font_context.h"
#include "text/font_id.h"
#include "document/text_layout_error.h"

namespace tavro::text {

using document::TextLayoutError;

// The requested family's face (resolved with recording) when it maps every visible
// character of `text`, else the fallback face that maps the most of the missing ones,
// else the requested face. Errors: only those of resolving the requested family.
[[nodiscard]] Result<FontId, TextLayoutError> resolve_font_for_text(FontContext& context,
                                                                   std::optional<std::string_view> family,
                                                                   bool bold, bool italic, std::string_view text);

// The characters of `text` the loaded face does not map, each once, in order; white
// space (the Unicode property) and control characters (U+0000-U+001F, U+007F-U+009F)
// are never missing. Linear in the text.
std::vector<char32_t> unmapped_characters(const LoadedFont& font, std::string_view text);

// The face that maps the most of `chars` (the earlier on a tie): first among the faces
// that served as fallback for this style, then among the script fallback families
// (Noto Sans Arabic, Devanagari, Thai, SC, the CJK families ...) and the first family
// of every face of the database, each name resolved as resolve_font_family resolves it
// but without loading. The chosen face alone is loaded and its id recorded. Nothing
// when no face maps any of them; the characters are then remembered as unmappable and
// a later search for only such characters ends at once.
std::optional<FontId> find_script_fallback(FontContext& context, std::span<const char32_t> chars, bool bold,
                                           bool italic);

// Adds a position of the loaded faces to the faces remembered as fallback for the
// style, unless it is there or the list is full (kFallbackMemoMaxEntries).
void remember_fallback_font(FontContext& context, bool bold, bool italic, size_t position);

// The families tried first by find_script_fallback, in order.
std::span<const std::string_view> script_fallback_families();

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_FONT_FALLBACK_H_
