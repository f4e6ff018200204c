// Tests of src/oxml/content_control/content_control_writer.cpp.
#include "oxml/content_control/content_control_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace content_control_writer_test {

// Checks that the content control writer turns the model back into the XML it stands for. Some
// controls are built by hand and written directly; others are parsed from a fragment or a whole
// document part, sometimes edited, and then written and compared with the source text. The tests
// pin down the order of the child elements, the return of unedited markup as it was, and the place
// of controls among table and paragraph content. The helper here writes into a fresh string and
// reports a writer error without ending the test, so the caller's comparison still runs.
std::string written(const CT_Sdt& s) {
  std::string out;
  xml::Writer w(out);
  auto r = write_content_control(w, s);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return out;
}

TEST(WriteContentControl, Shapes) {
  struct Case {
    const char* what;
    CT_Sdt sdt;
    std::string expected;
  };
  CT_SdtPr pr;
  pr.alias = "A";
  pr.tag = "T";
  pr.control_type = SdtControlType::CheckBox;
  // Absent optional members write no attribute, so w:xpath stands alone in the result. The
  // expected text also fixes the order: the control type comes before the data binding.
  pr.data_binding = CT_DataBinding{std::nullopt, "/x", std::nullopt, {}};
  CT_Sdt only_properties;
  only_properties.properties = pr;
  CT_Sdt empty_content;
  // A content slot writes w:sdtContent with its attributes even when there are no content items.
  // The control above has neither slot nor content, and so it gets no such element.
  empty_content.slots = {SdtSlot{SdtSlot::Kind::Content, {}}};
  empty_content.content_attributes = {{"a", "1"}};
  CT_Sdt reversed;
  reversed.properties = CT_SdtPr{};
  reversed.content = {CT_P{}};
  // The first Content slot writes the whole content list and the second one writes nothing, or the
  // paragraph would appear twice. A Raw slot puts its text into the output unchanged.
  reversed.slots = {SdtSlot{SdtSlot::Kind::Content, {}}, SdtSlot{SdtSlot::Kind::Properties, {}},
                    SdtSlot{SdtSlot::Kind::Content, {}}, SdtSlot{SdtSlot::Kind::Raw, "<w:sdtEndPr/>"}};
  // The copy keeps its properties and content but loses the slots for both. The writer has to
  // place them itself: properties, then the raw <x/>, then the content.
  CT_Sdt unplaced = reversed;
  unplaced.slots = {SdtSlot{SdtSlot::Kind::Raw, "<x/>"}};
  CT_Sdt negative;
  negative.properties = CT_SdtPr{};
  negative.properties->id = -17;
  const Case cases[] = {
      {"properties only: no content", only_properties,
       "<w:sdt><w:sdtPr><w:alias w:val=\"A\"/><w:tag w:val=\"T\"/><w14:checkbox/>"
       "<w:dataBinding w:xpath=\"/x\"/></w:sdtPr></w:sdt>"},
      {"an empty content slot", empty_content, "<w:sdt><w:sdtContent a=\"1\"></w:sdtContent></w:sdt>"},
      {"slots in their order, second ones write nothing", reversed,
       "<w:sdt><w:sdtContent><w:p/></w:sdtContent><w:sdtPr></w:sdtPr><w:sdtEndPr/></w:sdt>"},
      {"properties without a slot go first, content without one last", unplaced,
       "<w:sdt><w:sdtPr></w:sdtPr><x/><w:sdtContent><w:p/></w:sdtContent></w:sdt>"},
      {"a negative id", negative, "<w:sdt><w:sdtPr><w:id w:val=\"-17\"/></w:sdtPr></w:sdt>"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.sdt), c.expected) << c.what;
}

constexpr std::string_view kOpen =
    "<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">";

// Former bug: a control type was written empty, losing its list items, date format and
// check-box state.
TEST(WriteContentControl, TypeChildrenSurvive) {
  const std::string source =
      std::string(kOpen) +
      "<w:sdtPr><w:alias w:val=\"A\" x=\"1\"/><w:dropDownList w:lastValue=\"b\"><w:listItem w:displayText=\"B\" "
      "w:value=\"b\"/></w:dropDownList></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>";
  // The level tells the parser what the content consists of, so it has to match the source:
  // paragraphs here, and runs, rows or cells in the tests below.
  auto s = parse_content_control_fragment(source, {}, kBlockLevel);
  ASSERT_TRUE(s);
  EXPECT_EQ(written(*s), source);
  // An edit gives up the source form of the edited element. The new alias comes out without the x
  // attribute and the date without the old list items, while the root declarations and the content
  // stay as they were.
  s->properties->control_type = SdtControlType::Date;
  s->properties->alias = "B";
  EXPECT_EQ(written(*s), std::string(kOpen) +
                             "<w:sdtPr><w:alias w:val=\"B\"/><w:date/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent>"
                             "</w:sdt>");
}

