// The styles part reader: attributes, scalar children and their kept sources, ranks of
// retained children, properties, table style overrides, root retention and errors.
#include "oxml/styles/styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/fragment_namespaces.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/numbering/numbering.h"
#include "oxml/styles/detail/override_attributes.h"
#include "oxml/styles/detail/style_count.h"
#include "oxml/styles/styles_writer.h"
#include "oxml/table/table_properties.h"
#include "styles_test_util.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace styles_test {


// The one style of a whole part.
CT_Style only_style_of_part(std::string_view part) {
  auto styles = read_styles_part(part);
  EXPECT_TRUE(styles.ok()) << styles.error().to_string();
  if (!styles.ok() || styles->styles.size() != 1) {
    ADD_FAILURE() << "expected one style";
    return {};
  }
  return styles->styles[0];
}

CT_Style only_style(std::string_view style_xml) { return only_style_of_part(styles_part(style_xml)); }

TEST(StylesReader, EmptyOrForeignRootGivesEmptySet) {
  for (std::string_view bytes : {std::string_view(""), std::string_view("<x:styles xmlns:x=\"urn:x\"><x:style/></x:styles>")}) {
    auto styles = read_styles_part(bytes);
    ASSERT_TRUE(styles.ok());
    EXPECT_EQ(*styles, CT_Styles{});
  }
}

// A style tag's attributes are taken from the memo's reading of the tag where the
// scope's reading left one, and listed by the walk otherwise: the model is the same,
// and so is the error.
TEST(StylesReader, StyleAttributesFromTheMemoAsFromTheWalk) {
  const std::string_view tags[] = {
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\" w:customStyle=\"1\">",
      "<w:style w:styleId=\"A&amp;B\" w:type=\"t&#x61;ble\" w:default=\"&#x31;\" x=\"&lt;\">",
      "<w:style w:type=\"Paragraph\" w:default=\"on\" w14:x=\"1\" w:styleIdentifier=\"q\">",
      "<w:style xmlns:q=\"urn:q\" q:styleId=\"Q\" w:styleId=\"W\" w:type=\"character\">",
      "<w:style w:styleId=\"AVeryLongStyleIdentifierIndeed\" w:type=\"numbering\">",
      "<w:style w:styleId=\"a\" w:type=\"&bogus;\">",
  };
  for (std::string_view tag : tags) {
    SCOPED_TRACE(tag);
    const std::string part = styles_part(std::string(tag) + "<w:name w:val=\"n\"/></w:style>");
    std::optional<Result<CT_Styles, xml::OxmlError>> walked;
    {
      detail::TagAttributeMemo::Off off;
      walked.emplace(read_styles_part(part));
    }
    auto styles = read_styles_part(part);
    ASSERT_EQ(styles.ok(), walked->ok());
    if (!styles.ok()) {
      EXPECT_EQ(styles.error().to_string(), walked->error().to_string());
      continue;
    }
    EXPECT_EQ(*styles, **walked);
    ASSERT_EQ(styles->styles.size(), 1u);
    EXPECT_EQ(styles->styles[0].extra_attributes, (*walked)->styles[0].extra_attributes);
  }
}

