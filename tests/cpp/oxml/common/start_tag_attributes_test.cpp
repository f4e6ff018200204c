// Tests of src/oxml/common/start_tag_attributes.cpp, through the main part reader and writer:
// the attributes of w:document, w:p and w:r survive a read and a write.
#include "oxml/common/start_tag_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/body/paragraph_writer.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace start_tag_attributes_test {

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
constexpr std::string_view kMc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
constexpr std::string_view kW14 = "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

std::string part(std::string_view root_attributes, std::string_view body) {
  return "<w:document " + std::string(kW) + " " + std::string(root_attributes) + "><w:body>" + std::string(body) +
         "</w:body></w:document>";
}

// Reads `source`, writes it, reads the output again: both reads must agree on the body
// and the root's attributes (the written root declares wp, which the source may not).
std::string round_trip(const std::string& source) {
  auto doc = read_document_part(source);
  EXPECT_TRUE(doc) << doc.error().to_string();
  if (!doc) return {};
  auto out = write_document_part(*doc);
  EXPECT_TRUE(out) << out.error().to_string();
  if (!out) return {};
  auto again = read_document_part(*out);
  EXPECT_TRUE(again) << again.error().to_string();
  if (again) {
    EXPECT_EQ(again->body, doc->body) << *out;
    EXPECT_EQ(again->root_attributes, doc->root_attributes) << *out;
  }
  return *out;
}

const CT_P& first_paragraph(const DocumentBody& d) { return std::get<CT_P>(d.body.items.at(0)); }

TEST(RootAttributes, IgnorableAndOtherAttributesAreKeptAfterTheDeclarations) {
  const std::string source =
      part(std::string(kMc) + " " + std::string(kW14) +
               " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\" "
               "mc:Ignorable=\"w14 wp14\" w:conformance=\"transitional\"",
           "");
  auto doc = read_document_part(source);
  ASSERT_TRUE(doc) << doc.error().to_string();
  const std::vector<std::pair<std::string, std::string>> expected = {{"mc:Ignorable", "w14 wp14"},
                                                                      {"w:conformance", "transitional"}};
  EXPECT_EQ(doc->root_attributes, expected);
  // The declarations keep their own rule: neither attribute is among them.
  ASSERT_EQ(doc->extra_namespaces.size(), 2u);
  EXPECT_EQ(doc->extra_namespaces[0].first, "xmlns:w14");
  const std::string out = round_trip(source);
  EXPECT_NE(out.find("xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\" "
                     "mc:Ignorable=\"w14 wp14\" w:conformance=\"transitional\">"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(kW14), std::string::npos);
}

TEST(RootAttributes, AnAttributeOfAnUnboundPrefixIsNotWritten) {
  DocumentBody doc;
  doc.extra_namespaces = {{"xmlns:x", "urn:x"}};
  doc.root_attributes = {{"x:a", "1"}, {"zz:b", "2"}, {"xml:lang", "en"}, {"plain", "a\"&b"}};
  auto out = write_document_part(doc);
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("xmlns:x=\"urn:x\" x:a=\"1\" xml:lang=\"en\" plain=\"a&quot;&amp;b\">"), std::string::npos)
      << *out;
  EXPECT_EQ(out->find("zz:b"), std::string::npos);
}