TEST(WriteContentControl, RunsFromTheirSourceUntilEdited) {
  const std::string source = std::string(kOpen) +
                             "<w:sdtContent><w:r w:rsidR=\"01\"><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>"
                             "</w:sdtContent></w:sdt>";
  auto s = parse_content_control_fragment(source, {}, kRunLevel);
  ASSERT_TRUE(s);
  EXPECT_EQ(written(*s), source);
  // Only the second run is changed. The first must still come out with its w:rsidR attribute,
  // which shows that editing one run leaves its neighbour's markup alone.
  std::get<CT_R>(s->content[1]).content = {RunText{CT_Text{"c", false}}};
  EXPECT_EQ(written(*s), std::string(kOpen) +
                             "<w:sdtContent><w:r w:rsidR=\"01\"><w:t>a</w:t></w:r><w:r><w:t>c</w:t></w:r>"
                             "</w:sdtContent></w:sdt>");
}

TEST(WriteContentControl, RowsAndCells) {
  const std::string rows = std::string(kOpen) + "<w:sdtContent><w:tr><w:tc><w:p/></w:tc></w:tr></w:sdtContent></w:sdt>";
  auto r = parse_content_control_fragment(rows, {}, kRowLevel);
  ASSERT_TRUE(r);
  EXPECT_EQ(written(*r), rows);
  const std::string cells = std::string(kOpen) + "<w:sdtContent><w:tc><w:p/></w:tc></w:sdtContent></w:sdt>";
  auto c = parse_content_control_fragment(cells, {}, kCellLevel);
  ASSERT_TRUE(c);
  EXPECT_EQ(written(*c), cells);
}

}  // namespace content_control_writer_test
}  // namespace tavro::oxml

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::oxml {
namespace content_control_writer_test {

// Controls among rows, cells and cell blocks come back between the retained children
// where they stood.
TEST(WriteContentControl, PlacedAmongRowsCellsAndBlocks) {
  // Four controls, one at each place: between two rows, between two cells, inside a cell before
  // its paragraph, and in the body after the table.
  const std::string body =
      "<w:tbl><w:tr></w:tr><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:sdt><w:sdtContent><w:tr></w:tr></w:sdtContent></w:sdt>"
      "<w:bookmarkEnd w:id=\"1\"/><w:tr><w:tc><w:p/></w:tc><w:sdt><w:sdtContent><w:tc><w:p/></w:tc></w:sdtContent>"
      "</w:sdt><w:tc><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt><w:p/></w:tc></w:tr></w:tbl>"
      "<w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>";
  auto doc = read_document_part(
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body +
      "</w:body></w:document>");
  ASSERT_TRUE(doc);
  // The size must be certain before items 0 and 1 are accessed, so this check ends the test on
  // failure.
  ASSERT_EQ(doc->body.items.size(), 2u);
  EXPECT_TRUE(is_body_item_control(doc->body.items[1]));
  const CT_Tbl& t = std::get<CT_Tbl>(doc->body.items[0]);
  ASSERT_EQ(t.content_controls.size(), 1u);
  // A row inside a control is not counted in t.rows, so index 1 is the second plain row, after the
  // bookmark end. Cells work the same way: cells[1] is the one after the cell control.
  ASSERT_EQ(t.rows[1].content_controls.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Box<CT_Sdt>>(t.rows[1].cells[1].content[0]));
  auto out = write_document_part(*doc);
  ASSERT_TRUE(out);
  // Layout is taken out of the comparison: line breaks and spaces go from the output, and spaces
  // go from the expected text, which has no line breaks.
  std::string flat;
  for (char c : *out)
    if (c != '\n' && c != ' ') flat.push_back(c);
  std::string expected;
  for (char c : body)
    if (c != ' ') expected.push_back(c);
  // A search is used because the written part also holds the document root around the body.
  EXPECT_NE(flat.find(expected), std::string::npos) << *out;
}

}  // namespace content_control_writer_test
}  // namespace tavro::oxml

#include "oxml/body/paragraph_writer.h"

namespace tavro::oxml {
namespace content_control_writer_test {

TEST(WriteContentControl, RunLevelInAParagraph) {
  const std::string part =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
      "<w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:sdt><w:sdtContent><w:r><w:t>x</w:t>"
      "</w:r></w:sdtContent></w:sdt><w:sdt><w:sdtPr><w:tag/></w:sdtPr></w:sdt></w:p></w:body></w:document>";
  auto doc = read_document_part(part);
  ASSERT_TRUE(doc);
  CT_P& p = std::get<CT_P>(doc->body.items[0]);
  ASSERT_EQ(p.content_controls.size(), 1u);  // the second does not read and stays XML
  // The position has two parts: one run stands before the control, and one raw element, the
  // bookmark start, lies between that run and the control.
  EXPECT_EQ(p.content_controls[0].run_index, 1u);
  EXPECT_EQ(p.content_controls[0].raw_before, 1u);
  // The edit reaches the run through the control held by the paragraph, so the paragraph writer
  // must write the control from the model and not from its old text.
  std::get<CT_R>(p.content_controls[0].control->content[0]).content = {RunText{CT_Text{"y", false}}};
  std::string out;
  xml::Writer w(out);
  ASSERT_TRUE(write_paragraph(w, p, std::nullopt));
  EXPECT_EQ(out,
            "<w:p><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:sdt><w:sdtContent><w:r>"
            "<w:t>y</w:t></w:r></w:sdtContent></w:sdt><w:sdt><w:sdtPr><w:tag/></w:sdtPr></w:sdt></w:p>");
}

}  // namespace content_control_writer_test
}  // namespace tavro::oxml
