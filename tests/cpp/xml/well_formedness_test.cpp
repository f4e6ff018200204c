/*
 * Feeds literal XML strings to check_xml_well_formed and pins down which it accepts and which
 * error it returns for the others. One table holds inputs that must pass, and a second pairs each
 * bad input with the kind and message expected for it. The remaining tests cover the text form of
 * an error, the name and character predicates, and real parts taken from the corpus. The tests
 * share no state, so they can run alone or in any order.
 */
#include "xml/well_formedness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus_archives.h"

namespace tavro::xml {
namespace well_formedness_test {

using Kind = GlossaryXmlErrorKind::Kind;

// The accepted set is wider than a full XML document: empty input, bare text, and two root
// elements followed by text all pass, so a caller that needs exactly one root has to check that
// itself. A double hyphen inside a comment passes too.
TEST(CheckXmlWellFormed, Passes) {
  const std::string_view inputs[] = {
      "",
      "just text",
      "<a/>",
      "<?xml version=\"1.0\"?><a/>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?><a/>",
      "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<a/>",
      "<?xml-stylesheet href=\"s.xsl\"?><a/>",
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>",
      "<a b=\"&lt;\" c=\"&#x9;&#10;\">&amp;&#x41;&#65;&#x10FFFF;</a>",
      "<a xmlns=\"\"/>",
      "<a xmlns=\"urn:d\"><b xmlns=\"\"/></a>",
      "<p:a xmlns:p=\"urn:p\" p:x=\"1\" x=\"1\"/>",
      "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" xml:lang=\"en\"/>",
      "<a xml:space=\"preserve\"><!-- a -- b --></a>",
      "<a><![CDATA[ <not> &parsed; ]]></a>",
      "\xEF\xBB\xBF<a>\xE2\x82\xAC</a>",
      "<a/><b/>text after",
  };
  for (std::string_view input : inputs) {
    SCOPED_TRACE(input);
    auto r = check_xml_well_formed(input);
    // The streamed text is evaluated only when the expectation fails, so error() is not called on
    // a successful result. EXPECT rather than ASSERT lets the remaining inputs run after a
    // failure.
    EXPECT_TRUE(r.ok()) << error_text(r.error());
  }
}

struct FailCase {
  // A view that owns nothing; it stays valid because the table is filled from string literals. A
  // literal with embedded NUL bytes needs an explicit length, as in the first case with its 10
  // bytes: built from the bare pointer, the view would end after 3.
  std::string_view input;
  Kind kind;
  std::string message;  // exact; "*" only checks that a message is present
};

TEST(CheckXmlWellFormed, FirstViolation) {
  // Offsets in messages count bytes from zero and point at the start of the offending construct:
  // in <a b="1" b="2"/> the second b is byte 9. For a missing end tag the offset is the end of the
  // input, 3 for <a>. InvalidName also covers mismatched or unclosed tags and unterminated CDATA.
  // The place of a reference matters: &#1; is InvalidReference in text but
  // ForbiddenLiteralCharacter in an attribute value, and &nbsp; gets a different message in each.
  // A bad reference inside a namespace declaration is reported as InvalidReference, not
  // InvalidNamespace.
  const FailCase cases[] = {
      // Encoding and character repertoire.
      {std::string_view("\xFF\xFE<\0a\0/\0>\0", 10), Kind::InvalidUtf8, ""},
      {"<a>\xC3(</a>", Kind::InvalidUtf8, ""},
      {"<a>\x01</a>", Kind::ForbiddenLiteralCharacter, ""},
      {"<!-- \xEF\xBF\xBE --><a/>", Kind::ForbiddenLiteralCharacter, ""},
      {"<a b=\"&#1;\"/>", Kind::ForbiddenLiteralCharacter, ""},
      // The XML declaration.
      {"<?xml version=\"1.1\"?><a/>", Kind::InvalidDeclaration, "version must be 1.0"},
      {"<?xml version=\"2.0\"?><a/>", Kind::InvalidDeclaration,
       "unknown XML version: either 1.0 or 1.1 is expected"},
      {"<?xml?><a/>", Kind::InvalidDeclaration, "an XML declaration does not contain `version` attribute"},
      {"<?xml encoding=\"UTF-8\"?><a/>", Kind::InvalidDeclaration,
       "an XML declaration must start with `version` attribute, but in starts with `encoding`"},
      {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>", Kind::InvalidDeclaration,
       "attributes are invalid, duplicated, or out of order"},
      {"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", Kind::InvalidDeclaration,
       "attributes are invalid, duplicated, or out of order"},
      {"<?xml version=\"1.0\" encoding=\"8bit\"?><a/>", Kind::InvalidDeclaration,
       "attributes are invalid, duplicated, or out of order"},
      {"<?xml version=\"1.0\" foo=\"x\"?><a/>", Kind::InvalidDeclaration,
       "attributes are invalid, duplicated, or out of order"},
      {"<?xml version=\"1.0\" version=\"1.0\"?><a/>", Kind::InvalidDeclaration, "*"},
      {"<?xml version=1.0?><a/>", Kind::InvalidDeclaration, "*"},
      {"<?xml version=\"1.0\"", Kind::InvalidDeclaration, "unclosed xml declaration at byte 0"},
      // Names.
      {"<1a/>", Kind::InvalidName, "qualified name 1a"},
      {"<a:b:c xmlns:a=\"urn:a\"/>", Kind::InvalidName, "qualified name a:b:c"},
      {"<a 1b=\"x\"/>", Kind::InvalidName, "qualified name 1b"},
      {"<a></a:>", Kind::InvalidName, "*"},
      {"<a b=\"1\" b=\"2\"/>", Kind::InvalidName, "duplicate attribute b at byte 9"},
      {"<a b=1/>", Kind::InvalidName, "*"},
      {"<a><b></a>", Kind::InvalidName, "*"},
      {"</a>", Kind::InvalidName, "*"},
      {"<a>", Kind::InvalidName, "missing end tag </a> at byte 3"},  // an unclosed root element
      {"<a><b></b>", Kind::InvalidName, "*"},
      {"<a", Kind::InvalidName, "*"},
      {"<!DOCTYPE>", Kind::InvalidName, "*"},
      {"<!foo>", Kind::InvalidName, "*"},
      {"<a><![CDATA[x</a>", Kind::InvalidName, "*"},
      // Namespaces.
      {"<p:a/>", Kind::InvalidNamespace, "unbound namespace prefix p"},
      {"<a p:x=\"1\"/>", Kind::InvalidNamespace, "unbound namespace prefix p"},
      {"<a xmlns:p=\"urn:p\"></a><p:b/>", Kind::InvalidNamespace, "unbound namespace prefix p"},
      {"<xmlns:a/>", Kind::InvalidNamespace, "element uses the reserved xmlns prefix"},
      {"<a xmlns:p=\"\"/>", Kind::InvalidNamespace, "invalid namespace declaration"},
      {"<a xmlns:xml=\"urn:other\"/>", Kind::InvalidNamespace, "prefix xml bound to urn:other at byte 3"},
      {"<a xmlns:xmlns=\"urn:x\"/>", Kind::InvalidNamespace, "*"},
      {"<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>", Kind::InvalidNamespace, "*"},
      {"<a xmlns=\"http://www.w3.org/XML/1998/namespace\"/>", Kind::InvalidNamespace, "*"},
      {"<a xmlns:p=\"&bogus;\"/>", Kind::InvalidReference, "*"},
      {"<a xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" p:v=\"1\" q:v=\"2\"/>", Kind::DuplicateExpandedAttribute, ""},
      // References.
      {"<a>&#1;</a>", Kind::InvalidReference, "character reference is not legal in XML 1.0"},
      {"<a>&#xFFFE;</a>", Kind::InvalidReference, "character reference is not legal in XML 1.0"},
      {"<a>&#0;</a>", Kind::InvalidReference, "*"},
      {"<a>&#xD800;</a>", Kind::InvalidReference, "*"},
      {"<a>&#x110000;</a>", Kind::InvalidReference, "*"},
      {"<a>&#12a;</a>", Kind::InvalidReference, "*"},
      {"<a>&nbsp;</a>", Kind::InvalidReference, "undeclared entity reference &nbsp;"},
      {"<a>&amp</a>", Kind::InvalidReference, "reference without ';' at byte 3"},
      {"<a b=\"x<y\"/>", Kind::InvalidReference, "attribute contains a literal less-than sign"},
      {"<a b=\"&nbsp;\"/>", Kind::InvalidReference, "unknown entity &nbsp; at byte 6"},
      // Processing instructions and comments.
      {"<a><?XmL x?></a>", Kind::InvalidProcessingInstruction, "reserved XML target"},
      {"<a><?1pi x?></a>", Kind::InvalidProcessingInstruction, "name 1pi"},
      {"<a><? x?></a>", Kind::InvalidProcessingInstruction, "name "},
      {"<a><?pi x", Kind::InvalidProcessingInstruction, "unclosed processing instruction at byte 3"},
      {"<a><!-- x", Kind::InvalidComment, "unclosed comment at byte 3"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    auto r = check_xml_well_formed(c.input);
    // Must be an ASSERT, since the lines below read r.error(). An input that wrongly passes
    // therefore ends the test, and the cases after it do not run.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, c.kind) << error_text(r.error());
    if (c.message == "*") {
      EXPECT_FALSE(r.error().message.empty());
    } else {
      EXPECT_EQ(r.error().message, c.message);
    }
  }
}

TEST(CheckXmlWellFormed, DebugForm) {
  EXPECT_EQ(error_text({Kind::InvalidUtf8, ""}), "InvalidUtf8");
  EXPECT_EQ(error_text({Kind::ForbiddenLiteralCharacter, ""}), "ForbiddenLiteralCharacter");
  EXPECT_EQ(error_text({Kind::DuplicateExpandedAttribute, ""}), "DuplicateExpandedAttribute");
  EXPECT_EQ(error_text({Kind::InvalidName, "qualified name 1a"}), "InvalidName(\"qualified name 1a\")");
  // Quotes and line feeds in the message come out as backslash escapes, which keeps the printed
  // error on one line.
  EXPECT_EQ(error_text({Kind::InvalidDeclaration, "say \"x\"\n"}), "InvalidDeclaration(\"say \\\"x\\\"\\n\")");
  EXPECT_EQ(error_text({Kind::InvalidNamespace, "m"}), "InvalidNamespace(\"m\")");
  EXPECT_EQ(error_text({Kind::InvalidReference, "m"}), "InvalidReference(\"m\")");
  EXPECT_EQ(error_text({Kind::InvalidProcessingInstruction, "m"}), "InvalidProcessingInstruction(\"m\")");
  EXPECT_EQ(error_text({Kind::InvalidComment, "m"}), "InvalidComment(\"m\")");
}

TEST(CheckXmlWellFormed, NameClasses) {
  EXPECT_TRUE(is_qualified_name("w:p"));
  // The last two bytes are U+00B7, which XML allows inside a name but not as its first character;
  // the hyphen follows the same rule, hence the failing -a below.
  EXPECT_TRUE(is_qualified_name("_a.b-c\xC2\xB7"));
  EXPECT_TRUE(is_qualified_name("\xE4\xB8\xAD"));
  EXPECT_FALSE(is_qualified_name(""));
  EXPECT_FALSE(is_qualified_name(":a"));
  EXPECT_FALSE(is_qualified_name("a:"));
  EXPECT_FALSE(is_qualified_name("-a"));
  EXPECT_FALSE(is_qualified_name("a b"));
  EXPECT_TRUE(is_xml_char(0x10FFFF));
  EXPECT_FALSE(is_xml_char(0xFFFF));
  // 0x0B lies between the permitted 0x0A and 0x0D, so a single range test from tab to carriage
  // return would wrongly accept it.
  EXPECT_FALSE(is_xml_char(0x0B));
}

TEST(CheckXmlWellFormed, EveryCorpusPartPasses) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t checked = 0;
  for (const tavro::testing::CorpusPart& part : tavro::testing::corpus_xml_parts()) {
    ++checked;
    auto r = check_xml_well_formed(part.bytes);
    EXPECT_TRUE(r.ok()) << part.where << ": " << error_text(r.error());
  }
  // Without this the test would pass on an empty list of parts, having checked nothing.
  EXPECT_GT(checked, 0u);
}

}  // namespace well_formedness_test
}  // namespace tavro::xml
