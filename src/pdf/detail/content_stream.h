// ContentStream: the operator syntax of page content streams. Every operation but the
// first starts on a new line; operands are separated by single spaces and a space
// separates the last from the operator. Reals use the writer's number format.
// Tested by tests/cpp/pdf/content_writer_test.cpp.
//
//   ContentStream s;
//   s.real(1); s.real(0.5); s.real(0); s.op("rg");   // "1 0.5 0 rg"
#ifndef TAVRO_PDF_DETAIL_CONTENT_STREAM_H_
#define TAVRO_PDF_DETAIL_CONTENT_STREAM_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::pdf::detail {

inline constexpr size_t kContentInitialCapacity = 1204;

class ContentStream {
 public:
  ContentStream() { bytes_.reserve(kContentInitialCapacity); }

  void real(double value);
  void integer(int64_t value);
  void name(std::string_view value);
  void byte_string(std::string_view bytes);
  void text_string(std::string_view utf8);
  // A 2-byte big-endian glyph code as a string.
  void code(uint16_t cid);
  void begin_array();
  void end_array();
  // "<<", a line feed, two spaces, the key, a space; the caller writes the value.
  void begin_property_list(std::string_view key);
  // A line feed and ">>".
  void end_property_list();
  void op(std::string_view op);

  const std::string& bytes() const { return bytes_; }
  std::string take() && { return std::move(bytes_); }

 private:
  void operand();

  std::string bytes_;
  bool in_operation_ = false;  // operands written since the last operator
  bool array_first_ = false;   // the next operand is the first of an array
  int array_depth_ = 0;
};

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_CONTENT_STREAM_H_
