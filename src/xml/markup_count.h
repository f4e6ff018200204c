// Counting markup without tokenising, for guessing where a long container's children
// may be cut so that several threads read them at once (oxml/body/detail/body_chunks.*,
// document/merge/detail/child_cuts.*). Tested by tests/cpp/xml/markup_count_test.cpp.
//
// A '<' that starts a tag opens an element, "</" closes one and "/>" closes the one
// just opened; "<!" and "<?" are neither. Comments, CDATA sections, quoted values and
// text holding '<' or "/>" can mislead the count, so its answers are guesses that a
// reader must confirm.
#ifndef TAVRO_XML_MARKUP_COUNT_H_
#define TAVRO_XML_MARKUP_COUNT_H_

#include <cstddef>
#include <string_view>

namespace tavro::xml {

enum class MarkupMark { None, Open, Close, Empty };

// The mark that starts with byte `c`, given the byte after it ('\0' past the end).
constexpr MarkupMark markup_mark_at(char c, char next) {
  if (c == '<') {
    if (next == '/') return MarkupMark::Close;
    if (next == '!' || next == '?') return MarkupMark::None;
    return MarkupMark::Open;
  }
  if (c == '/' && next == '>') return MarkupMark::Empty;
  return MarkupMark::None;
}

// The net count of elements opened minus closed by the marks that start at offsets
// [from, to) of `input` (the byte at `to` is looked at for a mark's second byte).
// Linear, sixteen or thirty-two bytes at a time where the machine has the registers.
long markup_depth_change(std::string_view input, size_t from, size_t to);

}  // namespace tavro::xml

#endif  // TAVRO_XML_MARKUP_COUNT_H_
