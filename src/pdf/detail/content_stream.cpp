// Tested by tests/cpp/pdf/content_writer_test.cpp.
#include "pdf/detail/content_stream.h"

#include "pdf/detail/pdf_syntax.h"

namespace tavro::pdf::detail {

void ContentStream::operand() {
  if (array_depth_ > 0) {
    if (!array_first_) bytes_ += ' ';
    array_first_ = false;
    return;
  }
  if (in_operation_) {
    bytes_ += ' ';
  } else if (!bytes_.empty()) {
    bytes_ += '\n';
  }
  in_operation_ = true;
}

void ContentStream::real(double value) {
  operand();
  append_real(bytes_, value);
}

void ContentStream::integer(int64_t value) {
  operand();
  append_int(bytes_, value);
}

void ContentStream::name(std::string_view value) {
  operand();
  append_name(bytes_, value);
}

void ContentStream::byte_string(std::string_view bytes) {
  operand();
  append_byte_string(bytes_, bytes);
}

void ContentStream::text_string(std::string_view utf8) {
  operand();
  append_text_string(bytes_, utf8);
}

void ContentStream::code(uint16_t cid) {
  operand();
  append_glyph_code(bytes_, cid);
}

void ContentStream::begin_array() {
  operand();
  bytes_ += '[';
  ++array_depth_;
  array_first_ = true;
}

void ContentStream::end_array() {
  bytes_ += ']';
  --array_depth_;
  array_first_ = false;
}

void ContentStream::begin_property_list(std::string_view key) {
  operand();
  bytes_ += "<<\n  ";
  append_name(bytes_, key);
  bytes_ += ' ';
  // The value follows the key directly, as if it began an operation of its own.
  ++array_depth_;
  array_first_ = true;
}

void ContentStream::end_property_list() {
  --array_depth_;
  array_first_ = false;
  bytes_ += "\n>>";
}

void ContentStream::op(std::string_view op) {
  if (in_operation_) {
    bytes_ += ' ';
  } else if (!bytes_.empty()) {
    bytes_ += '\n';
  }
  bytes_ += op;
  in_operation_ = false;
}

}  // namespace tavro::pdf::detail