TEST(StartTagAttributes, ParagraphAndRunAttributesSurvive) {
  const std::string source = part(
      std::string(kW14),
      "<w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00A1\" w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\">"
      "<w:r w:rsidRPr=\"00B2\"><w:t>a</w:t></w:r><w:r w:rsidR=\"a&quot;b&apos;\"/></w:p>"
      "<w:p w:rsidR=\"00C3\" w14:paraId=\"0000000A\"/>");
  auto doc = read_document_part(source);
  ASSERT_TRUE(doc) << doc.error().to_string();
  const CT_P& p = first_paragraph(*doc);
  const std::vector<ExtraAttribute> expected = {{"w:rsidR", "00A1", true},
                                                {"w:rsidRDefault", "00A1", true},
                                                {"w14:paraId", "1A2B3C4D", false},
                                                {"w14:textId", "77777777", false}};
  EXPECT_EQ(p.extra_attributes, expected);
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].extra_attributes, (std::vector<ExtraAttribute>{{"w:rsidRPr", "00B2", true}}));
  // The empty-element run stays a fragment, as written.
  ASSERT_EQ(p.extra_xml.size(), 1u);
  EXPECT_EQ(p.extra_xml[0].xml, "<w:r w:rsidR=\"a&quot;b&apos;\"/>");
  EXPECT_EQ(std::get<CT_P>(doc->body.items.at(1)).extra_attributes,
            (std::vector<ExtraAttribute>{{"w:rsidR", "00C3", true}, {"w14:paraId", "0000000A", false}}));

  const std::string out = round_trip(source);
  EXPECT_NE(out.find("<w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00A1\" w14:paraId=\"1A2B3C4D\" "
                     "w14:textId=\"77777777\">"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<w:r w:rsidRPr=\"00B2\">"), std::string::npos) << out;
  EXPECT_NE(out.find("<w:r w:rsidR=\"a&quot;b&apos;\"/>"), std::string::npos) << out;
  EXPECT_NE(out.find("<w:p w:rsidR=\"00C3\" w14:paraId=\"0000000A\"/>"), std::string::npos) << out;
}

TEST(StartTagAttributes, EscapedCharactersAreDecodedAndEscapedAgain) {
  const std::string source = part("", "<w:p w:rsidR=\"a&quot;b&#60;&amp;\"><w:r x=\"&apos;q&apos;\"/></w:p>");
  auto doc = read_document_part(source);
  ASSERT_TRUE(doc) << doc.error().to_string();
  EXPECT_EQ(first_paragraph(*doc).extra_attributes, (std::vector<ExtraAttribute>{{"w:rsidR", "a\"b<&", true}}));
  const std::string out = round_trip(source);
  EXPECT_NE(out.find("<w:p w:rsidR=\"a&quot;b&lt;&amp;\">"), std::string::npos) << out;
}

TEST(StartTagAttributes, AnotherWordPrefixIsWrittenAsW) {
  const std::string source =
      "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><ns0:body>"
      "<ns0:p ns0:rsidR=\"01\"><ns0:r ns0:rsidRPr=\"02\"><ns0:t>x</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>";
  // The names as written differ after a write (ns0:rsidR, then w:rsidR); what they
  // write does not.
  auto doc = read_document_part(source);
  ASSERT_TRUE(doc) << doc.error().to_string();
  auto out = write_document_part(*doc);
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("<w:p w:rsidR=\"01\">"), std::string::npos) << *out;
  EXPECT_NE(out->find("<w:r w:rsidRPr=\"02\">"), std::string::npos) << *out;
  auto again = read_document_part(*out);
  ASSERT_TRUE(again);
  EXPECT_EQ(write_document_part(*again).value(), *out);
}

TEST(StartTagAttributes, DeclarationsOfTheTagAndOfTheBodyStayBound) {
  // x is declared by w:body, which is written without attributes, y by the paragraph
  // itself; a declaration of w on the run is the writer's own business.
  const std::string source = part(
      "", "<w:p xmlns:y=\"urn:y\" xmlns:r=\"urn:r2\" x:a=\"1\" y:b=\"2\"><w:r " + std::string(kW) +
              " x:c=\"3\"><y:kept/></w:r></w:p>");
  const std::string with_body = [&] {
    std::string s = source;
    s.replace(s.find("<w:body>"), 8, "<w:body xmlns:x=\"urn:x\">");
    return s;
  }();
  auto doc = read_document_part(with_body);
  ASSERT_TRUE(doc) << doc.error().to_string();
  const CT_P& p = first_paragraph(*doc);
  const std::vector<ExtraAttribute> expected = {{"xmlns:y", "urn:y", false},
                                                {"x:a", "1", false},
                                                {"y:b", "2", false},
                                                {"xmlns:x", "urn:x", false}};
  EXPECT_EQ(p.extra_attributes, expected);
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].extra_attributes, (std::vector<ExtraAttribute>{{"x:c", "3", false}}));
  auto out = write_document_part(*doc);
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("<w:p xmlns:y=\"urn:y\" x:a=\"1\" y:b=\"2\" xmlns:x=\"urn:x\">"), std::string::npos) << *out;
  // The output reads: every prefix it uses is bound (the run's x through its paragraph).
  auto again = read_document_part(*out);
  ASSERT_TRUE(again) << again.error().to_string();
  EXPECT_EQ(first_paragraph(*again).runs.at(0).extra_attributes, p.runs[0].extra_attributes);
}

