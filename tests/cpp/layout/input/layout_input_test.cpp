/*
 * Opens small DOCX fixtures and checks the layout input built from them: the headers and footers
 * in use, pictures, links, charts, settings and theme. Stories and their pictures are looked up by
 * relationship id, so the ids in the fixtures tie the body XML, the relationships and the
 * expectations together. A large part of the tests concerns section references, which the builder
 * completes from earlier sections and filters by the even-page setting. The others cover content
 * types, failed resources and the copying of long bodies.
 */
#include "layout/input/layout_input.h"

#include <gtest/gtest.h>

#include "layout/support/docx_fixture.h"

namespace layout_input_test {

using tavro::layout::build_layout_input;
using tavro::layout::ChartResource;
using tavro::layout::LayoutInput;
using tavro::layout::story_image_key;
using namespace tavro::layout::testing;

const std::string kMain = "/word/document.xml";
const std::string kHeaderType = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
const std::string kFooterType = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
// Begins with the eight-byte PNG signature, so the content type can be recognised from the bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

// The text goes into the XML unescaped, so callers must not pass markup characters.
std::string para(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Wraps references in section properties; an empty argument gives a section that refers to
// nothing.
std::string refs(const std::string& inner) { return "<w:sectPr>" + inner + "</w:sectPr>"; }
std::string header_ref(const std::string& type, const std::string& id) {
  return "<w:headerReference w:type=\"" + type + "\" r:id=\"" + id + "\"/>";
}
std::string footer_ref(const std::string& type, const std::string& id) {
  return "<w:footerReference w:type=\"" + type + "\" r:id=\"" + id + "\"/>";
}

// Two sections: the first refers to header rId10 and footer rId20, the second to a
// missing default header rId11 only.
DocxFixture two_sections() {
  DocxFixture f;
  // The first section ends with the properties inside its last paragraph, while the final
  // section's properties stand directly in the body.
  f.body_xml = "<w:p><w:pPr>" + refs(header_ref("default", "rId10") + footer_ref("default", "rId20")) +
               "</w:pPr></w:p>" + para("second") + refs(header_ref("default", "rId11"));
  // header9.xml exists and has a relationship, but no section refers to it.
  f.parts = {{"/word/header1.xml", kHeaderType, story_xml(true, para("head"))},
             {"/word/footer1.xml", kFooterType, story_xml(false, para("foot"))},
             {"/word/header9.xml", kHeaderType, story_xml(true, para("unreferenced"))},
             {"/word/media/logo.png", "", kPng},
             {"/word/media/foot.png", "", kPng}};
  // Each entry gives the owning part, id, kind, target and target mode. Pictures belong to the
  // header or footer part rather than to the main document, which is why their keys need the
  // story's id as well.
  f.relationships = {{kMain, "rId10", "header", "header1.xml", ""},
                     {kMain, "rId11", "header", "missing.xml", ""},
                     {kMain, "rId19", "header", "header9.xml", ""},
                     {kMain, "rId20", "footer", "footer1.xml", ""},
                     {kMain, "rId30", "hyperlink", "https://example.org/a", "External"},
                     {kMain, "rId31", "hyperlink", "https://example.org/b", ""},
                     {kMain, "rId40", "chart", "charts/chart1.xml", "External"},
                     {kMain, "rId41", "chart", "charts/none.xml", ""},
                     {"/word/header1.xml", "rIdH", "image", "media/logo.png", ""},
                     {"/word/footer1.xml", "rIdF", "image", "media/foot.png", ""}};
  return f;
}

TEST(BuildLayoutInput, StoriesImagesLinksAndCharts) {
  LayoutInput input = build_layout_input(open_fixture(two_sections()));
  // Only rId10 is loaded: rId11 has no part behind it and rId19 is not used by a section.
  EXPECT_EQ(input.headers.size(), 1u);
  EXPECT_NE(input.header("rId10"), nullptr);
  EXPECT_EQ(input.header("rId19"), nullptr);  // referenced by no section
  EXPECT_NE(input.footer("rId20"), nullptr);
  // Pictures of footers are gathered just like those of headers.
  EXPECT_NE(input.image(story_image_key("rId10", "rIdH")), nullptr);
  EXPECT_NE(input.image(story_image_key("rId20", "rIdF")), nullptr);
  // One picture from the header and one from the footer; neither may be lost or listed twice.
  EXPECT_EQ(input.images.size(), 2u);
  EXPECT_EQ(input.image(story_image_key("rId10", "rIdH"))->content_type, "image/png");
  ASSERT_NE(input.hyperlink_target("rId30"), nullptr);
  EXPECT_EQ(*input.hyperlink_target("rId30"), "https://example.org/a");
  // rId31 has a web target too, but without the External mode it does not count as a link.
  EXPECT_EQ(input.hyperlink_target("rId31"), nullptr);
  // Charts that cannot be loaded stay in the map as failures with a message, so layout can still
  // tell why one is absent. An external target and a missing part give different messages.
  ASSERT_EQ(input.charts.size(), 2u);
  EXPECT_EQ(std::get<ChartResource::Failed>(input.charts.at("rId40").value).message,
            "non-internal target charts/chart1.xml");
  EXPECT_EQ(std::get<ChartResource::Failed>(input.charts.at("rId41").value).message,
            "missing target /word/charts/none.xml");
  // The fixture sets no settings, so these keep their defaults.
  EXPECT_FALSE(input.auto_hyphenation);
  EXPECT_FALSE(input.math_properties);
}

TEST(BuildLayoutInput, SectionsInheritTheirPredecessorsReferences) {
  LayoutInput input = build_layout_input(open_fixture(two_sections()));
  const auto& final_section = *input.body.body.section_properties;
  // The missing rId11 stays, and the first section's loaded default header follows it.
  ASSERT_EQ(final_section.header_refs.size(), 2u);
  EXPECT_EQ(final_section.header_refs[0].rel_id, "rId11");
  EXPECT_EQ(final_section.header_refs[1].rel_id, "rId10");
  // The second section names no footer, so it takes over the first one's.
  ASSERT_EQ(final_section.footer_refs.size(), 1u);
  EXPECT_EQ(final_section.footer_refs[0].rel_id, "rId20");
}

// A long body's items are copied in slices on several threads: every item must come out
// as it was and in its place, and the section references are still completed.
TEST(BuildLayoutInput, LongBodyItemsKeepTheirOrderAndContent) {
  DocxFixture f = two_sections();
  const std::string table = "<w:tbl><w:tr><w:tc>" + para("cell") + "</w:tc></w:tr></w:tbl>";
  std::string before, after;
  // Tables are mixed in at every seventh item here and every fifth below, so both kinds of item
  // are copied. The running number in each paragraph makes one that lands in another's place
  // compare unequal.
  for (int i = 0; i < 1500; ++i) before += i % 7 == 3 ? table : para("before " + std::to_string(i));
  for (int i = 0; i < 1700; ++i) after += i % 5 == 1 ? table : para("after " + std::to_string(i));
  f.body_xml = before + "<w:p><w:pPr>" + refs(header_ref("default", "rId10") + footer_ref("default", "rId20")) +
               "</w:pPr></w:p>" + after + refs(header_ref("default", "rId11"));
  // The document is kept in a variable because the copied items are compared with its own further
  // down.
  const tavro::document::WordDocument document = open_fixture(f);
  LayoutInput input = build_layout_input(document);
  const auto& source = document.body->body.items;
  const auto& copied = input.body.body.items;
  ASSERT_EQ(copied.size(), source.size());
  // The extra one is the paragraph that carries the section break. The final section's properties
  // are not an item.
  ASSERT_EQ(copied.size(), 1500u + 1u + 1700u);
  for (std::size_t i = 0; i < copied.size(); ++i) {
    // Completing the references may change this paragraph, so it cannot be expected to equal its
    // source.
    if (i == 1500) continue;  // the section break, whose references are completed
    ASSERT_TRUE(copied[i] == source[i]) << "item " << i;
  }
  const auto& final_section = *input.body.body.section_properties;
  // Completion has to work across the whole body: the reference inherited here comes from item
  // 1500, far from the end.
  ASSERT_EQ(final_section.header_refs.size(), 2u);
  EXPECT_EQ(final_section.header_refs[1].rel_id, "rId10");
  ASSERT_EQ(final_section.footer_refs.size(), 1u);
  EXPECT_EQ(final_section.footer_refs[0].rel_id, "rId20");
  // Attributes and namespaces on the root must come along with the items.
  EXPECT_EQ(input.body.root_attributes, document.body->root_attributes);
  EXPECT_EQ(input.body.extra_namespaces, document.body->extra_namespaces);
}

TEST(BuildLayoutInput, EvenHeadersOnlyWithTheSetting) {
  DocxFixture f;
  // Both references are of the even type, which counts only when the document turns on separate
  // even and odd headers.
  f.body_xml = para("x") + refs(header_ref("even", "rId10") + footer_ref("even", "rId20"));
  f.parts = {{"/word/header1.xml", kHeaderType, story_xml(true, para("head"))},
             {"/word/footer1.xml", kFooterType, story_xml(false, para("foot"))}};
  f.relationships = {{kMain, "rId10", "header", "header1.xml", ""}, {kMain, "rId20", "footer", "footer1.xml", ""}};
  {
    LayoutInput input = build_layout_input(open_fixture(f));
    // Without the setting the header is not even loaded, and the references are removed from the
    // section.
    EXPECT_TRUE(input.headers.empty());
    EXPECT_TRUE(input.body.body.section_properties->header_refs.empty());
    EXPECT_TRUE(input.body.body.section_properties->footer_refs.empty());
  }
  // The same body is used again, so the setting alone accounts for the different result.
  f.settings_xml = "<w:evenAndOddHeaders/><w:autoHyphenation/>";
  LayoutInput input = build_layout_input(open_fixture(f));
  EXPECT_TRUE(input.auto_hyphenation);
  EXPECT_EQ(input.headers.size(), 1u);
  EXPECT_EQ(input.body.body.section_properties->header_refs.size(), 1u);

  // No even header anywhere: every section gains an even header reference with an
  // empty id, and footers gain nothing.
  f.body_xml = para("x") + refs("");
  // The setting is still on and the header parts are still in the package, but the section no
  // longer refers to them.
  LayoutInput bare = build_layout_input(open_fixture(f));
  const auto& section = *bare.body.body.section_properties;
  ASSERT_EQ(section.header_refs.size(), 1u);
  EXPECT_EQ(section.header_refs[0].hdr_ftr_type, tavro::oxml::HdrFtrType::Even);
  EXPECT_EQ(section.header_refs[0].rel_id, "");
  EXPECT_TRUE(section.footer_refs.empty());
}

// The bytes decide the content type first, then the part name's extension.
TEST(BuildLayoutInput, ImageContentTypes) {
  DocxFixture f;
  f.body_xml = para("x");
  // JPEG bytes under a .png name come out as JPEG. The .gif has no known signature and falls back
  // to its extension, and the .bin, which offers neither, ends up as PNG.
  f.parts = {{"/word/media/a.png", "", std::string("\xff\xd8\xff\xe0", 4) + "jfif"},
             {"/word/media/b.gif", "", "not really a gif"},
             {"/word/media/c.bin", "", "unknown"}};
  f.relationships = {{kMain, "rIdA", "image", "media/a.png", ""},
                     {kMain, "rIdB", "image", "media/b.gif", ""},
                     {kMain, "rIdC", "image", "media/c.bin", ""},
                     {kMain, "rIdD", "image", "media/missing.png", ""}};
  LayoutInput input = build_layout_input(open_fixture(f));
  // Pictures of the main document are looked up by their plain relationship id, without a story id
  // in front.
  EXPECT_EQ(input.image("rIdA")->content_type, "image/jpeg");
  EXPECT_EQ(input.image("rIdB")->content_type, "image/gif");
  EXPECT_EQ(input.image("rIdC")->content_type, "image/png");
  // A picture whose part is missing gets no entry, unlike a chart, which is kept as a failure.
  EXPECT_EQ(input.image("rIdD"), nullptr);
}

TEST(BuildLayoutInput, BuiltInThemeWithoutThemePart) {
  DocxFixture f;
  f.body_xml = para("x");
  // With no theme part in the package, the typefaces and colours come from built-in values, so
  // text that refers to the theme can still be resolved.
  LayoutInput input = build_layout_input(open_fixture(f));
  EXPECT_EQ(input.major_latin_typeface, "Aptos Display");
  EXPECT_EQ(input.minor_latin_typeface, "Aptos");
  EXPECT_EQ(input.theme_colours.dk1, "000000");
  EXPECT_EQ(input.theme_colours.lt1, "FFFFFF");
  EXPECT_EQ(input.theme_colours.dk2, "0E2841");
  EXPECT_EQ(input.theme_colours.lt2, "E8E8E8");
  EXPECT_EQ(input.theme_colours.accent1, "156082");
  EXPECT_EQ(input.theme_colours.hlink, "467886");
  EXPECT_EQ(input.theme_colours.fol_hlink, "96607D");
}

}  // namespace layout_input_test
