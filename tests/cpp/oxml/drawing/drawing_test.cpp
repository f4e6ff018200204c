// Tests of src/oxml/drawing/drawing.cpp and src/oxml/drawing/run_drawing.cpp, through
// the run reader that calls them.
#include "oxml/drawing/drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "core/str_cat.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"

namespace tavro::oxml {
namespace drawing_test {

// Every prefix the cases use, declared on the run as a document root would.
constexpr std::string_view kDecls =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// Wraps the case in a w:r that carries kDecls, so the fragment can use those prefixes without
// declaring them. The result is returned unchecked because Errors needs the failure itself.
Result<CT_R, xml::OxmlError> read(std::string_view inner) {
  return parse_run_fragment(str_cat({"<w:r ", kDecls, ">", inner, "</w:r>"}), {});
}

// Builds a graphic holding one picture, with blip_attrs copied verbatim into a:blip so that a case
// can give r:embed, r:link or both. The extent of 5 by 6 and the preset "rect" are what
// InlinePicture expects in the typed shape properties, so change them together.
std::string picture(std::string_view blip_attrs) {
  return str_cat({"<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                  "<pic:pic><pic:nvPicPr/><pic:blipFill><a:blip ",
                  blip_attrs,
                  "/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"5\" cy=\"6\"/></a:xfrm>"
                  "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"});
}

// Puts doc_pr and graphic after a fixed extent of 914400 by 457200, which InlinePicture checks.
// Either argument may be empty; an empty doc_pr gives the inline without an id that Errors and
// AlternateContentAndPictPositions rely on.
std::string inline_drawing(std::string_view doc_pr, std::string_view graphic) {
  return str_cat({"<w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/>", doc_pr, graphic,
                  "</wp:inline></w:drawing>"});
}

// Returns the first drawing in the run's content and does not look for a second. The reference
// points into the run, so the run must outlive it. When there is none, the test is marked as
// failed and a static empty drawing is returned, which keeps the reference valid.
const CT_Drawing& only_drawing(const CT_R& run) {
  static const CT_Drawing kNone;
  for (const RunContent& c : run.content)
    if (const auto* d = std::get_if<Drawing>(&c)) return *d->value;
  ADD_FAILURE() << "no drawing";
  return kNone;
}

TEST(ReadDrawing, InlinePicture) {
  const std::string xml = inline_drawing("<wp:docPr id=\"+7\" name=\"P\" descr=\"a &amp; b\"/>",
                                         picture("r:embed=\"rId5\" r:link=\"rId6\""));
  auto run = read(xml);
  ASSERT_TRUE(run.ok()) << run.error().to_string();
  const CT_Drawing& d = only_drawing(*run);
  ASSERT_TRUE(d.inline_);
  EXPECT_FALSE(d.anchor);
  const CT_Inline& i = *d.inline_;
  // The source spells the id "+7": a leading plus sign is accepted, while Errors shows that "-1"
  // is refused.
  EXPECT_EQ(i.doc_pr_id, 7u);
  EXPECT_EQ(i.extent_cx, 914400);
  EXPECT_EQ(i.extent_cy, 457200);
  EXPECT_EQ(i.embed_id, "rId5");
  EXPECT_EQ(i.link_id, "rId6");
  EXPECT_EQ(i.chart_rel_id, std::nullopt);
  EXPECT_EQ(i.name, "P");
  EXPECT_EQ(i.description, "a & b");
  ASSERT_TRUE(i.raw_xml);
  // rfind with position 0 can match only at the start. The closing bracket in the pattern also
  // shows that the captured start tag gained no namespace declarations from the run.
  EXPECT_EQ(i.raw_xml->rfind("<wp:inline>", 0), 0u);
  // The picture's shape properties are typed.
  ASSERT_TRUE(i.shape_properties);
  ASSERT_TRUE(i.shape_properties->transform);
  // This size comes from the a:ext inside the picture, not from wp:extent, which filled extent_cx
  // and extent_cy above.
  EXPECT_EQ(i.shape_properties->transform->extent, (drawing::Size2D{5, 6}));
  ASSERT_TRUE(i.shape_properties->preset_geometry);
  EXPECT_EQ(i.shape_properties->preset_geometry->preset, "rect");
}

TEST(ReadDrawing, PicturesAndCharts) {
  const std::string chart =
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
      "<c:chart r:id=\"rId9\"/></a:graphicData></a:graphic>";
  auto charted = read(inline_drawing("<wp:docPr id=\"1\"/>", chart));
  ASSERT_TRUE(charted.ok()) << charted.error().to_string();
  EXPECT_EQ(only_drawing(*charted).inline_->chart_rel_id, "rId9");
  // The two ids show absence differently: embed_id is an empty string, while chart_rel_id and
  // link_id are empty optionals.
  EXPECT_EQ(only_drawing(*charted).inline_->embed_id, "");
  // No single picture: two pictures, a blip without embed, a uri spelled differently.
  const std::string two = picture("r:embed=\"rId1\"") + picture("r:embed=\"rId2\"");
  // In the third graphic &#47; is a character reference for a slash, so the decoded uri equals the
  // picture namespace. It still yields no picture, because the uri has to match as spelled in the
  // source.
  for (const std::string& graphic :
       {two, picture("r:link=\"rId1\""),
        std::string("<a:graphic><a:graphicData uri=\"http:&#47;/schemas.openxmlformats.org/drawingml/2006/picture\">"
                    "<pic:pic><pic:blipFill><a:blip r:embed=\"rId1\"/></pic:blipFill></pic:pic></a:graphicData>"
                    "</a:graphic>")}) {
    auto run = read(inline_drawing("<wp:docPr id=\"1\"/>", graphic));
    ASSERT_TRUE(run.ok()) << run.error().to_string();
    EXPECT_EQ(only_drawing(*run).inline_->embed_id, "") << graphic;
    // For the second graphic this means that an r:link without an r:embed is dropped from the
    // typed fields too, not only that embed_id stays empty.
    EXPECT_EQ(only_drawing(*run).inline_->link_id, std::nullopt) << graphic;
  }
}

TEST(ReadDrawing, Errors) {
  // The id must be an unprefixed attribute, so r:id counts as missing, whereas an empty id is
  // present and fails as a number. 4294967296 is 2^32, one more than an unsigned 32-bit id can
  // hold. The last row has a valid id and fails on the extent alone.
  const std::pair<std::string, std::string> cases[] = {
      {inline_drawing("", ""), "missing required element: wp:docPr/@id"},
      {inline_drawing("<wp:docPr r:id=\"1\"/>", ""), "missing required element: wp:docPr/@id"},
      {inline_drawing("<wp:docPr id=\"-1\"/>", ""), "parse int error: invalid digit found in string"},
      {inline_drawing("<wp:docPr id=\"4294967296\"/>", ""), "parse int error: number too large to fit in target type"},
      {inline_drawing("<wp:docPr id=\"\"/>", ""), "parse int error: cannot parse integer from empty string"},
      {"<w:drawing><wp:inline><wp:extent cx=\"x\" cy=\"1\"/><wp:docPr id=\"1\"/></wp:inline></w:drawing>",
       "parse int error: invalid digit found in string"},
  };
  for (const auto& [xml, text] : cases) {
    auto run = read(xml);
    ASSERT_FALSE(run.ok()) << xml;
    EXPECT_EQ(run.error().to_string(), text) << xml;
  }
}

// Places inner between wp:simplePos and a fixed wp:docPr with id 2. The id is always present, so a
// case that uses this helper cannot fail for lack of one.
std::string anchor(std::string_view attrs, std::string_view inner) {
  return str_cat({"<w:drawing><wp:anchor ", attrs, "><wp:simplePos x=\"0\" y=\"0\"/>", inner,
                  "<wp:docPr id=\"2\" name=\"A\"/></wp:anchor></w:drawing>"});
}

// One anchor mixes well-formed values with ones the reader has to tolerate, so each expectation
// below pins either a parse or a fallback. Only the distances and the relativeFrom token are
// malformed here; a malformed wp:extent fails the read, as Errors shows.
TEST(ReadDrawing, AnchorPlacementAndShape) {
  auto run = read(anchor(
      "distT=\"12.5\" distB=\"7\" relativeHeight=\"251659264\" behindDoc=\"1\"",
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset> 1270 </wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"nowhere\"><wp:align>center</wp:align></wp:positionV>"
      "<wp:extent cx=\"-5\" cy=\"+5\"/><wp:wrapSquare wrapText=\"bothSides\"/><wp:wrapNone/>"
      "<a:graphic><a:graphicData uri=\"x\"><wps:wsp><wps:spPr><a:prstGeom prst=\"roundRect\"/>"
      "<a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/>"
      "</a:solidFill></a:ln></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:t>one</w:t></w:r></w:p><w:p/>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:txbxContent></wps:txbx>"
      "</wps:wsp></a:graphicData></a:graphic>"));
  ASSERT_TRUE(run.ok()) << run.error().to_string();
  const CT_Drawing& d = only_drawing(*run);
  ASSERT_TRUE(d.anchor);
  const CT_Anchor& a = *d.anchor;
  EXPECT_EQ(a.doc_pr_id, 2u);
  // "12.5" is not an integer and reads as 0 instead of failing the run.
  EXPECT_EQ(a.dist_t, 0);
  EXPECT_EQ(a.dist_b, 7);
  EXPECT_EQ(a.relative_height, 251659264u);
  EXPECT_TRUE(a.behind_doc);
  EXPECT_EQ(a.pos_h_relative_from, ST_RelFromH::Column);
  // The source has spaces around 1270, so the offset is trimmed before it is parsed.
  EXPECT_EQ(a.pos_h_offset, 1270);
  // "nowhere" is no known token, and an unknown base falls back to Page.
  EXPECT_EQ(a.pos_v_relative_from, ST_RelFromV::Page);
  EXPECT_EQ(a.pos_v_align, ST_AlignV::Center);
  EXPECT_EQ(a.extent_cx, -5);
  EXPECT_EQ(a.extent_cy, 5);
  // The source holds wrapSquare and then wrapNone; the later element wins.
  EXPECT_EQ(a.wrap, WrapType::None);
  ASSERT_TRUE(a.shape);
  EXPECT_EQ(a.shape->preset, "roundRect");
  // The line inside the same spPr has its own solid fill, FF0000. The summary must take the
  // shape's fill and not that nested one.
  EXPECT_EQ(a.shape->solid_fill, "4472C4");
  ASSERT_EQ(a.shape->text.size(), 2u);  // the empty-element paragraph adds none; the cell's joins
  ASSERT_TRUE(a.shape_properties);
  EXPECT_TRUE(a.shape_properties->line);
}

// Former bug: text-box paragraphs were read with a fixed scope, so a picture inside a
// text box whose prefixes were declared on the document root failed the whole read.
TEST(ReadDrawing, PictureInsideATextBoxSeesTheDocumentPrefixes) {
  const std::string inner = inline_drawing("<wp:docPr id=\"9\"/>", picture("r:embed=\"rId3\""));
  auto run = read(anchor("", str_cat({"<a:graphic><a:graphicData uri=\"x\"><wps:wsp><wps:txbx><w:txbxContent><w:p>"
                                       "<w:r>",
                                       inner, "</w:r></w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>"})));
  ASSERT_TRUE(run.ok()) << run.error().to_string();
  const CT_Anchor& a = *only_drawing(*run).anchor;
  ASSERT_TRUE(a.shape);
  ASSERT_EQ(a.shape->text.size(), 1u);
  const CT_P& p = *a.shape->text[0];
  ASSERT_EQ(p.runs.size(), 1u);
  // The search runs on the text box's own run this time. The outer anchor has id 2, so finding 9
  // shows that the nested drawing was reached.
  const CT_Drawing& nested = only_drawing(p.runs[0]);
  ASSERT_TRUE(nested.inline_);
  EXPECT_EQ(nested.inline_->doc_pr_id, 9u);
  EXPECT_EQ(nested.inline_->embed_id, "rId3");
}

TEST(ReadDrawing, ChildrenAndEmptyForms) {
  // Two anchors: the second is kept; an inline and an anchor: both.
  auto two = read("<w:drawing><wp:anchor><wp:docPr id=\"1\"/></wp:anchor><wp:anchor><wp:docPr id=\"2\"/>"
                  "</wp:anchor><wp:inline><wp:docPr id=\"3\"/></wp:inline><w:other><w:x/></w:other></w:drawing>");
  ASSERT_TRUE(two.ok()) << two.error().to_string();
  EXPECT_EQ(only_drawing(*two).anchor->doc_pr_id, 2u);
  EXPECT_EQ(only_drawing(*two).inline_->doc_pr_id, 3u);
  // A self-closing wp:inline is passed over and leaves the drawing empty, with no complaint about
  // the missing id. The same element with separate start and end tags and no wp:docPr is an error,
  // as the first row of Errors shows.
  for (const char* xml : {"<w:drawing></w:drawing>", "<w:drawing><wp:inline/></w:drawing>"}) {
    auto run = read(xml);
    ASSERT_TRUE(run.ok()) << xml;
    EXPECT_EQ(only_drawing(*run), CT_Drawing{}) << xml;
  }
}

TEST(ReadRunDrawings, AlternateContentAndPictPositions) {
  const std::string choice_drawing = inline_drawing("<wp:docPr id=\"4\"/>", "");
  auto run = read(str_cat({"<w:rPr><w:b/></w:rPr><w:t>x</w:t><mc:AlternateContent><mc:Choice Requires=\"wps\">"
                           "<w:pict/></mc:Choice><mc:Choice Requires=\"x\">",
                           choice_drawing,
                           "</mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent>",
                           inline_drawing("<wp:docPr id=\"5\"/>", ""), "<w:pict><v:rect o:hr=\"t\"/></w:pict>"}));
  ASSERT_TRUE(run.ok()) << run.error().to_string();
  // The whole AlternateContent is one fragment and the last w:pict is the other. The w:pict
  // elements inside the Choice and the Fallback get no entries of their own.
  ASSERT_EQ(run->extra_xml.size(), 2u);
  // The position counts the children before the fragment that are not themselves kept as extra
  // XML: w:rPr and w:t make 2. The next fragment adds the w:drawing but not the AlternateContent,
  // which gives 3.
  EXPECT_EQ(run->extra_xml_positions[0], 2u);
  // The horizontal-rule flag shares the integer with the position, so code that wants the position
  // has to mask kHorizontalRuleBit off first.
  EXPECT_EQ(run->extra_xml_positions[1], 3u | kHorizontalRuleBit);
  ASSERT_EQ(run->alt_drawings.size(), 1u);
  // The first Choice holds only a w:pict, so the drawing comes from the second one.
  EXPECT_EQ(run->alt_drawings[0].inline_->doc_pr_id, 4u);
  // A drawing only in the fallback, or one that does not read, adds no alternate drawing.
  for (const std::string& inner :
       {str_cat({"<mc:AlternateContent><mc:Fallback>", choice_drawing, "</mc:Fallback></mc:AlternateContent>"}),
        str_cat({"<mc:AlternateContent><mc:Choice>", inline_drawing("", ""), "</mc:Choice></mc:AlternateContent>"})}) {
    auto r = read(inner);
    ASSERT_TRUE(r.ok()) << inner;
    EXPECT_TRUE(r->alt_drawings.empty()) << inner;
    // The second fragment holds a drawing that fails a read when it stands directly in a run.
    // Inside AlternateContent the failure costs only the typed copy; the XML is still kept.
    EXPECT_EQ(r->extra_xml.size(), 1u) << inner;
  }
  // A prefix bound to the compatibility namespace by no declaration is no alternate content.
  auto unbound = parse_run_fragment(str_cat({"<w:r xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                             "<mc:AlternateContent><mc:Choice>", choice_drawing,
                                             "</mc:Choice></mc:AlternateContent></w:r>"}),
                                    {});
  ASSERT_TRUE(unbound.ok());
  EXPECT_TRUE(unbound->alt_drawings.empty());
}

TEST(ReadRunDrawings, HorizontalRules) {
  // The flag needs exactly one childless rect in the VML namespace, with o:hr spelled "t" or
  // "true". The prefix is free, as the q row shows, and v bound to another namespace does not
  // count. White space around the rect is allowed, but a comment, a second rect or a child element
  // clears the flag.
  const std::pair<const char*, bool> cases[] = {
      {"<w:pict><v:rect o:hr=\"t\" style=\"width:0\"/></w:pict>", true},
      {"<w:pict>\n  <v:rect o:hr=\"true\"></v:rect>\n</w:pict>", true},
      {"<w:pict><q:rect xmlns:q=\"urn:schemas-microsoft-com:vml\" o:hr=\"t\"/></w:pict>", true},
      {"<w:pict><v:rect o:hr=\"1\"/></w:pict>", false},
      {"<w:pict><v:rect o:hr=\"f\"/></w:pict>", false},
      {"<w:pict><v:rect/></w:pict>", false},
      {"<w:pict><v:rect o:hr=\"t\"><v:fill/></v:rect></w:pict>", false},
      {"<w:pict><v:rect o:hr=\"t\"/><v:rect o:hr=\"t\"/></w:pict>", false},
      {"<w:pict><v:line o:hr=\"t\"/></w:pict>", false},
      {"<w:pict><!-- c --><v:rect o:hr=\"t\"/></w:pict>", false},
      {"<w:pict><v:rect xmlns:v=\"urn:other\" o:hr=\"t\"/></w:pict>", false},
  };
  for (const auto& [xml, flagged] : cases) {
    auto run = read(xml);
    ASSERT_TRUE(run.ok()) << xml;
    ASSERT_EQ(run->extra_xml.size(), 1u) << xml;
    EXPECT_EQ((run->extra_xml_positions[0] & kHorizontalRuleBit) != 0, flagged) << xml;
    EXPECT_EQ(run->extra_xml[0], xml) << "the fragment is kept as read";
  }
}

TEST(ReadDrawing, TokensAndSummary) {
  EXPECT_EQ(parse_st_rel_from_h("leftMargin"), ST_RelFromH::LeftMargin);
  // Tokens are case-sensitive. An unknown base becomes Page, whereas an unknown alignment gives no
  // value, so a caller can detect only the latter.
  EXPECT_EQ(parse_st_rel_from_h("LeftMargin"), ST_RelFromH::Page);
  EXPECT_EQ(parse_st_align_h("centre"), std::nullopt);
  EXPECT_EQ(parse_st_align_h("center"), ST_AlignH::Center);
  const ShapeSummary scheme = summarize_shape_properties(
      "<wps:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill><a:prstGeom prst=\"a\"/>"
      "<a:prstGeom prst=\"b\"/></wps:spPr>");
  // With two preset geometries the later one wins. The fill stays empty because a scheme colour
  // has no literal RGB value to report, unlike the srgbClr in the anchor test.
  EXPECT_EQ(scheme.preset, "b");
  EXPECT_EQ(scheme.solid_fill, std::nullopt);
}

}  // namespace drawing_test
}  // namespace tavro::oxml
