// Tested by tests/cpp/oxml/common/measurement_test.cpp.
//
// The number is checked against the schema's pattern by hand and then converted with
// from_chars, which does not depend on the locale the host process set.
#include "oxml/common/measurement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/property_reading.h"

namespace tavro::oxml {
namespace {

// Turns the text of a measurement into a 32-bit number and keeps the wording of a twips value that
// had a unit, so that it can be written back. The suffix picks a row of the table below, the part
// before it passes one strict number check, and its product with the row's factor is rounded. Text
// without a unit goes to parse_i32_value, or is refused where a width is read. read_twips_measure
// fills the caller's list; twips_measure_text later parses the kept text again to see whether it
// still stands for the current value.
struct Unit {
  std::string_view suffix;
  double twips;  // per unit
};

// Twips per unit: 1440 to the inch, 20 to the point, 12 points to the pica ("pc" and
// "pi" both name it).
constexpr Unit kUnits[] = {
    {"mm", 1440.0 / 25.4}, {"cm", 1440.0 / 2.54}, {"in", 1440.0}, {"pt", 20.0}, {"pc", 240.0}, {"pi", 240.0},
};

constexpr double kFiftiethsPerPercent = 50.0;

// The match is case-sensitive. The suffixes are different pairs of letters, so at most one can fit
// and the order of the table does not matter.
const Unit* unit_of(std::string_view text) {
  for (const Unit& unit : kUnits)
    if (text.ends_with(unit.suffix)) return &unit;
  return nullptr;
}

// -?[0-9]+(\.[0-9]+)? (a '+' also taken) times `scale`, rounded, within 32 bits.
std::optional<int32_t> scaled_number(std::string_view number, double scale) {
  if (number.size() > kMaxMeasurementLength) return std::nullopt;
  std::string_view digits = number;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  const size_t dot = digits.find('.');
  const std::string_view whole = digits.substr(0, dot);
  // Without a dot, dot + 1 would wrap to 0 and the fraction would be the whole number again, hence
  // the separate case.
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
  const auto all_digits = [](std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  // Digits are required on both sides of a dot: "5.", ".5" and "1.2.3" are refused, and so is the
  // empty number left of a bare "in". number.front() below relies on that.
  if (!all_digits(whole) || (dot != std::string_view::npos && !all_digits(fraction))) return std::nullopt;
  // from_chars takes no '+'.
  const std::string plain = number.front() == '+' ? std::string(number.substr(1)) : std::string(number);
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  // Halves round away from zero: "0.125pt" is 2.5 twips and gives 3, "-0.125pt" gives -3.
  const double scaled = std::round(value * scale);
  // Tested while still a double, since converting one outside the range of int32_t is undefined.
  // "2000000in" would be 2880000000 and is refused.
  if (!(scaled >= INT32_MIN && scaled <= INT32_MAX)) return std::nullopt;
  return static_cast<int32_t>(scaled);
}

Result<int32_t, xml::OxmlError> universal_measure(std::string_view text, const Unit& unit) {
  if (std::optional<int32_t> v = scaled_number(text.substr(0, text.size() - unit.suffix.size()), unit.twips))
    return *v;
  return Err(detail::invalid_value("invalid ST_UniversalMeasure: " + std::string(text)));
}

}  // namespace

bool has_measurement_unit(std::string_view text) { return text.ends_with('%') || unit_of(text) != nullptr; }

Result<int32_t, xml::OxmlError> parse_twips_measure(std::string_view text) {
  if (const Unit* unit = unit_of(text)) return universal_measure(text, *unit);
  return parse_i32_value(text);
}

Result<int32_t, xml::OxmlError> parse_measurement_or_percent(std::string_view text) {
  if (text.ends_with('%')) {
    if (std::optional<int32_t> v = scaled_number(text.substr(0, text.size() - 1), kFiftiethsPerPercent)) return *v;
    return Err(detail::invalid_value("invalid ST_Percentage: " + std::string(text)));
  }
  if (const Unit* unit = unit_of(text)) return universal_measure(text, *unit);
  return Err(detail::invalid_value("invalid ST_MeasurementOrPercent: " + std::string(text)));
}

Result<int32_t, xml::OxmlError> read_twips_measure(std::string_view text, WrittenMeasures& written,
                                                   uint32_t key) {
  // Parsed before the list is touched, so a malformed value leaves an earlier entry of the key as
  // it was.
  TAVRO_ASSIGN_OR_RETURN(int32_t value, parse_twips_measure(text));
  const auto entry = std::find_if(written.begin(), written.end(),
                                  [&](const WrittenMeasure& m) { return m.key == key; });
  if (!has_measurement_unit(text)) {
    if (entry != written.end()) written.erase(entry);
  } else if (entry != written.end()) {
    entry->text = std::string(text);
  } else {
    written.push_back(WrittenMeasure{key, std::string(text)});
  }
  return value;
}

std::string twips_measure_text(const WrittenMeasures& written, uint32_t key, int32_t value) {
  for (const WrittenMeasure& m : written) {
    if (m.key != key) continue;
    const Result<int32_t, xml::OxmlError> read = parse_twips_measure(m.text);
    if (read && read.value() == value) return m.text;
    break;
  }
  return std::to_string(value);
}

}  // namespace tavro::oxml
