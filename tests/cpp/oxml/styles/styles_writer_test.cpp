// The styles part writer: the output form, scalar children from the model and from kept
// sources, ordering of retained children, table properties and overrides, and the root
// children that survive a write.
#include "oxml/styles/styles_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "styles_test_util.h"

#include "oxml/styles/styles.h"
#include "xml/well_formedness.h"

namespace tavro::oxml {
namespace styles_writer_test {


// The body goes inside the root that styles_part adds, so it may hold any children of w:styles but
// not the root itself. A failed read records a non-fatal failure and gives an empty set, which is
// why the table-driven tests assert the style count before they index the first style.
CT_Styles read(std::string_view body) {
  auto styles = read_styles_part(styles_part(body));
  EXPECT_TRUE(styles.ok()) << styles.error().to_string();
  return styles.ok() ? *styles : CT_Styles{};
}

// On a refused write this records the failure and returns an empty string, so callers can go on
// comparing text. Tests that expect a refusal call write_styles_part directly.
std::string write(const CT_Styles& styles) {
  auto out = write_styles_part(styles);
  EXPECT_TRUE(out.ok()) << out.error().to_string();
  return out.ok() ? *out : std::string();
}

// The text between the style's start tag and its end tag, without line breaks and
// indentation, for comparing children.
std::string children_of_first_style(const std::string& written) {
  // The trailing space keeps the search from stopping at the root tag, since "<w:styles" begins
  // with the same letters. It also means the style must have at least one attribute to be found
  // here.
  size_t b = written.find("<w:style ");
  // Moves to the first character after the start tag. For the empty text of a failed write both
  // searches miss, npos + 1 wraps to 0, and the result is an empty string.
  b = written.find('>', b) + 1;
  size_t e = written.find("</w:style>", b);
  std::string out;
  // Line breaks go first, so that the indentation after them ends up directly behind the '>' of
  // the previous tag, where the next loop looks for it.
  for (char c : written.substr(b, e - b))
    if (c != '\n') out += c;
  std::string squeezed;
  // A space is dropped when the start, a '>' or a space stands before it and the end, a '<' or a
  // space comes after it. In "<a/>  <b/>" both spaces go, the first for its '>' and following
  // space, the second for its preceding space and '<'. The space in "<w:name w:val" stays because
  // neither neighbour qualifies. Neighbours are read from out, not squeezed, so earlier removals
  // don't change the decision.
  for (size_t i = 0; i < out.size(); ++i)
    if (!(out[i] == ' ' && (i + 1 == out.size() || out[i + 1] == ' ' || out[i + 1] == '<') &&
          (i == 0 || out[i - 1] == '>' || out[i - 1] == ' ')))
      squeezed += out[i];
  return squeezed;
}

// With no defaults and no styles the root is still written as a start and an end tag, with both
// bindings, one line break between them and none after the end.
TEST(StylesWriter, EmptySet) {
  EXPECT_EQ(write(CT_Styles{}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + std::string(kStylesRootOpen) +
                "\n</w:styles>");
}

// An empty but set style id is written as an empty attribute, and a false flag as w:val="0" rather
// than left out, while a true flag becomes the bare element. The type is not set here, so
// "paragraph" comes from the model's default. The members are assigned in a different order from
// the expected children, so the order comes from the writer.
TEST(StylesWriter, StyleTagAndModelledChildren) {
  CT_Style s;
  s.style_id = "";
  s.hidden = false;
  s.semi_hidden = true;
  s.priority = 9;
  s.based_on = "Normal";
  CT_Styles styles;
  styles.styles.push_back(s);
  const std::string out = write(styles);
  EXPECT_NE(out.find("<w:style w:type=\"paragraph\" w:styleId=\"\">"), std::string::npos) << out;
  EXPECT_EQ(children_of_first_style(out),
            "<w:basedOn w:val=\"Normal\"/><w:hidden w:val=\"0\"/><w:uiPriority w:val=\"9\"/><w:semiHidden/>");
}

// The w:style tag of a read style, rewritten after an edit (or none): what was read goes
// back, nothing the source lacked is added.
TEST(StylesWriter, StyleTagAsRead) {
  struct Case {
    std::string_view tag;
    void (*edit)(CT_Style&);
    std::string_view want;
  };
  // The attributes come out as type, styleId, default whatever their order in the source: case A
  // has w:default before w:styleId and gets it back after. The spelling of a value survives while
  // the value itself is unedited, so "true" stays in case D although the name changes. Setting the
  // default flag to false removes the attribute, and setting it to true over "off" gives "1".
  const Case cases[] = {
      // Former bugs: "on" read as false and dropped; w:styleId and w:type added.
      {"<w:style w:type=\"paragraph\" w:default=\"on\" w:styleId=\"A\">", [](CT_Style&) {},
       "<w:style w:type=\"paragraph\" w:styleId=\"A\" w:default=\"on\">"},
      {"<w:style w:type=\"character\">", [](CT_Style&) {}, "<w:style w:type=\"character\">"},
      {"<w:style w:styleId=\"B\">", [](CT_Style&) {}, "<w:style w:styleId=\"B\">"},
      {"<w:style w:default=\"0\" w:styleId=\"C\">", [](CT_Style&) {},
       "<w:style w:styleId=\"C\" w:default=\"0\">"},
      {"<w:style w:default=\"true\" w:styleId=\"D\">", [](CT_Style& s) { s.name = "n"; },
       "<w:style w:styleId=\"D\" w:default=\"true\">"},
      // Edited values are written in the writer's form.
      {"<w:style w:default=\"on\" w:styleId=\"E\">", [](CT_Style& s) { s.is_default = false; },
       "<w:style w:styleId=\"E\">"},
      {"<w:style w:default=\"off\">", [](CT_Style& s) { s.is_default = true; },
       "<w:style w:default=\"1\">"},
      {"<w:style>", [](CT_Style& s) { s.style_id = "F"; s.style_type = ST_StyleType::Table; },
       "<w:style w:type=\"table\" w:styleId=\"F\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    CT_Styles styles = read(std::string(c.tag) + "</w:style>");
    ASSERT_EQ(styles.styles.size(), 1u);
    c.edit(styles.styles[0]);
    const std::string out = write(styles);
    // Each wanted text ends with '>', so an attribute added behind the expected ones makes the
    // search fail.
    EXPECT_NE(out.find(c.want), std::string::npos) << out;
  }
}

TEST(StylesWriter, KeptSourcesFollowTheModel) {
  struct Case {
    std::string_view child;
    void (*edit)(CT_Style&);
    std::string_view want;
  };
  // An unedited child returns exactly as spelled, including a separate end tag, "+9" or "009", and
  // unknown attributes. An edit replaces just the w:val text: quick_format = false turns "true"
  // into "0" and leaves w:custom alone. With two w:name elements, an edited name goes into the
  // first, with its w:x="1", and the second is dropped. Resetting the name removes the element.
  const Case cases[] = {
      {"<w:name w:val=\"Body\"></w:name>", [](CT_Style&) {}, "<w:name w:val=\"Body\"></w:name>"},
      {"<w:name w:val=\"Body\"></w:name>", [](CT_Style& s) { s.name = "Text"; },
       "<w:name w:val=\"Text\"></w:name>"},
      {"<w:qFormat w:val=\"true\" w:custom=\"x\"/>", [](CT_Style&) {}, "<w:qFormat w:val=\"true\" w:custom=\"x\"/>"},
      {"<w:qFormat w:val=\"true\" w:custom=\"x\"/>", [](CT_Style& s) { s.quick_format = false; },
       "<w:qFormat w:val=\"0\" w:custom=\"x\"/>"},
      {"<w:uiPriority w:val=\"+9\" w:x=\"1\"/>", [](CT_Style&) {}, "<w:uiPriority w:val=\"+9\" w:x=\"1\"/>"},
      {"<w:uiPriority w:val=\"009\" w:x=\"1\"/>", [](CT_Style&) {}, "<w:uiPriority w:val=\"009\" w:x=\"1\"/>"},
      {"<w:uiPriority w:val=\"9\" w:x=\"1\"/>", [](CT_Style& s) { s.priority = 10; },
       "<w:uiPriority w:val=\"10\" w:x=\"1\"/>"},
      {"<w:name w:val=\"a\" w:x=\"1\"/><w:name w:val=\"b\" w:x=\"2\"/>", [](CT_Style& s) { s.name = "c"; },
       "<w:name w:val=\"c\" w:x=\"1\"/>"},
      {"<w:name w:val=\"a\" w:x=\"1\"/>", [](CT_Style& s) { s.name.reset(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    CT_Styles styles = read("<w:style w:styleId=\"S\">" + std::string(c.child) + "</w:style>");
    ASSERT_EQ(styles.styles.size(), 1u);
    c.edit(styles.styles[0]);
    // The whole content is compared, not searched, so a duplicate or leftover child fails the
    // case.
    EXPECT_EQ(children_of_first_style(write(styles)), c.want);
  }
}

// Each text of `order` is found in `got`, in that order.
void expect_in_order(const std::string& got, std::initializer_list<std::string_view> order) {
  // Searching resumes behind the last match, so a text listed twice needs two occurrences. Other
  // content may stand in between; absence has to be checked separately.
  size_t at = 0;
  for (std::string_view o : order) {
    const size_t next = got.find(o, at);
    // The assertion returns from this helper alone; the calling test carries on with its next
    // statement.
    ASSERT_NE(next, std::string::npos) << o << " after " << at << " in " << got;
    at = next + o.size();
  }
}

TEST(StylesWriter, ChildrenKeepTheirSourceOrder) {
  // The order is deliberately far from the schema's: w:rPr precedes w:basedOn and w:name comes
  // late. There are two w:pPr elements, an empty one and one with w:jc, and an extension element
  // whose prefix is bound on the style tag.
  CT_Styles styles = read(
      "<w:style w:type=\"table\" xmlns:x=\"urn:x\"><x:ext/><w:pPr/><w:rsid w:val=\"1\"/>"
      "<w:rPr><w:sz w:val=\"20\"/><w:b/></w:rPr><w:basedOn w:val=\"B\"/><w:aliases w:val=\"al\"/>"
      "<w:name w:val=\"N\"/><w:pPr><w:jc w:val=\"left\"/></w:pPr>"
      "<w:tblStylePr w:type=\"band1Vert\"><w:tcPr><w:noWrap/></w:tcPr></w:tblStylePr><w:uiPriority w:val=\"5\"/>"
      "</w:style>");
  const std::string as_read = write(styles);
  // Unchanged, w:rPr keeps its children out of the canonical order too.
  expect_in_order(children_of_first_style(as_read),
                  {"<x:ext", "<w:pPr/>", "<w:rsid", "<w:rPr><w:sz w:val=\"20\"/><w:b/></w:rPr>", "<w:basedOn",
                   "<w:aliases", "<w:name ", "<w:pPr><w:jc", "<w:tblStylePr", "<w:uiPriority"});
  ASSERT_TRUE(read_styles_part(as_read));
  // Writing is stable: reading the output and writing it again must give the same bytes.
  EXPECT_EQ(write(*read_styles_part(as_read)), as_read);

  // Edited children are written from the model where they stood.
  CT_Style& s = styles.styles[0];
  s.name = "M";
  s.run_properties->italic = true;
  s.paragraph_properties->jc.reset();
  // The paragraph properties belong to the second w:pPr. After the edit the empty one is expected
  // back untouched in its place, and w:keepNext appears where w:jc stood.
  s.paragraph_properties->keep_next = true;
  const std::string edited = children_of_first_style(write(styles));
  expect_in_order(edited, {"<x:ext", "<w:pPr/>", "<w:rsid", "<w:rPr>", "<w:i/>", "</w:rPr>", "<w:basedOn",
                           "<w:aliases", "<w:name w:val=\"M\"/>", "<w:pPr><w:keepNext/></w:pPr>", "<w:tblStylePr",
                           "<w:uiPriority"});
  // The ordered search tolerates extra content, so a w:jc left elsewhere in the style would slip
  // past it.
  EXPECT_EQ(edited.find("<w:jc"), std::string::npos) << edited;
}

// A child added in memory follows the last child whose rank is not above its own, or
// comes first; a style built in memory is written in schema order.
TEST(StylesWriter, AddedChildrenTakeTheirSchemaPlace) {
  // In the first case w:name is the last child ranked at or below w:basedOn, so w:basedOn lands
  // behind it although w:rPr comes earlier. In the third, w:uiPriority goes between w:name and
  // w:rPr. In the fourth nothing ranks low enough, so w:name comes first.
  const struct {
    const char* source;
    std::function<void(CT_Style&)> edit;
    // The lists are brace-initialised in place, so their backing arrays live as long as cases.
    // Copying such a list elsewhere would not copy its elements.
    std::initializer_list<std::string_view> order;
  } cases[] = {
      {"<w:rPr><w:b/></w:rPr><w:name w:val=\"N\"/>", [](CT_Style& s) { s.based_on = "B"; },
       {"<w:rPr>", "<w:name ", "<w:basedOn w:val=\"B\"/>"}},
      {"<w:rPr><w:b/></w:rPr><w:name w:val=\"N\"/>", [](CT_Style& s) {
         s.paragraph_properties.emplace();
         s.paragraph_properties->keep_next = true;
       },
       {"<w:rPr>", "<w:name ", "<w:pPr>"}},
      {"<w:name w:val=\"N\"/><w:rPr><w:b/></w:rPr>", [](CT_Style& s) { s.priority = 3; },
       {"<w:name ", "<w:uiPriority w:val=\"3\"/>", "<w:rPr>"}},
      {"<w:rPr><w:b/></w:rPr>", [](CT_Style& s) { s.name = "N"; }, {"<w:name w:val=\"N\"/>", "<w:rPr>"}},
      {"<w:basedOn w:val=\"B\"/><w:name w:val=\"N\"/>",
       [](CT_Style& s) { s.retained_children.push_back({style_rank::kAliases, "<w:aliases w:val=\"a\"/>", {}}); },
       {"<w:basedOn ", "<w:name ", "<w:aliases "}},
      {"", [](CT_Style& s) {
         s.run_properties.emplace();
         s.run_properties->bold = true;
         s.name = "N";
         // Pushed before w:rsid but expected last: the rank decides the place, not the order of
         // insertion.
         s.retained_children.push_back({style_rank::kOther, "<x:y xmlns:x=\"urn:x\"/>", {}});
         s.retained_children.push_back({style_rank::kRsid, "<w:rsid w:val=\"1\"/>", {}});
         s.hidden = true;
       },
       {"<w:name ", "<w:hidden/>", "<w:rsid ", "<w:rPr>", "<x:y "}},
  };
  for (const auto& c : cases) {
    CT_Styles styles = read(std::string("<w:style w:styleId=\"S\">") + c.source + "</w:style>");
    ASSERT_EQ(styles.styles.size(), 1u);
    c.edit(styles.styles[0]);
    const std::string written = write(styles);
    SCOPED_TRACE(c.source);
    expect_in_order(children_of_first_style(written), c.order);
    // The ordered search sees fragments; this checks that the complete part still parses.
    EXPECT_TRUE(xml::check_xml_well_formed(written));
  }
}

TEST(StylesWriter, TableProperties) {
  // The unknown attribute w:x and the unknown child w:foo show whether unedited table properties
  // come back from their source text.
  const std::string_view tblpr = "<w:tblPr><w:tblStyle w:val=\"T\" w:x=\"y\"/><w:foo w:a=\"b\"/></w:tblPr>";
  CT_Styles styles = read("<w:style w:type=\"table\">" + std::string(tblpr) + "</w:style>");
  EXPECT_EQ(children_of_first_style(write(styles)), tblpr);
  styles.styles[0].table_properties->style_id = "U";
  EXPECT_NE(children_of_first_style(write(styles)), tblpr);
}

TEST(StylesWriter, TableStyleOverrides) {
  // The groups stand in the order rPr, tcPr, trPr, pPr, so a rebuild from the model is visible as
  // a change of order.
  const std::string_view overrides =
      "<w:tblStylePr w:type=\"firstRow\" w:x=\"1\"><w:rPr><w:b/></w:rPr><w:tcPr><w:noWrap/></w:tcPr>"
      "<w:trPr><w:cantSplit/></w:trPr><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:tblStylePr>";
  CT_Styles styles = read("<w:style w:type=\"table\">" + std::string(overrides) + "</w:style>");
  EXPECT_EQ(children_of_first_style(write(styles)), overrides);

  // One edited property causes the whole override to be rebuilt: the groups move to pPr, rPr,
  // trPr, tcPr, while the unknown w:x on the tag is kept.
  styles.styles[0].table_style_overrides[0].paragraph_properties->jc = ST_Jc::Right;
  const std::string rebuilt = children_of_first_style(write(styles));
  EXPECT_EQ(rebuilt,
            "<w:tblStylePr w:type=\"firstRow\" w:x=\"1\"><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:rPr><w:b/></w:rPr>"
            "<w:trPr><w:cantSplit/></w:trPr><w:tcPr><w:noWrap/></w:tcPr></w:tblStylePr>");

  // An override without a w:type is written with an empty one, even though nothing was edited.
  CT_Styles untyped = read("<w:style w:type=\"table\"><w:tblStylePr><w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>");
  EXPECT_EQ(children_of_first_style(write(untyped)), "<w:tblStylePr w:type=\"\"><w:rPr><w:b/></w:rPr></w:tblStylePr>");

  // What the reader made of the kept text holds only for that text: kept text replaced
  // under unchanged properties is read again, and the modelled properties win over it.
  CT_Styles replaced = read("<w:style w:type=\"table\">" + std::string(overrides) + "</w:style>");
  // The new text says left and has no w:tcPr, while the model still holds center and noWrap. The
  // output takes both from the model. The w:rPr and w:trPr of the first text are gone with it.
  replaced.styles[0].table_style_overrides[0].xml =
      "<w:tblStylePr w:type=\"firstRow\" w:x=\"1\"><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:tblStylePr>";
  EXPECT_EQ(children_of_first_style(write(replaced)),
            "<w:tblStylePr w:type=\"firstRow\" w:x=\"1\"><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
            "<w:tcPr><w:noWrap/></w:tcPr></w:tblStylePr>");
}

// Former bug: everything outside the defaults and the styles was lost on a write.
TEST(StylesWriter, RootAttributesAndChildrenSurvive) {
  // The root is spelled out here because styles_part offers no way to add namespaces or
  // mc:Ignorable. The w:foo between the two styles tests that an unknown root child keeps its
  // position among them.
  const std::string source =
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\">"
      "<w:docDefaults/><w:latentStyles w:defQFormat=\"0\"><w:lsdException w:name=\"Normal\" w14:x=\"1\"/>"
      "</w:latentStyles><w:style w:styleId=\"A\"/><w:foo/><w:style w:styleId=\"B\"/></w:styles>";
  auto styles = read_styles_part(source);
  ASSERT_TRUE(styles.ok()) << styles.error().to_string();
  const std::string out = write(*styles);
  EXPECT_TRUE(xml::check_xml_well_formed(out).ok()) << out;
  const size_t latent = out.find("<w:latentStyles"), a = out.find("w:styleId=\"A\""), foo = out.find("<w:foo/>"),
               b = out.find("w:styleId=\"B\"");
  // npos is the largest size_t, so without this check a missing w:latentStyles would satisfy the
  // next comparison.
  ASSERT_NE(latent, std::string::npos);
  EXPECT_LT(out.find("<w:docDefaults"), latent);
  EXPECT_LT(latent, a);
  EXPECT_LT(a, foo);
  EXPECT_LT(foo, b);
  EXPECT_NE(out.find("mc:Ignorable=\"w14\""), std::string::npos);
  auto again = read_styles_part(out);
  ASSERT_TRUE(again.ok());
  // Equal models show that nothing was lost in meaning, and the second write that the text has
  // settled after one pass.
  EXPECT_EQ(*again, *styles);
  EXPECT_EQ(write(*again), out);
}

// Former bug: a value holding a character XML 1.0 forbids lost it without a word.
TEST(StylesWriter, RefusesForbiddenCharacters) {
  CT_Styles styles;
  CT_Style s;
  // A hex escape takes in all hex digits that follow, so \x01 must stay at the end of the literal
  // or be split from such a digit.
  s.style_id = "a\x01";
  styles.styles.push_back(s);
  auto out = write_styles_part(styles);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+0001, a character XML 1.0 does not allow");
  // A kept source rewritten with an edited value refuses it as well.
  CT_Styles kept = read("<w:style w:styleId=\"S\"><w:name w:val=\"n\" w:x=\"1\"/></w:style>");
  // The w:x attribute gives this name a source worth keeping, so the new value goes through the
  // rewriting of kept text rather than plain output from the model.
  kept.styles.at(0).name = "b\x01";
  EXPECT_FALSE(write_styles_part(kept).ok());
}

}  // namespace styles_writer_test
}  // namespace tavro::oxml
