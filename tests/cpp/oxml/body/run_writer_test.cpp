// Tests of src/oxml/body/run_writer.cpp.
#include "oxml/body/run_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/body/fragment_readers.h"
#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml {
namespace run_writer_test {

// Writes one run into a fresh string, so that tests can compare the exact markup. A failed write
// is reported through EXPECT_TRUE, which doesn't stop the test: the string built so far still
// comes back and the caller's comparison runs as well. ns goes to write_run unchanged.
std::string written(const CT_R& run, const std::optional<std::string>& ns = std::nullopt) {
  std::string out;
  xml::Writer w(out);
  auto r = write_run(w, run, ns);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return out;
}

CT_R text_run(RunContentList content) {
  CT_R r;
  r.content = std::move(content);
  return r;
}

TEST(WriteRun, ContentItems) {
  struct Case {
    const char* what;
    CT_R run;
    std::string_view out;
  };
  // Whether xml:space is written depends on the flag and not on the text: "  a" has leading spaces
  // but a false flag, so it gets no attribute. A Line break is the plain form and has no w:type.
  const Case cases[] = {
      {"nothing at all", CT_R{}, "<w:r></w:r>"},
      {"text without and with preserve",
       text_run({RunText{{"  a", false}}, RunText{{" b ", true}}, RunText{{"", false}}}),
       "<w:r><w:t>  a</w:t><w:t xml:space=\"preserve\"> b </w:t><w:t></w:t></w:r>"},
      {"escaping", text_run({RunDeletedText{{"<&>'\"", false}}}),
       "<w:r><w:delText>&lt;&amp;&gt;&apos;&quot;</w:delText></w:r>"},
      {"tabs and breaks",
       text_run({RunTab{}, RunBreak{BreakType::Line}, RunBreak{BreakType::Page}, RunBreak{BreakType::Column}}),
       "<w:r><w:tab/><w:br/><w:br w:type=\"page\"/><w:br w:type=\"column\"/></w:r>"},
      {"references", text_run({FootnoteRef{2}, EndnoteRef{-3}, CommentReference{-1, 0}}),
       "<w:r><w:footnoteReference w:id=\"2\"/><w:endnoteReference w:id=\"-3\"/><w:commentReference "
       "w:id=\"-1\"/></w:r>"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.run), c.out) << c.what;
}

TEST(WriteRun, AttributesWithoutAFieldGoBackOnTheirItem) {
  CT_R r = text_run({RunText{{"a", false}}, RunBreak{BreakType::Line}});
  // The 1 is an index into content, so w:clear belongs to the break and the text at index 0 stays
  // bare.
  r.content_attributes = {RunContentAttributes{1, {ExtraAttribute{"w:clear", "all", true}}}};
  EXPECT_EQ(written(r), "<w:r><w:t>a</w:t><w:br w:clear=\"all\"/></w:r>");
}

// Former bug: a break of another type (textWrapping) lost its w:type.
TEST(WriteRun, OtherBreakTypesAreKept) {
  auto r = parse_run_fragment(
      "<w:r xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:br w:type=\"textWrapping\" "
      "w:clear=\"all\"/></w:r>",
      {});
  ASSERT_TRUE(r);
  // The break was read as Line with its unnamed type kept as an attribute, and that attribute
  // supplies w:type here. Once the field is set to Page below, the field supplies it and the kept
  // w:type is dropped, because writing both would repeat an attribute. The kept w:clear is written
  // either way.
  EXPECT_EQ(written(*r), "<w:r><w:br w:type=\"textWrapping\" w:clear=\"all\"/></w:r>");
  std::get<RunBreak>(r->content[0]).type = BreakType::Page;
  EXPECT_EQ(written(*r), "<w:r><w:br w:type=\"page\" w:clear=\"all\"/></w:r>");
}

TEST(WriteRun, RetainedFragmentsByPosition) {
  CT_R r = text_run({RunText{{"a", false}}, RunText{{"b", false}}});
  r.properties = CT_RPr{};
  r.properties->bold = true;
  r.extra_xml = {"<x:one/>", "<x:two/>", "<x:three/>"};
  // A position counts the modelled children before the fragment, and w:rPr is one of them: 0 is
  // before w:rPr, 1 is between it and "a", 3 is after w:rPr, "a" and "b". The flag bit in the last
  // entry doesn't change its place.
  r.extra_xml_positions = {0, 1, 3 | kHorizontalRuleBit};
  EXPECT_EQ(written(r),
            "<w:r><x:one/><w:rPr><w:b/></w:rPr><x:two/><w:t>a</w:t><w:t>b</w:t><x:three/></w:r>");

  // A position past the last modelled child still goes out, before the end tag.
  r.extra_xml_positions = {0, 1, 9};
  EXPECT_EQ(written(r),
            "<w:r><x:one/><w:rPr><w:b/></w:rPr><x:two/><w:t>a</w:t><w:t>b</w:t><x:three/></w:r>");

  // Without matching positions: before a comment reference as it counts, the rest last.
  CT_R t = text_run({RunText{{"a", false}}, CommentReference{5, 1}, RunText{{"b", false}}});
  // No positions are set, so the reference's second value places the fragments: 1 means one
  // fragment precedes it, so x:one goes before it and x:two is left for the end.
  t.extra_xml = {"<x:one/>", "<x:two/>"};
  EXPECT_EQ(written(t), "<w:r><w:t>a</w:t><x:one/><w:commentReference w:id=\"5\"/><w:t>b</w:t><x:two/></w:r>");
}

TEST(WriteRun, UnderAReboundWord) {
  CT_R r = text_run({RunText{{"a", false}}});
  r.extra_xml = {"<w:x/>", "<w:y xmlns:w=\"urn:own\"/>"};
  // Both fragments share position 1, so they follow the text in list order.
  r.extra_xml_positions = {1, 1};
  // The run redeclares w as the Word namespace for its own tags, which would change the meaning of
  // a retained w:x. That fragment therefore gets the surrounding binding, urn:other, while w:y
  // already declares its own and is left alone.
  EXPECT_EQ(written(r, "urn:other"),
            "<w:r xmlns:w=\"" + std::string(kWordMainNamespace) +
                "\"><w:t>a</w:t><w:x xmlns:w=\"urn:other\"/><w:y xmlns:w=\"urn:own\"/></w:r>");
}

}  // namespace run_writer_test
}  // namespace tavro::oxml