// The writer's own names and prefixes win over kept ones that would clash with them.
TEST(StartTagAttributes, AGivenParagraphIdReplacesTheKeptOne) {
  CT_P p;
  p.extra_attributes = {{"w14:paraId", "00000001", false},
                        {"w:rsidR", "05", true},
                        {"xmlns:w", "urn:other", false},
                        {"ns0:rsidR", "06", true},
                        {"xmlns:r", "urn:other", false}};
  std::string out;
  xml::Writer w(out);
  ASSERT_TRUE(write_paragraph(w, p, std::string("0000000B")));
  EXPECT_EQ(out, "<w:p w14:paraId=\"0000000B\" w:rsidR=\"05\"></w:p>");
}

TEST(StartTagAttributes, MalformedAttributesFail) {
  auto bad = read_document_part(part("", "<w:p w:rsidR=\"&bogus;\"></w:p>"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::Xml);
}

// Both list forms keep the same attributes, and a value that reads as itself is kept as
// written while one that needs decoding is decoded; failures are the same in both.
TEST(StartTagAttributes, BothListFormsKeepTheSameDecodedAttributes) {
  const WordPrefixScope scope{"w"};
  struct Case {
    std::string tag;
    std::vector<ExtraAttribute> kept;  // empty with `fails`
    bool fails = false;
  };
  const std::vector<Case> cases = {
      {"w:p w:rsidR=\"00A1\" w14:paraId=\"1F2E3D4C\"", {{"w:rsidR", "00A1", true}, {"w14:paraId", "1F2E3D4C", false}}},
      {"w:p a=\"x\ty\" b=\"&amp;&#x41;\" c=\"caf\xc3\xa9\"", {{"a", "x y", false}, {"b", "&A", false}, {"c", "caf\xc3\xa9", false}}},
      {"w:p xmlns:q=\"urn:a&amp;b\" q:x=\"1\" xmlns:w=\"urn:w\"", {{"xmlns:q", "urn:a&b", false}, {"q:x", "1", false}}},
      {"w:p a=\"\"", {{"a", "", false}}},
      {"w:p", {}},
      // Failures: a bad reference, a forbidden character, a repeated name, a name that
      // is not UTF-8.
      {"w:p a=\"&bogus;\"", {}, true},
      {"w:p a=\"&#x1;\"", {}, true},
      {"w:p a=\"1\" a=\"2\"", {}, true},
      {"w:p \xff=\"1\"", {}, true},
  };
  for (const Case& c : cases) {
    auto as_vector = collect_start_tag_attributes(c.tag, scope, {});
    auto as_list = collect_start_tag_attribute_list(c.tag, scope, {});
    ASSERT_EQ(as_vector.ok(), !c.fails) << c.tag;
    ASSERT_EQ(as_list.ok(), !c.fails) << c.tag;
    if (c.fails) {
      EXPECT_EQ(as_vector.error().to_string(), as_list.error().to_string()) << c.tag;
      continue;
    }
    EXPECT_EQ(*as_vector, c.kept) << c.tag;
    EXPECT_EQ(*as_list, c.kept) << c.tag;
  }
}

// Past a handful of attributes the writer looks repeated names up instead of comparing
// each with every earlier one: both ways write the first of two that give one name.
TEST(StartTagAttributes, RepeatedWrittenNamesAreLeftOutInShortAndLongLists) {
  for (size_t extra : {size_t{0}, size_t{30}}) {
    std::vector<ExtraAttribute> list = {{"w:rsidR", "1", true}, {"ns0:rsidR", "2", true}, {"w14:x", "3", false}};
    std::string expected = " w:rsidR=\"1\" w14:x=\"3\"";
    for (size_t i = 0; i < extra; ++i) {
      list.push_back({"a" + std::to_string(i), "v", false});
      expected += " a" + std::to_string(i) + "=\"v\"";
    }
    list.push_back({"w14:x", "4", false});
    for (int packed = 0; packed < 2; ++packed) {
      std::string out;
      xml::Writer w(out);
      if (packed == 1) {
        write_start_tag_attributes(w, StartTagAttributes(list));
      } else {
        write_start_tag_attributes(w, list);
      }
      EXPECT_EQ(out, expected) << extra << " " << packed;
    }
  }
}

// The usual list (Word names written under "w:" already) takes the writer's short way;
// it leaves out what the general way does: the declarations of w and r, the skipped
// name, and a second attribute of one written name.
TEST(StartTagAttributes, UsualListsLeaveOutWhatTheGeneralWayDoes) {
  struct Case {
    std::vector<ExtraAttribute> list;
    std::string_view skip;
    std::string_view expected;
  };
  const Case cases[] = {
      {{{"w:rsidR", "00A1", true}, {"w14:paraId", "1F", false}}, "", " w:rsidR=\"00A1\" w14:paraId=\"1F\""},
      {{{"xmlns:w", "urn:w", false}, {"xmlns:r", "urn:r", false}, {"xmlns:q", "urn:q", false}}, "",
       " xmlns:q=\"urn:q\""},
      {{{"w14:paraId", "1F", false}, {"w:rsidR", "1", true}}, "w14:paraId", " w:rsidR=\"1\""},
      {{{"w:rsidR", "1", true}, {"w:rsidR", "2", true}, {"q:x", "a&b", false}, {"q:x", "c", false}}, "",
       " w:rsidR=\"1\" q:x=\"a&amp;b\""},
      // A left-out attribute does not hide a later one of its name.
      {{{"w14:paraId", "1F", false}, {"w14:paraId", "2E", false}}, "w14:paraId", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    for (int packed = 0; packed < 2; ++packed) {
      std::string out;
      xml::Writer w(out);
      if (packed == 1) {
        write_start_tag_attributes(w, StartTagAttributes(c.list), c.skip);
      } else {
        write_start_tag_attributes(w, c.list, c.skip);
      }
      EXPECT_EQ(out, c.expected) << c.expected << " " << packed;
    }
  }
}

// A tag that is its name alone keeps nothing, also under inherited declarations, and
// white space after the name changes nothing; an attribute of an inherited prefix still
// brings its declaration along.
TEST(StartTagAttributes, ANameAloneKeepsNothingUnderInheritedDeclarations) {
  const WordPrefixScope scope{"w"};
  const std::vector<NamespaceBinding> inherited = {{"w14", "http://schemas.microsoft.com/office/word/2010/wordml"}};
  for (const std::string_view tag : {"w:tc", "w:tc ", "w:tbl\n\t", "q:x"}) {
    auto list = collect_start_tag_attribute_list(tag, scope, inherited);
    ASSERT_TRUE(list) << tag;
    EXPECT_TRUE(list->empty()) << tag;
  }
  auto list = collect_start_tag_attribute_list("w:tr w14:paraId=\"1F\"", scope, inherited);
  ASSERT_TRUE(list);
  std::string out;
  xml::Writer w(out);
  write_start_tag_attributes(w, *list, "");
  EXPECT_EQ(out, " w14:paraId=\"1F\" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"");
}

}  // namespace start_tag_attributes_test
}  // namespace tavro::oxml
