// UTF-8 validation, decoding and encoding over byte views.
// Tested by tests/cpp/core/utf8_test.cpp.
//
// All functions are linear in the input and allocate only for their output.
#ifndef TAVRO_CORE_UTF8_H_
#define TAVRO_CORE_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tavro {

// Where and how a byte sequence stops being UTF-8. Surrogates, overlong forms and
// code points above U+10FFFF are invalid.
struct Utf8Error {
  size_t valid_up_to = 0;              // bytes before the fault that are valid UTF-8
  std::optional<uint8_t> error_len;    // length of the bad sequence; absent at a truncated end
  friend bool operator==(const Utf8Error&, const Utf8Error&) = default;
};

// "invalid utf-8 sequence of {n} bytes from index {i}" or
// "incomplete utf-8 byte sequence from index {i}".
std::string error_text(const Utf8Error& e);

// Ok when `bytes` is entirely valid UTF-8, else the first fault.
[[nodiscard]] Result<void, Utf8Error> validate_utf8(std::string_view bytes);
inline bool is_valid_utf8(std::string_view bytes) { return validate_utf8(bytes).ok(); }

// Decodes the scalar value starting at `pos` and advances `pos` past it. Returns
// nothing (and leaves `pos` unchanged) at the end or on an invalid sequence.
std::optional<char32_t> decode_utf8(std::string_view bytes, size_t& pos);

// Appends the UTF-8 form of `c`; surrogates and values above U+10FFFF append U+FFFD.
void append_utf8(std::string& out, char32_t c);

// Replaces every invalid sequence with U+FFFD, as a lossy conversion for display.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tavro

#endif  // TAVRO_CORE_UTF8_H_
