// Tested by tests/cpp/pdf/object_writer_test.cpp.
#include "pdf/detail/object_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "pdf/detail/pdf_syntax.h"

namespace tavro::pdf::detail {
namespace {

// Appends PDF syntax directly to one string, with levels_ as the stack of open containers that
// decides separators and closing layout. begin_object notes the offset of each object, append
// joins separately written fragments by shifting their offsets, and finish turns the collected
// offsets into the cross-reference table. Inside a dictionary each key call must be followed by
// one value, and containers close in reverse order of opening. Append and finish belong between
// objects, when levels_ is empty, and finish comes last because it gives the output away.
constexpr size_t kInitialCapacity = 8192;
// The cap gives key() a fixed-size stack buffer; from 128 nested dictionaries on, the indentation
// stays at 255 spaces.
constexpr size_t kMaxIndent = 255;
// Names up to this long are put together on the stack and appended at once: growing
// the output to the longest a name could escape to and back, for each of the hundreds
// of thousands of keys a long document's structure has, cost more than the bytes.
constexpr size_t kShortName = 32;

// The cross-reference table's ten-digit fields; a value beyond them keeps all its
// digits, as a printf field width would.
void append_padded(std::string& out, uint64_t value, int digits) {
  // The largest 64-bit value has 20 digits, so 24 bytes are enough. Digits are filled in from the
  // end: 1234 with a width of 10 becomes 0000001234.
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (end - p < digits) *--p = '0';
  out.append(p, end);
}

}  // namespace

ObjectWriter::ObjectWriter() {
  output_.reserve(kInitialCapacity);
  // The comment line of bytes above 127 marks the file as binary for tools that would otherwise
  // treat it as text.
  output_ += "%PDF-1.7\n%\x80\x80\x80\x80\n\n";
}

ObjectWriter::ObjectWriter(Fragment) {}

void ObjectWriter::append(ObjectWriter&& fragment) {
  assert(levels_.empty() && fragment.levels_.empty());
  // Taken before the fragment's bytes are added: with 5000 bytes already here, an object at 120 in
  // the fragment ends up at 5120.
  const size_t shift = output_.size();
  xref_.reserve(xref_.size() + fragment.xref_.size());
  for (const auto& [number, offset] : fragment.xref_) xref_.emplace_back(number, offset + shift);
  output_.append(fragment.output_);
  fragment.output_.clear();
  fragment.xref_.clear();
}

void ObjectWriter::begin_object(ObjectNumber number) {
  assert(number > 0);
  assert(levels_.empty());
  // Recorded before the number is written, so the offset points at its first digit.
  xref_.emplace_back(number, output_.size());
  char buffer[kMaxIntChars + 7];
  char* p = put_int(buffer, number);
  std::memcpy(p, " 0 obj\n", 7);
  output_.append(buffer, p + 7);
}

void ObjectWriter::end_object() {
  assert(levels_.empty());
  output_ += "\nendobj\n\n";
}

void ObjectWriter::newline_indent(size_t depth) {
  output_ += '\n';
  output_.append(std::min(depth * 2, kMaxIndent), ' ');
}

void ObjectWriter::before_value() {
  if (levels_.empty()) return;
  Level& top = levels_.back();
  // In a dictionary key() has already written the space before the value, so only array items
  // after the first need a separator.
  if (!top.dict) {
    if (top.has_items) output_ += ' ';
    top.has_items = true;
  }
}

void ObjectWriter::begin_dict() {
  // Must run before the push, so that the separator is decided by the enclosing container and not
  // by the new one.
  before_value();
  output_ += "<<";
  levels_.push_back({true, false});
  ++dict_depth_;
}

// A structure tree writes several keys for each of its many elements: the line break,
// the indentation, the name and its space go in one piece.
void ObjectWriter::key(std::string_view name) {
  assert(!levels_.empty() && levels_.back().dict);
  levels_.back().has_items = true;
  const size_t indent = std::min(dict_depth_ * 2, kMaxIndent);
  if (name.size() <= kShortName) {
    // Worst case: line feed, indentation, slash, three characters for each escaped name byte, and
    // the closing space.
    char piece[1 + kMaxIndent + 1 + 3 * kShortName + 1];
    char* p = piece;
    *p++ = '\n';
    p = std::fill_n(p, indent, ' ');
    p = put_name(p, name);
    *p++ = ' ';
    output_.append(piece, static_cast<size_t>(p - piece));
    return;
  }
  const size_t at = output_.size();
  // Grown to the worst case and cut back below to what was written; the data pointer is taken
  // afterwards because growing may move the buffer.
  output_.resize(at + 1 + indent + 1 + 3 * name.size() + 1);
  char* p = output_.data() + at;
  *p++ = '\n';
  p = std::fill_n(p, indent, ' ');
  p = put_name(p, name);
  *p++ = ' ';
  output_.resize(static_cast<size_t>(p - output_.data()));
}

void ObjectWriter::end_dict() {
  assert(!levels_.empty() && levels_.back().dict);
  const bool had_items = levels_.back().has_items;
  // Popped before the line break so that ">>" lines up with the level outside; an empty dictionary
  // stays "<<>>" on one line.
  levels_.pop_back();
  --dict_depth_;
  if (had_items) newline_indent(dict_depth_);
  output_ += ">>";
}

void ObjectWriter::begin_array() {
  before_value();
  output_ += '[';
  levels_.push_back({false, false});
}

void ObjectWriter::end_array() {
  assert(!levels_.empty() && !levels_.back().dict);
  levels_.pop_back();
  output_ += ']';
}

void ObjectWriter::name(std::string_view value) {
  before_value();
  if (value.size() <= kShortName) {
    char piece[1 + 3 * kShortName];
    output_.append(piece, static_cast<size_t>(put_name(piece, value) - piece));
    return;
  }
  append_name(output_, value);
}

void ObjectWriter::integer(int64_t value) {
  before_value();
  char buffer[kMaxIntChars];
  output_.append(buffer, put_int(buffer, value));
}

void ObjectWriter::real(double value) {
  before_value();
  append_real(output_, value);
}

void ObjectWriter::boolean(bool value) {
  before_value();
  output_ += value ? "true" : "false";
}

void ObjectWriter::ref(ObjectNumber number) {
  before_value();
  char buffer[kMaxIntChars + 4];
  char* p = put_int(buffer, number);
  std::memcpy(p, " 0 R", 4);
  output_.append(buffer, p + 4);
}

void ObjectWriter::byte_string(std::string_view bytes) {
  before_value();
  append_byte_string(output_, bytes);
}

void ObjectWriter::text_string(std::string_view utf8) {
  before_value();
  append_text_string(output_, utf8);
}

std::string ObjectWriter::finish(std::optional<ObjectNumber> info) && {
  // Objects may be written in any order; sorting puts the highest number last and makes duplicates
  // adjacent for the assertion.
  std::sort(xref_.begin(), xref_.end());
  assert(std::adjacent_find(xref_.begin(), xref_.end(), [](const auto& a, const auto& b) {
           return a.first == b.first;
         }) == xref_.end());
  // One more than the highest number, as entry 0 counts too: objects 1, 2 and 5 give a size of 6,
  // with 3 and 4 free.
  const int64_t size = xref_.empty() ? 1 : int64_t{xref_.back().first} + 1;
  std::vector<size_t> offsets(static_cast<size_t>(size), 0);
  std::vector<bool> present(static_cast<size_t>(size), false);
  for (const auto& [number, offset] : xref_) {
    offsets[static_cast<size_t>(number)] = offset;
    present[static_cast<size_t>(number)] = true;
  }
  // The next free number above each one, wrapping to 0 after the last.
  std::vector<int64_t> next_free(static_cast<size_t>(size), 0);
  int64_t following = 0;
  // Going downwards, `following` holds the nearest free number above n. With 3 and 4 free the
  // chain is 0 to 3, 3 to 4, and 4 back to 0.
  for (int64_t n = size - 1; n >= 0; --n) {
    next_free[static_cast<size_t>(n)] = following;
    if (!present[static_cast<size_t>(n)] || n == 0) following = n;
  }

  const size_t table_offset = output_.size();
  // Every entry is 20 bytes as long as its offset fits ten digits, the fixed width readers rely on
  // to find an entry by number.
  output_.reserve(output_.size() + static_cast<size_t>(size) * 20 + 128);
  output_ += "xref\n0 ";
  append_int(output_, size);
  output_ += '\n';
  for (int64_t n = 0; n < size; ++n) {
    const auto i = static_cast<size_t>(n);
    if (present[i] && n != 0) {
      append_padded(output_, offsets[i], 10);
      output_ += " 00000 n\r\n";
    } else {
      append_padded(output_, static_cast<uint64_t>(next_free[i]), 10);
      output_ += n == 0 ? " 65535 f\r\n" : " 00000 f\r\n";
    }
  }
  output_ += "trailer\n";
  begin_dict();
  key("Size");
  integer(size);
  key("Root");
  // The catalog must therefore have been written as object 1.
  ref(1);
  if (info) {
    key("Info");
    ref(*info);
  }
  end_dict();
  output_ += "\nstartxref\n";
  append_int(output_, static_cast<int64_t>(table_offset));
  output_ += "\n%%EOF";
  // A member is not moved implicitly on return, so without the move the whole file would be
  // copied.
  return std::move(output_);
}

}  // namespace tavro::pdf::detail
