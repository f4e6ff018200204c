// Measurements as the transitional schema lets them be written: a twips measure
// (ST_TwipsMeasure, ST_SignedTwipsMeasure) is a decimal number of twips or a number
// with a unit (ST_UniversalMeasure: "1in", "2.5cm", "12pt", "1pc", "3mm", "1pi"), and a
// width (ST_MeasurementOrPercent) may also be a percentage ("50%").
// Tested by tests/cpp/oxml/common/measurement_test.cpp.
//
// The model holds twips, and a width in percent as fiftieths of a percent (the unit of
// a plain number in a width of type pct). A value with a unit is rounded to the nearest
// twip; a reader that must write back what it read keeps the text beside the number.
// Signs are read leniently: a negative value is taken wherever the model can hold it.
//
//   TAVRO_ASSIGN_OR_RETURN(int32_t twips, parse_twips_measure("2.5cm"));  // 1417
//   TAVRO_ASSIGN_OR_RETURN(int32_t w, parse_measurement_or_percent("50%"));  // 2500
//   TAVRO_ASSIGN_OR_RETURN(int32_t n, read_twips_measure("12pt", kept, kKey));  // 240
//   twips_measure_text(kept, kKey, 240) == "12pt", twips_measure_text(kept, kKey, 300) == "300"
//
// Constant time: a value longer than kMaxMeasurementLength is refused unread.
#ifndef TAVRO_OXML_COMMON_MEASUREMENT_H_
#define TAVRO_OXML_COMMON_MEASUREMENT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/result.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Longer than any number the model can hold written with a unit and its decimals.
inline constexpr size_t kMaxMeasurementLength = 64;

// True when the text ends in one of the units of ST_UniversalMeasure or in "%": the
// forms beside a plain decimal number.
bool has_measurement_unit(std::string_view text);

// A twips measure in twips. A plain number is parsed as a signed 32-bit decimal
// (ParseInt on failure, as for any number); a number with a unit must be an optional
// '-' or '+', digits and an optional '.' with digits, then the unit, and give a value
// within 32 bits: InvalidValue "invalid ST_UniversalMeasure: {text}" otherwise.
[[nodiscard]] Result<int32_t, xml::OxmlError> parse_twips_measure(std::string_view text);

// The number of a width written with a unit or a percent sign: twips for a unit,
// fiftieths of a percent for "%". Errors: InvalidValue "invalid ST_UniversalMeasure:
// {text}" as above, "invalid ST_Percentage: {text}" for a malformed percentage; a text
// with neither form is InvalidValue "invalid ST_MeasurementOrPercent: {text}".
[[nodiscard]] Result<int32_t, xml::OxmlError> parse_measurement_or_percent(std::string_view text);

// A measurement read with a unit, as written (decoded), under the key its record gives
// the attribute.
struct WrittenMeasure {
  uint32_t key = 0;  // the attribute, numbered by the record that holds the table
  std::string text;  // the value as written; it has a unit
  friend bool operator==(const WrittenMeasure&, const WrittenMeasure&) = default;
};

// The measurements of one record that were written with a unit. A writer asks with the
// value the record holds now and gets the text back while it still reads as that value,
// the plain number once an edit changed it: an edit needs no bookkeeping here. A record
// read from plain numbers (the usual case) pays one empty vector. Lookups are linear in
// the entries, which are at most one per attribute of the record.
using WrittenMeasures = std::vector<WrittenMeasure>;

// Reads `text` as parse_twips_measure does, with its errors, and notes how it was
// written under `key`: kept when it has a unit; otherwise an earlier entry of the key is
// dropped, as the last occurrence of an attribute gives the value.
[[nodiscard]] Result<int32_t, xml::OxmlError> read_twips_measure(std::string_view text, WrittenMeasures& written,
                                                                 uint32_t key);

// The text to write for `value` under `key`: the kept text while it reads as `value`,
// the decimal number otherwise.
std::string twips_measure_text(const WrittenMeasures& written, uint32_t key, int32_t value);

// The same with a record's own enumeration of its attributes as the key.
template <class Key>
  requires std::is_enum_v<Key>
[[nodiscard]] Result<int32_t, xml::OxmlError> read_twips_measure(std::string_view text, WrittenMeasures& written,
                                                                 Key key) {
  return read_twips_measure(text, written, static_cast<uint32_t>(key));
}
template <class Key>
  requires std::is_enum_v<Key>
std::string twips_measure_text(const WrittenMeasures& written, Key key, int32_t value) {
  return twips_measure_text(written, static_cast<uint32_t>(key), value);
}

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_MEASUREMENT_H_
