// Tests of src/document/field/reference_fields.cpp.
#include "document/field/reference_fields.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "field_test_document.h"

namespace tavro::document {
namespace reference_fields_test {

using field_test::Evaluation;
using field_test::document_of;
using field_test::mark;
using field_test::paragraph;
using field_test::paragraph_style;

// Paragraphs 0..4; bookmark "x" encloses "two" in paragraph 2, "own" is paragraph 0's.
WordDocument bookmarked() {
  auto p0 = paragraph({"zero"});
  mark(p0, true, 1, 0, "own");
  mark(p0, false, 1, 1);
  auto p2 = paragraph({"two"});
  mark(p2, true, 2, 0, "x");
  mark(p2, false, 2, 1);
  return document_of({p0, paragraph({"one"}), p2, paragraph({"three"}), paragraph({"four"})});
}

class FakeNumbering : public ParagraphNumbering {
 public:
  std::optional<ParagraphNumberTexts> paragraph_number(size_t position) const override {
    if (position != 2) return std::nullopt;
    return ParagraphNumberTexts{"(b)", "b", "1.(b)", "1.b"};
  }
  std::string relative_paragraph_number(size_t target, size_t from, bool numeric_only) const override {
    return "rel " + std::to_string(target) + " from " + std::to_string(from) + (numeric_only ? " t" : "");
  }
};

TEST(EvaluateRefField, TextsPositionsAndNumbers) {
  struct Case {
    std::string_view instruction;
    size_t position;
    bool numbered;  // the context has the fake layout
    std::string shown;
  };
  const Case cases[] = {
      {"REF x", 0, false, "two"},
      {"REF x \\h", 4, false, "two"},
      {"REF x \\p", 0, false, "below"},
      {"REF x \\p", 4, false, "above"},
      {"REF x \\p", 2, false, "REF relative target contains the field, stored display retained"},
      // A number switch without a layout falls back to the text; \p adds its word.
      {"REF x \\n \\p", 0, false, "two below"},
      {"REF x \\n \\p", 4, false, "two above"},
      {"REF x \\n \\p", 2, false, "two"},
      {"REF x \\n", 0, true, "(b)"},
      {"REF x \\n \\t", 0, true, "b"},
      {"REF x \\w", 0, true, "1.(b)"},
      {"REF x \\w \\r \\t", 0, true, "1.b"},  // \w wins over \r
      {"REF x \\r", 3, true, "rel 2 from 3"},
      {"REF x \\r \\t \\p", 3, true, "rel 2 from 3 t above"},
      {"REF own \\n", 3, true, "zero"},  // not numbered: the text
      {"REF X", 0, false, "REF target X was not found, stored display retained"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    Evaluation e(bookmarked());
    if (c.numbered) e.context.layout = std::make_shared<FakeNumbering>();
    EXPECT_EQ(e.run(c.instruction, c.position), c.shown);
  }
}

TEST(RefRelativePosition, ComparesParagraphs) {
  const BookmarkTarget t{3, 0, 3, 0, std::nullopt};
  EXPECT_EQ(*ref_relative_position(t, 1), "below");
  EXPECT_EQ(*ref_relative_position(t, 5), "above");
  EXPECT_EQ(ref_relative_position(t, 3).error().kind, FieldErrorKind::RefContainsField);
}

// 0 "Intro" (Heading1), 1 body, 2 field, 3 body (no style), 4 "Later" (Heading1),
// 5 "Numbered" (Heading2, numbered through its style), 6 "Plain" (Normal, explicit).
WordDocument styled() {
  WordDocument d = document_of({paragraph({"Intro"}, "Heading1"), paragraph({"body"}, "BodyText"),
                                paragraph({"field"}), paragraph({"body"}), paragraph({"Later"}, "Heading1"),
                                paragraph({"Numbered"}, "Heading2"), paragraph({"Plain"}, "Normal")});
  auto& styles = d.styles.edit().styles;
  styles.push_back(paragraph_style("Normal", "Normal"));
  styles.push_back(paragraph_style("Heading1", "heading 1", 0));
  styles.push_back(paragraph_style("Heading2", "heading 2", 1, 7));
  styles.back().based_on = "Heading1";
  return d;
}

TEST(EvaluateStylerefField, SearchesAndSwitches) {
  struct Case {
    std::string_view instruction;
    size_t position;
    std::string shown;
  };
  const Case cases[] = {
      {"STYLEREF \"heading 1\"", 2, "Intro"},  // by name, case ignored, nearest above
      {"STYLEREF HEADING1", 2, "Intro"},      // by id
      {"STYLEREF \"heading 1\"", 0, "Later"},  // never its own paragraph; else below
      {"STYLEREF Heading1 \\p", 2, "Intro above"},
      {"STYLEREF Heading1 \\p", 0, "Later below"},
      {"STYLEREF Heading1 \\l \\p", 2, "Later below"},  // from the end backwards
      {"STYLEREF Heading1 \\l", 4, "Intro"},
      {"STYLEREF Normal", 2, "Plain"},  // only an explicit reference counts
      {"STYLEREF Normal", 6, "STYLEREF target Normal was not found, stored display retained"},
      {"STYLEREF Heading2", 2, "Numbered"},
      {"STYLEREF Heading2 \\n", 2, "STYLEREF numbered source formatting is unsupported, stored display retained"},
      {"STYLEREF Heading2 \\w \\t", 2, "STYLEREF numbered source formatting is unsupported, stored display retained"},
      {"STYLEREF Heading1 \\n", 2, "Intro"},
      {"STYLEREF Missing", 2, "STYLEREF target Missing was not found, stored display retained"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    Evaluation e(styled());
    EXPECT_EQ(e.run(c.instruction, c.position), c.shown);
  }
}

}  // namespace reference_fields_test
}  // namespace tavro::document
