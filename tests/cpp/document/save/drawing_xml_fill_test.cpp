/*
 * Exercises the step that turns drawings held as model fields into markup text, stored in raw_xml
 * of the inline or anchor form. Small builders wrap a drawing in a run; filled_inline and
 * filled_anchor put that run in a paragraph, fill the paragraph in place and return the markup for
 * comparison. Table-driven tests check attributes, escaping, positioning and the choice between
 * picture and chart. Later tests build paragraphs by hand to check what happens to markup that
 * already exists, what remains after an error, and how far the walk goes into content controls,
 * tables and deep nesting.
 */
#include "document/save/drawing_xml_fill.h"

#include <gtest/gtest.h>

#include <string>

#include "core/str_cat.h"
#include "oxml/common/namespaces.h"

namespace tavro::document {
namespace drawing_xml_fill_test {

using oxml::CT_Anchor;
using oxml::CT_Drawing;
using oxml::CT_Inline;
using oxml::CT_P;
using oxml::CT_R;

// Starts with a space so that it can directly follow an element name or a last attribute. The
// order, r before wp, is part of the expectation because the tests compare text, not parsed XML.
const std::string kDeclarations = str_cat({" xmlns:r=\"", oxml::kRelationshipsNamespace, "\" xmlns:wp=\"",
                                           oxml::kWordprocessingDrawingNamespace, "\""});

CT_R drawing_run(CT_Drawing drawing) {
  CT_R run;
  run.content.push_back(oxml::Drawing{Box<CT_Drawing>(std::move(drawing))});
  return run;
}

// Leaves name, description and raw_xml unset, so the fill has to write the markup and supply the
// default name. An empty embed gives a form without a picture relationship, the starting point for
// a chart.
CT_Inline picture_inline(std::string embed = "rId5") {
  CT_Inline d;
  d.doc_pr_id = 1;
  d.extent_cx = 914400;
  d.extent_cy = 914400;
  d.embed_id = std::move(embed);
  return d;
}

// Returns a reference into the run, so callers see what the fill wrote in place. The index must be
// below the content size, and std::get throws if that item is not a drawing.
CT_Drawing& drawing_of(CT_R& run, size_t index = 0) { return *std::get<oxml::Drawing>(run.content[index]).value; }

std::string filled_inline(CT_Inline d) {
  CT_P p;
  p.runs.push_back(drawing_run(CT_Drawing{std::move(d), std::nullopt}));
  auto filled = fill_paragraph_drawing_xml(p);
  EXPECT_TRUE(filled) << error_text(filled.error());
  return drawing_of(p.runs[0]).inline_->raw_xml.value_or("<none>");
}

// The counterpart for floating drawings: the inline slot stays empty, so the anchor is the one
// form the fill can complete.
std::string filled_anchor(CT_Anchor d) {
  CT_P p;
  p.runs.push_back(drawing_run(CT_Drawing{std::nullopt, std::move(d)}));
  auto filled = fill_paragraph_drawing_xml(p);
  EXPECT_TRUE(filled) << error_text(filled.error());
  return drawing_of(p.runs[0]).anchor->raw_xml.value_or("<none>");
}

// Pins the whole text once, so the later tests can look for fragments. 914400 is one inch in
// English Metric Units and must appear twice, in wp:extent and in the a:ext of the shape. The
// unset name becomes "Picture" in both wp:docPr and pic:cNvPr, while doc_pr_id reaches only
// wp:docPr; pic:cNvPr keeps id 0.
TEST(DrawingXmlFill, InlinePictureOfOneInch) {
  EXPECT_EQ(filled_inline(picture_inline()),
            str_cat({"<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"", kDeclarations,
                     "><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"Picture\"/>"
                     "<a:graphic xmlns:a=\"",
                     oxml::kDrawingMainNamespace, "\"><a:graphicData uri=\"", oxml::kDrawingPictureNamespace,
                     "\"><pic:pic xmlns:pic=\"", oxml::kDrawingPictureNamespace,
                     "\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"Picture\"/><pic:cNvPicPr/></pic:nvPicPr>"
                     "<pic:blipFill><a:blip r:embed=\"rId5\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
                     "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm>"
                     "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
                     "</a:graphic></wp:inline>"}));
}

TEST(DrawingXmlFill, InlineDetails) {
  struct Case {
    const char* what;
    CT_Inline drawing;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Extents are signed, and a negative one is written as it is in both places instead of being
  // clamped or refused.
  CT_Inline negative = picture_inline();
  negative.extent_cx = -5;
  CT_Inline named = picture_inline();
  named.name = "A&B";
  named.description = "d";
  CT_Inline unnamed = picture_inline();
  // An empty name is not an unset one: unset gives name="Picture", but "" must stay "". The absent
  // check is case-sensitive, so the lower-case "picture" in the namespace does not trip it.
  unnamed.name = "";
  // With the embed id empty and a chart id present, the fill takes the chart branch. The c:chart
  // element declares xmlns:r again itself, although wp:inline already carries that declaration.
  CT_Inline chart = picture_inline("");
  chart.chart_rel_id = "rId9";
  const Case cases[] = {
      {"negative extent", negative, {"<wp:extent cx=\"-5\"", "<a:ext cx=\"-5\""}, {}},
      {"escaped name", named,
       {"<wp:docPr id=\"1\" name=\"A&amp;B\" descr=\"d\"/>", "<pic:cNvPr id=\"0\" name=\"A&amp;B\"/>"}, {}},
      {"empty name stays empty", unnamed, {"name=\"\""}, {"Picture"}},
      {"chart",
       chart,
       {str_cat({"<a:graphicData uri=\"", oxml::kDrawingChartNamespace, "\"><c:chart xmlns:c=\"",
                 oxml::kDrawingChartNamespace, "\" xmlns:r=\"", oxml::kRelationshipsNamespace, "\" r:id=\"rId9\"/>"})},
       {"pic:pic"}},
  };
  // Each fragment is searched for on its own, so the order of the listed fragments is not checked.
  // The streamed label and full markup identify the failing row.
  for (const Case& c : cases) {
    const std::string xml = filled_inline(c.drawing);
    for (const std::string& s : c.present) EXPECT_NE(xml.find(s), std::string::npos) << c.what << ": " << xml;
    for (const std::string& s : c.absent) EXPECT_EQ(xml.find(s), std::string::npos) << c.what << ": " << xml;
  }
}

// Distances, alignment, offsets, wrap and behind_doc keep their defaults, so a test row sets just
// the field it is about.
CT_Anchor picture_anchor() {
  CT_Anchor d;
  d.doc_pr_id = 7;
  d.extent_cx = 100;
  d.extent_cy = 200;
  d.embed_id = "rId1";
  d.relative_height = 3;
  return d;
}

TEST(DrawingXmlFill, AnchorMarkup) {
  CT_Anchor plain = picture_anchor();
  // Compares the text before wp:docPr, which covers what is special to an anchor. If wp:docPr were
  // missing, find would give npos, substr would return the whole markup and the comparison would
  // still fail. Calling filled_anchor twice is harmless because it takes plain by value.
  EXPECT_EQ(filled_anchor(plain).substr(0, filled_anchor(plain).find("<wp:docPr")),
            str_cat({"<wp:anchor behindDoc=\"0\" simplePos=\"0\" relativeHeight=\"3\" locked=\"0\" layoutInCell=\"1\" "
                     "allowOverlap=\"1\"",
                     kDeclarations,
                     "><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>0"
                     "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>0"
                     "</wp:posOffset></wp:positionV><wp:extent cx=\"100\" cy=\"200\"/><wp:wrapNone/>"}));

  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. Every row edits a
    // fresh picture_anchor, so no change carries over to the next row.
    void (*edit)(CT_Anchor&);
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"only distL", [](CT_Anchor& d) { d.dist_l = 12; }, {"relativeHeight=\"3\" distL=\"12\" locked"},
       {"distT", "distB", "distR"}},
      {"all distances",
       [](CT_Anchor& d) {
         // Distances are optional attributes placed between relativeHeight and locked. Four
         // different values, one of them negative, would expose swapped sides; the row above shows
         // that an unset side is left out and not written as 0.
         d.dist_t = 1;
         d.dist_b = 2;
         d.dist_l = 3;
         d.dist_r = -4;
       },
       {"distT=\"1\" distB=\"2\" distL=\"3\" distR=\"-4\""}, {}},
      {"aligned centre",
       [](CT_Anchor& d) {
         // An alignment replaces the offset: the horizontal position gets wp:align and no
         // wp:posOffset. The vertical position has no alignment, so it still writes its offset,
         // here -9. The two axes are decided separately.
         d.pos_h_align = oxml::ST_AlignH::Center;
         d.pos_h_relative_from = oxml::ST_RelFromH::Margin;
         d.pos_v_relative_from = oxml::ST_RelFromV::Paragraph;
         d.pos_v_offset = -9;
       },
       {"<wp:positionH relativeFrom=\"margin\"><wp:align>center</wp:align></wp:positionH>",
        "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>-9</wp:posOffset>"},
       {}},
      {"behind, tight", [](CT_Anchor& d) {
         // The wrap element comes directly before wp:docPr, and a tight wrap is written without
         // children. The expected fragment spans three elements in order to fix that sequence.
         d.behind_doc = true;
         d.wrap = oxml::WrapType::Tight;
       },
       {"behindDoc=\"1\"", "<wp:wrapTight/><wp:docPr id=\"7\" name=\"Picture\"/><a:graphic"}, {}},
  };
  for (const Case& c : cases) {
    CT_Anchor d = picture_anchor();
    c.edit(d);
    const std::string xml = filled_anchor(d);
    for (const std::string& s : c.present) EXPECT_NE(xml.find(s), std::string::npos) << c.what << ": " << xml;
    for (const std::string& s : c.absent) EXPECT_EQ(xml.find(s), std::string::npos) << c.what << ": " << xml;
  }
}

TEST(DrawingXmlFill, FormsWithMarkup) {
  // An inline form with markup and no anchor is left as it is.
  CT_Inline captured = picture_inline();
  captured.raw_xml = "<wp:inline/>";
  EXPECT_EQ(filled_inline(captured), "<wp:inline/>");

  // With an anchor without markup beside it, the inline markup is completed instead
  // and the anchor stays without markup.
  CT_P p;
  // captured still holds its markup because filled_inline received a copy. Having both forms in
  // one drawing is what changes the outcome: the inline text gains the namespace declarations,
  // where the same text on its own came back untouched.
  p.runs.push_back(drawing_run(CT_Drawing{captured, picture_anchor()}));
  ASSERT_TRUE(fill_paragraph_drawing_xml(p));
  EXPECT_EQ(drawing_of(p.runs[0]).inline_->raw_xml, str_cat({"<wp:inline", kDeclarations, "/>"}));
  EXPECT_FALSE(drawing_of(p.runs[0]).anchor->raw_xml);
}

// Covers both ways the choice can fail: two relationships, or none. A link_id does not count as a
// picture relationship, and an empty chart_rel_id counts as no chart at all.
TEST(DrawingXmlFill, GraphicChoiceErrorsStopTheFill) {
  struct Case {
    const char* what;
    void (*edit)(CT_Inline&);
    const char* message;
  };
  const Case cases[] = {
      {"both", [](CT_Inline& d) { d.chart_rel_id = "rId2"; },
       "a Word drawing cannot contain both picture and chart relationships"},
      {"link only",
       [](CT_Inline& d) {
         d.embed_id.clear();
         d.link_id = "rId3";
       },
       "a Word drawing requires exactly one picture or chart relationship"},
      {"empty chart id",
       [](CT_Inline& d) {
         d.embed_id.clear();
         d.chart_rel_id = "";
       },
       "a Word drawing requires exactly one picture or chart relationship"},
  };
  for (const Case& c : cases) {
    CT_Inline bad = picture_inline();
    c.edit(bad);
    CT_P p;
    // The run holds three drawings, good, bad, good, so the checks below can tell work done before
    // the failure from work that must not happen after it.
    CT_R run = drawing_run(CT_Drawing{picture_inline(), std::nullopt});
    run.content.push_back(oxml::Drawing{Box<CT_Drawing>(CT_Drawing{bad, std::nullopt})});
    run.content.push_back(oxml::Drawing{Box<CT_Drawing>(CT_Drawing{picture_inline(), std::nullopt})});
    p.runs.push_back(run);
    auto filled = fill_paragraph_drawing_xml(p);
    // Must be an ASSERT, since the following lines read error(), which has a meaning only when the
    // fill failed.
    ASSERT_FALSE(filled) << c.what;
    EXPECT_EQ(filled.error().kind(), DocumentErrorKind::Oxml) << c.what;
    EXPECT_EQ(error_text(filled.error()), str_cat({"OXML parsing error: invalid value: ", c.message})) << c.what;
    // Markup made before the failure stays; nothing is made after it.
    EXPECT_TRUE(drawing_of(p.runs[0], 0).inline_->raw_xml) << c.what;
    EXPECT_FALSE(drawing_of(p.runs[0], 1).inline_->raw_xml) << c.what;
    EXPECT_FALSE(drawing_of(p.runs[0], 2).inline_->raw_xml) << c.what;
  }
}

// A content control holding `content`, anchored at `run_index`.
oxml::ParagraphContentControl control_at(size_t run_index, std::vector<oxml::ControlContent> content) {
  oxml::CT_Sdt sdt;
  sdt.content = std::move(content);
  return oxml::ParagraphContentControl{run_index, 0, Box<oxml::CT_Sdt>(std::move(sdt))};
}

// Looks at the first content item alone, and expects it to be a drawing with an inline form.
bool has_markup(const CT_R& run) {
  return std::get<oxml::Drawing>(run.content[0]).value->inline_->raw_xml.has_value();
}

TEST(DrawingXmlFill, WalkReachesControlsAndTablesAtTheirPositions) {
  // A table in a control anchored after the last run: row-level and cell-level
  // controls at every position up to the count are visited, those past it are not.
  const CT_R picture = drawing_run(CT_Drawing{picture_inline(), std::nullopt});
  // The structure is built from the inside out because push_back copies: a cell, row or table has
  // to be complete before it is added to its parent, or later changes would miss the copy.
  oxml::CT_P cell_paragraph;
  cell_paragraph.runs.push_back(picture);
  oxml::CT_Tc cell;
  cell.content.push_back(cell_paragraph);
  oxml::CT_Row row;
  row.cells.push_back(cell);
  auto table_control = [&](size_t index) {
    oxml::CT_Sdt sdt;
    sdt.content.push_back(picture);
    return oxml::TableContentControl{index, 0, Box<oxml::CT_Sdt>(std::move(sdt))};
  };
  // The row has one cell, so index 1 is the position after the last cell and is still visited,
  // while index 2 lies past it. The table has one row, and its controls use the same two indexes.
  row.content_controls = {table_control(1), table_control(2)};
  oxml::CT_Tbl table;
  table.rows.push_back(row);
  table.content_controls = {table_control(1), table_control(2)};

  CT_P p;
  p.runs.push_back(picture);
  // The paragraph has one run, so the control at 1 sits just after it and is walked; that is the
  // only way to the table. The control at 2 is skipped.
  p.content_controls.push_back(control_at(1, {table}));
  p.content_controls.push_back(control_at(2, {picture}));  // past the last run
  ASSERT_TRUE(fill_paragraph_drawing_xml(p));

  EXPECT_TRUE(has_markup(p.runs[0]));
  EXPECT_FALSE(has_markup(std::get<CT_R>(p.content_controls[1].control->content[0])));
  const auto& filled_table = std::get<oxml::CT_Tbl>(p.content_controls[0].control->content[0]);
  const oxml::CT_Row& filled_row = filled_table.rows[0];
  EXPECT_TRUE(has_markup(std::get<CT_P>(filled_row.cells[0].content[0]).runs[0]));
  EXPECT_TRUE(has_markup(std::get<CT_R>(filled_row.content_controls[0].control->content[0])));
  EXPECT_FALSE(has_markup(std::get<CT_R>(filled_row.content_controls[1].control->content[0])));
  EXPECT_TRUE(has_markup(std::get<CT_R>(filled_table.content_controls[0].control->content[0])));
  EXPECT_FALSE(has_markup(std::get<CT_R>(filled_table.content_controls[1].control->content[0])));
}

TEST(DrawingXmlFill, ReachesDeeplyNestedControls) {
  // Deeper than the readers nest; the walk itself keeps its own stack (the model's
  // destructor recursion bounds how deep a test may go).
  oxml::CT_Sdt innermost;
  innermost.content.push_back(drawing_run(CT_Drawing{picture_inline(), std::nullopt}));
  // Starts with the bare run, so the first pass of the loop puts it in the first control and the
  // run ends up under 1000 controls.
  std::vector<oxml::ControlContent> content{innermost.content};
  for (int i = 0; i < 1000; ++i) {
    oxml::CT_Sdt outer;
    outer.content = std::move(content);
    // A moved-from vector has an unspecified content, so it is cleared before the new control
    // becomes its single item.
    content.clear();
    content.push_back(Box<oxml::CT_Sdt>(std::move(outer)));
  }
  // This entry point reports failure through the optional passed in, which stays empty when
  // everything was filled.
  std::optional<DocumentError> error;
  fill_control_content_drawing_xml(content, error, drawing_fill_bindings());
  EXPECT_FALSE(error);
  // Follows the first item down through the controls and stops at the first item that is not a
  // control, which is the innermost run.
  const std::vector<oxml::ControlContent>* level = &content;
  while (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(&level->front())) level = &(*nested)->content;
  EXPECT_TRUE(has_markup(std::get<CT_R>(level->front())));
}

}  // namespace drawing_xml_fill_test
}  // namespace tavro::document
