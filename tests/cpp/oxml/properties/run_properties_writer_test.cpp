// Tests of src/oxml/properties/run_properties_writer.cpp.
#include "oxml/properties/run_properties_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace run_properties_writer_test {

std::string written(const CT_RPr& p, const std::optional<std::string>& ns = std::nullopt) {
  std::string out;
  xml::Writer w(out);
  auto r = write_run_properties(w, p, ns);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return out;
}

CT_RPr read(std::string_view xml) {
  auto r = parse_run_properties_fragment(xml, {"w"}, {});
  EXPECT_TRUE(r) << xml;
  return r ? *r : CT_RPr{};
}

TEST(WriteRunProperties, ModelledValues) {
  CT_RPr color_only_theme;
  color_only_theme.color_theme = "accent1";
  CT_RPr negative;
  negative.spacing = Twips{-20};
  negative.sz = HalfPoint{24};
  negative.position = 0;
  negative.kern = HalfPoint{0};
  CT_RPr lang_extra;
  lang_extra.language_extra_attributes = {{"w14:x", "1"}};
  CT_RPr bold_false;
  bold_false.bold = false;
  bold_false.italic = true;
  struct Case {
    const char* what;
    CT_RPr model;
    std::string_view out;
  };
  const Case cases[] = {
      {"empty writes nothing", CT_RPr{}, ""},
      // Former bug: the theme colour was lost.
      {"theme colour without colour", color_only_theme, "<w:rPr><w:color w:themeColor=\"accent1\"/></w:rPr>"},
      {"signed numbers and zero", negative,
       "<w:rPr><w:spacing w:val=\"-20\"/><w:kern w:val=\"0\"/><w:position w:val=\"0\"/><w:sz w:val=\"24\"/></w:rPr>"},
      {"only extra language attributes", lang_extra, "<w:rPr><w:lang w14:x=\"1\"/></w:rPr>"},
      {"false is w:val false, true is bare", bold_false, "<w:rPr><w:b w:val=\"false\"/><w:i/></w:rPr>"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.model), c.out) << c.what;
}

TEST(WriteRunProperties, SourceOrderKeptWhileTheSameChildrenAreWritten) {
  const std::string_view reversed =
      "<w:rPr><w:lang w:val=\"en\"/><w:rtl/><w:vertAlign w:val=\"superscript\"/><w:shd w:val=\"clear\" "
      "w:fill=\"FF0000\"/><w:u w:val=\"double\"/><w:highlight w:val=\"yellow\"/><w:szCs w:val=\"20\"/>"
      "<w:sz w:val=\"22\"/><w:position w:val=\"2\"/><w:kern w:val=\"32\"/><w:w w:val=\"90\"/>"
      "<w:spacing w:val=\"5\"/><w:color "
      "w:val=\"00FF00\" w:themeColor=\"accent2\"/><w:vanish/><w:dstrike/><w:strike/><w:smallCaps/><w:caps/>"
      "<w:iCs/><w:i/><w:bCs/><w:b/><w:rFonts w:ascii=\"A\" w:cs=\"C\"/><w:rStyle w:val=\"S\"/></w:rPr>";
  CT_RPr p = read(reversed);
  EXPECT_EQ(written(p), reversed);
  // Another value of a child that is there keeps the order too.
  p.sz = HalfPoint{30};
  std::string edited(reversed);
  edited.replace(edited.find("\"22\""), 4, "\"30\"");
  EXPECT_EQ(written(p), edited);
  // A child added or removed leaves the source's order: schema order stands.
  p.rtl.reset();
  EXPECT_EQ(written(p),
            "<w:rPr><w:rStyle w:val=\"S\"/><w:rFonts w:ascii=\"A\" w:cs=\"C\"/><w:b/><w:bCs/><w:i/><w:iCs/>"
            "<w:caps/><w:smallCaps/><w:strike/><w:dstrike/><w:vanish/><w:color w:val=\"00FF00\" "
            "w:themeColor=\"accent2\"/><w:spacing w:val=\"5\"/><w:w w:val=\"90\"/><w:kern w:val=\"32\"/>"
            "<w:position w:val=\"2\"/><w:sz w:val=\"30\"/><w:szCs w:val=\"20\"/><w:highlight w:val=\"yellow\"/>"
            "<w:u w:val=\"double\"/>"
            "<w:shd w:val=\"clear\" w:fill=\"FF0000\"/><w:vertAlign w:val=\"superscript\"/>"
            "<w:lang w:val=\"en\"/></w:rPr>");
}

