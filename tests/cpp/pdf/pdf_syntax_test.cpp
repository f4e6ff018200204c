#include "pdf/detail/pdf_syntax.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "pdf/detail/utf8_chars.h"

namespace pdf_syntax_test {

using namespace tavro::pdf::detail;

std::string real(double v) {
  std::string out;
  append_real(out, v);
  return out;
}

TEST(PdfSyntax, Reals) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},
      {12, "12"},
      {612.0, "612"},
      {-0.0, "0"},
      {0.25, "0.25"},
      {0.1, "0.1"},
      {-12.75, "-12.75"},
      {1e-7, "0.0000001"},
      {1e12, "1000000000000"},
      {600.09765625, "600.09766"},
      {3e9, "3000000000.0"},          // integral beyond 32 bits, below 10^12
      {-3e9, "-3000000000.0"},
      {2147483647.0, "2147483647"},  // the float 2^31 saturates to 2^31 - 1, which reads back as it
      {1.5e-6, "0.0000015"},
      {123456789012.0, "123456790000.0"},
      {-2147483648.0, "-2147483648"},
      // Former faults: non-finite operands made invalid files.
      {std::nan(""), "0"},
      {inf, "340282350000000000000000000000000000000"},
      {-inf, "-340282350000000000000000000000000000000"},
      {1e300, "340282350000000000000000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(real(c.value), c.text) << c.value;
}

// Over floats of every magnitude and the values a layout produces: the written real
// reads back as the same float, without an exponent, and one written with a point
// has as few significant digits as the shortest scientific form (a float holding a
// 32-bit integer is written as that integer, all its digits).
TEST(PdfSyntax, RealsAreShortestRoundTrips) {
  std::vector<float> values;
  for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 65537) {
    const auto u = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &u, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  for (int k = 1; k < 20000; ++k) {
    values.push_back(static_cast<float>(k / 64.0 + k * 0.001));
    values.push_back(static_cast<float>(-k * 0.0137));
  }
  for (const float f : values) {
    const std::string text = real(f);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    ASSERT_EQ(std::strtof(text.c_str(), nullptr), f == 0 ? 0.0f : f) << text;
    char shortest[64];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, f, std::chars_format::scientific).ptr;
    const std::string_view sci(shortest, static_cast<size_t>(end - shortest));
    const auto significant = [](std::string_view digits) {
      std::string kept;
      for (const char c : digits) {
        if (c >= '0' && c <= '9') kept += c;
      }
      const size_t first = kept.find_first_not_of('0');
      if (first == std::string::npos) return size_t{0};
      const size_t last = kept.find_last_not_of('0');
      return last - first + 1;
    };
    if (text.find('.') != std::string::npos) {
      ASSERT_EQ(significant(text), significant(sci.substr(0, sci.find('e')))) << text << " " << sci;
    }
  }
}

TEST(PdfSyntax, Names) {
  std::string out;
  append_name(out, "Type");
  append_name(out, "A B#(x)/%");
  append_name(out, "\xC3\xA9");
  EXPECT_EQ(out, "/Type/A#20B#23#28x#29#2F#25/#C3#A9");
}

TEST(PdfSyntax, ByteStrings) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain", "(plain)"},
      {"a(b)c", "(a(b)c)"},
      {"a(b", "(a\\(b)"},
      {")(", "(\\)\\()"},
      {"t\tn\nr\rb\bf\f\\", "(t\\tn\\nr\\rb\\bf\\f\\\\)"},
      {std::string("\0A", 2), "(\\000A)"},
      {"\x7F\x1F", "(\\177\\037)"},
      {"\xC8", "<C8>"},
      {std::string("\x00\xC8", 2), "<00C8>"},
      // Long strings: plain stretches beside escapes, the parentheses judged over the
      // whole string whatever stretch they stand in.
      {std::string(100, 'x') + "a(b", "(" + std::string(100, 'x') + "a\\(b)"},
      {"(" + std::string(130, 'y') + ")\n" + std::string(70, 'z'),
       "((" + std::string(130, 'y') + ")\\n" + std::string(70, 'z') + ")"},
      {std::string(64, 'p') + std::string(64, 'q'), "(" + std::string(64, 'p') + std::string(64, 'q') + ")"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_byte_string(out, c.bytes);
    EXPECT_EQ(out, c.text);
  }
}

// The glyph-code shortcut writes every code as the general byte string does.
TEST(PdfSyntax, GlyphCodesAsByteStrings) {
  for (std::uint32_t code = 0; code < 65536; ++code) {
    const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::string general, shortcut;
    append_byte_string(general, std::string_view(pair, 2));
    append_glyph_code(shortcut, static_cast<std::uint16_t>(code));
    ASSERT_EQ(shortcut, general) << code;
  }
}

TEST(PdfSyntax, TextStrings) {
  const struct {
    const char* utf8;
    const char* text;
  } cases[] = {
      {"Title (1)", "(Title (1))"},
      {"\xCE\x91\xCE\xB2", "<FEFF039103B2>"},              // Greek
      {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},              // beyond the BMP
      {"a\tb", "<FEFF006100090062>"},                       // a control byte is not printable
      {"\xFF", "<FEFFFFFD>"},                               // a stray byte
  };
  for (const auto& c : cases) {
    std::string out;
    append_text_string(out, c.utf8);
    EXPECT_EQ(out, c.text);
  }
}

TEST(Utf8Chars, StrayBytesCountOnce) {
  EXPECT_EQ(decode_chars("a\xFF\xC3\xA9"), (std::vector<char32_t>{U'a', U'\uFFFD', U'\u00E9'}));
}

}  // namespace pdf_syntax_test
