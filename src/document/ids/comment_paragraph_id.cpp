// Tested by tests/cpp/document/ids/comment_paragraph_id_test.cpp.
#include "document/ids/comment_paragraph_id.h"

#include "core/ascii.h"

namespace tavro::document {
namespace {

// Converts between a 32-bit id and its fixed-width hexadecimal text; this width governs both the
// writing and the length check on reading.
constexpr size_t kDigits = 8;

// The caller must have checked that c is a hexadecimal digit.
uint32_t hex_digit_value(char c) {
  if (is_ascii_digit(c)) return static_cast<uint32_t>(c - '0');
  return static_cast<uint32_t>(ascii_lower(c) - 'a' + 10);
}

}  // namespace

std::string comment_paragraph_id_text(uint32_t value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(kDigits, '0');
  // Fills from the right, lowest four bits first: 42 puts 'A' at index 7, then '2' at index 6, and
  // zeros before them.
  for (size_t i = kDigits; i-- > 0; value >>= 4) text[i] = kHex[value & 0xF];
  return text;
}

std::optional<uint32_t> parse_comment_paragraph_id(std::string_view text) {
  if (text.size() != kDigits) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (!is_ascii_hex_digit(c)) return std::nullopt;
    // Eight digits of four bits fill the 32 bits exactly, so the shift loses nothing.
    value = (value << 4) | hex_digit_value(c);
  }
  return value;
}

}  // namespace tavro::document