TEST(WriteRunProperties, RepeatedAndUnorderedChildrenComeBackAsRead) {
  const std::string_view cases[] = {
      "<w:rPr><w:b/><w:b/><w:bCs/></w:rPr>",
      "<w:rPr><w:iCs/><w:i/></w:rPr>",
      "<w:rPr><w:sz w:val=\"20\"/><w:b/><w:kern w:val=\"2\"/><w:sz w:val=\"20\"/></w:rPr>",
      "<w:rPr><w:b/><w14:glow xmlns:w14=\"urn:w14\"/><w:b/><w:bCs/></w:rPr>",
      "<w:rPr><w:lang w:val=\"en\"/><w:rStyle w:val=\"S\"/><w:lang w:val=\"en\"/></w:rPr>",
  };
  for (std::string_view in : cases) EXPECT_EQ(written(read(in)), in) << in;
  // More children than the reader's order holds in place: repeats all along, and one
  // out of order only past that.
  std::string repeats;
  for (int i = 0; i < 40; ++i) repeats += "<w:b/>";
  for (const std::string& in : {"<w:rPr>" + repeats + "<w:bCs/></w:rPr>",
                                "<w:rPr><w:i/>" + repeats + "<w:rStyle w:val=\"S\"/></w:rPr>"})
    EXPECT_EQ(written(read(in)), in) << in;

  // An edit reaches every copy of a repeated child, so that a reader taking either
  // one gets the edited value; a removed one takes its copies with it.
  CT_RPr p = read("<w:rPr><w:b/><w:b/><w:bCs/></w:rPr>");
  p.bold = false;
  EXPECT_EQ(written(p), "<w:rPr><w:b w:val=\"false\"/><w:b w:val=\"false\"/><w:bCs/></w:rPr>");
  p.bold.reset();
  EXPECT_EQ(written(p), "<w:rPr><w:bCs/></w:rPr>");
}

TEST(WriteRunProperties, WhatTheReaderKeptBeyondTheModelGoesBack) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"<w:rPr><w:u w:val=\"wavyHeavy\" w:color=\"FF0000\"/></w:rPr>",
       "<w:rPr><w:u w:val=\"wavyHeavy\" w:color=\"FF0000\"/></w:rPr>"},
      {"<w:rPr><w:rFonts w:hint=\"eastAsia\"/></w:rPr>", "<w:rPr><w:rFonts w:hint=\"eastAsia\"/></w:rPr>"},
      {"<w:rPr><w:kern w:val=\"2\"/></w:rPr>", "<w:rPr><w:kern w:val=\"2\"/></w:rPr>"},
      // Retained children between modelled ones stay where they stood.
      {"<w:rPr><w:w w:val=\"90\"/><w:kern w:val=\"14pt\"/><w:sz w:val=\"22\"/></w:rPr>",
       "<w:rPr><w:w w:val=\"90\"/><w:kern w:val=\"14pt\"/><w:sz w:val=\"22\"/></w:rPr>"},
      {"<w:rPr><w:u w:val=\"single\"/><w:effect w:val=\"shimmer\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>",
       "<w:rPr><w:u w:val=\"single\"/><w:effect w:val=\"shimmer\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>"},
      // A foreign attribute of w:rtl survives on the modelled element, with the
      // declaration its source copy was completed with.
      {"<w:rPr xmlns:x=\"urn:x\"><w:rtl x:a=\"1\"/></w:rPr>",
       "<w:rPr xmlns:x=\"urn:x\"><w:rtl x:a=\"1\" xmlns:x=\"urn:x\"/></w:rPr>"},
      // Former bugs: an attribute the source lacked was added (w:u w:val "single",
      // w:shd w:val "clear"), or the element was lost (w:color with a theme colour only).
      {"<w:rPr><w:u w:color=\"FF0000\"/></w:rPr>", "<w:rPr><w:u w:color=\"FF0000\"/></w:rPr>"},
      {"<w:rPr><w:u/></w:rPr>", "<w:rPr><w:u/></w:rPr>"},
      {"<w:rPr><w:color w:themeColor=\"accent1\" w:themeShade=\"BF\"/></w:rPr>",
       "<w:rPr><w:color w:themeColor=\"accent1\" w:themeShade=\"BF\"/></w:rPr>"},
      {"<w:rPr><w:shd w:fill=\"FF0000\"/></w:rPr>", "<w:rPr><w:shd w:fill=\"FF0000\"/></w:rPr>"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(read(c.in)), c.out) << c.in;
  // An edited underline is written with its value.
  CT_RPr u = read("<w:rPr><w:u w:color=\"FF0000\"/></w:rPr>");
  u.underline = ST_Underline::Double;
  EXPECT_EQ(written(u), "<w:rPr><w:u w:val=\"double\" w:color=\"FF0000\"/></w:rPr>");
  u.underline = ST_Underline::Single;
  EXPECT_EQ(written(u), "<w:rPr><w:u w:color=\"FF0000\"/></w:rPr>");
}

