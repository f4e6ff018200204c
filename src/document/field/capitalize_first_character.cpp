// Tested by tests/cpp/document/field/capitalize_first_character_test.cpp.
#include "document/field/capitalize_first_character.h"

#include "core/unicode.h"
#include "core/utf8.h"

namespace tavro::document {
namespace {

// The first character above the ASCII letters that has an upper-case mapping (to
// U+039C); below it only 'a' to 'z' change.
constexpr char32_t kFirstNonAsciiCased = 0xB5;

}  // namespace

std::string capitalize_first_character(char32_t first, std::string_view rest) {
  std::string out;
  if (first < kFirstNonAsciiCased) {
    out.reserve(rest.size() + 2);
    append_utf8(out, first >= 'a' && first <= 'z' ? first & ~char32_t{0x20} : first);
  } else {
    std::string encoded;
    append_utf8(encoded, first);
    out = to_upper_full(encoded);
    out.reserve(out.size() + rest.size());
  }
  out.append(rest);
  return out;
}

}  // namespace tavro::document
