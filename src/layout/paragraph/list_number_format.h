// The numbers and separators of numbering labels: a counter value in a level's number
// format, the number each level of a label shows, and the punctuation that follows a
// level's placeholder in the level texts. Numbering labels (numbering_label.h) and the
// list contexts that REF fields print are built from these.
// Tested by tests/cpp/layout/paragraph/list_number_format_test.cpp.
//
//   format_list_number(14, lower_roman) == "xiv"
//   NumberingIndex index(numbering);
//   NumberingState state{&index, num_id, level, value, legal, &registry.list_counters};
//   std::vector<std::string> numbers;
//   for (std::uint32_t x = 0; x <= level; ++x) format_level_number(state, x, numbers);
//
// A label's length is bounded whatever the document says: Roman numerals are used up
// to 3999 only, and every format without a rule here but bullets and "none" is shown
// in decimal, so no counter value makes a text longer than ten digits per placeholder.
// Reads only; each call costs constant time per level of a numbering.
#ifndef TAVRO_LAYOUT_PARAGRAPH_LIST_NUMBER_FORMAT_H_
#define TAVRO_LAYOUT_PARAGRAPH_LIST_NUMBER_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout/paragraph/numbering_index.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "oxml/numbering/numbering.h"

namespace tavro::layout {

// The largest value written in Roman numerals; larger ones are written in decimal.
inline constexpr std::uint32_t kLargestRomanNumber = 3999;

// What the label of one paragraph is built from.
struct NumberingState {
  const NumberingIndex* numbering = nullptr;      // nullptr: treated as num_id 0
  std::uint32_t num_id = 0;                       // 0: the paragraph has no instance
  std::uint32_t level = 0;                        // the paragraph's level L
  std::uint32_t value = 0;                        // its own counter value
  bool legal = false;                             // its level's isLgl
  const ListCounters* counters = nullptr;         // of the running layout
};

// The value in the format: decimal; upper and lower Roman up to kLargestRomanNumber
// (0 gives the empty text; above, decimal); upper and lower letters (0 gives the empty
// text, else one letter, 27 giving A again); bullet and none the empty text; every
// other format decimal.
std::string format_list_number(std::uint32_t value, const oxml::ST_NumberFormat& format);

// Appends the number of level `x` as a label of the paragraph shows it.
void format_level_number(const NumberingState& state, std::uint32_t x, std::vector<std::string>& out);

// Appends the separator that follows the placeholder of level number `g` (1-based):
// the punctuation between it and the next placeholder in the deepest level text that
// has one, else what follows it in its own level's text, else the empty text.
void level_separator(const NumberingState& state, std::uint32_t g, std::vector<std::string>& out);

// The placeholder of level number `g` (1-based) in level texts: "%" and g in decimal.
std::string level_placeholder(std::uint32_t g);

// Of `text`, only the characters that are neither letters, digits nor white space.
std::string punctuation_of(std::string_view text);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_LIST_NUMBER_FORMAT_H_
