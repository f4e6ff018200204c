// Tests of src/oxml/properties/paragraph_properties_writer.cpp.
#include "oxml/properties/paragraph_properties_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace paragraph_properties_writer_test {

// Hands the Result back unchecked, so the shadowing case below can look at the error itself. When
// the write fails, TAVRO_TRY returns first and whatever had already reached `out` is dropped.
Result<std::string, xml::OxmlError> try_write(const CT_PPr& p) {
  std::string out;
  xml::Writer w(out);
  TAVRO_TRY(write_paragraph_properties(w, p));
  return out;
}

// For cases that must succeed. A failed write is recorded with its error text and then yields "",
// which is also the right output for an empty model, so only the expectation here tells the two
// apart.
std::string written(const CT_PPr& p) {
  auto r = try_write(p);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return r ? *r : "";
}

// Parses with "w" as the one prefix in scope for the Word namespace, which is why the literals
// below carry no xmlns declaration. After a recorded failure the caller goes on with an empty
// model.
CT_PPr read(std::string_view xml) {
  auto r = parse_paragraph_properties_fragment(xml, {"w"});
  EXPECT_TRUE(r) << xml << (r ? "" : r.error().to_string());
  return r ? *r : CT_PPr{};
}

// These models are built by hand and have no source order or kept fragments, so the output shows
// the writer's own order and spelling.
TEST(WriteParagraphProperties, ModelledValues) {
  CT_PPr rule_only;
  rule_only.line_rule = "auto";
  // Copied from the case above so that the two differ in one value: a line rule without a line
  // spacing writes nothing, and setting 240 brings out both attributes.
  CT_PPr line = rule_only;
  line.line_spacing = Twips{240};
  CT_PPr keep;
  // False is not the same as unset. It must be written as w:val="false", while true becomes the
  // bare element.
  keep.keep_next = false;
  keep.widow_control = true;
  CT_PPr autospacing;
  // Unlike the on/off elements above, this attribute spells false as "0".
  autospacing.before_autospacing = false;
  CT_PPr hanging;
  // The sign stays on w:firstLine; the value is not turned into a w:hanging of 360.
  hanging.ind_first_line = Twips{-360};
  CT_PPr empty_sets;
  // Sets that are present but empty still cause the w:pPr tags to be written, although neither set
  // writes an element. An untouched CT_PPr writes no text at all.
  empty_sets.borders = CT_PBdr{};
  empty_sets.tabs = CT_Tabs{};
  struct Case {
    const char* what;
    CT_PPr model;
    std::string_view out;
  };
  const Case cases[] = {
      {"empty writes nothing", CT_PPr{}, ""},
      {"a line rule alone writes nothing", rule_only, ""},
      {"line then rule", line, "<w:pPr><w:spacing w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"},
      {"on/off", keep, "<w:pPr><w:keepNext w:val=\"false\"/><w:widowControl/></w:pPr>"},
      {"autospacing 0", autospacing, "<w:pPr><w:spacing w:beforeAutospacing=\"0\"/></w:pPr>"},
      {"negative indentation", hanging, "<w:pPr><w:ind w:firstLine=\"-360\"/></w:pPr>"},
      {"empty border and tab sets", empty_sets, "<w:pPr></w:pPr>"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.model), c.out) << c.what;
}

TEST(WriteParagraphProperties, ReadThenWritten) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // Input and output differ in two cases only: border edges come back with top before bottom, and
  // tab attributes come back as val, pos, leader. Everything else must return byte for byte.
  const Case cases[] = {
      // Out of schema order, and nothing edited: as read.
      {"<w:pPr><w:jc w:val=\"center\"/><w:ind w:left=\"720\" w:hangingChars=\"1\"/><w:spacing w:after=\"0\"/>"
       "<w:pStyle w:val=\"H1\"/></w:pPr>",
       "<w:pPr><w:jc w:val=\"center\"/><w:ind w:left=\"720\" w:hangingChars=\"1\"/><w:spacing w:after=\"0\"/>"
       "<w:pStyle w:val=\"H1\"/></w:pPr>"},
      {"<w:pPr><w:jc w:val=\"justify\"/></w:pPr>", "<w:pPr><w:jc w:val=\"justify\"/></w:pPr>"},
      {"<w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"4\"/><w:top w:val=\"nil\"/></w:pBdr></w:pPr>",
       "<w:pPr><w:pBdr><w:top w:val=\"nil\"/><w:bottom w:val=\"single\" w:sz=\"4\"/></w:pBdr></w:pPr>"},
      // Former bugs: a border edge, shading or tab stop without w:val gained one.
      {"<w:pPr><w:tabs><w:tab w:pos=\"720\"/><w:tab w:val=\"left\"/></w:tabs></w:pPr>",
       "<w:pPr><w:tabs><w:tab w:pos=\"720\"/><w:tab w:val=\"left\"/></w:tabs></w:pPr>"},
      {"<w:pPr><w:pBdr><w:top w:sz=\"4\" w:color=\"auto\"/></w:pBdr><w:shd w:fill=\"EEEEEE\"/></w:pPr>",
       "<w:pPr><w:pBdr><w:top w:sz=\"4\" w:color=\"auto\"/></w:pBdr><w:shd w:fill=\"EEEEEE\"/></w:pPr>"},
      {"<w:pPr><w:tabs><w:tab w:val=\"left\" w:leader=\"dot\" w:pos=\"720\"/></w:tabs></w:pPr>",
       "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\" w:leader=\"dot\"/></w:tabs></w:pPr>"},
      {"<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr>",
       "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr>"},
      // Retained children at their slots, around and between the modelled ones.
      {"<w:pPr><w:snapToGrid w:val=\"0\"/></w:pPr>", "<w:pPr><w:snapToGrid w:val=\"0\"/></w:pPr>"},
      {"<w:pPr><w:pStyle w:val=\"A\"/><w:kinsoku/><w:spacing w:after=\"1\"/><w:x/></w:pPr>",
       "<w:pPr><w:pStyle w:val=\"A\"/><w:kinsoku/><w:spacing w:after=\"1\"/><w:x/></w:pPr>"},
      {"<w:pPr><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w=\"1\" w:h=\"2\"/></w:sectPr></w:pPr>",
       "<w:pPr><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w=\"1\" w:h=\"2\"/></w:sectPr></w:pPr>"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(read(c.in)), c.out) << c.in;
}

