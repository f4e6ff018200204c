// Tested by tests/cpp/text/font/run_bidi_levels_test.cpp.
#include "text/detail/bidi_text.h"

#include <unicode/ubidi.h>
#include <unicode/utf16.h>

#include <limits>

#include "core/utf8.h"

namespace tavro::text::detail {

namespace {

// Converts UTF-8 to UTF-16 with index maps both ways, runs ICU's bidi analysis over the units and
// carries the levels back to bytes. analyse fills the text, the ICU object and the per-byte
// levels; line_levels later reuses that object and the byte-to-unit map for one line at a time.
// ICU keeps a pointer to the units instead of copying them, so text_ must stay unchanged for as
// long as bidi_ is used.
bool is_paragraph_separator(char32_t c) {
  return c == 0x0A || c == 0x0D || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

}  // namespace

// For "a" followed by a four-byte character, the result has three units, unit_byte {0, 1, 1} and
// byte_unit {0, 1, 1, 1, 1, 3}: both surrogates point to byte 1, and all four bytes point to the
// lead surrogate.
Utf16Text to_utf16(std::string_view utf8, bool separators_as_spaces) {
  Utf16Text out;
  out.units.reserve(utf8.size());
  out.unit_byte.reserve(utf8.size());
  out.byte_unit.resize(utf8.size() + 1);
  size_t pos = 0;
  while (pos < utf8.size()) {
    const size_t start = pos;
    char32_t c = 0xFFFD;
    if (auto decoded = decode_utf8(utf8, pos)) {
      c = *decoded;
    } else {
      pos = start + 1;  // one replacement character per bad byte
    }
    if (separators_as_spaces && is_paragraph_separator(c)) c = U' ';
    const auto unit = static_cast<std::uint32_t>(out.units.size());
    for (size_t b = start; b < pos; ++b) out.byte_unit[b] = unit;
    if (c > 0xFFFF) {
      out.units.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
      out.unit_byte.push_back(static_cast<std::uint32_t>(start));
      out.unit_byte.push_back(static_cast<std::uint32_t>(start));
    } else {
      out.units.push_back(static_cast<char16_t>(c));
      out.unit_byte.push_back(static_cast<std::uint32_t>(start));
    }
  }
  // The extra entry lets an end offset equal to the text's size be looked up like any other;
  // line_levels relies on it.
  out.byte_unit[utf8.size()] = static_cast<std::uint32_t>(out.units.size());
  return out;
}

void append_valid_utf8(std::string& out, std::string_view piece) {
  size_t pos = 0;
  while (pos < piece.size()) {
    const size_t start = pos;
    if (decode_utf8(piece, pos)) {
      out.append(piece.substr(start, pos - start));
    } else {
      out += '?';
      pos = start + 1;
    }
  }
}

void UBiDiCloser::operator()(UBiDi* b) const { ubidi_close(b); }

std::optional<BidiParagraph> BidiParagraph::analyse(std::string_view utf8,
                                                    std::optional<std::uint8_t> level) {
  // No character takes more UTF-16 units than UTF-8 bytes, so this bound also keeps the unit count
  // and the 32-bit offsets below in range.
  if (utf8.size() >= static_cast<size_t>(std::numeric_limits<std::int32_t>::max() / 2)) {
    return std::nullopt;
  }
  BidiParagraph p;
  p.text_ = to_utf16(utf8, /*separators_as_spaces=*/true);
  UErrorCode status = U_ZERO_ERROR;
  p.bidi_.reset(ubidi_open());
  if (p.bidi_ == nullptr) return std::nullopt;
  const auto length = static_cast<std::int32_t>(p.text_.units.size());
  static const UChar kNoText[1] = {0};  // ICU refuses a null text even when empty
  const UChar* units =
      length > 0 ? reinterpret_cast<const UChar*>(p.text_.units.data()) : kNoText;
  ubidi_setPara(p.bidi_.get(), units, length,
                level ? static_cast<UBiDiLevel>(*level) : UBIDI_DEFAULT_LTR, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  p.paragraph_level_ = ubidi_getParaLevel(p.bidi_.get());
  p.paragraph_count_ = ubidi_countParagraphs(p.bidi_.get());
  p.byte_levels_.resize(utf8.size());
  // ubidi_getLevels reports an error for empty text, so an empty paragraph skips it and succeeds
  // with no byte levels.
  if (length > 0) {
    const UBiDiLevel* levels = ubidi_getLevels(p.bidi_.get(), &status);
    if (U_FAILURE(status) || levels == nullptr) return std::nullopt;
    for (size_t b = 0; b < utf8.size(); ++b) p.byte_levels_[b] = levels[p.text_.byte_unit[b]];
  }
  // Moving the paragraph out hands over the vector's heap buffer, so the pointer ICU holds to the
  // units stays valid.
  return p;
}

std::optional<std::vector<std::uint8_t>> BidiParagraph::line_levels(std::uint32_t start,
                                                                    std::uint32_t end) const {
  // Checked before the unsigned subtraction, which would wrap if start were past end.
  if (start > end || end > byte_levels_.size()) return std::nullopt;
  std::vector<std::uint8_t> out(end - start);
  const std::int32_t u_start = static_cast<std::int32_t>(text_.byte_unit[start]);
  const std::int32_t u_end = static_cast<std::int32_t>(text_.byte_unit[end]);
  // ubidi_setLine refuses a range of no units.
  if (u_start == u_end) return out;
  UErrorCode status = U_ZERO_ERROR;
  UBiDiPtr line(ubidi_openSized(u_end - u_start, 0, &status));
  if (U_FAILURE(status) || line == nullptr) return std::nullopt;
  ubidi_setLine(bidi_.get(), u_start, u_end, line.get(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  const UBiDiLevel* levels = ubidi_getLevels(line.get(), &status);
  if (U_FAILURE(status) || levels == nullptr) return std::nullopt;
  // A range that ends inside a character leaves that character's bytes out of the
  // line; they take the paragraph level.
  const auto length = static_cast<std::uint32_t>(u_end - u_start);
  // With "a" and a three-byte character, bytes [0, 2) give one unit: byte 0 reads levels[0], while
  // byte 1 maps to unit 1, outside the line.
  for (std::uint32_t b = start; b < end; ++b) {
    const std::uint32_t unit = text_.byte_unit[b] - static_cast<std::uint32_t>(u_start);
    out[b - start] = unit < length ? levels[unit] : paragraph_level_;
  }
  return out;
}

}  // namespace tavro::text::detail
