// The style set of a blank document, exactly, and how it is written.
#include "oxml/styles/default_styles.h"

#include <gtest/gtest.h>

#include "oxml/styles/styles_writer.h"

namespace tavro::oxml {
namespace default_styles_test {

// Whole structs are compared, so a property set beyond those listed here fails the test just as a
// missing one does.
TEST(DefaultStyles, ExactSet) {
  const CT_Styles styles = build_default_styles();
  ASSERT_TRUE(styles.doc_defaults);
  CT_RPr run;
  run.font_ascii = run.font_hansi = run.font_east_asia = "Calibri";
  run.font_cs = "Times New Roman";
  // Sizes count half points: 22 is 11 pt.
  run.sz = run.sz_cs = HalfPoint{22};
  EXPECT_EQ(styles.doc_defaults->run_properties, run);
  CT_PPr paragraph;
  // Twips are twentieths of a point, so 160 is 8 pt.
  paragraph.space_after = Twips{160};
  // Under the "auto" rule the number counts 240ths of a line, not twips of height: 259 / 240 is
  // about 1.08 lines.
  paragraph.line_spacing = Twips{259};
  paragraph.line_rule = "auto";
  EXPECT_EQ(styles.doc_defaults->paragraph_properties, paragraph);

  ASSERT_EQ(styles.styles.size(), 2u);
  // Normal sets no properties of its own, so its look comes entirely from the document defaults.
  CT_Style normal;
  normal.style_id = "Normal";
  normal.is_default = true;
  normal.name = "Normal";
  EXPECT_EQ(styles.styles[0], normal);

  CT_Style heading;
  heading.style_id = "Heading1";
  heading.name = "heading 1";
  heading.based_on = heading.next_style = "Normal";
  CT_PPr hp;
  hp.keep_next = hp.keep_lines = true;
  hp.space_before = Twips{240};
  // An explicit zero, not an unset value: it overrides the 160 that the document defaults would
  // otherwise give.
  hp.space_after = Twips{0};
  heading.paragraph_properties = hp;
  CT_RPr hr;
  hr.bold = hr.bold_cs = true;
  hr.color = "2F5496";
  // 32 half points, so 16 pt against the 11 pt of the defaults.
  hr.sz = hr.sz_cs = HalfPoint{32};
  heading.run_properties = hr;
  EXPECT_EQ(styles.styles[1], heading);
}

TEST(DefaultStyles, WrittenAndReadBack) {
  auto bytes = write_styles_part(build_default_styles());
  ASSERT_TRUE(bytes.ok()) << bytes.error().to_string();
  // The end tag right after the name shows that no empty property containers are written for
  // Normal.
  EXPECT_NE(bytes->find("<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"1\">\n"
                        "    <w:name w:val=\"Normal\"/>\n  </w:style>"),
            std::string::npos)
      << *bytes;
  // Only the default style carries w:default; the search stops at w:pPr, whose content is checked
  // through the read back.
  EXPECT_NE(bytes->find("<w:style w:type=\"paragraph\" w:styleId=\"Heading1\">\n    <w:name w:val=\"heading 1\"/>\n"
                        "    <w:basedOn w:val=\"Normal\"/>\n    <w:next w:val=\"Normal\"/>\n    <w:pPr>"),
            std::string::npos)
      << *bytes;
  auto back = read_styles_part(*bytes);
  ASSERT_TRUE(back.ok()) << back.error().to_string();
  ASSERT_TRUE(back->doc_defaults && back->doc_defaults->source);
  back->doc_defaults->source.reset();  // what the reader keeps to write the defaults back
  EXPECT_EQ(*back, build_default_styles());
}

}  // namespace default_styles_test
}  // namespace tavro::oxml
