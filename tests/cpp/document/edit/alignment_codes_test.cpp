/*
 * Checks the tables that turn alignment values into small integer codes and back. The tables must
 * be one to one, while the paragraph function also accepts justifications that share a code.
 */
#include "document/edit/alignment_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/edit/formatting.h"

namespace tavro::document {
namespace alignment_codes_test {

using oxml::ST_Jc;
using oxml::ST_VerticalJc;

// Each code stands for one value and back, in every table.
template <class Table>
void expect_both_ways(const Table& table) {
  for (const auto& entry : table) {
    EXPECT_EQ(code_value(table, entry.code), entry.value) << entry.code;
    EXPECT_EQ(value_code(table, entry.value), entry.code) << entry.code;
  }
}

TEST(AlignmentCodes, EachCodeWritesAndReadsOneValue) {
  expect_both_ways(kParagraphAlignmentCodes);
  expect_both_ways(kTableAlignmentCodes);
  expect_both_ways(kCellVerticalAlignmentCodes);
  // Codes just outside the range 0 to 3, and a far one, must give no value instead of a nearest
  // match.
  for (const int32_t code : {-1, 4, 255}) EXPECT_EQ(code_value(kParagraphAlignmentCodes, code), std::nullopt);
  EXPECT_EQ(code_value(kTableAlignmentCodes, 3), std::nullopt);
  EXPECT_EQ(code_value(kCellVerticalAlignmentCodes, 2), std::nullopt);
}

TEST(AlignmentCodes, EveryJustificationReadsAsACode) {
  const std::vector<std::pair<ST_Jc, uint8_t>> cases = {
      {ST_Jc::Start, 0}, {ST_Jc::Left, 0},       {ST_Jc::Center, 1}, {ST_Jc::End, 2},
      {ST_Jc::Right, 2}, {ST_Jc::Distribute, 3}, {ST_Jc::Both, 3},
  };
  // Start and Left both read as 0, so reading a code back cannot tell which one was stored.
  for (const auto& [jc, code] : cases) EXPECT_EQ(paragraph_alignment_code(jc), code) << static_cast<int>(jc);
  // Tables have no code 3, so a distributed justification finds none here.
  EXPECT_EQ(value_code(kTableAlignmentCodes, coded_justification(ST_Jc::Distribute)), std::nullopt);
}

}  // namespace alignment_codes_test
}  // namespace tavro::document
