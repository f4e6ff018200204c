// Tests of src/oxml/content_control/content_control.cpp.
#include "oxml/content_control/content_control.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace content_control_test {

// Parses short w:sdt strings and checks how the reader sorts what it finds into typed values,
// ordered slots and raw XML. One helper wraps inner markup in a control and parses it; two others
// flatten a control's content and its property slots into strings of names, so a single comparison
// covers both kind and order. The later tests leave the wrapper and build their own bytes, to
// reach error texts and the nesting bound.
constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
constexpr std::string_view kW14 = "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

// The wrapper declares w itself because the scope passed to the parser is empty. `decls` is joined
// straight after that declaration, so it must begin with a space. A control that fails to read
// comes back as an empty optional, without its error.
std::optional<CT_Sdt> sdt(std::string_view inner, uint8_t level = kBlockLevel, std::string_view decls = "") {
  const std::string bytes = "<w:sdt " + std::string(kW) + std::string(decls) + ">" + std::string(inner) + "</w:sdt>";
  return parse_content_control_fragment(bytes, {}, level);
}

// Names are looked up by variant index, so kNames must keep the order of ControlContent's
// alternatives. Each name is followed by a space, the last too: two paragraphs give "P P ", and no
// content gives "".
std::string kinds(const CT_Sdt& s) {
  std::string out;
  for (const ControlContent& c : s.content) {
    static constexpr const char* kNames[] = {"P", "Tbl", "Tr", "Tc", "R", "Sdt", "Raw"};
    out += kNames[c.index()];
    out += ' ';
  }
  return out;
}

// Here the index is the enumerator's numeric value, so kNames must follow the order of SdtPrSlot's
// Kind.
std::string slots(const CT_SdtPr& p) {
  std::string out;
  for (const SdtPrSlot& s : p.slots) {
    static constexpr const char* kNames[] = {"Alias", "Tag", "Id", "Type", "DataBinding", "Raw"};
    out += kNames[static_cast<size_t>(s.kind)];
    out += ' ';
  }
  return out;
}

TEST(ReadContentControl, PropertiesAndBlocks) {
  auto s = sdt("<w:sdtPr><w:alias w:val=\"Name\"/><w:tag w:val=\"t1\"/><w:id w:val=\"-5\"/><w:text/></w:sdtPr>"
               "<w:sdtContent><w:p/><w:p><w:r><w:t>a</w:t></w:r></w:p></w:sdtContent>");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->properties);
  EXPECT_EQ(s->properties->alias, "Name");
  EXPECT_EQ(s->properties->tag, "t1");
  EXPECT_EQ(s->properties->id, -5);
  EXPECT_EQ(s->properties->control_type, SdtControlType::PlainText);
  EXPECT_EQ(slots(*s->properties), "Alias Tag Id Type ");
  ASSERT_EQ(s->slots.size(), 2u);
  EXPECT_EQ(s->slots[0].kind, SdtSlot::Kind::Properties);
  EXPECT_EQ(s->slots[1].kind, SdtSlot::Kind::Content);
  EXPECT_EQ(kinds(*s), "P P ");
}

TEST(ReadContentControl, LevelsAdmitTheirContent) {
  struct Case {
    const char* what;
    uint8_t level;
    std::string content;
    std::string expected;
  };
  // Content that does not suit the level is kept as Raw and the control still reads. The same
  // holds for a nested control that fails: its w:tag lacks w:val, yet the outer control succeeds
  // with one Raw item.
  const Case cases[] = {
      {"paragraphs among runs", kRunLevel, "<w:p/><w:p></w:p>", "Raw Raw "},
      {"paragraphs among rows", kRowLevel, "<w:p/>", "Raw "},
      {"rows", kRowLevel, "<w:tr><w:tc><w:p/></w:tc></w:tr><w:tr/>", "Tr Tr "},
      {"cells", kCellLevel, "<w:tc><w:p/></w:tc><w:tc/>", "Tc Tc "},
      {"blocks of a cell", kCellBlockLevel, "<w:tbl><w:tr/></w:tbl><w:p/>", "Tbl P "},
      {"runs and a tracked change", kRunLevel,
       "<w:r><w:t>a</w:t></w:r><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins><w:r/>",
       "R Raw R "},
      {"a nested control", kBlockLevel, "<w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>", "Sdt "},
      {"a nested control that does not read", kBlockLevel, "<w:sdt><w:sdtPr><w:tag/></w:sdtPr></w:sdt>", "Raw "},
      {"text and comments", kBlockLevel, "\n <!--c-->x", "Raw Raw "},
  };
  for (const Case& c : cases) {
    auto s = sdt("<w:sdtContent>" + c.content + "</w:sdtContent>", c.level);
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(kinds(*s), c.expected) << c.what;
  }
  // The content here is R, Raw, R. Run sources are kept for the runs alone and point back into it,
  // hence indexes 0 and 2, while the tracked change is recorded at position 1.
  auto runs = sdt("<w:sdtContent><w:r><w:t>a</w:t></w:r><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r>"
                  "</w:ins><w:r/></w:sdtContent>",
                  kRunLevel);
  ASSERT_TRUE(runs);
  ASSERT_EQ(runs->inline_run_sources.size(), 2u);
  EXPECT_EQ(runs->inline_run_sources[0].content_index, 0u);
  EXPECT_EQ(runs->inline_run_sources[0].raw_xml, "<w:r><w:t>a</w:t></w:r>");
  EXPECT_EQ(runs->inline_run_sources[1].content_index, 2u);
  ASSERT_EQ(runs->revisions.size(), 1u);
  EXPECT_EQ(runs->revisions[0].first, 1u);
}

