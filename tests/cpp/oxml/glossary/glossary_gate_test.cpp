// The glossary XML gate: rewording of well-formedness failures and the element-only
// content scan.
#include "oxml/glossary/glossary_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace glossary_gate_test {

constexpr std::string_view kRoot =
    "<w:glossaryDocument xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";

// Closes the root as well, so the cases vary only in what stands inside it.
std::string part(std::string_view inside) {
  return std::string(kRoot) + std::string(inside) + "</w:glossaryDocument>";
}

TEST(GlossaryGate, Cases) {
  struct Case {
    // An owning string, because part() returns a temporary that a view would outlive.
    std::string bytes;
    std::string_view error;  // empty: passes
  };
  // Whitespace passes in element-only content whether literal, as a character reference or in
  // CDATA, while &amp; and &#65; fail there. Text is fine inside the body of an entry and in
  // foreign elements, even one called docPartPr, since names count only with their namespace. The
  // w:types case fails directly under the root, so the check doesn't depend on the usual parent.
  // &nbsp; fails even where text is allowed, because XML predefines only five entities.
  const Case cases[] = {
      {part("<w:docParts>\n\t <w:docPart><w:docPartPr> <!--c--><?pi x?></w:docPartPr></w:docPart></w:docParts>"), ""},
      {part("<w:docParts>&#32;</w:docParts>"), ""},
      {part("<w:docParts><w:docPart><![CDATA[\n]]></w:docPart></w:docParts>"), ""},
      {part("<w:docParts><w:docPart><w:docPartBody><w:p><w:r><w:t>text &amp; more</w:t></w:r></w:p>"
            "</w:docPartBody></w:docPart></w:docParts>"),
       ""},
      {part("<w:docParts><w:docPart><w:docPartPr><x:a xmlns:x=\"urn:x\">text</x:a></w:docPartPr></w:docPart></w:docParts>"), ""},
      {part("<x:docPartPr xmlns:x=\"urn:x\">text</x:docPartPr>"), ""},
      {"\xff", "glossary XML is not UTF-8"},
      {"<?xml version=\"1.1\"?>" + part(""), "invalid glossary XML declaration: version must be 1.0"},
      {part("<w:docParts>x</w:docParts>"), "non-whitespace text in glossary element-only content"},
      {part("<w:docParts>&amp;</w:docParts>"), "character reference in glossary element-only content"},
      {part("<w:docParts>&#65;</w:docParts>"), "character reference in glossary element-only content"},
      {part("<w:docParts><w:docPart><![CDATA[a]]></w:docPart></w:docParts>"),
       "character data in glossary element-only content"},
      {part("<w:types>a</w:types>"), "non-whitespace text in glossary element-only content"},
      {part("<w:p><w:r><w:t>&nbsp;</w:t></w:r></w:p>"), "undeclared glossary XML entity reference &nbsp;"},
      {part("<u:x/>"), "glossary XML uses an unbound namespace prefix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto r = check_glossary_xml(c.bytes);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << r.error().to_string();
    } else {
      ASSERT_FALSE(r.ok());
      // The 15 is the length of "invalid value: "; the search below leaves room for more detail in
      // the message.
      EXPECT_EQ(r.error().to_string().substr(0, 15), "invalid value: ");
      EXPECT_NE(r.error().to_string().find(c.error), std::string::npos) << r.error().to_string();
    }
  }
}

// The argument is the text between & and ;. Blank, tab, line feed and carriage return count, in
// decimal or hex. A bare # or #x has no digits, and 3200000000 must be refused although it begins
// with 32, being far beyond the last code point, 1114111.
TEST(GlossaryGate, WhitespaceCharacterReferences) {
  for (std::string_view n : {"#32", "#x20", "#9", "#xA", "#xd", "#13"}) EXPECT_TRUE(is_whitespace_character_reference(n)) << n;
  for (std::string_view n : {"amp", "#65", "#", "#x", "#xZZ", "#3200000000"}) EXPECT_FALSE(is_whitespace_character_reference(n)) << n;
}

}  // namespace glossary_gate_test
}  // namespace tavro::oxml
