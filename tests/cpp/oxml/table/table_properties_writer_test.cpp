// Tests of src/oxml/table/table_properties_writer.cpp.
#include "oxml/table/table_properties_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/table/cell_properties.h"
#include "oxml/table/table_properties.h"
#include "table_property_test_util.h"

namespace tavro::oxml {
namespace table_properties_writer_test {

// Runs f on a writer over a fresh string and returns the text, so an expectation covers exactly
// the markup that f emits, with no document or declaration around it.
std::string written(const std::function<void(xml::Writer&)>& f) {
  std::string out;
  xml::Writer w(out);
  f(w);
  return out;
}

std::string cell_xml(const CT_TcPr& p) {
  return written([&](xml::Writer& w) { write_table_cell_properties(w, p); });
}
std::string table_xml(const CT_TblPr& p) {
  return written([&](xml::Writer& w) { write_table_properties(w, p); });
}
std::string row_xml(const CT_TrPr& p) {
  return written([&](xml::Writer& w) { write_row_properties(w, p); });
}

// A width read with a unit or a percent sign is written as it was read while it holds
// the value and type it was read as, and as a number once either changed.
TEST(TablePropertiesWriter, WidthWrittenAsRead) {
  // The last member holds the text as read together with the value and type it stood for. Percent
  // widths count fiftieths of a percent, so 50% is 50 times 50, or 2500, with type pct.
  const CT_TblWidth read{2500, "pct", {}, WrittenTableWidth{"50%", 2500, "pct"}};
  const auto xml = [](const CT_TblWidth& width) {
    return written([&](xml::Writer& w) { write_width_element(w, width, "w:tblW"); });
  };
  EXPECT_EQ(xml(read), "<w:tblW w:w=\"50%\" w:type=\"pct\"/>");
  // The value no longer equals the remembered 2500, so the text 50% would be wrong and the number
  // is written.
  CT_TblWidth wider = read;
  wider.w = 3000;
  EXPECT_EQ(xml(wider), "<w:tblW w:w=\"3000\" w:type=\"pct\"/>");
  // Here the value still matches and only the type differs. Comparing the value alone would write
  // 50% beside the type dxa, so both must be compared.
  CT_TblWidth retyped = read;
  retyped.width_type = "dxa";
  EXPECT_EQ(xml(retyped), "<w:tblW w:w=\"2500\" w:type=\"dxa\"/>");
}

// Each case changes a default record in one respect and compares the complete output, so an
// element added without cause fails as surely as a missing one.
TEST(TablePropertiesWriter, CellPropertiesCases) {
  struct Case {
    const char* what;
    std::function<void(CT_TcPr&)> set;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty: still a container, so it reads back as present", [](CT_TcPr&) {}, "<w:tcPr></w:tcPr>"},
      {"span 1 is kept", [](CT_TcPr& p) { p.grid_span = 1; }, "<w:tcPr><w:gridSpan w:val=\"1\"/></w:tcPr>"},
      {"span 2", [](CT_TcPr& p) { p.grid_span = 2; }, "<w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr>"},
      {"hMerge without text", [](CT_TcPr& p) { p.h_merge = ""; }, "<w:tcPr><w:hMerge/></w:tcPr>"},
      {"hMerge continue", [](CT_TcPr& p) { p.h_merge = "continue"; },
       "<w:tcPr><w:hMerge w:val=\"continue\"/></w:tcPr>"},
      {"vMerge continue is bare", [](CT_TcPr& p) { p.v_merge = ST_Merge::Continue; }, "<w:tcPr><w:vMerge/></w:tcPr>"},
      {"vMerge restart", [](CT_TcPr& p) { p.v_merge = ST_Merge::Restart; },
       "<w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>"},
      {"negative width, foreign type token", [](CT_TcPr& p) { p.width = CT_TblWidth{-5, "weird", {}}; },
       "<w:tcPr><w:tcW w:w=\"-5\" w:type=\"weird\"/></w:tcPr>"},
      {"vAlign token outside the model", [](CT_TcPr& p) {
         // The token takes precedence over the enum value: both is written and not top. The enum
         // has no value for this token, and writing the enum would change the document.
         p.v_align = ST_VerticalJc::Top;
         p.v_align_token = "both";
       },
       "<w:tcPr><w:vAlign w:val=\"both\"/></w:tcPr>"},
      {"tcFitText slot 10 between textDirection and vAlign", [](CT_TcPr& p) {
         // A fragment goes out at its slot among the modelled children. w:textDirection has slot
         // 9, so a fragment at 10 follows it and still precedes w:vAlign, while slot 18 lies
         // behind the last known cell child, w:tcPrChange at 17.
         p.text_direction = "btLr";
         p.v_align = ST_VerticalJc::Bottom;
         p.extra_xml = {{10, "<w:tcFitText/>"}, {18, "<w:x/>"}};
       },
       "<w:tcPr><w:textDirection w:val=\"btLr\"/><w:tcFitText/><w:vAlign w:val=\"bottom\"/><w:x/></w:tcPr>"},
      {"kept attributes of a modelled child and of the tag", [](CT_TcPr& p) {
         // Slot 7 is that of w:noWrap. A true flag is otherwise written without a value, so the
         // kept w:val supplies the spelling that was read and appears only once. The attributes of
         // the container tag are held apart from those of its children.
         p.no_wrap = true;
         p.extra_attributes = {{7, {{"w:val", "1", true}}}};
         p.attributes = {{"xmlns:x", "urn:x", false}};
       },
       "<w:tcPr xmlns:x=\"urn:x\"><w:noWrap w:val=\"1\"/></w:tcPr>"},
      // Former bug: a false flag was dropped, so a style's true won.
      {"false flag written as such", [](CT_TcPr& p) { p.no_wrap = false; },
       "<w:tcPr><w:noWrap w:val=\"false\"/></w:tcPr>"},
      {"borders with only insideV, start spelling", [](CT_TcPr& p) {
         // left_is_start changes only the name the left edge is written under, w:start for w:left;
         // its place in the order stays. A default edge is written with the value none, and edges
         // that are not set produce nothing.
         CT_TblBorders b;
         b.inside_v = CT_BorderEdge{};
         b.left = CT_BorderEdge{};
         b.left_is_start = true;
         p.borders = b;
       },
       "<w:tcPr><w:tcBorders><w:start w:val=\"none\"/><w:insideV w:val=\"none\"/></w:tcBorders></w:tcPr>"},
      {"margins: kept type, no type added", [](CT_TcPr& p) {
         // Entry 0 of edge_attributes belongs to the top edge and puts its kept w:type back behind
         // the width. The right edge has no such entry, so it gets no type. Negative widths are
         // written as they are.
         CT_TblCellMar m;
         m.top = Twips{10};
         m.edge_attributes[0] = {{"w:type", "dxa", true}};
         m.right = Twips{-20};
         p.cell_margin = m;
       },
       "<w:tcPr><w:tcMar><w:top w:w=\"10\" w:type=\"dxa\"/><w:right w:w=\"-20\"/></w:tcMar></w:tcPr>"},
  };
  // A new record for every case keeps the settings of one from showing up in the next.
  for (const Case& c : cases) {
    CT_TcPr p;
    c.set(p);
    EXPECT_EQ(cell_xml(p), c.expected) << c.what;
  }
}

TEST(TablePropertiesWriter, TablePropertiesInSchemaOrder) {
  EXPECT_EQ(table_xml(CT_TblPr{}), "<w:tblPr></w:tblPr>");
  // The fields are set in an order unlike the schema's on purpose: the output order must come from
  // the writer, not from the order of assignment.
  CT_TblPr p;
  p.look = CT_TblLook{};
  p.look->val = "04A0";
  p.look->first_row = false;
  p.layout = "fixed";
  // The reader turns justify into Both and keeps the token, as the reading tests show. The writer
  // must use the token, or the spelling of the source would be lost.
  p.jc = ST_Jc::Both;
  p.jc_token = "justify";
  p.style_id = "Grid";
  p.width = CT_TblWidth{5000, "pct", {}};
  // A default width is still a width that is present and is written as 0 with type dxa. Leaving
  // the element out takes an empty optional.
  p.indent = CT_TblWidth{};
  // A border set without edges is written as an empty tag pair, because the optional is engaged.
  // Presence and content are separate facts in these records.
  p.borders = CT_TblBorders{};
  // The fragments are listed out of order, 15 before 1. Slot 1 goes directly behind w:tblStyle at
  // slot 0, and slot 15 behind w:tblLook, so the caption ends up last of the ordinary children.
  p.extra_xml = {{15, "<w:tblCaption w:val=\"c\"/>"}, {1, "<w:tblpPr/>"}};
  // Kept change elements go out before the current one, and the current one is copied from
  // raw_xml, not built from its fields. This agrees with the reader, which takes the last readable
  // element as the change.
  p.revision_xml = {"<w:tblPrChange w:id=\"x\"/>"};
  p.change = CT_Revision{};
  p.change->raw_xml = "<w:tblPrChange w:id=\"1\"><w:tblPr/></w:tblPrChange>";
  EXPECT_EQ(table_xml(p),
            "<w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblpPr/><w:tblW w:w=\"5000\" w:type=\"pct\"/>"
            "<w:jc w:val=\"justify\"/><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblBorders></w:tblBorders>"
            "<w:tblLayout w:type=\"fixed\"/><w:tblLook w:val=\"04A0\" w:firstRow=\"0\"/>"
            "<w:tblCaption w:val=\"c\"/><w:tblPrChange w:id=\"x\"/>"
            "<w:tblPrChange w:id=\"1\"><w:tblPr/></w:tblPrChange></w:tblPr>");
}

TEST(TablePropertiesWriter, RowPropertiesCases) {
  CT_TrPr rule_only;
  rule_only.height_rule = "exact";
  // A rule alone is written: the row reads back with it.
  EXPECT_EQ(row_xml(rule_only), "<w:trPr><w:trHeight w:hRule=\"exact\"/></w:trPr>");
  CT_TrPr p;
  // Numbers are not corrected on the way out: a negative height keeps its sign, and a w:gridBefore
  // of 0 is written because it is set, though it skips no column.
  p.height = Twips{-123};
  p.height_rule = "exact";
  p.grid_before = 0;
  p.cant_split = true;
  p.header = true;
  p.jc = ST_Jc::Center;
  p.cnf_style = "100000000000";
  CT_Revision ins;
  ins.kind = RevisionKind::Insertion;
  ins.raw_xml = "<w:ins w:id=\"1\"/>";
  CT_Revision del;
  del.kind = RevisionKind::Deletion;
  del.raw_xml = "<w:del w:id=\"2\"/>";
  // The markers are listed with the deletion first but written with the insertion first, so their
  // kind decides the order. The fragment at slot 9 falls between w:tblHeader and w:jc, and the one
  // at 15 comes after both markers.
  p.revision_markers = {del, ins};
  p.extra_xml = {{9, "<w:tblCellSpacing w:w=\"0\"/>"}, {15, "<w:after/>"}};
  EXPECT_EQ(row_xml(p),
            "<w:trPr><w:cnfStyle w:val=\"100000000000\"/><w:gridBefore w:val=\"0\"/><w:cantSplit/>"
            "<w:trHeight w:val=\"-123\" w:hRule=\"exact\"/><w:tblHeader/><w:tblCellSpacing w:w=\"0\"/>"
            "<w:jc w:val=\"center\"/><w:ins w:id=\"1\"/><w:del w:id=\"2\"/><w:after/></w:trPr>");

  // Two fragments with only one position cannot be paired, so the single position 12 is not
  // applied. Both fragments are written behind the marker, in their own order, and none is
  // dropped.
  CT_TrPr unplaced;
  unplaced.revision_xml = {"<w:ins/>", "<w:del/>"};
  unplaced.revision_xml_positions = {12};
  unplaced.revision_markers = {del};
  EXPECT_EQ(row_xml(unplaced), "<w:trPr><w:del w:id=\"2\"/><w:ins/><w:del/></w:trPr>");
}

// Containers read and written again: what the written form must be.
TEST(TablePropertiesWriter, ReadThenWritten) {
  // The source needs no namespace declaration, and the expected text is the whole container. Where
  // the two are equal, the case shows that the form is kept exactly.
  struct Case {
    const char* what;
    std::string_view source;    // a w:tcPr or w:tblPr under the plain "w" scope
    std::string_view expected;
  };
  // The first group gives the edges out of order as well as in tag pairs. If a pair were retained
  // as a fragment instead of being read as an edge, it would keep its end tag and fail the
  // comparison.
  const Case cases[] = {
      // Edges written with a start and an end tag are edges, back in schema order.
      {"border edges as tag pairs", "<w:tcPr><w:tcBorders><w:bottom w:val=\"single\" w:sz=\"4\"></w:bottom>"
       "<w:top w:val=\"double\">\n  </w:top></w:tcBorders></w:tcPr>",
       "<w:tcPr><w:tcBorders><w:top w:val=\"double\"/><w:bottom w:val=\"single\" w:sz=\"4\"/></w:tcBorders></w:tcPr>"},
      {"table border pair after an empty edge", "<w:tblPr><w:tblBorders><w:left w:val=\"single\"/>"
       "<w:top w:val=\"dotted\"></w:top></w:tblBorders></w:tblPr>",
       "<w:tblPr><w:tblBorders><w:top w:val=\"dotted\"/><w:left w:val=\"single\"/></w:tblBorders></w:tblPr>"},
      {"margin edges as tag pairs", "<w:tblPr><w:tblCellMar><w:left w:w=\"20\" w:type=\"dxa\"/>"
       "<w:top w:w=\"10\" w:type=\"dxa\"></w:top></w:tblCellMar></w:tblPr>",
       "<w:tblPr><w:tblCellMar><w:top w:w=\"10\" w:type=\"dxa\"/><w:left w:w=\"20\" w:type=\"dxa\"/>"
       "</w:tblCellMar></w:tblPr>"},
      {"cell margin pair", "<w:tcPr><w:tcMar><w:end w:w=\"5\"></w:end><w:top w:w=\"7\"></w:top></w:tcMar></w:tcPr>",
       "<w:tcPr><w:tcMar><w:top w:w=\"7\"/><w:end w:w=\"5\"/></w:tcMar></w:tcPr>"},
      // What an edge holds beyond white space, or a margin edge without a width, stays whole.
      {"edge with content", "<w:tcPr><w:tcBorders><w:top w:val=\"single\"><!--c--></w:top></w:tcBorders></w:tcPr>",
       "<w:tcPr><w:tcBorders><w:top w:val=\"single\"><!--c--></w:top></w:tcBorders></w:tcPr>"},
      {"margin pair without a width", "<w:tcPr><w:tcMar><w:top w:type=\"dxa\"></w:top></w:tcMar></w:tcPr>",
       "<w:tcPr><w:tcMar><w:top w:type=\"dxa\"></w:top></w:tcMar></w:tcPr>"},
      // Nothing the source lacked is added: no w:val on an edge or a shading without one.
      {"edge and shading without w:val", "<w:tcPr><w:tcBorders><w:top w:sz=\"8\"/></w:tcBorders>"
       "<w:shd w:fill=\"00FF00\"/></w:tcPr>",
       "<w:tcPr><w:tcBorders><w:top w:sz=\"8\"/></w:tcBorders><w:shd w:fill=\"00FF00\"/></w:tcPr>"},
      {"widths without w:type or w:w", "<w:tblPr><w:tblW w:w=\"0\"/><w:tblInd w:type=\"dxa\"/></w:tblPr>",
       "<w:tblPr><w:tblW w:w=\"0\"/><w:tblInd w:type=\"dxa\"/></w:tblPr>"},
      {"cell width without w:type", "<w:tcPr><w:tcW w:w=\"100\"/></w:tcPr>", "<w:tcPr><w:tcW w:w=\"100\"/></w:tcPr>"},
  };
  for (const Case& c : cases) {
    std::string out;
    // The root tag picks the reader and the matching writer. Any source that does not start with
    // w:tcPr is taken as table properties, so a row for another container needs a branch of its
    // own.
    if (c.source.starts_with("<w:tcPr")) {
      auto p = testing::read_plain(c.source, read_table_cell_properties);
      // A source that does not read ends the whole test here, leaving later rows unchecked, while
      // a wrong output below is reported and the loop goes on.
      ASSERT_TRUE(p) << c.what << ": " << p.error().to_string();
      out = cell_xml(*p);
    } else {
      auto p = testing::read_plain(c.source, read_table_properties);
      ASSERT_TRUE(p) << c.what << ": " << p.error().to_string();
      out = table_xml(*p);
    }
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

// Properties read from a document write back to the same model: everything the readers
// keep beyond the fields (foreign attributes, odd tokens, w:start edges, retained
// children at their slots) goes back where it reads from.
TEST(TablePropertiesWriter, ReadPropertiesSurviveAWrite) {
  // Nearly every element carries something the model does not name: an attribute under x, an
  // unmodelled child such as w:bidiVisual or w:hidden, or a token outside the enums such as
  // distribute. Elements are also placed on every level, from the table down to the cell, so a
  // loss on any of them shows in the final comparison. A newly modelled property should be added
  // here too.
  const std::string part =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:x=\"urn:x\">"
      "<w:body><w:tbl>"
      "<w:tblPr x:a=\"1\"><w:tblStyle w:val=\"T\" x:s=\"2\"/><w:bidiVisual/>"
      "<w:tblW w:w=\"50\" w:type=\"pct\" x:w=\"3\"/><w:jc w:val=\"justify\" x:j=\"4\"/>"
      "<w:tblBorders x:b=\"5\"><w:start w:val=\"single\" w:sz=\"4\" x:e=\"6\"/><w:end w:val=\"nil\"/>"
      "<w:tl2br w:val=\"single\"/></w:tblBorders><w:shd w:val=\"clear\" w:fill=\"FF0000\" x:f=\"7\"/>"
      "<w:tblLayout w:type=\"fixed\" x:l=\"8\"/><w:tblCellMar><w:start w:w=\"108\" w:type=\"dxa\" x:m=\"9\"/>"
      "<w:bottom w:type=\"dxa\"/></w:tblCellMar><w:tblLook w:val=\"04A0\" w:firstRow=\"yes\" x:k=\"1\"/>"
      "<w:tblCaption w:val=\"c\"/>"
      "<w:tblPrChange w:id=\"1\" w:author=\"a\"><w:tblPr/></w:tblPrChange></w:tblPr>"
      "<w:tblGrid><w:gridCol w:w=\"100\"/><x:col/></w:tblGrid>"
      "<w:tr><w:tblPrEx><w:jc w:val=\"left\"/></w:tblPrEx>"
      "<w:trPr x:r=\"1\"><w:cnfStyle w:val=\"1\" w:firstRow=\"1\"/><w:wBefore w:w=\"0\"/>"
      "<w:trHeight w:val=\"20\" w:hRule=\"atLeast\" x:h=\"1\"/><w:tblHeader w:val=\"true\"/>"
      "<w:jc w:val=\"distribute\"/><w:hidden/><w:ins w:id=\"3\" w:author=\"b\"/></w:trPr>"
      "<w:tc><w:tcPr><w:cnfStyle w:val=\"0\"/><w:tcW w:w=\"1\" w:type=\"dxa\"/><w:gridSpan w:val=\"1\"/>"
      "<w:vMerge w:val=\"restart\" x:v=\"1\"/><w:tcBorders><w:insideV w:val=\"dashed\"/></w:tcBorders>"
      "<w:noWrap/><w:tcMar><w:end w:w=\"5\"/></w:tcMar><w:textDirection w:val=\"tbRl\"/><w:tcFitText/>"
      "<w:vAlign w:val=\"both\"/><w:hideMark/><w:tcPrChange w:id=\"9\" w:author=\"c\"><w:tcPr/></w:tcPrChange>"
      "</w:tcPr><w:p/><x:cell/></w:tc><x:row/></w:tr><x:tbl/></w:tbl></w:body></w:document>";
  auto doc = read_document_part(part);
  ASSERT_TRUE(doc) << doc.error().to_string();
  // Makes sure that the first body item was read as a table. Otherwise the comparison at the end
  // could hold for content that never passed through the property readers and writers.
  ASSERT_TRUE(std::holds_alternative<CT_Tbl>(doc->body.items.at(0)));
  auto out = write_document_part(*doc);
  ASSERT_TRUE(out) << out.error().to_string();
  // The written markup must itself be readable by the same reader; on failure it is printed, since
  // the cause is then in the output and not in the source.
  auto again = read_document_part(*out);
  ASSERT_TRUE(again) << again.error().to_string() << "\n" << *out;
  // The models are compared and not the bytes, because the writer may change the form, for example
  // by writing an edge given as a tag pair as an empty element.
  EXPECT_EQ(again->body.items, doc->body.items) << *out;
}

}  // namespace table_properties_writer_test
}  // namespace tavro::oxml
