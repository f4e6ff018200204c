// Tests of src/document/field/toc_switches.cpp and src/document/field/toc_level.cpp.
#include "document/field/toc_switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_argument_fixture.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {
namespace toc_switches_test {

using testing::read_test_argument;

std::string range(const TocLevelRange& r) { return std::to_string(r.first) + "-" + std::to_string(r.last); }

// Every option that differs from its default, in declaration order; heading_levels
// always ("o=-" when absent).
std::string dump(const TocOptions& o) {
  std::string out = "o=" + (o.heading_levels ? range(*o.heading_levels) : std::string("-"));
  if (o.omit_page_numbers) out += " n=" + range(*o.omit_page_numbers);
  if (o.hyperlinks) out += " h";
  if (o.use_outline_levels) out += " u";
  if (o.web_view_hides_page_numbers) out += " z";
  for (const TocCustomStyle& s : o.custom_styles) out += " t=" + s.style_name + ":" + std::to_string(s.level);
  if (o.tc_identifier) out += " f" + (o.tc_identifier->text ? "=" + *o.tc_identifier->text : std::string());
  if (o.bookmark) out += " b=" + *o.bookmark;
  if (o.sequence_identifier) out += " s=" + *o.sequence_identifier;
  if (o.sequence_separator) out += " d=" + *o.sequence_separator;
  if (o.page_separator) out += " p=" + *o.page_separator;
  return out;
}

std::string evaluate(const oxml::FieldInstruction& instruction) {
  const auto r = parse_toc_switches(instruction, read_test_argument);
  return r.ok() ? dump(*r) : field_diagnostic_text(r.error());
}

constexpr const char* kKept = ", stored display retained";

TEST(ParseTocSwitches, Table) {
  struct Case {
    std::string instruction;
    std::string out;  // the dump, or the diagnostic
  };
  const std::vector<Case> cases = {
      // Defaults; the source switches \o \t \u \f suppress the default heading range.
      {"TOC", "o=1-9"},
      {"TOC \\h", "o=1-9 h"},
      {"TOC \\u", "o=- u"},
      {"TOC \\t \"Heading 1,1,Title,2\"", "o=- t=Heading 1:1 t=Title:2"},
      {"TOC \\o \\u", "o=1-9 u"},
      {"TOC \\f", "o=- f"},
      {"TOC \\f A", "o=- f=A"},
      {"TOC \\f \"\"", "o=- f="},
      // Former fault: \z, which nearly every stored table of contents carries, was
      // refused, so no such table could be rebuilt. It changes nothing but a web view.
      {"TOC \\o \"1-3\" \\h \\z \\u", "o=1-3 h u z"},
      {"TOC \\o \"1-3\" \\h", "o=1-3 h"},
      {"TOC \\o \"1-3\" \\o \"2-4\"", "o=2-4"},
      // Level ranges.
      {"TOC \\o \" 2 - 4 \"", "o=2-4"},
      {"TOC \\o 3", "o=3-3"},
      {"TOC \\o +03", "o=3-3"},
      {"TOC \\o 0009", "o=9-9"},
      {"TOC \\o 1-2-3", std::string("TOC heading level must be from 1 through 9") + kKept},
      {"TOC \\o 4-2", std::string("TOC heading range starts after it ends") + kKept},
      {"TOC \\o 10", std::string("TOC heading level must be from 1 through 9") + kKept},
      {"TOC \\o 1-", std::string("TOC heading level must be from 1 through 9") + kKept},
      {"TOC \\o ++1", std::string("TOC heading level must be from 1 through 9") + kKept},
      {"TOC \\o \"\"", std::string("TOC heading level must be from 1 through 9") + kKept},
      {"TOC \\n", "o=1-9 n=1-9"},
      {"TOC \\n 2-2", "o=1-9 n=2-2"},
      {"TOC \\n 0", std::string("TOC omitted page-number level must be from 1 through 9") + kKept},
      // Custom styles.
      {"TOC \\t \"Title,1,Subtitle\"", std::string("TOC custom styles require style and level pairs") + kKept},
      {"TOC \\t \" ,1\"", std::string("TOC custom style name must not be empty") + kKept},
      {"TOC \\t \"Title,10\"", std::string("TOC style level must be from 1 through 9") + kKept},
      {"TOC \\t \"\"", std::string("TOC custom styles require style and level pairs") + kKept},
      {"TOC \\t \" Big Title , 3 ,x,2\"", "o=- t=Big Title:3 t=x:2"},
      {"TOC \\t", std::string("field TOC switch \\t requires a text argument") + kKept},
      // Separators and identifiers.
      {"TOC \\p ::", std::string("TOC page-number separator must contain exactly one character") + kKept},
      {"TOC \\p \"\"", std::string("TOC page-number separator must contain exactly one character") + kKept},
      {"TOC \\p \u2013", "o=1-9 p=\u2013"},
      {"TOC \\p -", "o=1-9 p=-"},
      {"TOC \\s \"\"", std::string("TOC sequence identifier must not be empty") + kKept},
      {"TOC \\s \" \"", "o=1-9 s= "},
      {"TOC \\s Figure \\d \"\"", "o=1-9 s=Figure d="},
      {"TOC \\d :", "o=1-9 d=:"},
      {"TOC \\b Part1", "o=1-9 b=Part1"},
      // Arguments where none belongs, and none where one is needed.
      {"TOC \\b", std::string("field TOC switch \\b requires a text argument") + kKept},
      {"TOC \\d", std::string("field TOC switch \\d requires a text argument") + kKept},
      {"TOC \\p", std::string("field TOC switch \\p requires a text argument") + kKept},
      {"TOC \\s", std::string("field TOC switch \\s requires a text argument") + kKept},
      {"TOC \\* MERGEFORMAT", std::string("field TOC switch \\* does not take an argument") + kKept},
      {"TOC \\w", std::string("field TOC uses unsupported switch \\w") + kKept},
      {"TOC \\ho", std::string("field TOC uses unsupported switch \\ho") + kKept},
      // A failing argument ends the parse before its switch is looked at, and only when
      // it is reached.
      {"TOC \\o \"1-3\" \\b !mark", std::string("INCLUDETEXT input mark was not supplied") + kKept},
      {"TOC \\w \\b !mark", std::string("field TOC uses unsupported switch \\w") + kKept},
      {"TOC \\* !x", std::string("INCLUDETEXT input x was not supplied") + kKept},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluate(oxml::parse_field_instruction(c.instruction)), c.out) << c.instruction;
}

TEST(ParseTocSwitches, SwitchesThatTheParserNeverGivesAnArgument) {
  for (const char* name : {"h", "u"}) {
    oxml::FieldInstruction instruction = oxml::parse_field_instruction("TOC");
    instruction.switches.push_back(oxml::FieldSwitch{name, oxml::FieldArgument(std::string("x"))});
    EXPECT_EQ(evaluate(instruction), std::string("field TOC switch \\") + name + " does not take an argument" + kKept);
  }
}

TEST(ParseTocLevelRange, Table) {
  struct Case {
    std::string text;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"1-3", "1-3"},
      {" 2 - 4 ", "2-4"},
      {"3", "3-3"},
      {"\u30005\u3000", "5-5"},  // Unicode White_Space
      {"1-2-3", "L level must be from 1 through 9"},
      {"4-2", "L range starts after it ends"},
      {"-", "L level must be from 1 through 9"},
      {"0-3", "L level must be from 1 through 9"},
      {"9-9", "9-9"},
      {"00000000000000000000001-9", "1-9"},
      {"1-+9", "1-9"},
      {"1 -1 0", "L level must be from 1 through 9"},
  };
  for (const Case& c : cases) {
    const auto r = parse_toc_level_range(c.text, "L");
    EXPECT_EQ(r.ok() ? range(*r) : error_text(r.error()), c.out) << c.text;
  }
}

}  // namespace toc_switches_test
}  // namespace tavro::document
