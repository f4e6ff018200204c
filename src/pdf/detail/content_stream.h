// ContentStream: the operator syntax of page content streams. Every operation but the
// first starts on a new line; operands are separated by single spaces and a space
// separates the last from the operator. Reals use the writer's number format.
// Tested by tests/cpp/pdf/content_writer_test.cpp.
//
// A long page writes several numbers and a string per glyph, so the bytes go into
// room the stream keeps ahead of its end (grown by doubling) rather than through a
// string append each.
//
//   ContentStream s;
//   s.real(1); s.real(0.5); s.real(0); s.op("rg");   // "1 0.5 0 rg"
#ifndef TAVRO_PDF_DETAIL_CONTENT_STREAM_H_
#define TAVRO_PDF_DETAIL_CONTENT_STREAM_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pdf/detail/pdf_syntax.h"

namespace tavro::pdf::detail {

// A page of body text takes some tens of kilobytes.
inline constexpr size_t kContentInitialCapacity = 64 * 1024;

// Operands of one array written straight into a stream's room (see array_entries):
// the same bytes as ContentStream::code and ContentStream::real.
class ArrayOperands {
 public:
  void code(uint16_t cid) {
    separate();
    p_ = put_glyph_code(p_, cid);
  }
  void real(double value) {
    separate();
    // The adjustment between glyphs that agree with the font's widths.
    if (value == 0) {
      *p_++ = '0';
      return;
    }
    p_ = put_real(p_, value);
  }

 private:
  friend class ContentStream;
  ArrayOperands(char* p, bool first) : p_(p), first_(first) {}
  void separate() {
    if (!first_) *p_++ = ' ';
    first_ = false;
  }
  char* p_;
  bool first_;
};

class ContentStream {
 public:
  ContentStream() { bytes_.resize(kContentInitialCapacity); }

  void real(double value);
  void integer(int64_t value);
  // Several operands already in their written form, separated by single spaces: the
  // fixed ones of an operation written for every run of text.
  void written_operands(std::string_view text);
  void name(std::string_view value);
  void byte_string(std::string_view bytes);
  void text_string(std::string_view utf8);
  // A 2-byte big-endian glyph code as a string.
  void code(uint16_t cid);
  void begin_array();
  void end_array();
  // Inside an array: `count` items of at most `per_item` operands each, item k written
  // by `item(k, operands)` through ArrayOperands. A line of text puts two operands per
  // glyph; formed this way they skip the stream's bookkeeping of each operand.
  template <class Item>
  void array_entries(size_t count, size_t per_item, Item&& item) {
    assert(array_depth_ > 0);
    // Room is asked for a run of items at a time, so that a hostile run of glyphs
    // takes no more room than it fills.
    constexpr size_t kItemsPerRun = 256;
    for (size_t k = 0; k < count;) {
      const size_t end = std::min(count, k + kItemsPerRun);
      ArrayOperands operands(room((end - k) * per_item * (kSeparator + kMaxRealChars)), array_first_);
      for (; k < end; ++k) item(k, operands);
      array_first_ = operands.first_;
      commit(operands.p_);
    }
  }
  // "<<", a line feed, two spaces, the key, a space; the caller writes the value.
  void begin_property_list(std::string_view key);
  // A line feed and ">>".
  void end_property_list();
  void op(std::string_view op);

  // Empties the stream; its room stays.
  void clear() {
    used_ = 0;
    in_operation_ = false;
    array_first_ = false;
    array_depth_ = 0;
  }
  // Gives back the room of a stream that grew beyond `limit` bytes; call when empty or
  // done with its bytes.
  void release_room_beyond(size_t limit) {
    if (bytes_.size() > limit) {
      used_ = 0;
      bytes_.resize(kContentInitialCapacity);
      bytes_.shrink_to_fit();
    }
  }

  std::string_view bytes() const { return std::string_view(bytes_).substr(0, used_); }
  std::string take() && {
    bytes_.resize(used_);
    return std::move(bytes_);
  }

 private:
  // Where `n` more bytes go; the caller writes at most that many and calls commit.
  char* room(size_t n) {
    if (bytes_.size() - used_ < n) grow(n);
    return bytes_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - bytes_.data()); }
  void grow(size_t n);
  void put(std::string_view text);
  // The separator before an operand, written at `p`; returns the end.
  char* operand(char* p) {
    if (array_depth_ > 0) {
      if (!array_first_) *p++ = ' ';
      array_first_ = false;
      return p;
    }
    if (in_operation_) {
      *p++ = ' ';
    } else if (used_ != 0) {
      *p++ = '\n';
    }
    in_operation_ = true;
    return p;
  }

  // The room an operand's separator takes.
  static constexpr size_t kSeparator = 1;

  std::string bytes_;          // the stream in its first used_ bytes, then room
  size_t used_ = 0;
  bool in_operation_ = false;  // operands written since the last operator
  bool array_first_ = false;   // the next operand is the first of an array
  int array_depth_ = 0;
};

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_CONTENT_STREAM_H_