TEST(StylesReader, StyleAttributes) {
  struct Case {
    std::string_view xml;
    ST_StyleType type;
    bool is_default;
    std::optional<std::string> token;
  };
  const Case cases[] = {
      {"<w:style w:styleId=\"A\"/>", ST_StyleType::Paragraph, false, std::nullopt},
      {"<w:style w:type=\"character\" w:default=\"true\"/>", ST_StyleType::Character, true, std::nullopt},
      {"<w:style w:type=\"table\" w:default=\"1\"/>", ST_StyleType::Table, true, std::nullopt},
      // Every ST_OnOff spelling (former bug: "on" read as false).
      {"<w:style w:type=\"numbering\" w:default=\"on\"/>", ST_StyleType::Numbering, true, std::nullopt},
      {"<w:style w:default=\"0\"/>", ST_StyleType::Paragraph, false, std::nullopt},
      {"<w:style w:default=\"off\"/>", ST_StyleType::Paragraph, false, std::nullopt},
      {"<w:style w:default=\"false\"/>", ST_StyleType::Paragraph, false, std::nullopt},
      {"<w:style w:default=\"yes\"/>", ST_StyleType::Paragraph, false, std::nullopt},
      // Former bug: an unknown type failed the whole part; it is kept as written.
      {"<w:style w:type=\"Paragraph\"/>", ST_StyleType::Paragraph, false, "Paragraph"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    CT_Style s = only_style(c.xml);
    EXPECT_EQ(s.style_type, c.type);
    EXPECT_EQ(s.is_default, c.is_default);
    EXPECT_EQ(s.style_type_token, c.token);
  }
  CT_Style s = only_style("<w:style styleId=\"u\" w:styleId=\"a&amp;b\" x:k=\"v\" xmlns:x=\"urn:x\"/>");
  EXPECT_EQ(s.style_id, "a&b");
  ASSERT_GE(s.extra_attributes.size(), 2u);
  EXPECT_EQ(s.extra_attributes[0].name, "styleId");
}

TEST(StylesReader, ScalarChildrenAndSources) {
  struct Case {
    std::string_view child;
    uint8_t rank;
    bool typed;        // the field took the value
    bool source_kept;  // in scalar_sources (typed) or retained_children (not typed)
  };
  const Case cases[] = {
      {"<w:hidden/>", style_rank::kHidden, true, false},
      {"<w:hidden w:val=\"off\" x:a=\"1\" xmlns:x=\"urn:x\"/>", style_rank::kHidden, true, true},
      {"<w:name w:val=\"A\"> <!--c--> </w:name>", style_rank::kName, true, true},
      {"<w:name w:val=\"A\">text</w:name>", style_rank::kName, false, true},
      {"<w:name/>", style_rank::kName, false, true},
      {"<w:uiPriority w:val=\"+99\"/>", style_rank::kUiPriority, true, false},
      {"<w:uiPriority/>", style_rank::kUiPriority, false, true},
      // Former bugs: values that do not parse failed the whole part; they stay retained.
      {"<w:uiPriority w:val=\"-1\"/>", style_rank::kUiPriority, false, true},
      {"<w:uiPriority w:val=\"4294967296\"/>", style_rank::kUiPriority, false, true},
      {"<w:uiPriority w:val=\"\"/>", style_rank::kUiPriority, false, true},
      {"<w:qFormat w:val=\"maybe\"/>", style_rank::kQFormat, false, true},
      // The usual forms, blanks before "/>" included, and near misses of them.
      {"<w:name w:val=\"A b\" />", style_rank::kName, true, false},
      {"<w:hidden \t/>", style_rank::kHidden, true, false},
      {"<w:name w:val='A'/>", style_rank::kName, true, false},
      {"<w:name  w:val=\"A\"/>", style_rank::kName, true, false},
      {"<w:name\tw:val=\"A\"/>", style_rank::kName, true, false},
      {"<w:name w:val=\"A\" w:x=\"1\"/>", style_rank::kName, true, true},
      {"<w:name w:vals=\"A\"/>", style_rank::kName, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    CT_Style s = only_style("<w:style w:styleId=\"S\">" + std::string(c.child) + "</w:style>");
    const bool typed = s.hidden.has_value() || s.name.has_value() || s.priority.has_value() ||
                       s.quick_format.has_value();
    EXPECT_EQ(typed, c.typed);
    const auto& list = c.typed ? s.scalar_sources : s.retained_children;
    EXPECT_EQ(list.size(), c.source_kept ? 1u : 0u);
    if (!list.empty()) {
      EXPECT_EQ(list[0].rank, c.rank);
    }
  }
  CT_Style s = only_style(
      "<w:style><w:hidden w:val=\"off\"/><w:uiPriority w:val=\"+99\"/><w:name w:val=\"a\"/>"
      "<w:name w:val=\"b &amp; c\"/></w:style>");
  EXPECT_EQ(s.hidden, false);
  EXPECT_EQ(s.priority, 99u);
  EXPECT_EQ(s.name, "b & c");
  // Values that do not stand for themselves are decoded before they are typed: a
  // literal tab is a space, a character reference keeps its character.
  CT_Style decoded = only_style(
      "<w:style><w:basedOn w:val=\"a\tb\"/><w:next w:val=\"c&#9;d\"/><w:semiHidden w:val=\"&#48;\"/>"
      "<w:uiPriority w:val=\"&#55;\"/><w:link w:val=\"\"/></w:style>");
  EXPECT_EQ(decoded.based_on, "a b");
  EXPECT_EQ(decoded.next_style, "c\td");
  EXPECT_EQ(decoded.semi_hidden, false);
  EXPECT_EQ(decoded.priority, 7u);
  EXPECT_EQ(decoded.linked_style, "");
  // Under another Word prefix, a w:val is not the value.
  const CT_Style other_prefix = only_style_of_part(
      "<ww:styles xmlns:ww=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<ww:style><ww:name w:val=\"A\"/><ww:next ww:val=\"B\"/></ww:style></ww:styles>");
  EXPECT_FALSE(other_prefix.name.has_value());
  EXPECT_EQ(other_prefix.next_style, "B");
  // Where w is no Word prefix, a child under w is none of the scalars; where it is one
  // beside another, children under either are.
  const CT_Style w_unbound = only_style_of_part(
      "<ww:styles xmlns:ww=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<ww:style><w:qFormat/><w:name w:val=\"A\"/></ww:style></ww:styles>");
  EXPECT_FALSE(w_unbound.quick_format.has_value());
  EXPECT_FALSE(w_unbound.name.has_value());
  EXPECT_EQ(w_unbound.retained_children.size(), 2u);
  const CT_Style both = only_style_of_part(
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:ww=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:style><w:qFormat/><ww:name w:val=\"A\"/><w:next w:val=\"B\"/></w:style></w:styles>");
  EXPECT_EQ(both.quick_format, true);
  EXPECT_EQ(both.name, "A");
  EXPECT_EQ(both.next_style, "B");
  EXPECT_TRUE(both.scalar_sources.size() == 1u && both.scalar_sources[0].rank == style_rank::kName);
}

TEST(StylesReader, RanksOfRetainedChildren) {
  CT_Style s = only_style(
      "<w:style xmlns:x=\"urn:x\"><x:foo/><w:aliases w:val=\"a\"/><w:rsid w:val=\"00\"/><w:pPr/>"
      "<w:unknown/></w:style>");
  ASSERT_EQ(s.retained_children.size(), 5u);
  EXPECT_EQ(s.retained_children[0].rank, style_rank::kOther);
  EXPECT_NE(s.retained_children[0].xml.find("xmlns:x=\"urn:x\""), std::string::npos)
      << s.retained_children[0].xml;
  EXPECT_EQ(s.retained_children[1].rank, style_rank::kAliases);
  EXPECT_EQ(s.retained_children[2].rank, style_rank::kRsid);
  EXPECT_EQ(s.retained_children[3].rank, style_rank::kPPr);
  EXPECT_FALSE(s.paragraph_properties.has_value());
  EXPECT_EQ(s.retained_children[4].rank, style_rank::kOther);
}

TEST(StylesReader, PropertiesAndRepeats) {
  CT_Style s = only_style(
      "<w:style><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr>"
      "<w:pPr><w:jc w:val=\"right\"/></w:pPr></w:style>");
  ASSERT_TRUE(s.paragraph_properties && s.paragraph_properties->jc);
  EXPECT_EQ(*s.paragraph_properties->jc, ST_Jc::Center);
  ASSERT_TRUE(s.run_properties);
  EXPECT_EQ(s.run_properties->bold, true);
  // A repeat does not replace the first: it is kept where it stood.
  ASSERT_EQ(s.retained_children.size(), 1u);
  EXPECT_EQ(s.retained_children[0].rank, style_rank::kPPr);
  EXPECT_NE(s.retained_children[0].xml.find("right"), std::string::npos);
}

// Property elements written alike in one part are read once and shared; each style stays
// a value (an edit of one leaves the other), and the unedited one writes as before.
TEST(StylesReader, RepeatedPropertiesAreSharedAndStayValues) {
  const std::string tc = "<w:tblStylePr w:type=\"firstRow\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"FF0000\"/></w:tcPr></w:tblStylePr>";
  const std::string style = "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr>";
  auto styles = read_styles_part(styles_part(
      "<w:style w:styleId=\"A\">" + style + "</w:style><w:style w:styleId=\"B\">" + style +
      "</w:style><w:style w:styleId=\"C\"><w:rPr><w:b w:val=\"0\"/></w:rPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"T\">" + tc + "</w:style><w:style w:type=\"table\" w:styleId=\"U\">" + tc +
      "</w:style>"));
  ASSERT_TRUE(styles.ok()) << styles.error().to_string();
  ASSERT_EQ(styles->styles.size(), 5u);
  CT_Style& a = styles->styles[0];
  CT_Style& b = styles->styles[1];
  EXPECT_TRUE(a.paragraph_properties.shares_value_with(b.paragraph_properties));
  EXPECT_TRUE(a.run_properties.shares_value_with(b.run_properties));
  EXPECT_FALSE(a.run_properties.shares_value_with(styles->styles[2].run_properties));
  // And so is their kept text.
  EXPECT_TRUE(a.paragraph_properties_source.xml.shares_text_with(b.paragraph_properties_source.xml));
  EXPECT_TRUE(a.run_properties_source.xml.shares_text_with(b.run_properties_source.xml));
  EXPECT_EQ(b.run_properties_source.xml, "<w:rPr><w:b/></w:rPr>");
  EXPECT_EQ(styles->styles[2].run_properties_source.xml, "<w:rPr><w:b w:val=\"0\"/></w:rPr>");
  EXPECT_EQ(styles->styles[2].run_properties->bold, false);
  ASSERT_EQ(styles->styles[3].table_style_overrides.size(), 1u);
  EXPECT_TRUE(styles->styles[3].table_style_overrides[0].cell_properties.shares_value_with(
      styles->styles[4].table_style_overrides[0].cell_properties));
  // Overrides written alike share what their kept text was read as.
  EXPECT_EQ(styles->styles[3].table_style_overrides[0].as_read.content,
            styles->styles[4].table_style_overrides[0].as_read.content);
  // An override's text and the text its record stands for are one.
  const CT_TblStylePr& t = styles->styles[3].table_style_overrides[0];
  EXPECT_TRUE(t.as_read.xml.shares_text_with(t.xml));
  EXPECT_TRUE(t.xml.shares_text_with(styles->styles[4].table_style_overrides[0].xml));
  EXPECT_EQ(t.xml, tc);
  auto before = write_styles_part(*styles);
  ASSERT_TRUE(before.ok());
  b.paragraph_properties->jc = ST_Jc::Right;
  EXPECT_EQ(a.paragraph_properties->jc, ST_Jc::Center);
  EXPECT_EQ(b.paragraph_properties->jc, ST_Jc::Right);
  auto after = write_styles_part(*styles);
  ASSERT_TRUE(after.ok());
  const auto style_text = [](const std::string& part, std::string_view id) {
    const size_t at = part.find(std::string("w:styleId=\"") + std::string(id) + "\"");
    return part.substr(at, part.find("</w:style>", at) - at);
  };
  EXPECT_EQ(style_text(*after, "A"), style_text(*before, "A"));
  EXPECT_NE(style_text(*after, "B").find("right"), std::string::npos);
  styles->styles[4].table_style_overrides[0].cell_properties->shading.reset();
  auto edited = write_styles_part(*styles);
  ASSERT_TRUE(edited.ok());
  EXPECT_EQ(style_text(*edited, "T"), style_text(*before, "T"));
  EXPECT_EQ(style_text(*edited, "U").find("FF0000"), std::string::npos);
}

// The kept text of a style's w:pPr and w:rPr is what capturing the element from the
// part gives, whatever spacing, comments or CDATA it holds.
TEST(StylesReader, KeptPropertyTextEqualsTheCapture) {
  std::vector<std::string> children = {
      "<w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr>",
      "<w:rPr>\n    <w:b/>\n    <w:i />\n  </w:rPr >",
      "<w:rPr><w:rFonts w:ascii=\"a > b\" w:hAnsi=\"x y\"/></w:rPr>",
      "<w:pPr><w:jc w:val=\"left\"/><!-- note --> <w:ind w:left=\"1\"/></w:pPr>",
      "<w:pPr><x:foo xmlns:x=\"urn:x\"><![CDATA[ a ]]> t </x:foo><w:jc w:val=\"left\"/></w:pPr>",
      "<w:pPr>\t<w:jc w:val=\"left\"/></w:pPr>",
      // Indented, with the forms that layout alone does not explain.
      "<w:rPr>\r\n  <w:b/>\r\n  <w:sz w:val=\"2\"/>\r\n</w:rPr>",
      "<w:rPr>\n  <w:rFonts w:ascii=\"a > b\" w:hAnsi='c >'/>\n  <w:b/>\n</w:rPr>",
      "<w:rPr>\n  <w:rFonts w:eastAsia=\"abcdefghijklmnop\" w:ascii=\"it's > a\" w:hAnsi='say \"b>\"'/>\n</w:rPr>",
      "<w:rPr>\n  <x:t xmlns:x=\"urn:x\">a > b</x:t>\n  <x:u xmlns:x=\"urn:x\">a >\n</x:u>\n</w:rPr>",
      "<w:rPr>\n  <x:t xmlns:x=\"urn:x\"> a</x:t>\n  <x:u xmlns:x=\"urn:x\">a&amp; b</x:u>\n</w:rPr>",
      "<w:rPr>\n  <w:b />\n  <?pi x?>\n  <!-- c -->\n</w:rPr>",
      "<w:pPr>\n  <w:jc w:val=\"left\"/>\n  <w:ind w:left=\"1\"></w:ind >\n</w:pPr>",
  };
  // Runs between tags of every length about the sixteen bytes they are looked at in:
  // blanks alone, a reference, or text with a blank at either end past the first block.
  for (size_t k : {size_t{14}, size_t{15}, size_t{16}, size_t{17}, size_t{31}, size_t{32}, size_t{33}, size_t{47}}) {
    const std::string blanks = "\r\n" + std::string(k, ' ') + "\t";
    const std::string text(k, 'a');
    children.push_back("<w:rPr>" + blanks + "<w:b/>" + blanks + "<w:i/>" + blanks + "</w:rPr>");
    children.push_back("<w:pPr>" + std::string(k, '\n') + "<w:jc w:val=\"left\"/></w:pPr>");
    children.push_back("<w:rPr>\n  <x:t xmlns:x=\"urn:x\">" + text + "&amp;b</x:t>\n</w:rPr>");
    children.push_back("<w:rPr>\n  <x:t xmlns:x=\"urn:x\">" + text + " </x:t>\n</w:rPr>");
    children.push_back("<w:rPr>\n  <x:t xmlns:x=\"urn:x\">" + blanks + text + "</x:t>\n</w:rPr>");
    children.push_back("<w:rPr>\n  <x:t xmlns:x=\"urn:x\">" + text + "b</x:t>" + blanks + "</w:rPr>");
    children.push_back("<w:rPr>" + blanks + "<x:t xmlns:x=\"urn:x\">" + text + " > b</x:t></w:rPr>");
  }
  // A blank beside a '<' or a '>', or a '!' after a '<', at every place about the blocks
  // of sixteen and thirty-two bytes the text is looked at in, the two bytes in one block
  // or in two.
  for (size_t k = 0; k <= 40; ++k) {
    const std::string value = "<w:rPr><w:rFonts w:ascii=\"" + std::string(k, 'a') + "\"/>";
    children.push_back(value + " <w:b/></w:rPr>");
    children.push_back(value + "\n</w:rPr>");
    children.push_back(value + "<!-- c --></w:rPr>");
  }
  for (std::string_view child : children) {
    SCOPED_TRACE(child);
    const std::string part = styles_part(std::string("<w:style>\n ") + std::string(child) + "\n</w:style>");
    auto styles = read_styles_part(part);
    ASSERT_TRUE(styles.ok()) << styles.error().to_string();
    ASSERT_EQ(styles->styles.size(), 1u);
    xml::Reader reader(part, xml::ReaderSettings::trimming());
    std::string expected;
    for (;;) {
      auto ev = reader.next();
      ASSERT_TRUE(ev && !ev->is_eof());
      if (!ev->is_start() || (ev->name != "w:pPr" && ev->name != "w:rPr")) continue;
      auto raw = xml::capture_element_as_raw_xml(reader, *ev);
      ASSERT_TRUE(raw);
      expected = *raw;
      break;
    }
    const CT_Style& style = styles->styles[0];
    const KeptText& kept =
        child.starts_with("<w:pPr") ? style.paragraph_properties_source.xml : style.run_properties_source.xml;
    EXPECT_EQ(kept, expected);
  }
}

// Kept root children (w:latentStyles above all) and kept style children are what
// capturing the element from the part gives, whatever spacing, comments, CDATA or
// truncation they hold.
TEST(StylesReader, KeptChildrenEqualTheCapture) {
  std::vector<std::string> children = {
      "<w:latentStyles w:count=\"2\"><w:lsdException w:name=\"Normal\"/><w:lsdException w:name=\"a\"/></w:latentStyles>",
      "<w:latentStyles>\n  <w:lsdException w:name=\"x y\" />\n</w:latentStyles >",
      "<x:ext xmlns:x=\"urn:x\"><!-- c --> <x:a>t <![CDATA[ c ]]></x:a><x:ext/></x:ext>",
      "<w:aliases><w:aliases/>\t</w:aliases>",
      "<w:latentStyles>\n  <w:lsdException w:name=\"a > b\"/>\n  <w:lsdException w:name='c'/>\n</w:latentStyles>",
      "<w:latentStyles>\n  <w:lsdException w:name=\"x\"/>\n  <w:lsdException w:name=\"cut\">x>",
      "<w:latentStyles><w:lsdException w:name=\"cut\"/> text",  // the part ends inside
      // Long enough to be searched in blocks of sixteen and thirty-two bytes, with the
      // blank or the comment that spoils the copy deep inside.
      "<w:latentStyles w:count=\"3\"><w:lsdException w:name=\"Normal\" w:uiPriority=\"1\"/><w:lsdException "
      "w:name=\"heading 1\"/><w:lsdException w:name=\"b\"/></w:latentStyles>",
      "<w:latentStyles w:count=\"3\"><w:lsdException w:name=\"Normal\" w:uiPriority=\"1\"/><w:lsdException "
      "w:name=\"heading 1\"/> <w:lsdException w:name=\"b\"/></w:latentStyles>",
      "<w:latentStyles w:count=\"3\"><w:lsdException w:name=\"Normal\" w:uiPriority=\"1\"/><w:lsdException "
      "w:name=\"heading 1\"/><w:lsdException w:name=\"b\" /></w:latentStyles >",
      "<w:latentStyles w:count=\"3\"><w:lsdException w:name=\"Normal\" w:uiPriority=\"1\"/><w:lsdException "
      "w:name=\"heading 1\"/><!-- c --><w:lsdException w:name=\"b\"/></w:latentStyles>",
      // Told from the events as the element is read through: tags alone, each where the
      // one before ended, are the capture; anything else is looked at again.
      "<w:latentStyles><w:latentStyles><w:x/></w:latentStyles><w:latentStyles/></w:latentStyles>",
      "<w:latentStyles><w:x a=\"1\" /><w:y\t></w:y></w:latentStyles>",
      "<w:latentStyles><w:x><w:y/></w:x ></w:latentStyles>",
      "<w:latentStyles><w:x><w:y/></w:x\t></w:latentStyles>",
      "<w:latentStyles><w:x>text</w:x></w:latentStyles>",
      "<w:latentStyles><w:x>a &amp; b</w:x></w:latentStyles>",
      "<w:latentStyles><w:x/><?pi x?><w:y/></w:latentStyles>",
      "<w:latentStyles><w:x/><![CDATA[c]]></w:latentStyles>",
      "<w:latentStyles><w:x/>\n</w:latentStyles>",
      "<w:latentStyles><w:x w:v=\"a > b\"/>\n<w:y/></w:latentStyles>",
      // Told from the bytes, 64 a step, where the content is tags alone; what the bytes
      // cannot tell so (a single-quoted value, a '<' inside a tag, quotes in a name, deep
      // nesting) is read through.
      "<w:latentStyles w:count=\"4\"><w:lsdException w:name=\"a <b> c\" w:uiPriority=\"1\"/><w:lsdException "
      "w:name=\"heading 1 with a name long enough to cross a block\"/><w:x><w:x/><w:y></w:y></w:x>"
      "<w:lsdException w:name=\">\"/></w:latentStyles>",
      "<w:latentStyles><w:lsdException w:name='c'/><w:lsdException w:name=\"d\"/></w:latentStyles>",
      "<w:latentStyles><w:lsdException w:name=\"c's\"/><w:lsdException w:name=\"d\"/></w:latentStyles>",
      "<w:latentStyles><w:x a<b=\"1\"/></w:latentStyles>",
      "<w:latentStyles><w:x\"q\"></w:x\"q\"></w:latentStyles>",
      "<w:latentStyles><a><b><c><d><e><f><g><h><i><j><k><l><m><n><o><p><q/></p></o></n></m></l></k></j></i></h>"
      "</g></f></e></d></c></b></a></w:latentStyles>",
  };
  // Runs of empty tags several blocks long, with what spoils them at every few bytes.
  const std::string_view spoilers[] = {"", " ", "<!-- c -->", "t", "<?p?>", "<w:x w:v='q'/>", "<w:x></w:x>",
                                       "<w:x w:v=\"a>b<c\"/>"};
  for (std::string_view spoiler : spoilers) {
    for (size_t pad = 0; pad < 70; pad += 9) {
      std::string child = "<w:latentStyles w:count=\"9\">";
      for (size_t i = 0; i < 6; ++i) {
        child += "<w:lsdException w:name=\"" + std::string(pad + i, 'n') + "\"/>";
        if (i == 3) child += spoiler;
      }
      children.push_back(child + "</w:latentStyles>");
    }
  }
  for (std::string_view child : children) {
    SCOPED_TRACE(child);
    const bool cut = child.find("cut") != std::string_view::npos;
    for (const bool in_style : {false, true}) {
      SCOPED_TRACE(in_style ? "style child" : "root child");
      std::string part = std::string(kStylesRootOpen) + (in_style ? "<w:style>\n " : "") + std::string(child);
      if (!cut) part += std::string(in_style ? "\n</w:style>" : "") + "</w:styles>";
      auto styles = read_styles_part(part);
      ASSERT_TRUE(styles.ok()) << styles.error().to_string();
      xml::Reader reader(part, xml::ReaderSettings::trimming());
      std::string expected;
      for (size_t depth = 0;;) {
        auto ev = reader.next();
        ASSERT_TRUE(ev && !ev->is_eof());
        if (!ev->is_start()) continue;
        if (++depth < (in_style ? 3u : 2u)) continue;
        auto raw = xml::capture_element_as_raw_xml(reader, *ev);
        ASSERT_TRUE(raw);
        expected = *raw;
        break;
      }
      if (in_style) {
        ASSERT_EQ(styles->styles.size(), 1u);
        ASSERT_EQ(styles->styles[0].retained_children.size(), 1u);
        EXPECT_EQ(styles->styles[0].retained_children[0].xml, expected);
      } else {
        ASSERT_EQ(styles->root_children.size(), 1u);
        EXPECT_EQ(styles->root_children[0].xml, expected);
      }
    }
  }
}

// A kept root child copied from the part's bytes is its capture completed with the root's
// other bindings: a bound prefix in a name (the child's own tag, a tag inside it, at every
// offset of a block of 64 bytes), a declaration, a prefix or "xmlns" in a value alone.
TEST(StylesReader, KeptRootChildrenAreCompletedAsTheirCapture) {
  constexpr std::string_view kRoot =
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:w14=\"urn:w14\" "
      "xmlns:mc=\"urn:mc\" mc:Ignorable=\"w14\">";
  const std::vector<NamespaceBinding> bindings = {{"w14", "urn:w14"}, {"mc", "urn:mc"}};
  std::vector<std::string> children = {
      "<w:latentStyles><w:lsdException w:name=\"a\"/><w:lsdException w:name=\"b\"/></w:latentStyles>",
      "<w:latentStyles w14:a=\"1\"><w:x/></w:latentStyles>",
      "<w:latentStyles><w:lsdException w:name=\"a\" w14:x=\"1\"/></w:latentStyles>",
      "<w:latentStyles><w:x/><mc:AlternateContent><w:y/></mc:AlternateContent></w:latentStyles>",
      "<w:latentStyles><w:x xmlns:w14=\"urn:other\" w14:y=\"1\"/></w:latentStyles>",
      "<w:latentStyles><w:x w:v=\"mc:y xmlns\"/></w:latentStyles>",
      "<w:latentStyles><w:x w:v=\"a\"\tw14:y=\"1\"/></w:latentStyles>",
  };
  for (size_t pad = 40; pad < 72; ++pad)
    children.push_back("<w:latentStyles><w:lsdException w:name=\"" + std::string(pad, 'n') +
                       "\" w14:x=\"1\"/><w:lsdException w:name=\"b\"/></w:latentStyles>");
  for (const std::string& child : children) {
    SCOPED_TRACE(child);
    const std::string part = std::string(kRoot) + child + "</w:styles>";
    auto styles = read_styles_part(part);
    ASSERT_TRUE(styles.ok()) << styles.error().to_string();
    ASSERT_EQ(styles->root_children.size(), 1u);
    xml::Reader reader(part, xml::ReaderSettings::trimming());
    std::string expected;
    for (size_t depth = 0;;) {
      auto ev = reader.next();
      ASSERT_TRUE(ev && !ev->is_eof());
      if (!ev->is_start() || ++depth < 2) continue;
      auto raw = xml::capture_element_as_raw_xml(reader, *ev);
      ASSERT_TRUE(raw);
      auto completed = analyze_fragment_namespaces(*raw, bindings);
      ASSERT_TRUE(completed);
      expected = *completed;
      break;
    }
    EXPECT_EQ(styles->root_children[0].xml, expected);
  }
}

TEST(StylesReader, TableStyle) {
  CT_Style s = only_style(
      "<w:style w:type=\"table\"><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:foo/></w:tblPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr>"
      "<w:tcPr><w:noWrap/></w:tcPr></w:tblStylePr></w:style>");
  ASSERT_TRUE(s.table_properties && s.table_properties_as_read && s.table_properties_xml);
  EXPECT_EQ(*s.table_properties, *s.table_properties_as_read);
  EXPECT_NE(s.table_properties_xml->view().find("w:foo"), std::string::npos);
  ASSERT_EQ(s.table_style_overrides.size(), 1u);
  const CT_TblStylePr& o = s.table_style_overrides[0];
  EXPECT_EQ(o.override_type, "firstRow");
  EXPECT_TRUE(o.paragraph_properties && o.cell_properties);
  EXPECT_FALSE(o.table_properties);
  EXPECT_NE(o.xml.view().find("<w:b/>"), std::string::npos);
}

// A style's w:tblPr gives what capturing it from the part, completing the copy with the
// bindings of the root and reading the copy give: the same properties and text, or the
// same first fault (the reader's in the element, then the completion's, then the
// reading's), whatever order the faults stand in.
TEST(StylesReader, TablePropertiesAreWhatTheirCaptureReadsAs) {
  constexpr std::string_view kRoot =
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:x=\"urn:x\">";
  const std::string_view children[] = {
      "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:foo/></w:tblPr>",
      "<w:tblPr>\n  <w:tblStyleRowBandSize w:val=\"1\"/>\n  <x:ext x:a=\"1\"><x:b/></x:ext>\n</w:tblPr >",
      "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/></w:tblBorders><!-- c --></w:tblPr>",
      "<w:tblPr><w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>",
      "<w:tblPr/>",
      "<w:tblPr></w:tblPr>",
      // A fault of the reading, then one of the reader: the reader's is reported.
      "<w:tblPr><w:tblInd w:w=\"0\" w:w=\"1\"/><w:a></w:b></w:tblPr>",
      "<w:tblPr><w:tblW w:w=\"&bogus;\"/><w:tblLook w:val=\"04A0\"></w:tblPr>",
      // A fault of the reading, then one that completing the copy meets.
      "<w:tblPr><w:tblInd w:w=\"0\" w:w=\"1\"/><x:ext a=\"1\" a=\"2\"/></w:tblPr>",
      "<w:tblPr><w:tblW w:w=\"&bogus;\"/><x:ext><x:b a=\"1\" a=\"2\"/></x:ext></w:tblPr>",
      // Faults of the reading alone; the first one is reported.
      "<w:tblPr><w:tblW w:w=\"&bogus;\"/><w:tblInd w:w=\"0\" w:w=\"1\"/></w:tblPr>",
      "<w:tblPr><w:tblInd w:w=\"0\" w:w=\"1\"/><w:tblW w:w=\"&bogus;\"/></w:tblPr>",
      // The part ends inside the element, after a fault or none.
      "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>",
      "<w:tblPr><w:tblInd w:w=\"0\" w:w=\"1\"/><x:ext>",
  };
  for (std::string_view child : children) {
    SCOPED_TRACE(child);
    const bool cut = child.find("</w:tblPr") == std::string_view::npos && child != "<w:tblPr/>";
    std::string part = std::string(kRoot) + "<w:style w:type=\"table\">" + std::string(child);
    if (!cut) part += "</w:style></w:styles>";

    // What the capture and the reading of its copy give.
    std::optional<CT_TblPr> expected_properties;
    std::string expected_text;
    std::string expected_error;
    {
      xml::Reader reader(part, xml::ReaderSettings::trimming());
      Result<xml::Event, xml::Error> ev = reader.next();
      while (ev && !(ev->is_tag() && ev->name == "w:tblPr")) ev = reader.next();
      ASSERT_TRUE(ev);
      const std::vector<NamespaceBinding> bindings = {{"x", "urn:x"}};
      Result<std::string, xml::OxmlError> copy =
          ev->is_empty() ? Result<std::string, xml::OxmlError>(xml::serialize_empty_element(ev->content))
                         : xml::capture_element_as_raw_xml(reader, *ev);
      if (copy) copy = analyze_fragment_namespaces(*copy, bindings);
      if (!copy) {
        expected_error = copy.error().to_string();
      } else {
        expected_text = *copy;
        xml::Reader again(expected_text);
        Result<xml::Event, xml::Error> root = again.next();
        ASSERT_TRUE(root);
        const WordPrefixScope w{"w"};
        Result<WordPrefixScope, xml::OxmlError> inner = extend_namespace_scope(root->content, w);
        ASSERT_TRUE(inner);
        Result<CT_TblPr, xml::OxmlError> read =
            root->is_start() ? read_table_properties(again, *inner, {}) : Result<CT_TblPr, xml::OxmlError>(CT_TblPr{});
        if (read) {
          expected_properties = std::move(*read);
        } else {
          expected_error = read.error().to_string();
        }
      }
    }

    auto styles = read_styles_part(part);
    if (!expected_error.empty()) {
      ASSERT_FALSE(styles.ok());
      EXPECT_EQ(styles.error().to_string(), expected_error);
      continue;
    }
    ASSERT_TRUE(styles.ok()) << styles.error().to_string();
    ASSERT_EQ(styles->styles.size(), 1u);
    const CT_Style& style = styles->styles[0];
    if (child.starts_with("<w:tblPr/>")) {
      // An empty element is kept as read, not modelled.
      EXPECT_FALSE(style.table_properties);
      continue;
    }
    ASSERT_TRUE(style.table_properties && style.table_properties_xml);
    EXPECT_EQ(*style.table_properties, *expected_properties);
    EXPECT_EQ(*style.table_properties_xml, expected_text);
  }
}

// An override tag's w:type and kept attributes come from one walk over the tag: they
// are what looking w:type up and then collecting the attributes give, and so is the
// error, the first walk's where both fail. Read with the memo's reading of the tag left
// by the scope's walk, and without the memo.
TEST(StylesReader, OverrideAttributesInOneWalkAsInTwo) {
  const std::string_view tags[] = {
      "w:tblStylePr w:type=\"firstRow\"",
      "w:tblStylePr",
      "w:tblStylePr w14:x=\"1\" w:type=\"band1Vert\" q=\"2\" w:rsid=\"00A1\"",
      "w:tblStylePr w:type=\"first&amp;Row\" x=\"&lt;\"",
      "w:tblStylePr w:type=\"&#x66;irst\tRow\"",
      "w:tblStylePr type=\"plain\" w:x:type=\"odd\" w:typed=\"no\"",
      // Word prefixes beside w, and declarations that answer to the name.
      "w:tblStylePr xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" v:type=\"a\" w:type=\"b\"",
      "w:tblStylePr xmlns:q=\"urn:q\" q:type=\"x\" w:type=\"y\"",
      "w:tblStylePr xmlns:type=\"urn:t\" w:type=\"lastCol\"",
      "w:tblStylePr xmlns:q=\"urn:&amp;q\" q:a=\"1\"",
      // Faults before, at and after w:type, and in both places.
      "w:tblStylePr w:type=\"&bogus;\"",
      "w:tblStylePr w:type=\"&#x1;\"",
      "w:tblStylePr w:type=\"\xff\"",
      "w:tblStylePr x=\"&bogus;\" w:type=\"firstRow\"",
      "w:tblStylePr w:type=\"firstRow\" x=\"&bogus;\"",
      "w:tblStylePr x=\"&bogus;\" w:type=\"&nope;\"",
      "w:tblStylePr \xff=\"1\" w:type=\"&nope;\"",
      "w:tblStylePr w:type=\"a\" \xff=\"1\"",
      "w:tblStylePr w:type=\"a\" w:type=\"b\"",
      "w:tblStylePr x=\"1\" x=\"2\" w:type=\"a\"",
      "w:tblStylePr w:type=\"a\" x=1",
      "w:tblStylePr x=1 w:type=\"a\"",
      "w:tblStylePr w:type=\"a\" x=\"&#x1;\" y=\"&bogus;\"",
      "w:tblStylePr xmlns:q=\"a\" xmlns:q=\"b\" w:type=\"c\"",
  };
  const auto two_walks = [](std::string_view tag, const WordPrefixScope& scope, CT_TblStylePr& o) -> Result<void, xml::OxmlError> {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> type, find_word_attribute(tag, scope, "type"));
    o.override_type = type.value_or("");
    TAVRO_ASSIGN_OR_RETURN(o.extra_attributes, collect_start_tag_attributes(tag, scope, {}));
    std::erase_if(o.extra_attributes, [](const ExtraAttribute& a) { return a.is_word && xml::local_name(a.name) == "type"; });
    return Ok{};
  };
  const WordPrefixScope w{"w"};
  for (std::string_view tag : tags) {
    for (const bool memo : {true, false}) {
      SCOPED_TRACE(std::string(tag) + (memo ? " (memo)" : " (walk)"));
      std::optional<detail::TagAttributeMemo::Off> off;
      if (!memo) off.emplace();
      Result<WordPrefixScope, xml::OxmlError> own = extend_namespace_scope(tag, w);
      const WordPrefixScope& scope = own ? *own : w;
      CT_TblStylePr expected;
      CT_TblStylePr got;
      const Result<void, xml::OxmlError> old_read = two_walks(tag, scope, expected);
      const Result<void, xml::OxmlError> read = detail::read_override_attributes(tag, scope, got);
      ASSERT_EQ(read.ok(), old_read.ok());
      if (!read.ok()) {
        EXPECT_EQ(read.error().to_string(), old_read.error().to_string());
        continue;
      }
      EXPECT_EQ(got.override_type, expected.override_type);
      EXPECT_EQ(got.extra_attributes, expected.extra_attributes);
    }
  }
}

// A table style override is read straight from the part where its kept text reads as
// the part does; whatever it holds, it reads as its capture, completed, reads under the
// writer's w alone, and fails with the fault that capture and that reading meet first.
TEST(StylesReader, OverridesAreWhatTheirCaptureReadsAs) {
  // The second root makes v a Word prefix beside w: its overrides are captured and read
  // again from their text.
  constexpr std::string_view kRoots[] = {
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:x=\"urn:x\">",
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:x=\"urn:x\" "
      "xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">",
  };
  const std::string_view children[] = {
      "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr>"
      "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/></w:tblPr><w:tcPr><w:noWrap/></w:tcPr></w:tblStylePr>",
      // Indented, spaced before '>', commented: the text is the capture, not the bytes.
      "<w:tblStylePr w:type=\"band1Vert\">\n  <w:tcPr>\n    <w:shd w:val=\"clear\" w:fill=\"EEEEEE\" />\n  "
      "</w:tcPr >\n</w:tblStylePr>",
      "<w:tblStylePr><w:pPr><w:jc w:val=\"left\"/><!-- c --> <w:ind w:left=\"1\"/></w:pPr></w:tblStylePr>",
      "<w:tblStylePr><w:tcPr><w:tcW w:w=\"1\"/></w:tcPr> <w:tcPr><w:noWrap/></w:tcPr></w:tblStylePr>",
      // Property elements deeper down and names that are not Word's.
      "<w:tblStylePr><w:foo><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:foo><v:pPr/></w:tblStylePr>",
      "<w:tblStylePr><w:pPr><w:jc w:val=\"left\"/><w:foo><![CDATA[ a ]]> t </w:foo></w:pPr></w:tblStylePr>",
      // Prefixes bound on the root, or declared inside: the text is completed or read.
      "<w:tblStylePr><w:tcPr><x:ext x:a=\"1\"/></w:tcPr></w:tblStylePr>",
      "<w:tblStylePr><x:pPr><x:jc x:val=\"left\"/></x:pPr></w:tblStylePr>",
      "<w:tblStylePr><v:tcPr><v:noWrap/></v:tcPr></w:tblStylePr>",
      "<w:tblStylePr><q:pPr xmlns:q=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<q:jc q:val=\"left\"/></q:pPr></w:tblStylePr>",
      "<w:tblStylePr><w:pPr xmlns:w=\"urn:other\"><w:jc w:val=\"left\"/></w:pPr></w:tblStylePr>",
      // A fault of the reading, then one of the reader: the reader's is reported.
      "<w:tblStylePr><w:tblPr><w:tblInd w:w=\"0\" w:w=\"1\"/></w:tblPr><w:a></w:b></w:tblStylePr>",
      "<w:tblStylePr><w:pPr><w:jc w:val=\"&bogus;\"/></w:pPr><w:rPr></w:tblStylePr>",
      // A fault of the reading, then one that completing the copy meets.
      "<w:tblStylePr><w:tcPr><w:tcW w:w=\"0\" w:w=\"1\"/></w:tcPr><x:ext a=\"1\" a=\"2\"/></w:tblStylePr>",
      // Faults of the reading alone; the first one is reported.
      "<w:tblStylePr><w:pPr><w:jc w:val=\"&bogus;\"/></w:pPr><w:tcPr><w:tcW w:w=\"0\" w:w=\"1\"/></w:tcPr>"
      "</w:tblStylePr>",
      "<w:tblStylePr><w:tcPr><w:tcW w:w=\"0\" w:w=\"1\"/></w:tcPr><w:pPr><w:jc w:val=\"&bogus;\"/></w:pPr>"
      "</w:tblStylePr>",
      // The part ends inside the override, after a fault or none.
      "<w:tblStylePr><w:pPr><w:jc w:val=\"left\"/></w:pPr>",
      "<w:tblStylePr><w:tcPr><w:tcW w:w=\"0\" w:w=\"1\"/></w:tcPr><w:pPr>",
  };
  for (std::string_view kRoot : kRoots)
  for (std::string_view child : children) {
    SCOPED_TRACE(std::string(kRoot.substr(kRoot.size() - 12)) + std::string(child));
    const bool cut = child.find("</w:tblStylePr") == std::string_view::npos;
    // Twice in one style, so that a repeat is read as the first one was.
    std::string part = std::string(kRoot) + "<w:style w:type=\"table\">" + std::string(child);
    if (!cut) part += std::string(child) + "</w:style></w:styles>";

    // What the capture and the reading of its copy give.
    std::optional<TableStyleOverrideContent> expected;
    std::string expected_text;
    std::string expected_error;
    {
      xml::Reader reader(part, xml::ReaderSettings::trimming());
      Result<xml::Event, xml::Error> ev = reader.next();
      while (ev && !(ev->is_start() && ev->name == "w:tblStylePr")) ev = reader.next();
      ASSERT_TRUE(ev);
      Result<std::string, xml::OxmlError> copy = xml::capture_element_as_raw_xml(reader, *ev);
      std::vector<NamespaceBinding> bindings = {{"x", "urn:x"}};
      if (kRoot.find("xmlns:v") != std::string_view::npos)
        bindings.push_back({"v", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"});
      if (copy) copy = analyze_fragment_namespaces(*copy, bindings);
      if (copy) {
        expected_text = *copy;
        Result<TableStyleOverrideContent, xml::OxmlError> read =
            read_table_style_override_content(expected_text, WordPrefixScope{"w"});
        if (read) {
          expected = std::move(*read);
        } else {
          expected_error = read.error().to_string();
        }
      } else {
        expected_error = copy.error().to_string();
      }
    }

    auto styles = read_styles_part(part);
    if (!expected_error.empty()) {
      ASSERT_FALSE(styles.ok());
      EXPECT_EQ(styles.error().to_string(), expected_error);
      continue;
    }
    ASSERT_TRUE(styles.ok()) << styles.error().to_string();
    ASSERT_EQ(styles->styles.size(), 1u);
    const CT_Style& style = styles->styles[0];
    ASSERT_EQ(style.table_style_overrides.size(), cut ? 1u : 2u);
    for (const CT_TblStylePr& o : style.table_style_overrides) {
      EXPECT_EQ(o.xml, expected_text);
      EXPECT_TRUE(o.paragraph_properties == expected->paragraph_properties);
      EXPECT_TRUE(o.table_properties == expected->table_properties);
      EXPECT_TRUE(o.cell_properties == expected->cell_properties);
      // The record the writer trusts while the text is unchanged.
      EXPECT_EQ(o.as_read.xml, o.xml);
      ASSERT_TRUE(o.as_read.content);
      EXPECT_TRUE(o.as_read.content->paragraph_properties == expected->paragraph_properties);
      EXPECT_TRUE(o.as_read.content->cell_properties == expected->cell_properties);
    }
  }
}

// The count of "<w:style" by a find at each place, against the count that sifts places by
// two of their bytes: near misses of the name (and of its two sifting bytes), put at
// every place of a wide step and before the last bytes of the part, where the wide, the
// narrow and the bytewise steps take over.
TEST(StylesReader, EstimatedStyleCountIsTheCountOfTheName) {
  const auto count_by_find = [](std::string_view bytes) {
    size_t n = 0;
    for (size_t at = bytes.find("<w:style"); at != std::string_view::npos; at = bytes.find("<w:style", at + 1)) ++n;
    return std::min(n, detail::kMaxReservedStyles);
  };
  const std::vector<std::string> near_misses = {
      "<w:style",      "<w:style<w:style", "</w:style>",  "<w:styl",     "<w:stylE",     "<W:style",
      "<w:Style",      "<w:xxyle",         "<a:style",    "<w:tblStyle", "<<w:style",    "<w:st<w:style",
      "< w:style",     "<w:sty",           "<<<<<yyyyy",  "<w:sTyle",    "<w:styl<w:style", "w:style",
  };
  for (const std::string& near : near_misses) {
    std::string first_miss;  // one report for each near miss, not one for each place
    for (const std::string_view filler : {std::string_view("."), std::string_view("<y")}) {
      std::string padding;
      for (size_t i = 0; i < 80; ++i) padding += filler[i % filler.size()];
      for (size_t before = 0; before < 80 && first_miss.empty(); ++before) {
        for (size_t after : {size_t{0}, size_t{3}, size_t{17}, size_t{40}, size_t{70}}) {
          const std::string bytes = padding.substr(0, before) + near + padding.substr(0, after);
          if (detail::estimated_style_count(bytes) != count_by_find(bytes)) first_miss = bytes;
        }
      }
    }
    EXPECT_EQ(first_miss, "") << near;
  }
  // Bytes drawn from the name's own letters, where near misses are the rule.
  uint32_t seed = 7;
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (size_t i = 0; i < 120 + static_cast<size_t>(round); ++i) {
      seed = seed * 1103515245u + 12345u;
      bytes += "<w:style/"[(seed >> 16) % 9];
    }
    EXPECT_EQ(detail::estimated_style_count(bytes), count_by_find(bytes)) << bytes;
  }
  // The bound, met at the wide step and past it.
  std::string many;
  for (size_t i = 0; i < detail::kMaxReservedStyles + 5; ++i) many += "<w:style/>";
  EXPECT_EQ(detail::estimated_style_count(many), detail::kMaxReservedStyles);
  EXPECT_EQ(detail::estimated_style_count(std::string_view(many).substr(0, 10 * 100 + 4)), 100u);
}

TEST(StylesReader, DefaultsRootAttributesAndRootChildren) {
  auto styles = read_styles_part(
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:mc=\"urn:mc\" mc:Ignorable=\"w14\">"
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
      "<w:pPrDefault><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:pPrDefault></w:docDefaults>"
      "<w:latentStyles w:count=\"1\"><w:lsdException w:name=\"Normal\"/></w:latentStyles>"
      "<w:style w:styleId=\"A\"/><w:style w:styleId=\"A\"/></w:styles>");
  ASSERT_TRUE(styles.ok()) << styles.error().to_string();
  ASSERT_TRUE(styles->doc_defaults);
  ASSERT_TRUE(styles->doc_defaults->run_properties && styles->doc_defaults->paragraph_properties);
  EXPECT_EQ(styles->doc_defaults->run_properties->sz, HalfPoint{22});
  EXPECT_EQ(styles->styles.size(), 2u);
  ASSERT_EQ(styles->root_children.size(), 1u);
  EXPECT_EQ(styles->root_children[0].position, 1u);
  EXPECT_NE(styles->root_children[0].xml.find("lsdException"), std::string::npos);
  ASSERT_EQ(styles->root_attributes.size(), 2u);
  EXPECT_EQ(styles->root_attributes[1].name, "mc:Ignorable");

  auto empty = read_styles_part(styles_part("<w:docDefaults/>"));
  ASSERT_TRUE(empty.ok());
  ASSERT_TRUE(empty->doc_defaults);
  EXPECT_FALSE(empty->doc_defaults->run_properties || empty->doc_defaults->paragraph_properties);
}

TEST(StylesReader, Errors) {
  const auto repeated = [](std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:r=\"urn:other\">"
       "<w:style/></w:styles>",
       "invalid value: xmlns:r conflicts with the fixed style writer namespace"},
      {styles_part("<w:style><w:tblStylePr xmlns:r=\"urn:o\"><w:pPr/></w:tblStylePr></w:style>"),
       "invalid value: xmlns:r conflicts with the fixed style writer namespace"},
      {styles_part("<w:style><w:name w:val=\"a\"></w:style>"), ""},
      {styles_part("<w:style w:styleId=\"a\" w:styleId=\"b\"/>"), ""},
      // A repeated attribute fails the part wherever it stands: on a scalar child in its
      // usual form, on one kept as read, on a property container and inside it.
      {styles_part("<w:style><w:name w:val=\"a\" w:val=\"b\"/></w:style>"), ""},
      {styles_part("<w:style><w:name w:val=\"a\"w:x=\"1\"/></w:style>"), ""},
      {styles_part("<w:style><w:qFormat x=\"1\" x=\"2\"/></w:style>"), ""},
      {styles_part("<w:style><w:name x=\"1\" x=\"2\"></w:name></w:style>"), ""},
      {styles_part("<w:style><w:rPr x=\"1\" x=\"2\"><w:b/></w:rPr></w:style>"), ""},
      {styles_part("<w:style><w:pPr><w:jc w:val=\"left\" w:val=\"right\"/></w:pPr></w:style>"), ""},
      {styles_part("<w:style><w:aliases w:val=\"a\" w:val=\"b\"/></w:style>"), ""},
      // A value that does not decode fails the part, before a fault later in the tag.
      {styles_part("<w:style><w:name w:val=\"&bogus;\"/></w:style>"), ""},
      {styles_part("<w:style><w:qFormat w:val=\"&#1;\"/></w:style>"), ""},
      {styles_part("<w:style><w:name w:val=\"&bogus;\" x=\"1\" x=\"2\"/></w:style>"),
       "XML error: unknown entity &bogus; at byte 0"},
      // Faults inside a kept root child, as reading it through meets them.
      {styles_part("<w:latentStyles><w:x></w:y></w:latentStyles>"),
       "XML error: mismatched end tag: expected </w:x>, found </w:y> at byte 180"},
      {styles_part("<w:latentStyles><w:x w:v=\"a/></w:latentStyles>"), "XML error: unclosed quoted value at byte 175"},
      {std::string(kStylesRootOpen) + "<w:latentStyles><w:x/><", "XML error: unclosed tag at byte 181"},
      {std::string(kStylesRootOpen) + "<w:latentStyles><w:x/></w:latentStyles", "XML error: unclosed tag at byte 181"},
      {styles_part("<w:latentStyles>" + repeated("<w:x>", 1100) + repeated("</w:x>", 1100) + "</w:latentStyles>"),
       "XML error: element nesting deeper than 1024 at byte 5285"},
      // A style that rebinds r itself, after styles that do not.
      {styles_part("<w:style/><w:style xmlns:r=\"urn:o\"/>"),
       "invalid value: xmlns:r conflicts with the fixed style writer namespace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto styles = read_styles_part(c.bytes);
    ASSERT_FALSE(styles.ok());
    if (!c.text.empty()) {
      EXPECT_EQ(styles.error().to_string(), c.text);
    }
  }
}

TEST(StyleChildRank, WordNamesOnly) {
  const WordPrefixScope w{"w"};
  const WordPrefixScope w_and_default{"w", ""};
  const WordPrefixScope with_record{make_binding_record("x", "urn:x"), "w"};
  const struct {
    std::string_view qname;
    const WordPrefixScope& scope;
    uint8_t rank;
  } cases[] = {
      {"w:name", w, style_rank::kName},
      {"w:tblStylePr", w, style_rank::kTblStylePr},
      {"w:rsid", with_record, style_rank::kRsid},
      {"pPr", w_and_default, style_rank::kPPr},
      {"pPr", w, style_rank::kOther},
      {":pPr", w_and_default, style_rank::kPPr},
      {"x:pPr", with_record, style_rank::kOther},
      {"w:w:pPr", w, style_rank::kOther},
      {"w:unknown", w, style_rank::kOther},
      {"w:", w, style_rank::kOther},
      {"", w_and_default, style_rank::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qname);
    EXPECT_EQ(style_child_rank(c.qname, c.scope), c.rank);
  }
}

TEST(StyleChain, FollowsBasedOnAndStopsOnLoops) {
  CT_Styles styles;
  auto add = [&](std::string id, std::optional<std::string> based_on) {
    CT_Style s;
    s.style_id = std::move(id);
    s.based_on = std::move(based_on);
    styles.styles.push_back(std::move(s));
  };
  add("A", "B");
  add("B", "C");
  add("C", "A");  // loops back
  add("D", "Missing");
  add("E", "E");  // based on itself
  EXPECT_EQ(style_chain(styles, "A"), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(style_chain(styles, "C"), (std::vector<size_t>{2, 0, 1}));
  EXPECT_EQ(style_chain(styles, "D"), (std::vector<size_t>{3}));
  EXPECT_EQ(style_chain(styles, "E"), (std::vector<size_t>{4}));
  EXPECT_TRUE(style_chain(styles, "Z").empty());
}

}  // namespace styles_test
}  // namespace tavro::oxml
