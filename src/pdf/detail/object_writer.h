// ObjectWriter: the file being written and its object syntax. Indirect objects,
// dictionaries (one entry a line, two spaces of indentation a nesting level), arrays
// on one line, streams, and at the end the classic cross-reference table and trailer.
// Tested by tests/cpp/pdf/object_writer_test.cpp.
//
//   ObjectWriter w;
//   w.begin_object(1);
//   w.begin_dict();
//   w.key("Type"); w.name("Catalog");
//   w.key("Pages"); w.ref(2);
//   w.end_dict();
//   w.end_object();
//   std::string file = std::move(w).finish(std::nullopt);
//
// Values are written where they are called; the writer only keeps the nesting state
// that the separators and the indentation need. Misuse (a key outside a dictionary, an
// object number written twice) is a bug and asserted.
#ifndef TAVRO_PDF_DETAIL_OBJECT_WRITER_H_
#define TAVRO_PDF_DETAIL_OBJECT_WRITER_H_

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::pdf::detail {

// Object numbers are positive 32-bit integers; 0 means none.
using ObjectNumber = int32_t;

// The longest stream a /Length may state here.
inline constexpr size_t kMaxStreamLength = 2147483647;

class ObjectWriter {
 public:
  // A file: starts with the header.
  ObjectWriter();
  // Objects to be joined to a file later (append): no header. Parts of the file that
  // do not depend on each other are written this way on several threads.
  struct Fragment {};
  explicit ObjectWriter(Fragment);

  // "N 0 obj" and a line feed; records the offset for the cross-reference table.
  void begin_object(ObjectNumber number);
  // A line feed, "endobj", and a blank line.
  void end_object();

  void begin_dict();
  void key(std::string_view name);
  void end_dict();
  void begin_array();
  void end_array();

  void name(std::string_view value);
  void integer(int64_t value);
  void real(double value);
  void boolean(bool value);
  void ref(ObjectNumber number);
  void byte_string(std::string_view bytes);
  void text_string(std::string_view utf8);

  // A whole stream object: the dictionary begins with /Length and is continued by
  // `entries` (called with the writer inside the dictionary), then the data.
  template <class Entries>
  void stream_object(ObjectNumber number, std::string_view data, Entries&& entries) {
    assert(data.size() <= kMaxStreamLength);
    begin_object(number);
    begin_dict();
    key("Length");
    integer(static_cast<int64_t>(data.size()));
    entries();
    end_dict();
    output_ += "\nstream\n";
    output_.append(data);
    output_ += "\nendstream";
    end_object();
  }

  // Moves the objects of a fragment to the end of this file, their cross-reference
  // offsets shifted to where they now stand. Both must be between objects.
  void append(ObjectWriter&& fragment);

  // The cross-reference table and the trailer (with /Info when `info` is given); the
  // file ends with "%%EOF" and no line feed.
  std::string finish(std::optional<ObjectNumber> info) &&;

  const std::string& output() const { return output_; }

 private:
  struct Level {
    bool dict;       // else an array
    bool has_items;
  };
  void before_value();
  void newline_indent(size_t depth);

  std::string output_;
  std::vector<std::pair<ObjectNumber, size_t>> xref_;  // object number, offset
  std::vector<Level> levels_;
  size_t dict_depth_ = 0;                               // dictionaries open
};

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_OBJECT_WRITER_H_
