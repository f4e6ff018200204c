// Tests of src/oxml/body/paragraph_writer.cpp.
#include "oxml/body/paragraph_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/body/paragraph.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace paragraph_writer_test {

std::string written(const CT_P& p, const std::optional<std::string>& id = std::nullopt) {
  std::string out;
  xml::Writer w(out);
  auto r = write_paragraph(w, p, id);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return out;
}

CT_R run(std::string text) { return new_text_run(std::move(text)); }

HyperlinkSpan span(size_t start, size_t end, std::string anchor) {
  HyperlinkSpan s;
  s.run_start = start;
  s.run_end = end;
  s.anchor = std::move(anchor);
  return s;
}

TEST(WriteParagraph, EmptyAndIds) {
  EXPECT_EQ(written(CT_P{}), "<w:p/>");
  EXPECT_EQ(written(CT_P{}, "1A2B"), "<w:p w14:paraId=\"1A2B\"></w:p>");
  CT_P props;
  props.properties = CT_PPr{};
  EXPECT_EQ(written(props), "<w:p></w:p>");
}

TEST(WriteParagraph, HyperlinksAroundTheirRuns) {
  CT_P p;
  p.runs = {run("a"), run("b"), run("c"), run("d")};
  p.hyperlinks = {span(0, 2, "x"), span(2, 4, "y")};
  p.comment_ranges = {CommentRangeMarker{CommentRangeMarker::Kind::Start, 1, 0, 0, false},
                      CommentRangeMarker{CommentRangeMarker::Kind::End, 1, 1, 0, false},
                      CommentRangeMarker{CommentRangeMarker::Kind::Start, 2, 2, 0, false}};
  EXPECT_EQ(written(p),
            "<w:p><w:commentRangeStart w:id=\"1\"/><w:hyperlink w:anchor=\"x\"><w:r><w:t>a</w:t></w:r>"
            "<w:commentRangeEnd w:id=\"1\"/><w:r><w:t>b</w:t></w:r></w:hyperlink><w:commentRangeStart "
            "w:id=\"2\"/><w:hyperlink w:anchor=\"y\"><w:r><w:t>c</w:t></w:r><w:r><w:t>d</w:t></w:r>"
            "</w:hyperlink></w:p>");

  // A run two spans cover belongs to the later one; the earlier span opens again.
  p.comment_ranges.clear();
  p.hyperlinks = {span(0, 4, "x"), span(1, 3, "y")};
  EXPECT_EQ(written(p),
            "<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:t>a</w:t></w:r></w:hyperlink><w:hyperlink "
            "w:anchor=\"y\"><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:hyperlink><w:hyperlink "
            "w:anchor=\"x\"><w:r><w:t>d</w:t></w:r></w:hyperlink></w:p>");
}

TEST(WriteParagraph, FragmentsAndMarkersAtTheirPlaces) {
  CT_P p;
  p.runs = {run("a")};
  p.extra_xml = {{0, "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>"}, {1, "<w:bookmarkEnd w:id=\"0\"/>"},
                 {1, "<!-- c -->"}};
  p.comment_ranges = {CommentRangeMarker{CommentRangeMarker::Kind::End, 4, 1, 1, false},
                      CommentRangeMarker{CommentRangeMarker::Kind::Start, 3, 9, 0, false}};
  // The marker of a run index past the runs is not written.
  EXPECT_EQ(written(p),
            "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"
            "<w:commentRangeEnd w:id=\"4\"/><!-- c --></w:p>");
}

TEST(WriteParagraph, RunlessHyperlinks) {
  CT_P p;
  HyperlinkSpan in_place = span(0, 0, "kept");
  in_place.preserved_raw_before = 1;
  in_place.extra_xml = {HyperlinkFragment{0, 0, "<w:x/>"}};
  p.hyperlinks = {span(0, 0, "after"), in_place};
  p.extra_xml = {{0, "<a:one/>"}, {0, "<w:hyperlink w:anchor=\"kept\"><w:x/></w:hyperlink>"}, {0, "<a:two/>"}};
  EXPECT_EQ(written(p),
            "<w:p><a:one/><w:hyperlink w:anchor=\"kept\"><w:x/></w:hyperlink><a:two/><w:hyperlink "
            "w:anchor=\"after\"></w:hyperlink></w:p>");
}