TEST(WriteRunProperties, RetainedChildrenAfterEdits) {
  CT_RPr p = read("<w:rPr><w:u w:val=\"single\"/><w:effect w:val=\"shimmer\"/><w:shd w:fill=\"FF0000\"/>"
                  "<w:vertAlign w:val=\"superscript\"/></w:rPr>");
  p.shading.reset();
  EXPECT_EQ(written(p),
            "<w:rPr><w:u w:val=\"single\"/><w:effect w:val=\"shimmer\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>");
  p.vert_align.reset();
  EXPECT_EQ(written(p), "<w:rPr><w:u w:val=\"single\"/><w:effect w:val=\"shimmer\"/></w:rPr>");

  // A retained child of an unknown name goes last, but before a w:rPrChange.
  CT_RPr q = read("<w:rPr><w:b/><w:x/></w:rPr>");
  q.change = CT_Revision{};
  q.change->raw_xml = "<w:rPrChange w:id=\"1\"/>";
  EXPECT_EQ(written(q), "<w:rPr><w:b/><w:x/><w:rPrChange w:id=\"1\"/></w:rPr>");

  // Lists that do not match go after the modelled children, before the change.
  q.revision_xml_positions.clear();
  EXPECT_EQ(written(q), "<w:rPr><w:b/><w:x/><w:rPrChange w:id=\"1\"/></w:rPr>");

  // The foreign attributes of w:rtl follow a false value; no w:rtl once cleared.
  CT_RPr r = read("<w:rPr xmlns:x=\"urn:x\"><w:rtl x:a=\"1\"/></w:rPr>");
  r.rtl = false;
  EXPECT_EQ(written(r), "<w:rPr xmlns:x=\"urn:x\"><w:rtl w:val=\"false\" x:a=\"1\" xmlns:x=\"urn:x\"/></w:rPr>");
  r.rtl.reset();
  EXPECT_EQ(written(r), "<w:rPr xmlns:x=\"urn:x\"></w:rPr>");

  // Bytes the reader took in a foreign attribute are not refused on the way out.
  CT_RPr odd = read("<w:rPr xmlns:x=\"urn:x\"><w:rtl x:a=\"\x86&amp;\"/></w:rPr>");
  EXPECT_EQ(written(odd), "<w:rPr xmlns:x=\"urn:x\"><w:rtl x:a=\"\x86&amp;\" xmlns:x=\"urn:x\"/></w:rPr>");
}

TEST(WriteRunProperties, RetainedFragmentsKeepTheirWordNamespace) {
  CT_RPr p;
  p.revision_xml = {"<w:kern w:val=\"2\"/>"};
  p.revision_xml_positions = {RetainedChildPosition{21, 0}};
  EXPECT_EQ(written(p, "urn:other"), "<w:rPr><w:kern w:val=\"2\" xmlns:w=\"urn:other\"/></w:rPr>");
  EXPECT_EQ(written(p), "<w:rPr><w:kern w:val=\"2\"/></w:rPr>");
}

}  // namespace run_properties_writer_test
}  // namespace tavro::oxml
