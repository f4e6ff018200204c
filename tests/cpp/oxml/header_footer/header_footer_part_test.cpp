// Tests of src/oxml/header_footer/header_footer_part.cpp.
#include "oxml/header_footer/header_footer_part.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace header_footer_part_test {

// The mc and v bindings are there because mc:Ignorable names v as a prefix, and because the
// watermark shapes further down use v. The element stays open; header() closes it.
constexpr std::string_view kOpen =
    "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" mc:Ignorable=\"v\">";

std::string header(std::string_view content) { return std::string(kOpen) + std::string(content) + "</w:hdr>"; }

TEST(ReadHeaderFooterPart, ParagraphsAndRetainedChildrenInPlace) {
  // The table and the control are empty elements here, and they are retained as markup instead of
  // being modelled. The line break between the children is not retained.
  auto h = read_header_footer_part(header("<w:tbl/><w:p><w:r><w:t>a</w:t></w:r></w:p>\n<w:p/><w:sdt/><x:y xmlns:x=\"urn:x\"/>"
                                          "<w:p w:rsidR=\"01\"/>"));
  ASSERT_TRUE(h) << h.error().to_string();
  // An empty-element w:p is a paragraph too, its attributes kept.
  ASSERT_EQ(h->paragraphs.size(), 3u);
  EXPECT_EQ(h->paragraphs[2].extra_attributes.size(), 1u);
  EXPECT_EQ(h->extra_xml, (std::vector<std::string>{"<w:tbl/>", "<w:sdt/>", "<x:y xmlns:x=\"urn:x\"/>"}));
  // A position is the number of paragraphs before the child: the table comes before the first,
  // while the control and x:y both follow the second. Children with the same position keep their
  // order in the list.
  EXPECT_EQ(h->extra_xml_positions, (std::vector<size_t>{0, 2, 2}));
  // The bindings of w and r are left out of the list, and declarations are kept apart from the
  // other root attributes, such as mc:Ignorable below.
  EXPECT_EQ(h->extra_namespaces,
            (RootAttributeList{{"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
                               {"xmlns:v", "urn:schemas-microsoft-com:vml"}}));
  EXPECT_EQ(h->root_attributes, (RootAttributeList{{"mc:Ignorable", "v"}}));
}

// Tables are modelled like the body's (a logo beside a title is the usual header
// table), each with the paragraphs and the retained children before it.
TEST(ReadHeaderFooterPart, TablesAreModelledInPlace) {
  const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
                            "<w:tr><w:tc><w:p><w:r><w:t>logo</w:t></w:r></w:p></w:tc>"
                            "<w:tc><w:p><w:r><w:t>title</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  // The order is table, paragraph, control, table, x:y, table, paragraph, table. The empty control
  // is retained, so each of the last three tables has something different before it.
  auto h = read_header_footer_part(header(table + "<w:p/><w:sdt/>" + table + "<x:y xmlns:x=\"urn:x\"/>" + table +
                                          "<w:p/>" + table));
  ASSERT_TRUE(h) << h.error().to_string();
  EXPECT_EQ(h->paragraphs.size(), 2u);
  EXPECT_EQ(h->extra_xml, (std::vector<std::string>{"<w:sdt/>", "<x:y xmlns:x=\"urn:x\"/>"}));
  EXPECT_EQ(h->extra_xml_positions, (std::vector<size_t>{1, 1}));
  ASSERT_EQ(h->blocks.size(), 4u);
  // The pairs hold the paragraphs before the table and the retained children since the last of
  // those paragraphs. The third table follows one paragraph, the control and x:y, so it has 1 and
  // 2. The fourth comes right after the second paragraph, so its second number is 0 again, not 2.
  const std::pair<size_t, size_t> places[] = {{0, 0}, {1, 1}, {1, 2}, {2, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(h->blocks[i].position, places[i].first) << i;
    EXPECT_EQ(h->blocks[i].retained_before, places[i].second) << i;
    const auto* read = std::get_if<CT_Tbl>(&h->blocks[i].content);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->rows.size(), 1u);
    EXPECT_EQ(read->rows[0].cells.size(), 2u);
  }
  const CT_Tbl& first = std::get<CT_Tbl>(h->blocks[0].content);
  ASSERT_TRUE(first.grid);
  EXPECT_EQ(first.grid->columns.size(), 2u);
}

// A content control at the root (a page number in a footer is the usual one) is read
// as the body reads one; one that does not read stays retained.
TEST(ReadHeaderFooterPart, ContentControlsAreModelledInPlace) {
  const std::string control = "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Page Numbers (Bottom of Page)\"/>"
                              "</w:docPartObj></w:sdtPr><w:sdtContent><w:p><w:r><w:t>page</w:t></w:r></w:p>"
                              "</w:sdtContent></w:sdt>";
  auto h = read_header_footer_part(header("<w:p/>" + control));
  ASSERT_TRUE(h) << h.error().to_string();
  // A control that reads goes into the blocks only. Were it in the retained markup too, it would
  // be held twice.
  EXPECT_TRUE(h->extra_xml.empty());
  ASSERT_EQ(h->blocks.size(), 1u);
  EXPECT_EQ(h->blocks[0].position, 1u);
  const auto* sdt = std::get_if<CT_Sdt>(&h->blocks[0].content);
  ASSERT_NE(sdt, nullptr);
  ASSERT_EQ(sdt->content.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CT_P>(sdt->content[0]));
}

TEST(ReadHeaderFooterPart, DefaultDeclarationIsKept) {
  // The retained child x has no prefix, so its namespace comes from the root's default
  // declaration. Without that declaration the kept markup would change its meaning.
  auto h = read_header_footer_part("<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                   "xmlns=\"urn:other\"><x/></w:ftr>");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->extra_namespaces, (RootAttributeList{{"xmlns", "urn:other"}}));
  EXPECT_EQ(h->extra_xml, (std::vector<std::string>{"<x/>"}));
}