TEST(WriteParagraph, TrackedChangesGoBackInPlace) {
  // The changes of a hyperlink are written from the paragraph's revisions, among the
  // span's fragments as they stood; those of the paragraph are its own fragments.
  const std::string inner =
      "<w:r><w:t>a</w:t></w:r><w:hyperlink w:anchor=\"h\"><w:r><w:t>b</w:t></w:r><w:proofErr/>"
      "<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>c</w:t></w:r></w:ins><w:bookmarkStart w:id=\"0\" w:name=\"m\"/>"
      "<w:del w:id=\"2\" w:author=\"B\"/><w:r><w:t>d</w:t></w:r><w:del w:id=\"5\" w:author=\"B\"/></w:hyperlink>"
      "<w:hyperlink w:anchor=\"only\"><w:ins w:id=\"3\" w:author=\"A\"><w:r><w:t>e</w:t></w:r></w:ins></w:hyperlink>"
      "<w:ins w:id=\"4\" w:author=\"A\"><w:r><w:t>f</w:t></w:r></w:ins>";
  const std::string source = "<w:p>" + inner + "</w:p>";
  xml::Reader reader(source);
  ASSERT_TRUE(reader.next());
  auto p = read_paragraph(reader, {"w"});
  ASSERT_TRUE(p) << p.error().to_string();
  ASSERT_EQ(p->revisions.size(), 5u);
  EXPECT_EQ(written(*p), source);
}

// A long paragraph is written through orders of its items by position instead of a
// look at every item for every run; the two must write the same. The segment mixes every
// kind of item at one position and across positions, and reads back as written once and
// a few hundred times over (where the orders are used), in linear time.
TEST(WriteParagraph, LongParagraphsWriteTheirItemsInPlace) {
  const std::string segment =
      "<w:r><w:t>a</w:t></w:r><w:commentRangeStart w:id=\"1\"/><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>"
      "<w:hyperlink w:anchor=\"e\"></w:hyperlink><w:proofErr w:type=\"spellStart\"/><w:r><w:t>b</w:t></w:r>"
      "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><m:r><m:t>x</m:t></m:r>"
      "</m:oMath><w:sdt><w:sdtContent><w:r><w:t>c</w:t></w:r></w:sdtContent>"
      "</w:sdt><w:commentRangeEnd w:id=\"1\"/><w:bookmarkEnd w:id=\"0\"/><w:hyperlink w:anchor=\"h\"><w:r>"
      "<w:t>d</w:t></w:r></w:hyperlink><w:commentRangeStart w:id=\"2\"/>";
  for (const size_t repeats : {size_t{1}, size_t{300}}) {
    SCOPED_TRACE(repeats);
    std::string source = "<w:p>";
    for (size_t i = 0; i < repeats; ++i) source += segment;
    source += "<w:commentRangeEnd w:id=\"2\"/></w:p>";
    xml::Reader reader(source);
    ASSERT_TRUE(reader.next());
    auto p = read_paragraph(reader, {"w"});
    ASSERT_TRUE(p) << p.error().to_string();
    EXPECT_EQ(p->equations.size(), repeats);
    EXPECT_EQ(p->content_controls.size(), repeats);
    EXPECT_EQ(written(*p), source);
  }
}

// A hyperlink of many runs, in a paragraph of many tracked changes and spans, finds its
// kept children and changes through orders too; both ways write what was read. Inside
// the long hyperlink each run is followed by kept children before, between and after
// its changes; after it come short hyperlinks with changes, run-less ones and changes of
// the paragraph itself.
TEST(WriteParagraph, LongHyperlinksWriteTheirItemsInPlace) {
  const std::string inside =
      "<w:r><w:t>b</w:t></w:r><w:proofErr/><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>c</w:t></w:r></w:ins>"
      "<w:bookmarkStart w:id=\"0\" w:name=\"m\"/><w:del w:id=\"2\" w:author=\"B\"/><w:bookmarkEnd w:id=\"0\"/>";
  const std::string after =
      "<w:hyperlink w:anchor=\"g\"><w:r><w:t>g</w:t></w:r><w:del w:id=\"6\" w:author=\"B\"/><w:proofErr/>"
      "</w:hyperlink><w:hyperlink w:anchor=\"only\"><w:proofErr/><w:ins w:id=\"3\" w:author=\"A\"><w:r><w:t>e"
      "</w:t></w:r></w:ins></w:hyperlink><w:ins w:id=\"4\" w:author=\"A\"><w:r><w:t>f</w:t></w:r></w:ins>"
      "<w:r><w:t>a</w:t></w:r>";
  for (const size_t repeats : {size_t{1}, size_t{300}}) {
    SCOPED_TRACE(repeats);
    std::string source = "<w:p><w:r><w:t>a</w:t></w:r><w:hyperlink w:anchor=\"h\">";
    for (size_t i = 0; i < repeats; ++i) source += inside;
    source += "<w:del w:id=\"5\" w:author=\"B\"/><w:proofErr/></w:hyperlink>";
    for (size_t i = 0; i < repeats; ++i) source += after;
    source += "</w:p>";
    xml::Reader reader(source);
    ASSERT_TRUE(reader.next());
    auto p = read_paragraph(reader, {"w"});
    ASSERT_TRUE(p) << p.error().to_string();
    EXPECT_EQ(p->revisions.size(), 1 + 5 * repeats);
    EXPECT_EQ(p->hyperlinks.size(), 1 + 2 * repeats);
    EXPECT_EQ(written(*p), source);
  }
}

