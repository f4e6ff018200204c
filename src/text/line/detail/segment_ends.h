// The ends of the segments a text run is cut into for line breaking: its UAX #14 break
// opportunities after 0, as ICU's line break iterator gives them, ending with the
// text's length.
//
// Most runs are plain prose of ASCII letters, digits, spaces, the four separators
// , . : ; straight quotes, apostrophes and hyphens, and for such a text the rules come
// down to two: a line may break after spaces, before anything but a space or a
// separator that does not start a number; and after a hyphen before a letter, unless
// the hyphen starts the text or follows a space. Those runs are cut by a byte scan,
// which gives exactly the iterator's answer at a small part of its cost; every other
// text goes to the iterator. Both are linear in the text; the scan
// allocates nothing beyond the ends it appends.
//
//   std::vector<std::size_t> ends;
//   append_segment_ends(iterator, "Two words.", ends);  // ends == {4, 10}
// Tested by tests/cpp/text/line/segment_ends_test.cpp.
#ifndef TAVRO_TEXT_LINE_DETAIL_SEGMENT_ENDS_H_
#define TAVRO_TEXT_LINE_DETAIL_SEGMENT_ENDS_H_

#include <unicode/brkiter.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavro::text::detail {

// Appends the segment ends of `text` to `ends`: by the byte scan when the text is
// plain prose, else by `it` (no iterator: the whole text is one segment).
void append_segment_ends(icu::BreakIterator* it, std::string_view text, std::vector<std::size_t>& ends);

// The byte scan alone: false, with `ends` unchanged, when `text` is not plain prose.
bool append_plain_segment_ends(std::string_view text, std::vector<std::size_t>& ends);

// The iterator alone.
void append_iterator_segment_ends(icu::BreakIterator* it, std::string_view text,
                                  std::vector<std::size_t>& ends);

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_LINE_DETAIL_SEGMENT_ENDS_H_
