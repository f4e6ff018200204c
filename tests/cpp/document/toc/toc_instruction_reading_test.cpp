// Tests of src/document/toc/toc_instruction_reading.cpp.
#include "document/toc/toc_instruction_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/body/document_part.h"

#include "toc_test_xml.h"

namespace tavro::document {
namespace toc_instruction_reading_test {

using toc_test::body;
using toc_test::chr;
using toc_test::instr;
using toc_test::para;

using toc_test::kW;


// Turns document XML into table of contents options and checks which switches were understood.
// Each Read carries one case: read() parses its xml into the document model, scopes the TOC fields
// in the same string, and hands both to read_toc_field_instructions, whose answer lands in result.
// Model and scopes must come from the same text, because the scopes hold byte offsets into it. The
// last test checks the helpers for closing open elements and parsing a single paragraph.
struct Read {
  std::string xml;
  WordDocument document;
  Result<TocInstructions, DocumentError> result = TocInstructions{};
};

// ASSERT macros need a function returning void, so the outcome goes into r. When one fails here,
// the calling test still continues, with result left as a success that has no options.
void read(Read& r) {
  auto parsed = oxml::read_document_part(r.xml);
  ASSERT_TRUE(parsed) << parsed.error().to_string();
  r.document.body.edit() = std::move(*parsed);
  auto scopes = scope_toc_fields_in_xml(r.xml);
  ASSERT_TRUE(scopes) << scopes.error().other_message();
  r.result = read_toc_field_instructions(r.document, r.xml, *scopes, {});
}

TEST(TocInstructionReading, SwitchesOfAnInstructionSplitOverRuns) {
  // The split falls inside the quoted argument, so neither run holds a usable range; only the
  // joined text gives 1 to 3.
  Read r{body(para(chr("begin") + instr("TOC \\o \"1-") + instr("3\" \\h") + chr("separate")) + para("") +
              para(chr("end")))};
  read(r);
  ASSERT_TRUE(r.result) << r.result.error().other_message();
  ASSERT_EQ(r.result->options.size(), 1u);
  ASSERT_TRUE(r.result->options[0]);
  EXPECT_EQ(r.result->options[0]->heading_levels, (TocLevelRange{1, 3}));
  EXPECT_TRUE(r.result->options[0]->hyperlinks);
  EXPECT_EQ(r.result->left_alone, 0u);
}

TEST(TocInstructionReading, RunsUsingAPrefixDeclaredOnTheDocument) {
  // The runs' prefix is declared on the document element only; self-closing runs too.
  const std::string x = "xmlns:x=\"" + std::string(kW) + "\"";
  // The second run repeats the declaration itself, and the empty w:r adds no text. Joined, the two
  // pieces read as a TOC with \o "2-2" and \n.
  Read r{body(para(chr("begin") + "<x:r><x:instrText>TOC \\o \"2-2\"</x:instrText></x:r><x:r " + x +
                   "><x:instrText> \\n</x:instrText></x:r><w:r/>" + chr("separate")) +
                  para("") + para(chr("end")),
              " " + x)};
  read(r);
  ASSERT_TRUE(r.result) << r.result.error().other_message();
  ASSERT_TRUE(r.result->options.at(0));
  EXPECT_EQ(r.result->options[0]->heading_levels, (TocLevelRange{2, 2}));
  EXPECT_TRUE(r.result->options[0]->omit_page_numbers);
}

TEST(TocInstructionReading, AFieldWithAnUnsupportedSwitchIsLeftAlone) {
  const std::string field = para(chr("begin") + instr("TOC \\q") + chr("separate")) + para("") + para(chr("end"));
  const std::string good = para(chr("begin") + instr("TOC \\h") + chr("separate")) + para("") + para(chr("end"));
  Read r{body(field + good)};
  read(r);
  ASSERT_TRUE(r.result) << r.result.error().other_message();
  // There is one slot per scope, in field order. The field with \q keeps slot 0 without options,
  // so the later field's options stay at its own index.
  ASSERT_EQ(r.result->options.size(), 2u);
  EXPECT_FALSE(r.result->options[0]);
  EXPECT_TRUE(r.result->options[1]);
  EXPECT_EQ(r.result->left_alone, 1u);
}

TEST(TocInstructionReading, Fragments) {
  std::string closing = "<w:p>";
  // The names are given outermost first and closed in reverse, so the nesting stays well formed.
  append_closing_tags(closing, {"w:ins", "w:hyperlink"});
  EXPECT_EQ(closing, "<w:p></w:hyperlink></w:ins>");

  const auto unprefixed = parse_toc_paragraph_fragment("<p xmlns=\"" + std::string(kW) + "\"><r><t>a</t></r></p>");
  ASSERT_TRUE(unprefixed) << error_text(unprefixed.error());
  EXPECT_EQ(unprefixed->runs.size(), 1u);
  // A run on its own is no paragraph, and that is told apart from XML that cannot be parsed.
  const auto none = parse_toc_paragraph_fragment("<w:r/>");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().other_message(), "table of contents instruction paragraph was not found");
  const auto broken = parse_toc_paragraph_fragment("<w:p");
  ASSERT_FALSE(broken);
  // Only the start is compared, as the rest of the message comes from the failed parse.
  EXPECT_TRUE(broken.error().other_message().starts_with("invalid table of contents field: "));
}

}  // namespace toc_instruction_reading_test
}  // namespace tavro::document
