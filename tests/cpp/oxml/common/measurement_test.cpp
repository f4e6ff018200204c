// Tests of src/oxml/common/measurement.cpp.
#include "oxml/common/measurement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavro::oxml {
namespace measurement_test {

struct Case {
  std::string_view text;
  std::optional<int32_t> value;
  std::string_view error;
};

template <class Parse>
void check(const Case& c, Parse parse) {
  SCOPED_TRACE(c.text);
  auto r = parse(c.text);
  if (c.value) {
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ(*r, *c.value);
  } else {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), c.error);
  }
}

TEST(Measurement, TwipsMeasure) {
  const Case cases[] = {
      // Plain numbers are twips, with the errors of any number.
      {"1440", 1440, ""},
      {"-720", -720, ""},
      {"12x", std::nullopt, "parse int error: invalid digit found in string"},
      {"", std::nullopt, "parse int error: cannot parse integer from empty string"},
      // Every unit of the schema, rounded to the nearest twip.
      {"1in", 1440, ""},
      {"2.5cm", 1417, ""},
      {"12pt", 240, ""},
      {"1pc", 240, ""},
      {"1pi", 240, ""},
      {"3mm", 170, ""},
      {"0.75in", 1080, ""},
      {"-1in", -1440, ""},
      {"+1in", 1440, ""},
      // Outside the schema's pattern, or beyond 32 bits.
      {"in", std::nullopt, "invalid value: invalid ST_UniversalMeasure: in"},
      {"1.in", std::nullopt, "invalid value: invalid ST_UniversalMeasure: 1.in"},
      {".5in", std::nullopt, "invalid value: invalid ST_UniversalMeasure: .5in"},
      {"1 in", std::nullopt, "invalid value: invalid ST_UniversalMeasure: 1 in"},
      {"1e3pt", std::nullopt, "invalid value: invalid ST_UniversalMeasure: 1e3pt"},
      {"--1pt", std::nullopt, "invalid value: invalid ST_UniversalMeasure: --1pt"},
      {"2000000in", std::nullopt, "invalid value: invalid ST_UniversalMeasure: 2000000in"},
      {"1IN", std::nullopt, "parse int error: invalid digit found in string"},
      {"50%", std::nullopt, "parse int error: invalid digit found in string"},
  };
  for (const Case& c : cases) check(c, parse_twips_measure);
  const std::string long_number = "1." + std::string(kMaxMeasurementLength, '0') + "pt";
  check({long_number, std::nullopt, "invalid value: invalid ST_UniversalMeasure: " + long_number}, parse_twips_measure);
}

TEST(Measurement, MeasurementOrPercent) {
  const Case cases[] = {
      {"50%", 2500, ""},
      {"100%", 5000, ""},
      {"33.3%", 1665, ""},
      {"-10%", -500, ""},
      {"1in", 1440, ""},
      {"%", std::nullopt, "invalid value: invalid ST_Percentage: %"},
      {"5 %", std::nullopt, "invalid value: invalid ST_Percentage: 5 %"},
      {"5", std::nullopt, "invalid value: invalid ST_MeasurementOrPercent: 5"},
  };
  for (const Case& c : cases) check(c, parse_measurement_or_percent);
  EXPECT_TRUE(has_measurement_unit("3mm"));
  EXPECT_TRUE(has_measurement_unit("3%"));
  EXPECT_FALSE(has_measurement_unit("3"));
}

}  // namespace measurement_test
}  // namespace tavro::oxml
