// Tested by tests/cpp/pdf/content_writer_test.cpp.
#include "pdf/detail/content_stream.h"

#include <algorithm>
#include <cstring>

#include "pdf/detail/pdf_syntax.h"

namespace tavro::pdf::detail {
// The writers here append operands and operators straight into the stream's buffer. Each asks
// room() for the longest form its text can take, lets operand() place the separator, writes, and
// commits the end it reached, so unused room is never part of the stream. op() closes the
// operation, which makes the next operand or operator start a new line.
void ContentStream::grow(size_t n) {
  bytes_.resize(std::max(bytes_.size() * 2, used_ + n));
}

void ContentStream::put(std::string_view text) {
  char* p = room(text.size());
  std::memcpy(p, text.data(), text.size());
  commit(p + text.size());
}

void ContentStream::real(double value) {
  char* p = room(kSeparator + kMaxRealChars);
  commit(put_real(operand(p), value));
}

void ContentStream::written_operands(std::string_view text) {
  char* p = operand(room(kSeparator + text.size()));
  std::memcpy(p, text.data(), text.size());
  commit(p + text.size());
}

void ContentStream::integer(int64_t value) {
  char* p = room(kSeparator + kMaxIntChars);
  commit(put_int(operand(p), value));
}

void ContentStream::code(uint16_t cid) {
  char* p = room(kSeparator + kMaxGlyphCodeChars);
  commit(put_glyph_code(operand(p), cid));
}

// A byte of a name can take three characters as #XX, so a 4-byte name asks for 1 + 1 + 12
// characters: separator, slash and escapes.
void ContentStream::name(std::string_view value) {
  char* p = room(kSeparator + 1 + 3 * value.size());
  commit(put_name(operand(p), value));
}

// The rarer operands are formed in a string of their own first.
void ContentStream::byte_string(std::string_view bytes) {
  std::string text;
  append_byte_string(text, bytes);
  // The separator is committed before put() because put() may grow the buffer and move it, which
  // would leave an earlier pointer dangling.
  commit(operand(room(kSeparator)));
  put(text);
}

void ContentStream::text_string(std::string_view utf8) {
  std::string text;
  append_text_string(text, utf8);
  commit(operand(room(kSeparator)));
  put(text);
}

void ContentStream::begin_array() {
  char* p = operand(room(kSeparator + 1));
  *p++ = '[';
  commit(p);
  ++array_depth_;
  array_first_ = true;
}

void ContentStream::end_array() {
  put("]");
  --array_depth_;
  // An operand that follows in an enclosing array must be set off by a space.
  array_first_ = false;
}

void ContentStream::begin_property_list(std::string_view key) {
  commit(operand(room(kSeparator)));
  put("<<\n  ");
  char* p = put_name(room(1 + 3 * key.size() + 1), key);
  *p++ = ' ';
  commit(p);
  // The value follows the key directly, as if it began an operation of its own.
  ++array_depth_;
  array_first_ = true;
}

void ContentStream::end_property_list() {
  --array_depth_;
  array_first_ = false;
  put("\n>>");
}

void ContentStream::op(std::string_view op) {
  char* p = room(kSeparator + op.size());
  if (in_operation_) {
    *p++ = ' ';
  } else if (used_ != 0) {
    *p++ = '\n';
  }
  std::memcpy(p, op.data(), op.size());
  commit(p + op.size());
  in_operation_ = false;
}

}  // namespace tavro::pdf::detail
