// GlyphCluster, ScriptClass and TextDirection: how the glyphs of a run map to its
// characters, and the script and direction it was shaped with.
#ifndef TAVRO_TEXT_GLYPH_CLUSTER_H_
#define TAVRO_TEXT_GLYPH_CLUSTER_H_

#include <cstdint>
#include <string_view>

namespace tavro::text {

// Glyphs [glyph_start, glyph_end) show the characters [char_start, char_end) of the
// run's text; characters are Unicode scalar values, not bytes.
struct GlyphCluster {
  std::uint32_t glyph_start = 0;
  std::uint32_t glyph_end = 0;
  std::uint32_t char_start = 0;
  std::uint32_t char_end = 0;
  friend bool operator==(const GlyphCluster&, const GlyphCluster&) = default;
};

// The order is stored (as the script index of rich text items); keep it.
enum class ScriptClass : std::uint8_t { Latn, Arab, Hebr, Deva, Thai, Hani, Zyyy };

inline constexpr std::string_view kScriptTags = "LatnArabHebrDevaThaiHaniZyyy";
static_assert(kScriptTags.size() == 4 * (static_cast<int>(ScriptClass::Zyyy) + 1));

// The ISO 15924 tag of a class.
constexpr std::string_view script_tag(ScriptClass s) {
  return kScriptTags.substr(4 * static_cast<std::size_t>(s), 4);
}

enum class TextDirection : std::uint8_t { LeftToRight, RightToLeft };

// The direction byte of a rich text item: 2 is right-to-left, anything else not.
constexpr std::uint8_t direction_code(TextDirection d) {
  return d == TextDirection::RightToLeft ? 2 : 1;
}

}  // namespace tavro::text

#endif  // TAVRO_TEXT_GLYPH_CLUSTER_H_
