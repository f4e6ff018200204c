// Tested by tests/cpp/document/field/general_format_test.cpp.
#include "document/field/detail/lower_case.h"

#include <unicode/ustring.h>

#include <cstdint>
#include <vector>

#include "core/ascii.h"
#include "core/utf8.h"

namespace tavro::document::detail {

// Lower-cases pure ASCII text on a short path and sends other text from UTF-8 to UTF-16, through
// ICU and back; a failure at any step returns the input unchanged.
std::string to_lower_full(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return ascii_lowercase(s);
  // The size limit keeps the buffer lengths for `wide` and `lower` within int32_t, as three
  // quarters of INT32_MAX still fits.
  if (!is_valid_utf8(s) || s.size() > INT32_MAX / 4) return std::string(s);
  UErrorCode status = U_ZERO_ERROR;
  // UTF-8 never needs more UTF-16 units than it has bytes.
  std::vector<UChar> wide(s.size() + 1);
  int32_t wide_len = 0;
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wide_len, s.data(), static_cast<int32_t>(s.size()),
                &status);
  if (U_FAILURE(status)) return std::string(s);
  // Full lower-case mappings grow a string at most threefold.
  std::vector<UChar> lower(static_cast<size_t>(wide_len) * 3 + 1);
  const int32_t lower_len =
      u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(), wide_len, "", &status);
  if (U_FAILURE(status)) return std::string(s);
  // A UTF-16 unit takes at most three UTF-8 bytes.
  std::string out(static_cast<size_t>(lower_len) * 3 + 1, '\0');
  int32_t out_len = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_len, lower.data(), lower_len, &status);
  if (U_FAILURE(status)) return std::string(s);
  out.resize(static_cast<size_t>(out_len));
  return out;
}

}  // namespace tavro::document::detail