TEST(WriteParagraphProperties, SourceOrderKeptWhileTheSameChildrenAreWritten) {
  const std::string_view in =
      "<w:pPr><w:jc w:val=\"center\"/><w:kinsoku/><w:pStyle w:val=\"A\"/><w:rPr><w:iCs/><w:i/></w:rPr></w:pPr>";
  CT_PPr p = read(in);
  EXPECT_EQ(written(p), in);
  // Adds a child the source did not have, so the recorded order no longer fits and the children
  // fall back to schema order, with w:kinsoku between its neighbours. The w:rPr was not edited and
  // keeps w:iCs before w:i.
  p.keep_next = true;
  EXPECT_EQ(written(p),
            "<w:pPr><w:pStyle w:val=\"A\"/><w:keepNext/><w:kinsoku/><w:jc w:val=\"center\"/>"
            "<w:rPr><w:iCs/><w:i/></w:rPr></w:pPr>");
  // A repeat written exactly as the child before it comes back, edited with it.
  const std::string_view repeated = "<w:pPr><w:jc w:val=\"left\"/><w:x/><w:jc w:val=\"left\"/></w:pPr>";
  CT_PPr q = read(repeated);
  EXPECT_EQ(written(q), repeated);
  // The model holds one value for both w:jc elements, so a single edit has to show in both places,
  // still on either side of w:x.
  q.jc = ST_Jc::Right;
  EXPECT_EQ(written(q), "<w:pPr><w:jc w:val=\"right\"/><w:x/><w:jc w:val=\"right\"/></w:pPr>");
}

TEST(WriteParagraphProperties, NumberingReference) {
  // An edited level is written into its kept source; a cleared plain one drops it.
  CT_PPr p = read("<w:pPr><w:numPr><w:ilvl w:val=\"2\" w:x=\"1\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr>");
  p.num_ilvl = 3;
  EXPECT_EQ(written(p), "<w:pPr><w:numPr><w:ilvl w:val=\"3\" w:x=\"1\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr>");

  // Clearing the level removes only w:val. The element stays because it still carries w:x.
  p.num_ilvl.reset();
  EXPECT_EQ(written(p), "<w:pPr><w:numPr><w:ilvl w:x=\"1\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr>");
  // With no other attribute to carry, the cleared w:ilvl goes, and the w:numPr goes with it.
  CT_PPr plain = read("<w:pPr><w:numPr><w:ilvl w:val=\"2\"/></w:numPr></w:pPr>");
  plain.num_ilvl.reset();
  EXPECT_EQ(written(plain), "<w:pPr></w:pPr>");
  plain.num_ilvl = 2;
  EXPECT_EQ(written(plain), "<w:pPr><w:numPr><w:ilvl w:val=\"2\"/></w:numPr></w:pPr>");

  // Kept attribute values are as written; a quote inside one is escaped again.
  CT_PPr quoted;
  quoted.num_id = 1;
  // The quote has to become &quot; to stay inside the attribute, but the existing &amp; must not
  // turn into &amp;amp;.
  quoted.num_pr_extra_attributes = {{"w:x", "a\"b&amp;"}};
  EXPECT_EQ(written(quoted), "<w:pPr><w:numPr w:x=\"a&quot;b&amp;\"><w:numId w:val=\"1\"/></w:numPr></w:pPr>");

  CT_PPr shadow;
  shadow.num_id = 1;
  // Binding w to another namespace on w:numPr would move the w:numId written inside it out of the
  // Word namespace, so the writer refuses. The same declaration with the Word namespace changes
  // nothing and passes.
  shadow.num_pr_extra_attributes = {{"xmlns:w", "urn:other"}};
  auto r = try_write(shadow);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "invalid value: w:numPr shadows the Word namespace");
  shadow.num_pr_extra_attributes = {{"xmlns:w", std::string(kWordMainNamespace)}};
  EXPECT_TRUE(try_write(shadow));
}

TEST(WriteParagraphProperties, RetainedChildrenAndTheChange) {
  CT_PPr p = read("<w:pPr><w:jc w:val=\"left\"/><w:foo/></w:pPr>");
  p.change = CT_Revision{};
  // The change is written from its raw text and comes last, even after the retained w:foo that
  // ended the source.
  p.change->raw_xml = "<w:pPrChange w:id=\"1\"/>";
  EXPECT_EQ(written(p), "<w:pPr><w:jc w:val=\"left\"/><w:foo/><w:pPrChange w:id=\"1\"/></w:pPr>");
  // Without positions the retained children follow w:sectPr, before the change.
  p.revision_xml_positions.clear();
  // A default section still writes its start and end tags, which gives w:foo something to follow.
  p.sect_pr = CT_SectPr{};
  EXPECT_EQ(written(p), "<w:pPr><w:jc w:val=\"left\"/><w:sectPr></w:sectPr><w:foo/><w:pPrChange w:id=\"1\"/></w:pPr>");
}

}  // namespace paragraph_properties_writer_test
}  // namespace tavro::oxml
