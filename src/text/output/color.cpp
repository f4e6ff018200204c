// Tested by tests/cpp/text/output/color_test.cpp.
#include "text/output/color.h"

#include <optional>

namespace tavro::text {

namespace {

std::optional<unsigned> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// A two-byte field read as an unsigned number in base 16, with an optional leading "+"
// (so "+F" is 15, and "+" alone or "++" is unreadable).
double component(std::string_view pair) {
  if (pair[0] == '+') pair.remove_prefix(1);
  unsigned value = 0;
  for (const char c : pair) {
    const std::optional<unsigned> d = hex_digit(c);
    if (!d) return 0;
    value = value * 16 + *d;
  }
  if (pair.empty()) return 0;
  return static_cast<double>(value) / 255.0;
}

}  // namespace

Color color_from_hex(std::string_view text) {
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() < 6) return Color{0, 0, 0, 1};
  // The pairs are cut at bytes: a multi-byte character across a cut simply makes
  // both pairs around it unreadable, hence 0.
  return Color{component(text.substr(0, 2)), component(text.substr(2, 2)), component(text.substr(4, 2)), 1};
}

}  // namespace tavro::text
