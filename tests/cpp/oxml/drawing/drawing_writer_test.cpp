// Tests of src/oxml/drawing/drawing_writer.cpp.
#include "oxml/drawing/drawing_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/shape_properties.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace drawing_writer_test {

// Pins the markup that write_run_graphic and write_drawing produce, by comparing strings. The
// first test builds graphics straight from a target; the others fill a CT_Drawing by hand and
// follow the ways a child can be written. A child with captured XML goes back verbatim, or with
// only its shape properties replaced when the model was edited. A child without captured XML is
// built from its fields and needs exactly one picture or chart relationship.
std::string graphic(const GraphicTarget& target, int64_t cx, int64_t cy, std::optional<std::string> name) {
  std::string out;
  xml::Writer w(out);
  write_run_graphic(w, target, cx, cy, name);
  return out;
}

TEST(DrawingWriter, RunGraphic) {
  EXPECT_EQ(graphic(ChartTarget{"rId2"}, 1, 2, "ignored"),
            "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
            "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId2\"/>"
            "</a:graphicData></a:graphic>");
  const std::string pic = graphic(PictureTarget{"rId1"}, 0, -5, std::nullopt);
  // With no name given, the writer falls back to "Picture".
  EXPECT_NE(pic.find("<pic:cNvPr id=\"0\" name=\"Picture\"/>"), std::string::npos);
  EXPECT_NE(pic.find("<a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch>"), std::string::npos);
  EXPECT_NE(pic.find("<a:ext cx=\"0\" cy=\"-5\"/>"), std::string::npos);
  // The picture uses r:embed without declaring r, so the surrounding document must bind that
  // prefix. The chart form above declares it on its own element.
  EXPECT_EQ(pic.find("xmlns:r"), std::string::npos);
  EXPECT_NE(graphic(PictureTarget{"rId1"}, 0, 0, "a<b").find("name=\"a&lt;b\""), std::string::npos);
}

TEST(DrawingWriter, CapturedChildrenGoBackAsRead) {
  CT_Drawing d;
  d.inline_ = CT_Inline{};
  // The captured text is enough by itself: no relationship id is set, yet the write succeeds,
  // unlike the modelled children in the last test.
  d.inline_->raw_xml = "<wp:inline distT=\"0\"><wp:docPr id=\"1\"/></wp:inline>";
  d.anchor = CT_Anchor{};
  d.anchor->raw_xml = "<wp:anchor/>";
  std::string out;
  xml::Writer w(out);
  ASSERT_TRUE(write_drawing(w, d, std::nullopt).ok());
  EXPECT_EQ(out, "<w:drawing><wp:inline distT=\"0\"><wp:docPr id=\"1\"/></wp:inline><wp:anchor/></w:drawing>");
}

TEST(DrawingWriter, EditedShapePropertiesAreWrittenAnew) {
  const auto write = [](const CT_Drawing& d) {
    std::string out;
    xml::Writer w(out);
    auto r = write_drawing(w, d, std::nullopt);
    return r ? out : "error: " + r.error().to_string();
  };
  // The double space, the separate end tag and the comment would not survive a rewrite, so they
  // reveal whether the bytes were copied. The pic:spPr nested in the text box is a decoy that must
  // stay untouched when the shape's own spPr is replaced.
  const std::string before = "<wp:anchor><wp:docPr id=\"1\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/"
                             "drawingml/2006/main\"><wps:wsp><wps:spPr  bwMode=\"auto\"><a:prstGeom prst=\"rect\">"
                             "</a:prstGeom><!--kept--></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:drawing>"
                             "<pic:spPr/></w:drawing></w:r></w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphic>";
  CT_Drawing d;
  d.anchor = CT_Anchor{};
  d.anchor->raw_xml = before + "</wp:anchor>";
  // The model is read from the same spPr text that raw_xml holds, so it starts out equal to the
  // capture and counts as unedited.
  d.anchor->shape_properties = drawing::read_shape_properties(
      "<wps:spPr  bwMode=\"auto\"><a:prstGeom prst=\"rect\"></a:prstGeom><!--kept--></wps:spPr>").value();
  // Unedited: the bytes as read, comment and spacing included.
  EXPECT_EQ(write(d), "<w:drawing>" + before + "</wp:anchor></w:drawing>");
  d.anchor->shape_properties->preset_geometry->preset = "ellipse";
  d.anchor->shape_properties->line = drawing::LineProperties{};
  std::string edited = before;
  // 11 is the length of the end tag </wps:spPr>, so the replaced range runs from the start tag
  // through the end tag.
  edited.replace(edited.find("<wps:spPr"), edited.find("</wps:spPr>") + 11 - edited.find("<wps:spPr"),
                 "<wps:spPr bwMode=\"auto\"><a:prstGeom prst=\"ellipse\"/><a:ln/></wps:spPr>");
  EXPECT_EQ(write(d), "<w:drawing>" + edited + "</wp:anchor></w:drawing>");
  // Where `a` is not bound to DrawingML, the written element binds it.
  d.anchor->raw_xml = "<wp:inline><pic:spPr/></wp:inline>";
  // The element name pic:spPr comes from the captured XML, while bwMode and the children come from
  // the model.
  EXPECT_EQ(write(d),
            "<w:drawing><wp:inline><pic:spPr bwMode=\"auto\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
            "2006/main\"><a:prstGeom prst=\"ellipse\"/><a:ln/></pic:spPr></wp:inline></w:drawing>");
}

TEST(DrawingWriter, ModelledChildrenNeedOneRelationship) {
  const auto write = [](const CT_Drawing& d) {
    std::string out;
    xml::Writer w(out);
    auto r = write_drawing(w, d, std::nullopt);
    return r ? out : "error: " + r.error().to_string();
  };
  CT_Drawing d;
  d.inline_ = CT_Inline{};
  EXPECT_EQ(write(d), "error: invalid value: a Word drawing requires exactly one picture or chart relationship");
  // A non-empty embed_id is what counts as a picture relationship; the default empty string did
  // not in the check above.
  d.inline_->embed_id = "rId1";
  d.inline_->chart_rel_id = "rId2";
  EXPECT_EQ(write(d), "error: invalid value: a Word drawing cannot contain both picture and chart relationships");
  d.inline_->chart_rel_id.reset();
  d.inline_->extent_cx = 10;
  const std::string out = write(d);
  // rfind with position 0 tests a prefix, leaving the rest of the graphic to the first test. The
  // height, the id and the name were never set, so this also pins their defaults of 0, 0 and
  // "Picture".
  EXPECT_EQ(out.rfind("<w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
                      "wordprocessingDrawing\"><wp:extent cx=\"10\" cy=\"0\"/><wp:docPr id=\"0\" name=\"Picture\"/>"
                      "<a:graphic",
                      0),
            0u)
      << out;
  d.inline_.reset();
  d.anchor = CT_Anchor{};
  d.anchor->chart_rel_id = "rId3";
  d.anchor->pos_h_align = ST_AlignH::Right;
  d.anchor->wrap = WrapType::Square;
  const std::string anchored = write(d);
  // pos_h_relative_from was not set, so "page" is the default base written with the alignment.
  EXPECT_NE(anchored.find("<wp:positionH relativeFrom=\"page\"><wp:align>right</wp:align></wp:positionH>"),
            std::string::npos)
      << anchored;
  EXPECT_NE(anchored.find("<wp:wrapSquare/><wp:docPr id=\"0\" name=\"Picture\"/>"), std::string::npos) << anchored;
}

}  // namespace drawing_writer_test
}  // namespace tavro::oxml
