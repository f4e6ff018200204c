// Tested by tests/cpp/core/quote_test.cpp.
#include "core/quote.h"

#include <cstdio>

#include "core/unicode.h"
#include "core/utf8.h"

namespace tavro {

// Makes the input valid UTF-8 first, so that every decode yields a character, then walks it once
// and appends each as a short escape, a hex escape or its own bytes.
std::string quoted_form(std::string_view in) {
  const std::string text = is_valid_utf8(in) ? std::string(in) : utf8_lossy(in);
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t c = *decode_utf8(text, pos);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (is_grapheme_extend(c) || !is_printable(c)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
    } else {
      out.append(text, start, pos - start);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace tavro
