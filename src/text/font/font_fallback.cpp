// Tested by tests/cpp/text/font/font_fallback_test.cpp.
//
// Scoring reads each candidate's character map once per context (file faces once per
// process, detail/face_coverage.h) and never loads it. Names resolve to database faces
// by the steps of family resolution; a name that is not there falls through the
// substitution list and the fallback chain (usually to Carlito) and simply scores low.
// The winning name is then resolved for real, with recording, which loads that one face.
#include "text/font/font_fallback.h"

#include <hb.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "core/unicode.h"
#include "core/utf8.h"
#include "text/detail/next_char.h"
#include "text/font/detail/face_coverage.h"

namespace tavro::text {

namespace {

constexpr std::array<std::string_view, 30> kScriptFallbackFamilies = {
    "Noto Sans Arabic",   "Noto Sans Devanagari",      "Noto Sans Thai",       "Noto Sans SC",
    "Noto Sans CJK SC",   "Noto Sans CJK JP",          "Noto Sans CJK KR",     "Noto Sans CJK TC",
    "Noto Serif CJK SC",  "Source Han Sans SC",        "WenQuanYi Zen Hei",    "WenQuanYi Micro Hei",
    "PingFang SC",        "PingFang TC",               "Hiragino Sans",        "Hiragino Kaku Gothic ProN",
    "Apple SD Gothic Neo", "Songti SC",                "STHeiti",              "Microsoft YaHei",
    "Microsoft JhengHei", "SimSun",                    "SimHei",               "NSimSun",
    "Yu Gothic",          "MS Gothic",                 "Meiryo",               "Malgun Gothic",
    "Arial Unicode MS",   "DejaVu Sans",
};

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

size_t memo_slot(bool bold, bool italic) { return (bold ? 2 : 0) + (italic ? 1 : 0); }

bool maps(const LoadedFont& font, char32_t c) {
  if (c < 128 && font.ascii_known) return font.ascii_mapped[c];
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(font.shaper_data.get(), c, &glyph) && glyph != 0;
}

}  // namespace

std::span<const std::string_view> script_fallback_families() { return kScriptFallbackFamilies; }

std::vector<char32_t> unmapped_characters(const LoadedFont& font, std::string_view text) {
  std::vector<char32_t> out;
  size_t pos = 0;
  while (pos < text.size()) {
    // ASCII, most of any text, answered from the face's table: every white space and
    // control character of ASCII is at most U+0020 or U+007F.
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80 && font.ascii_known) {
      ++pos;
      if (byte <= 0x20 || byte == 0x7F || font.ascii_mapped[byte]) continue;
      if (std::find(out.begin(), out.end(), char32_t{byte}) == out.end()) out.push_back(byte);
      continue;
    }
    const std::optional<char32_t> c = detail::next_char(text, pos);
    if (!c) {
      ++pos;  // invalid bytes stand for no character
      continue;
    }
    if (is_white_space(*c) || is_control(*c) || maps(font, *c)) continue;
    if (std::find(out.begin(), out.end(), *c) == out.end()) out.push_back(*c);
  }
  return out;
}

void remember_fallback_font(FontContext& context, bool bold, bool italic, size_t position) {
  std::vector<size_t>& memo = context.fallback_memo_[memo_slot(bold, italic)];
  if (memo.size() >= kFallbackMemoMaxEntries) return;
  if (std::find(memo.begin(), memo.end(), position) == memo.end()) memo.push_back(position);
}

std::optional<FontId> find_script_fallback(FontContext& context, std::span<const char32_t> chars, bool bold,
                                           bool italic) {
  const size_t n = chars.size();
  if (n == 0) return std::nullopt;
  if (std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return context.unmappable_chars_.contains(c); })) {
    return std::nullopt;
  }

  // The answer of an earlier search for the same characters and style.
  FontContext::FallbackKey key{std::u32string(chars.begin(), chars.end()), bold, italic};
  if (auto it = context.fallback_answers_.find(key); it != context.fallback_answers_.end()) {
    if (!it->second) return std::nullopt;
    Result<FontId, TextLayoutError> id = context.resolve_font_family(*it->second, bold, italic, true);
    if (id) return *id;
    context.fallback_answers_.erase(it);
  }
  auto answer = [&](std::optional<std::string> family) {
    if (context.fallback_answers_.size() < kFallbackAnswersMax) context.fallback_answers_[key] = std::move(family);
  };

  // The remembered fallback faces of this style, already loaded.
  std::optional<size_t> best_position;
  size_t best_score = 0;
  for (const size_t position : context.fallback_memo_[memo_slot(bold, italic)]) {
    const LoadedFont& font = context.loaded_fonts_[position];
    const size_t score = static_cast<size_t>(std::count_if(chars.begin(), chars.end(), [&](char32_t c) {
      return maps(font, c);
    }));
    if (score == 0) continue;
    if (!best_position || score > best_score) {
      best_position = position;
      best_score = score;
    }
    if (score == n) {
      context.record_font_id(font.id);
      return font.id;
    }
  }

  // Candidate names, scored by the face each resolves to, without loading it.
  std::optional<std::string> best_name;
  std::unordered_set<std::string> tried;
  std::unordered_set<FaceId> scored;
  auto try_name = [&](const std::string& name) -> bool {
    if (!tried.insert(name).second) return false;  // a repeated name resolves alike
    Result<FaceId, TextLayoutError> face = context.choose_face(name, bold, italic);
    if (!face) return false;
    // A face scored under an earlier name cannot beat itself, and a tie keeps the earlier.
    if (!scored.insert(*face).second) return false;
    const std::shared_ptr<const CharacterCoverage> coverage = context.face_coverage(*face);
    const size_t score = static_cast<size_t>(std::count_if(chars.begin(), chars.end(), [&](char32_t c) {
      return coverage->covers(c);
    }));
    if (score > best_score) {
      best_score = score;
      best_name = name;
      best_position.reset();
    }
    return score == n;
  };
  bool complete = false;
  for (const std::string_view name : kScriptFallbackFamilies) {
    if ((complete = try_name(std::string(name)))) break;
  }
  if (!complete) {
    for (const FaceRecord& face : context.database_.faces()) {
      if (!face.families.empty() && (complete = try_name(face.families.front()))) break;
    }
  }

  if (best_name) {
    Result<FontId, TextLayoutError> id = context.resolve_font_family(*best_name, bold, italic, true);
    if (id) {
      if (const std::optional<size_t> position = context.position_of(*id)) {
        remember_fallback_font(context, bold, italic, *position);
      }
      answer(best_name);
      return *id;
    }
  } else if (best_position) {
    const FontId id = context.loaded_fonts_[*best_position].id;
    context.record_font_id(id);
    return id;
  }
  if (!best_name && !best_position) {
    for (const char32_t c : chars) {
      if (context.unmappable_chars_.size() >= kUnmappableCharsMax) break;
      context.unmappable_chars_.insert(c);
    }
    answer(std::nullopt);
  }
  return std::nullopt;
}

Result<FontId, TextLayoutError> resolve_font_for_text(FontContext& context, std::optional<std::string_view> family,
                                                      bool bold, bool italic, std::string_view text) {
  TAVRO_ASSIGN_OR_RETURN(const FontId id, context.resolve_font_family(family, bold, italic, true));
  const LoadedFont* font = context.find_loaded(id);
  if (!font) return id;
  const std::vector<char32_t> missing = unmapped_characters(*font, text);
  if (missing.empty()) return id;
  return find_script_fallback(context, missing, bold, italic).value_or(id);
}

}  // namespace tavro::text
