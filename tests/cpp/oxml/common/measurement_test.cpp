// Tests of src/oxml/common/measurement.cpp.
#include "oxml/common/measurement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::oxml {
namespace measurement_test {

// A case without a value expects the parse to fail, and only then is the error text compared, in
// full. The text and error are views, so whatever they point into must outlive the case.
struct Case {
  std::string_view text;
  std::optional<int32_t> value;
  std::string_view error;
};

// Takes the parser as a parameter so that one table form serves every parser returning a twips
// result or an error. A failed ASSERT returns from this helper only, so the caller's loop still
// goes on to the next case, and the trace names the text that failed.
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
  // The fractional units pin the rounding: 2.5cm is 2.5 / 2.54 * 1440 = 1417.3, read as 1417, and
  // 3mm is 170.08, read as 170. 2000000in would be 2880000000 twips, above the 32-bit maximum of
  // 2147483647. A text with no lower-case unit at its end, such as 1IN or 50%, gets the error of a
  // plain number instead of the unit error.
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
  // Its value would be a plain 1pt, so only the length can make it fail: the zeros alone reach the
  // limit, and the text is four characters longer.
  const std::string long_number = "1." + std::string(kMaxMeasurementLength, '0') + "pt";
  // The joined error string is a temporary that the case merely views. It lives until the end of
  // this full expression, so the case has to be built inside the call and not stored first.
  check({long_number, std::nullopt, "invalid value: invalid ST_UniversalMeasure: " + long_number}, parse_twips_measure);
}

TEST(Measurement, MeasurementOrPercent) {
  // Percentages come back in fiftieths of a percent: 33.3% is 33.3 * 50 = 1665. Unlike the twips
  // parser, this one refuses a bare number such as 5.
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
  // The percent sign counts as a unit here too.
  EXPECT_TRUE(has_measurement_unit("3%"));
  EXPECT_FALSE(has_measurement_unit("3"));
}

}  // namespace measurement_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace measurement_test {

// Declares the w prefix alone, so the content may use no other prefix without declaring it itself.
std::string body_xml(std::string_view content) {
  return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
         std::string(content) + "</w:body></w:document>";
}

// Works only when the first body item is a paragraph that has properties: std::get throws for
// another kind of item, and the properties are dereferenced unchecked. The reference points into
// the document, so edits through it are what gets written.
CT_PPr& ppr(DocumentBody& d) { return *std::get<CT_P>(d.body.items[0]).properties; }
CT_Tbl& tbl(DocumentBody& d) { return std::get<CT_Tbl>(d.body.items[0]); }

