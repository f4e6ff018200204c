// The integer codes of the alignment enumerations of the Python package
// (WD_ALIGN_PARAGRAPH, WD_TABLE_ALIGNMENT and WD_CELL_VERTICAL_ALIGNMENT in
// python/tavro/enum.py), each with the model value that it writes and reads as: the one
// table of them that the edits and the binding look codes up in.
// Tested by tests/cpp/document/edit/alignment_codes_test.cpp; tests/python/test_enum.py
// checks enum.py against these tables through the module.
//
//   code_value(kParagraphAlignmentCodes, 3);                      // ST_Jc::Both
//   value_code(kCellVerticalAlignmentCodes, ST_VerticalJc::Bottom);  // 3
//
// Every lookup is linear in a table of at most four entries.
#ifndef TAVRO_DOCUMENT_EDIT_ALIGNMENT_CODES_H_
#define TAVRO_DOCUMENT_EDIT_ALIGNMENT_CODES_H_

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>

#include "oxml/common/property_values.h"
#include "oxml/table/cell_properties.h"

namespace tavro::document {

// One member of an enumeration: its integer and the model value it stands for.
template <class Value>
struct EnumCode {
  int32_t code;
  Value value;
};

// WD_ALIGN_PARAGRAPH: LEFT, CENTER, RIGHT, JUSTIFY.
inline constexpr std::array<EnumCode<oxml::ST_Jc>, 4> kParagraphAlignmentCodes = {{
    {0, oxml::ST_Jc::Left},
    {1, oxml::ST_Jc::Center},
    {2, oxml::ST_Jc::Right},
    {3, oxml::ST_Jc::Both},
}};

// WD_TABLE_ALIGNMENT: the paragraph codes but JUSTIFY.
inline constexpr std::span<const EnumCode<oxml::ST_Jc>> kTableAlignmentCodes =
    std::span(kParagraphAlignmentCodes).first<3>();

// WD_CELL_VERTICAL_ALIGNMENT: TOP, CENTER, BOTTOM (no code 2).
inline constexpr std::array<EnumCode<oxml::ST_VerticalJc>, 3> kCellVerticalAlignmentCodes = {{
    {0, oxml::ST_VerticalJc::Top},
    {1, oxml::ST_VerticalJc::Center},
    {3, oxml::ST_VerticalJc::Bottom},
}};

// The model value of `code` in `table` (one of the tables above); nothing for a code
// the table lacks.
template <class Table>
constexpr auto code_value(const Table& table, int32_t code) -> std::optional<decltype(std::data(table)->value)> {
  for (const auto& entry : table)
    if (entry.code == code) return entry.value;
  return std::nullopt;
}

// The code of `value` in `table`; nothing for a value the table lacks.
template <class Table, class Value>
constexpr std::optional<int32_t> value_code(const Table& table, Value value) {
  for (const auto& entry : table)
    if (entry.value == value) return entry.code;
  return std::nullopt;
}

// The justification whose code `jc` reads as: start as left, end as right, distribute
// as both; every other value as itself.
constexpr oxml::ST_Jc coded_justification(oxml::ST_Jc jc) {
  switch (jc) {
    case oxml::ST_Jc::Start: return oxml::ST_Jc::Left;
    case oxml::ST_Jc::End: return oxml::ST_Jc::Right;
    case oxml::ST_Jc::Distribute: return oxml::ST_Jc::Both;
    case oxml::ST_Jc::Left:
    case oxml::ST_Jc::Center:
    case oxml::ST_Jc::Right:
    case oxml::ST_Jc::Both: return jc;
  }
  return jc;
}

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_EDIT_ALIGNMENT_CODES_H_