TEST(ReadContentControl, ControlTypesAndBindings) {
  auto check = sdt("<w:sdtPr><w14:checkbox><w14:checked w14:val=\"1\"/></w14:checkbox><w:date/></w:sdtPr>",
                   kBlockLevel, " " + std::string(kW14));
  ASSERT_TRUE(check && check->properties);
  EXPECT_EQ(check->properties->control_type, SdtControlType::CheckBox);
  // A second type is not taken; the first keeps its children as read.
  EXPECT_EQ(slots(*check->properties), "Type Raw ");
  ASSERT_TRUE(check->properties->type_source);
  EXPECT_EQ(check->properties->type_source->xml, "<w14:checkbox><w14:checked w14:val=\"1\"/></w14:checkbox>");

  // The local name checkbox is not enough: bound to another namespace, the element sets no control
  // type and stays a Raw slot.
  auto foreign = sdt("<w:sdtPr><x:checkbox xmlns:x=\"urn:x\"/></w:sdtPr>");
  ASSERT_TRUE(foreign && foreign->properties);
  EXPECT_FALSE(foreign->properties->control_type);
  EXPECT_EQ(slots(*foreign->properties), "Raw ");

  auto bound = sdt("<w:sdtPr><w:dataBinding w:xpath=\"/a\" w:storeItemID=\"{1}\" w:prefixMappings=\"p\" x=\"y\"/>"
                   "</w:sdtPr>");
  ASSERT_TRUE(bound && bound->properties && bound->properties->data_binding);
  const CT_DataBinding& b = *bound->properties->data_binding;
  EXPECT_EQ(b.xpath, "/a");
  EXPECT_EQ(b.store_item_id, "{1}");
  EXPECT_EQ(b.prefix_mappings, "p");
  // An attribute with no field of its own is kept by name and value.
  EXPECT_EQ(b.extra_attributes, (std::vector<SdtAttribute>{{"x", "y"}}));
}

TEST(ReadContentControl, SlotsKeepTheSourceOrder) {
  auto s = sdt("<w:sdtContent/><w:sdtPr><w:placeholder><w:docPart w:val=\"x\"/></w:placeholder></w:sdtPr>"
               "<w:sdtEndPr><w:rPr/></w:sdtEndPr><w:sdtPr/>");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->slots.size(), 4u);
  EXPECT_EQ(s->slots[0].kind, SdtSlot::Kind::Raw);  // an empty sdtContent is no content
  EXPECT_EQ(s->slots[1].kind, SdtSlot::Kind::Properties);
  EXPECT_EQ(s->slots[2].raw, "<w:sdtEndPr><w:rPr/></w:sdtEndPr>");
  // The properties slot was already filled by the first w:sdtPr, so a second one is kept as its
  // source text.
  EXPECT_EQ(s->slots[3].raw, "<w:sdtPr/>");
  EXPECT_EQ(slots(*s->properties), "Raw ");
  EXPECT_TRUE(s->content.empty());
}

TEST(ReadContentControl, FailuresLeaveItUnread) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  const std::string open = "<w:sdt " + std::string(kW) + ">";
  const Case cases[] = {
      {"no end", open + "<w:sdtPr></w:sdtPr>", "missing required element: w:sdt end"},
      {"no properties end", open + "<w:sdtPr>", "missing required element: w:sdtPr end"},
      {"no content end", open + "<w:sdtContent>", "missing required element: w:sdtContent end"},
      {"a tag without val", open + "<w:sdtPr><w:tag/></w:sdtPr></w:sdt>", "missing required element: w:val attribute"},
      {"a bad id", open + "<w:sdtPr><w:id w:val=\"9999999999\"/></w:sdtPr></w:sdt>",
       "parse int error: number too large to fit in target type"},
  };
  // Each input is read twice: the fragment parser shows only that it failed, while
  // read_content_control gives the error to compare. The latter takes the start tag as an
  // argument, so the reader must first be advanced past it.
  for (const Case& c : cases) {
    EXPECT_FALSE(parse_content_control_fragment(c.bytes, {}, kBlockLevel)) << c.what;
    xml::Reader reader(c.bytes);
    auto start = reader.next();
    ASSERT_TRUE(start);
    auto r = read_content_control(reader, *start, {}, kBlockLevel);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().to_string(), c.error) << c.what;
  }
}

TEST(ReadContentControl, NestingIsBounded) {
  std::string bytes;
  // Eight levels more than the bound, so the innermost controls cannot all be read as controls.
  for (size_t i = 0; i < kMaxContentControlDepth + 8; ++i) bytes += "<w:sdt><w:sdtContent>";
  for (size_t i = 0; i < kMaxContentControlDepth + 8; ++i) bytes += "</w:sdtContent></w:sdt>";
  // Offset 6 is the length of "<w:sdt", which puts the declaration between the element name and
  // its '>'.
  bytes.insert(6, " " + std::string(kW));  // declared on the outermost w:sdt
  auto s = parse_content_control_fragment(bytes, {}, kBlockLevel);
  ASSERT_TRUE(s);
  const CT_Sdt* at = &*s;
  size_t depth = 1;
  // Index 5 is the nested control, as in the table of kinds(). Depth starts at 1 for the outermost
  // control, and the walk ends at the first item of another kind.
  while (!at->content.empty() && at->content[0].index() == 5) {
    at = &*std::get<Box<CT_Sdt>>(at->content[0]);
    ++depth;
  }
  EXPECT_EQ(depth, kMaxContentControlDepth);
  ASSERT_EQ(at->content.size(), 1u);
  // The first control past the bound is kept whole as one raw item, with the seven inside it, and
  // the read does not fail.
  EXPECT_TRUE(std::holds_alternative<RawXml>(at->content[0]));
}

}  // namespace content_control_test
}  // namespace tavro::oxml