// Each case reads a body, optionally edits the model, writes it and looks for fragments of the
// output. The original text of a measure may return only while the model's number still equals
// what that text was read as.
TEST(WrittenMeasures, WrittenBackWhileTheValueHolds) {
  constexpr std::string_view kPara =
      "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1in\"/></w:tabs>"
      "<w:spacing w:before=\"12pt\" w:after=\"240\"/><w:ind w:left=\"2.5cm\" w:hanging=\"3mm\"/></w:pPr></w:p>";
  constexpr std::string_view kTable =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"1in\"/><w:gridCol w:w=\"720\"/></w:tblGrid>"
      "<w:tr><w:trPr><w:trHeight w:val=\"0.5in\"/></w:trPr><w:tc><w:p/></w:tc></w:tr></w:tbl>";
  constexpr std::string_view kSection =
      "<w:p/><w:sectPr><w:pgSz w:w=\"8.5in\" w:h=\"15840\"/><w:pgMar w:top=\"1in\" w:left=\"2.54cm\"/>"
      "<w:cols w:space=\"1pc\"><w:col w:w=\"3in\" w:space=\"1pi\"/></w:cols></w:sectPr>";
  // Hides the namespace's own Case inside this test. A null edit writes the document back as read,
  // and an edit can be a plain function pointer because the lambdas capture nothing.
  struct Case {
    std::string_view name;
    std::string_view source;
    void (*edit)(DocumentBody&);
    std::vector<std::string_view> expected;
  };
  // In the "same value" case, 12pt was read as 12 * 20 = 240 twips, so assigning 240 leaves the
  // number equal and the text 12pt is still written.
  const Case cases[] = {
      // Unedited values keep their units; plain numbers stay plain.
      {"paragraph", kPara, nullptr,
       {"w:pos=\"1in\"", "w:before=\"12pt\" w:after=\"240\"", "w:left=\"2.5cm\" w:hanging=\"3mm\""}},
      {"table", kTable, nullptr, {"<w:gridCol w:w=\"1in\"/>", "<w:gridCol w:w=\"720\"/>", "w:val=\"0.5in\""}},
      {"section", kSection, nullptr,
       {"w:w=\"8.5in\" w:h=\"15840\"", "w:top=\"1in\"", "w:left=\"2.54cm\"", "w:space=\"1pc\"",
        "<w:col w:w=\"3in\" w:space=\"1pi\"/>"}},
      // The same value set again still holds what was read.
      {"same value", kPara, [](DocumentBody& d) { ppr(d).space_before = Twips{240}; }, {"w:before=\"12pt\""}},
      // A changed value is written as a plain number; the others keep theirs.
      {"spacing changed", kPara, [](DocumentBody& d) { ppr(d).space_before = Twips{300}; },
       {"w:before=\"300\" w:after=\"240\"", "w:left=\"2.5cm\""}},
      {"indent changed", kPara, [](DocumentBody& d) { ppr(d).ind_hanging->value = 100; },
       {"w:left=\"2.5cm\" w:hanging=\"100\""}},
      {"tab changed", kPara, [](DocumentBody& d) { ppr(d).tabs->tabs[0].pos = Twips{720}; }, {"w:pos=\"720\""}},
      {"grid changed", kTable, [](DocumentBody& d) { tbl(d).grid->columns[0].width = 1000; },
       {"<w:gridCol w:w=\"1000\"/>", "<w:gridCol w:w=\"720\"/>"}},
      {"row changed", kTable, [](DocumentBody& d) { tbl(d).rows[0].properties->height = Twips{400}; },
       {"w:val=\"400\""}},
      {"page changed", kSection,
       [](DocumentBody& d) {
         // Edits one attribute of the page size and one of a column, to show that neighbours on
         // the same element, such as the column's 3in width, keep their units.
         d.body.section_properties->page_width = Twips{12000};
         d.body.section_properties->columns->columns[0].space = Twips{10};
       },
       {"w:w=\"12000\" w:h=\"15840\"", "w:top=\"1in\"", "<w:col w:w=\"3in\" w:space=\"10\"/>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = read_document_part(body_xml(c.source));
    ASSERT_TRUE(doc) << doc.error().to_string();
    if (c.edit != nullptr) c.edit(*doc);
    auto out = write_document_part(*doc);
    ASSERT_TRUE(out) << out.error().to_string();
    for (std::string_view e : c.expected) EXPECT_NE(out->find(e), std::string::npos) << e << "\n" << *out;
  }
}

TEST(WrittenMeasures, LastOccurrenceDecides) {
  WrittenMeasures kept;
  // The last argument is the key the text is kept under, so several measures can share one store.
  ASSERT_TRUE(read_twips_measure("12pt", kept, 1u));
  EXPECT_EQ(twips_measure_text(kept, 1u, 240), "12pt");
  // Nothing is kept under key 2, so the number itself is written out.
  EXPECT_EQ(twips_measure_text(kept, 2u, 240), "240");
  ASSERT_TRUE(read_twips_measure("300", kept, 1u));  // a plain number after it forgets the text
  EXPECT_TRUE(kept.empty());
  // A failed read must leave no text behind either.
  EXPECT_FALSE(read_twips_measure("1.in", kept, 1u));
  EXPECT_TRUE(kept.empty());
}

}  // namespace measurement_test
}  // namespace tavro::oxml
