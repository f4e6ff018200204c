// Tested by tests/cpp/core/number_format_test.cpp.
//
// std::to_chars in scientific form yields the shortest round-trip digits; the
// positional text is rebuilt from those digits and the decimal exponent, so no
// digit is ever invented or lost.
#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavro {

std::string format_double_shortest(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  std::string out;
  size_t i = 0;
  if (sci[0] == '-') {
    out.push_back('-');
    i = 1;
  }
  const size_t e_pos = sci.find('e');
  std::string digits;
  for (size_t k = i; k < e_pos; ++k)
    if (sci[k] != '.') digits.push_back(sci[k]);
  const int exp = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  // The value is 0.d1d2d3... times 10^(exp+1).
  const int point = exp + 1;
  if (digits == "0") {
    out.push_back('0');
  } else if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<size_t>(point), std::string::npos);
  }
  return out;
}

}  // namespace tavro
