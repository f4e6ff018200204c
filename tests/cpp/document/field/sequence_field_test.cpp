// Tests of src/document/field/sequence_field.cpp.
#include "document/field/sequence_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_test_document.h"

namespace tavro::document {
namespace sequence_field_test {

using field_test::Evaluation;
using field_test::document_of;
using field_test::paragraph;
using field_test::paragraph_style;

struct Step {
  std::string_view instruction;
  size_t position;
  std::string shown;
};

// 0 text, 1 heading (outline 0 by style), 2 text, 3 text, 4 heading (outline 0 of its
// own), 5 text, 6 a level-1 heading.
WordDocument chapters() {
  auto own_outline = paragraph({"Two"});
  oxml::CT_PPr ppr;
  ppr.outline_lvl = 0;
  own_outline.properties = ppr;
  WordDocument d = document_of({paragraph({"pre"}), paragraph({"One"}, "Heading1"), paragraph({"a"}),
                                paragraph({"b"}), own_outline, paragraph({"c"}), paragraph({"Sub"}, "Heading2")});
  d.styles.edit().styles.push_back(paragraph_style("Heading1", "heading 1", 0));
  d.styles.edit().styles.push_back(paragraph_style("Heading2", "heading 2", 1));
  return d;
}

TEST(EvaluateSeqField, SequencesOverOneContext) {
  struct Sequence {
    const char* what;
    std::vector<Step> steps;
  };
  const Sequence sequences[] = {
      {"counting and repeating",
       {{"SEQ Figure", 0, "1"}, {"SEQ Figure", 0, "2"}, {"SEQ FIGURE \\n", 0, "3"}, {"SEQ figure \\c", 0, "3"}}},
      {"resets",
       {{"SEQ Figure \\r 10", 0, "10"},
        {"SEQ Figure", 0, "11"},
        {"SEQ Figure \\r -2", 0, "-2"},
        {"SEQ Figure \\r +4 \\c", 0, "4"},  // \r wins over \c
        {"SEQ Figure \\r x", 0, "SEQ reset value is not an integer, stored display retained"},
        {"SEQ Figure \\r -", 0, "SEQ reset value is not an integer, stored display retained"},
        {"SEQ Figure \\r 9223372036854775808", 0, "SEQ reset value is not an integer, stored display retained"},
        {"SEQ Figure", 0, "5"},  // the failures left the count alone
        {"SEQ Figure \\r -9223372036854775808", 0, "-9223372036854775808"}}},
      {"identifiers keep their other characters",
       {{"SEQ Täble", 0, "1"}, {"SEQ TäBLE", 0, "2"}, {"SEQ TÄble \\c", 0, "SEQ repeat has no preceding value, stored display retained"}}},
      {"repeat before any value", {{"SEQ Table \\c", 0, "SEQ repeat has no preceding value, stored display retained"}}},
      {"hidden counts", {{"SEQ Figure \\h", 0, ""}, {"SEQ Figure", 0, "2"}}},
      {"overflow",
       {{"SEQ Big \\r 9223372036854775807", 0, "9223372036854775807"},
        {"SEQ Big", 0, "SEQ value overflowed, stored display retained"},
        {"SEQ Big \\c", 0, "9223372036854775807"}}},
      {"heading restarts",
       {{"SEQ Figure \\s 1", 0, "SEQ heading restart has no matching heading, stored display retained"},
        {"SEQ Figure \\s 1", 2, "1"},
        {"SEQ Figure \\s 1", 3, "2"},
        {"SEQ Figure \\s 1", 1, "3"},  // the heading's own paragraph counts as under it
        {"SEQ Figure \\s +1", 5, "1"},
        {"SEQ Figure \\s 1", 6, "2"},
        {"SEQ Figure \\s 2", 6, "1"},  // a heading at level 1 restarts again
        {"SEQ Figure \\s 0", 5, "SEQ heading restart has no matching heading, stored display retained"},
        {"SEQ Figure \\s x", 5, "SEQ heading restart has no matching heading, stored display retained"},
        {"SEQ Figure \\s 4294967297", 5, "SEQ heading restart has no matching heading, stored display retained"},
        {"SEQ Figure", 5, "2"}}},
      {"a restart happens before a reset fails",
       {{"SEQ Figure \\s 1", 2, "1"}, {"SEQ Figure \\s 1 \\r x", 5, "SEQ reset value is not an integer, stored display retained"},
        {"SEQ Figure \\c", 5, "SEQ repeat has no preceding value, stored display retained"}}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.what);
    Evaluation e(chapters());
    for (const Step& step : s.steps) {
      SCOPED_TRACE(step.instruction);
      EXPECT_EQ(e.run(step.instruction, step.position), step.shown);
    }
  }
}

TEST(EvaluateSeqField, NestedFieldAsIdentifier) {
  Evaluation e(chapters());
  const oxml::Field f = field_test::nested_field(
      {field_test::part("SEQ "), field_test::part(oxml::new_field_from_instruction("= 1"))});
  EXPECT_EQ(field_test::shown(e.evaluate(f)), "SEQ requires an identifier, stored display retained");
}

}  // namespace sequence_field_test
}  // namespace tavro::document