TEST(WriteParagraph, CommentRangesKeepTheirOtherAttributes) {
  // Former loss: only the id was written back.
  const std::string source =
      "<w:p><w:commentRangeStart w:id=\"1\" w:displacedByCustomXml=\"next\"/><w:r><w:t>a</w:t></w:r>"
      "<w:commentRangeEnd w:id=\"1\" x:k=\"v\" xmlns:x=\"urn:x\"/></w:p>";
  xml::Reader reader(source);
  ASSERT_TRUE(reader.next());
  auto p = read_paragraph(reader, {"w"});
  ASSERT_TRUE(p) << p.error().to_string();
  EXPECT_EQ(written(*p), source);
}

TEST(WriteParagraph, ReboundPrefixesOnAHyperlink) {
  const std::string w_ns(kWordMainNamespace);
  CT_P p;
  p.runs = {run("a")};
  HyperlinkSpan s = span(0, 1, "x");
  s.extra_attributes = {{"xmlns:w", "urn:other"}};
  p.hyperlinks = {s};
  EXPECT_EQ(written(p), "<w:p><tavroW:hyperlink xmlns:tavroW=\"" + w_ns +
                            "\" tavroW:anchor=\"x\" xmlns:w=\"urn:other\"><w:r xmlns:w=\"" + w_ns +
                            "\"><w:t>a</w:t></w:r></tavroW:hyperlink></w:p>");

  // Every run of the span declares w again, not only the first.
  CT_P two;
  two.runs = {run("a"), run("b"), run("c")};
  HyperlinkSpan both = span(0, 2, "x");
  both.extra_attributes = {{"xmlns:w", "urn:other"}};
  two.hyperlinks = {both};
  const std::string rebound_run = "<w:r xmlns:w=\"" + w_ns + "\">";
  EXPECT_EQ(written(two), "<w:p><tavroW:hyperlink xmlns:tavroW=\"" + w_ns +
                              "\" tavroW:anchor=\"x\" xmlns:w=\"urn:other\">" + rebound_run + "<w:t>a</w:t></w:r>" +
                              rebound_run + "<w:t>b</w:t></w:r></tavroW:hyperlink><w:r><w:t>c</w:t></w:r></w:p>");

  struct Case {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string prefix;
    bool declare;
  };
  const Case cases[] = {
      {{}, "w", false},
      {{{"xmlns:w", w_ns}}, "w", false},
      {{{"xmlns:w", "urn:x"}}, "tavroW", true},
      {{{"xmlns:w", "urn:x"}, {"xmlns:tavroW", "urn:y"}}, "tavroW1", true},
      {{{"xmlns:w", "urn:x"}, {"xmlns:tavroW", "urn:y"}, {"xmlns:tavroW1", w_ns}}, "tavroW2", true},
      {{{"xmlns:tavroW1", "urn:y"}, {"xmlns:w", "urn:x"}}, "tavroW", true},
      {{{"xmlns:w", "urn:x"}, {"xmlns:tavroW", "urn:y"}, {"xmlns:tavroW01", "urn:y"}, {"xmlns:tavroWx", "urn:y"}},
       "tavroW1", true},
      {{{"xmlns:w", "urn:x"}, {"xmlns:tavroW2", "urn:y"}, {"xmlns:tavroW", "urn:y"}, {"xmlns:tavroW1", "urn:y"}},
       "tavroW3", true},
  };
  for (const Case& c : cases) {
    const auto [prefix, declare] = choose_namespace_prefix(c.attributes, "w", "tavroW", kWordMainNamespace);
    EXPECT_EQ(prefix, c.prefix);
    EXPECT_EQ(declare, c.declare) << c.prefix;
  }

  // A start tag declaring every candidate up to a high number is read in one pass.
  std::vector<std::pair<std::string, std::string>> many = {{"xmlns:w", "urn:x"}, {"xmlns:tavroW", "urn:y"}};
  for (int i = 5000; i >= 1; --i) many.emplace_back("xmlns:tavroW" + std::to_string(i), "urn:y");
  EXPECT_EQ(choose_namespace_prefix(many, "w", "tavroW", kWordMainNamespace).first, "tavroW5001");

  // Without a relationship id, r is never declared, whatever the attributes say.
  CT_P q;
  HyperlinkSpan t = span(0, 0, "x");
  t.extra_attributes = {{"xmlns:r", "urn:other"}};
  q.hyperlinks = {t};
  EXPECT_EQ(written(q), "<w:p><w:hyperlink w:anchor=\"x\" xmlns:r=\"urn:other\"></w:hyperlink></w:p>");
  q.hyperlinks[0].rel_id = "rId1";
  EXPECT_EQ(written(q), "<w:p><w:hyperlink xmlns:tavroR=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships\" tavroR:id=\"rId1\" w:anchor=\"x\" xmlns:r=\"urn:other\"></w:hyperlink></w:p>");
}

}  // namespace paragraph_writer_test
}  // namespace tavro::oxml
