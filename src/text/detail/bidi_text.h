// The bidirectional algorithm over UTF-8 text through ICU's ubidi, which works on
// UTF-16: the text is converted once, the levels are mapped back to one per UTF-8 byte.
// Tested by tests/cpp/text/font/run_bidi_levels_test.cpp and
// tests/cpp/text/line/bidi_line_layout_test.cpp.
//
// Paragraph separators (LF, CR, U+001C to U+001E, U+0085, U+2029) are valid in run
// text: a run may hold them and still save and reopen. Analysed as they are, they
// would split the text into several bidi paragraphs and fail it; they are analysed as
// spaces instead, so that a paragraph is always one bidi paragraph.
//
// Invalid UTF-8 is analysed as U+FFFD per bad byte, so every byte still gets a level.
// Cost: linear in the text; memory a few bytes per byte of text.
#ifndef TAVRO_TEXT_DETAIL_BIDI_TEXT_H_
#define TAVRO_TEXT_DETAIL_BIDI_TEXT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UBiDi;

namespace tavro::text::detail {

// A UTF-16 copy of a UTF-8 text with the byte offset of each unit.
struct Utf16Text {
  std::vector<char16_t> units;
  std::vector<std::uint32_t> unit_byte;   // byte offset of the character of unit i
  std::vector<std::uint32_t> byte_unit;   // unit of the character that byte i belongs to; size bytes+1
};

// Appends `piece` with every byte that begins no valid UTF-8 sequence replaced by "?",
// which keeps the byte offsets and, like U+FFFD, is a neutral for the bidi algorithm.
// Pieces of invalid UTF-8 appended one after another could otherwise join into
// characters that straddle their boundaries.
void append_valid_utf8(std::string& out, std::string_view piece);

// With `separators_as_spaces`, the paragraph separators above become U+0020.
Utf16Text to_utf16(std::string_view utf8, bool separators_as_spaces);

struct UBiDiCloser {
  void operator()(UBiDi* b) const;
};
using UBiDiPtr = std::unique_ptr<UBiDi, UBiDiCloser>;

// One analysed bidi paragraph. `level` of std::nullopt: rules P2 and P3 decide, left
// to right when the text has no strong character.
class BidiParagraph {
 public:
  // Nothing when ICU refuses the text (it is larger than ICU can index).
  static std::optional<BidiParagraph> analyse(std::string_view utf8,
                                              std::optional<std::uint8_t> level);

  std::uint8_t paragraph_level() const { return paragraph_level_; }
  std::int32_t paragraph_count() const { return paragraph_count_; }
  // One level per byte of the whole text, rule L1 not applied.
  const std::vector<std::uint8_t>& byte_levels() const { return byte_levels_; }
  // The levels of bytes [start, end) as one line, with rule L1 applied (segment
  // separators, paragraph separators and white space before them or at the line's
  // end take the paragraph level). Nothing when ICU refuses the range.
  std::optional<std::vector<std::uint8_t>> line_levels(std::uint32_t start,
                                                       std::uint32_t end) const;

 private:
  Utf16Text text_;
  UBiDiPtr bidi_;
  std::uint8_t paragraph_level_ = 0;
  std::int32_t paragraph_count_ = 0;
  std::vector<std::uint8_t> byte_levels_;
};

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_DETAIL_BIDI_TEXT_H_