TEST(ReadHeaderFooterPart, Errors) {
  // In the first case the paragraph is still open when the root's end tag comes; in the second an
  // attribute is repeated. XML allows neither.
  EXPECT_FALSE(read_header_footer_part(header("<w:p>")));
  EXPECT_FALSE(read_header_footer_part("<w:hdr a=\"1\" a=\"2\"></w:hdr>"));
}

// Puts the shape inside w:pict within a run, which is where the scan accepts one; a case below
// shows the same kind of shape ignored outside it.
std::string pict(std::string_view shape) {
  return header(std::string("<w:p><w:r><w:pict>") + std::string(shape) + "</w:pict></w:r></w:p>");
}

TEST(ScanVmlWatermarks, TextImageAndRejects) {
  // Despite its name, shapes holds a complete header part. The expected list is compared in
  // document order.
  struct Case {
    const char* what;
    std::string shapes;
    std::vector<VmlWatermark> expected;
  };
  // Several values change on the way: the entities round the font name are decoded and the quotes
  // dropped, the colour loses its "#" but keeps its lower case, and ".5" becomes 0.5.
  const std::string text_shape =
      "<v:shape style=\"position:absolute;width:415pt;height:207pt;rotation:315\" fillcolor=\"#c0c0c0\">"
      "<v:fill opacity=\".5\"/><v:textpath style=\"font-family:&quot;Calibri&quot;\" string=\"DRAFT\"/></v:shape>";
  // A shape without a colour gets D9D9D9, without a rotation 0 and without an opacity 1; an
  // opacity of 1.5 is cut to 1. A shape that does not qualify is left out entirely, not reported
  // in part. Malformed XML gives an empty list, even when a good shape comes before the error.
  const Case cases[] = {
      {"text", pict(text_shape), {VmlTextWatermark{"DRAFT", 415, 207, 315, "c0c0c0", "Calibri", 0.5}}},
      {"defaults: colour and opacity",
       pict("<v:shape style=\"width:10pt;height:20pt\"><v:textpath string=\"X\"/></v:shape>"),
       {VmlTextWatermark{"X", 10, 20, 0, "D9D9D9", std::nullopt, 1}}},
      {"opacity clamped, keys ignore case",
       pict("<v:shape style=\"Width:10pt;HEIGHT:20pt;opacity:1.5\"><v:textpath string=\"X\"/></v:shape>"),
       {VmlTextWatermark{"X", 10, 20, 0, "D9D9D9", std::nullopt, 1}}},
      {"image", pict("<v:shape style=\"width:10pt;height:20pt\"><v:imagedata r:id=\"rId4\"/></v:shape>"),
       {VmlImageWatermark{"rId4", 10, 20, 0, 1}}},
      {"both text and image", pict("<v:shape style=\"width:10pt;height:20pt\"><v:textpath string=\"X\"/>"
                                   "<v:imagedata r:id=\"rId4\"/></v:shape>"),
       {}},
      {"inches", pict("<v:shape style=\"width:1in;height:20pt\"><v:textpath string=\"X\"/></v:shape>"), {}},
      {"unit suffix is case-sensitive", pict("<v:shape style=\"width:1PT;height:20pt\"><v:textpath string=\"X\"/></v:shape>"), {}},
      {"zero height", pict("<v:shape style=\"width:1pt;height:0pt\"><v:textpath string=\"X\"/></v:shape>"), {}},
      {"no style", pict("<v:shape><v:textpath string=\"X\"/></v:shape>"), {}},
      {"outside w:pict",
       header("<w:p><w:r><v:shape style=\"width:10pt;height:20pt\"><v:textpath string=\"X\"/></v:shape></w:r></w:p>"),
       {}},
      {"two shapes in order", pict(text_shape + text_shape),
       {VmlTextWatermark{"DRAFT", 415, 207, 315, "c0c0c0", "Calibri", 0.5},
        VmlTextWatermark{"DRAFT", 415, 207, 315, "c0c0c0", "Calibri", 0.5}}},
      {"malformed XML", pict(text_shape) + "<", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan_vml_watermarks(c.shapes), c.expected) << c.what;
}

TEST(StyleValues, DeclarationsAndLengths) {
  // Spaces round the name and the value are dropped and the name is matched without regard to
  // case. A piece without a colon is passed over, so the declaration after it is still found.
  EXPECT_EQ(style_declaration_value(" a : 1 ; Width: 2pt ", "width"), "2pt");
  EXPECT_EQ(style_declaration_value("nocolon;b:3", "b"), "3");
  EXPECT_EQ(style_declaration_value("a:1", "b"), std::nullopt);
  // The caller names the unit, and the value must end in it: "415pt" gives 415, while a bare "415"
  // gives nothing when pt is asked for. With an empty unit the plain number is read, sign and
  // exponent included, so "-1.5e1" is -15.
  EXPECT_EQ(style_length_value("width: 415pt", "width", "pt"), 415.0);
  EXPECT_EQ(style_length_value("rotation:-1.5e1", "rotation", ""), -15.0);
  EXPECT_EQ(style_length_value("width:415", "width", "pt"), std::nullopt);
  EXPECT_EQ(style_length_value("width:x pt", "width", "pt"), std::nullopt);
}

}  // namespace header_footer_part_test
}  // namespace tavro::oxml
