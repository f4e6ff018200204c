#include "oxml/body/paragraph.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "xml/reader.h"

namespace tavro::oxml {
namespace {

using Kind = xml::OxmlError::Kind;

constexpr std::string_view kDecls =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out.append(p);
  return out;
}

// Reads `<w:p decls>inner</w:p>` as the body reader would: the scope of the w:p tag.
Result<CT_P, xml::OxmlError> read(std::string_view inner, std::string_view close = "</w:p>") {
  static std::string bytes;  // the reader's events view it; tests read one at a time
  bytes = cat({"<w:p ", kDecls, ">", inner, close});
  xml::Reader reader(bytes);
  auto start = reader.next();
  EXPECT_TRUE(start.ok());
  auto scope = extend_namespace_scope(start->content, {});
  EXPECT_TRUE(scope.ok());
  return read_paragraph(reader, *scope);
}

std::string run_text(const CT_R& run) {
  std::string out;
  for (const RunContent& c : run.content)
    if (auto* t = std::get_if<RunText>(&c)) out.append(t->value.text);
  return out;
}

// Fragments and runs in document order: "{xml}" for a fragment, "R:text" for a run,
// "F:name=result" for a run holding a field.
std::string dump(const CT_P& p) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i <= p.runs.size(); ++i) {
    for (; next < p.extra_xml.size() && p.extra_xml[next].run_index == i; ++next)
      out.append(cat({"{", p.extra_xml[next].xml, "}"}));
    if (i >= p.runs.size()) continue;
    const auto* field = p.runs[i].content.size() == 1 ? std::get_if<Box<Field>>(&p.runs[i].content[0]) : nullptr;
    if (field != nullptr) {
      out.append(cat({"F:", (*field)->instruction.name, "=", (*field)->cached_result, ";"}));
    } else {
      out.append(cat({"R:", run_text(p.runs[i]), ";"}));
    }
  }
  for (; next < p.extra_xml.size(); ++next) out.append("{?}");
  return out;
}

TEST(ReadParagraph, Structure) {
  struct Case {
    std::string_view inner;
    std::string_view expected;
  };
  const Case cases[] = {
      {"<w:pPr><w:jc w:val=\"center\"/></w:pPr>", ""},
      {"<w:pPr/>", "{<w:pPr/>}"},
      {"<w:r/>", "{<w:r/>}"},
      {"abc<w:r><w:t>a</w:t></w:r>\n  <!--c-->\n  <w:r><w:t>b</w:t></w:r>", "R:a;{<!--c-->}R:b;"},
      {"<?pi x?><w:proofErr w:type=\"spellStart\"/>", "{<?pi x?>}{<w:proofErr w:type=\"spellStart\"/>}"},
      {"<w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r>"
       "</w:hyperlink><w:r><w:t>d</w:t></w:r>",
       "R:a;R:b;R:c;R:d;"},
      {"<w:hyperlink> <w:bookmarkStart w:id=\"1\" w:name=\"x\"/> </w:hyperlink>",
       "{<w:hyperlink> <w:bookmarkStart w:id=\"1\" w:name=\"x\"/> </w:hyperlink>}"},
      // A hyperlink holding only a tracked change keeps its element as a fragment (its span
      // has no run to be written from).
      {"<w:hyperlink><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins></w:hyperlink>",
       "{<w:hyperlink><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins></w:hyperlink>}"},
      {"<w:r><w:t>a</w:t></w:r><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins><w:r/>",
       "R:a;{<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins>}{<w:r/>}"},
      {"<w:sdt><w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt>",
       "{<w:sdt><w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt>}"},
      {"<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple><w:fldSimple w:instr=\"\"/>",
       "F:PAGE=1;{<w:fldSimple w:instr=\"\"/>}"},
      {"<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"/>",
       "{<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"/>}"},
      {"<r><w:t>u</w:t></r><x:r><w:t>v</w:t></x:r>", "R:u;R:v;"},  // undeclared run prefixes
      {"<o:r xmlns:o=\"urn:o\"><w:t>v</w:t></o:r>", "{<o:r xmlns:o=\"urn:o\"><w:t>v</w:t></o:r>}"},
      {"<w:p/><p/><w:r><w:t>a</w:t></w:r>", "R:a;"},
      {"<w:r><w:t>a</w:t></w:r><![CDATA[x]]>&amp;", "R:a;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    auto p = read(c.inner);
    ASSERT_TRUE(p.ok()) << p.error().to_string();
    EXPECT_EQ(dump(*p), c.expected);
  }
}

TEST(ReadParagraph, PropertiesKeepOnlyTheLast) {
  auto p = read("<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:pPr><w:keepNext/></w:pPr>");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p->properties);
  EXPECT_FALSE(p->properties->jc);
  EXPECT_EQ(p->properties->keep_next, true);
  EXPECT_TRUE(p->runs.empty() && p->hyperlinks.empty() && p->comment_ranges.empty() &&
              p->bookmark_markers.empty() && p->extra_xml.empty());
}

TEST(ReadParagraph, Bookmarks) {
  auto p = read("<w:bookmarkStart w:id=\"3\" w:name=\"a&amp;b\"/><w:r><w:t>a</w:t></w:r>"
                "<w:proofErr/><w:bookmarkEnd w:id=\"abc\"></w:bookmarkEnd>"
                "<w:bookmarkEnd w:id=\"4\"> <w:x/> </w:bookmarkEnd>");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  ASSERT_EQ(p->bookmark_markers.size(), 3u);
  const BookmarkMarker& a = p->bookmark_markers[0];
  EXPECT_TRUE(a.start);
  EXPECT_EQ(a.id, 3);
  EXPECT_EQ(a.name, "a&b");
  EXPECT_EQ(a.run_index, 0u);
  EXPECT_EQ(a.raw_before, 0u);
  EXPECT_EQ(a.projected_run_index, 0u);
  EXPECT_FALSE(a.has_child_content);
  const BookmarkMarker& b = p->bookmark_markers[1];
  EXPECT_FALSE(b.start);
  EXPECT_EQ(b.id, std::nullopt);
  EXPECT_EQ(b.run_index, 1u);
  EXPECT_EQ(b.raw_before, 1u);  // after the proofErr at the same run index
  EXPECT_EQ(b.tracked_run_index, 1u);
  EXPECT_FALSE(b.has_child_content);
  EXPECT_TRUE(p->bookmark_markers[2].has_child_content);
  EXPECT_EQ(p->bookmark_markers[2].raw_before, 2u);
  // The sources stay retained; each marker's raw before is its source's index.
  EXPECT_EQ(dump(*p),
            "{<w:bookmarkStart w:id=\"3\" w:name=\"a&amp;b\"/>}R:a;{<w:proofErr/>}"
            "{<w:bookmarkEnd w:id=\"abc\"></w:bookmarkEnd>}{<w:bookmarkEnd w:id=\"4\"> <w:x/> </w:bookmarkEnd>}");
}

TEST(ReadParagraph, CommentRanges) {
  auto p = read("<w:proofErr/><w:commentRangeStart w:id=\"5\"><w:x/></w:commentRangeStart>"
                "<w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"5\"/>");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  ASSERT_EQ(p->comment_ranges.size(), 2u);
  EXPECT_EQ(p->comment_ranges[0].kind, CommentRangeMarker::Kind::Start);
  EXPECT_EQ(p->comment_ranges[0].id, 5);
  EXPECT_EQ(p->comment_ranges[0].run_index, 0u);
  EXPECT_EQ(p->comment_ranges[0].raw_before, 1u);
  EXPECT_TRUE(p->comment_ranges[0].has_child_content);
  EXPECT_EQ(p->comment_ranges[1].kind, CommentRangeMarker::Kind::End);
  EXPECT_EQ(p->comment_ranges[1].run_index, 1u);
  EXPECT_FALSE(p->comment_ranges[1].has_child_content);
  EXPECT_EQ(dump(*p), "{<w:proofErr/>}R:a;");  // the markers' elements are not retained
}

TEST(ReadParagraph, Hyperlinks) {
  auto p = read("<w:r><w:t>a</w:t></w:r>"
                "<w:hyperlink r:id=\"rId&amp;1\" w:anchor=\"x\" w:tooltip=\"t\" w:docLocation=\"d\" "
                "w:history=\"1\" xmlns:q=\"urn:q\" q:z=\"2\">"
                "<w:proofErr/><w:r><w:t>b</w:t></w:r> <!--c--> "
                "<w:hyperlink><w:r><w:t>n</w:t></w:r></w:hyperlink><w:r><w:t>c</w:t></w:r>"
                "</w:hyperlink><w:r><w:t>d</w:t></w:r>");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  EXPECT_EQ(dump(*p), "R:a;R:b;R:c;R:d;");
  ASSERT_EQ(p->hyperlinks.size(), 1u);
  const HyperlinkSpan& h = p->hyperlinks[0];
  EXPECT_EQ(h.rel_id, "rId&1");
  EXPECT_EQ(h.anchor, "x");
  EXPECT_EQ(h.tooltip, "t");
  EXPECT_EQ(h.doc_location, "d");
  EXPECT_EQ(h.run_start, 1u);
  EXPECT_EQ(h.run_end, 3u);
  EXPECT_FALSE(h.preserved_raw_before);
  const std::vector<std::pair<std::string, std::string>> attrs = {
      {"w:history", "1"}, {"xmlns:q", "urn:q"}, {"q:z", "2"}};
  EXPECT_EQ(h.extra_attributes, attrs);
  ASSERT_EQ(h.extra_xml.size(), 3u);
  EXPECT_EQ(h.extra_xml[0], (HyperlinkFragment{0, 0, "<w:proofErr/>"}));
  EXPECT_EQ(h.extra_xml[1], (HyperlinkFragment{1, 0, "<!--c-->"}));
  EXPECT_EQ(h.extra_xml[2], (HyperlinkFragment{1, 0, "<w:hyperlink><w:r><w:t>n</w:t></w:r></w:hyperlink>"}));
}

TEST(ReadParagraph, BookmarkAfterHyperlinkCountsItsRuns) {
  auto p = read("<w:hyperlink><w:r/><w:r><w:t>b</w:t></w:r></w:hyperlink><w:bookmarkEnd w:id=\"1\"/>");
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p->runs.size(), 1u);  // an empty-element run inside a hyperlink is a fragment of it
  ASSERT_EQ(p->bookmark_markers.size(), 1u);
  EXPECT_EQ(p->bookmark_markers[0].run_index, 1u);
  EXPECT_EQ(p->bookmark_markers[0].projected_run_index, 1u);
  EXPECT_EQ(p->hyperlinks[0].extra_xml.size(), 1u);
}

std::string revision_text(const CT_Revision& r) {
  std::string out;
  if (const auto* runs = std::get_if<RevisionRuns>(&r.content))
    for (const CT_R& run : *runs->runs) out += run_text(run);
  return out;
}

TEST(ReadParagraph, TrackedChanges) {
  const std::string ins = "<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins>";
  const std::string del = "<w:del w:id=\"2\"><w:r><w:t>c</w:t></w:r></w:del>";  // no author
  const std::string bad = "<w:ins w:id=\"x\" w:author=\"A\"><w:r><w:t>d</w:t></w:r></w:ins>";
  const std::string move = "<w:moveFrom w:id=\"3\" w:author=\"A\"/>";
  auto p = read(cat({"<w:r><w:t>a</w:t></w:r><w:proofErr/>", ins, del, bad, "<w:r><w:t>e</w:t></w:r>", move}));
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  // Every change keeps its element as a fragment, read or not.
  EXPECT_EQ(dump(*p), cat({"R:a;{<w:proofErr/>}{", ins, "}{", del, "}{", bad, "}R:e;{", move, "}"}));
  ASSERT_EQ(p->revisions.size(), 3u);
  const ParagraphRevision& a = p->revisions[0];
  EXPECT_EQ(a.run_index, 1u);
  EXPECT_EQ(a.owner, 1u);  // its own source is the second fragment at run index 1
  EXPECT_EQ(a.revision.kind, RevisionKind::Insertion);
  EXPECT_EQ(revision_text(a.revision), "b");
  EXPECT_EQ(a.revision.raw_xml, ins);
  ASSERT_TRUE(a.revision.content_paragraph);
  EXPECT_EQ((*a.revision.content_paragraph)->runs.size(), 1u);
  const ParagraphRevision& b = p->revisions[1];
  EXPECT_EQ(b.owner, 2u);
  EXPECT_EQ(b.revision.kind, RevisionKind::Deletion);
  EXPECT_EQ(b.revision.author, "");  // the paragraph does not require an author
  EXPECT_EQ(revision_text(b.revision), "c");
  const ParagraphRevision& c = p->revisions[2];
  EXPECT_EQ(c.run_index, 2u);
  EXPECT_EQ(c.owner, 0u);
  EXPECT_EQ(c.revision.kind, RevisionKind::MoveFrom);
  EXPECT_TRUE(std::holds_alternative<RevisionMarker>(c.revision.content));
  EXPECT_EQ(c.revision.raw_xml, move);
}

TEST(ReadParagraph, TrackedChangesInHyperlinks) {
  const std::string ins = "<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins>";
  const std::string only = cat({"<w:hyperlink w:anchor=\"x\">", ins, "</w:hyperlink>"});
  auto p = read(cat({"<w:r><w:t>a</w:t></w:r><w:proofErr/>", only}));
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  ASSERT_EQ(p->hyperlinks.size(), 1u);
  const HyperlinkSpan& h = p->hyperlinks[0];
  EXPECT_EQ(h.anchor, "x");
  EXPECT_EQ(h.run_start, 1u);
  EXPECT_EQ(h.run_end, 1u);
  EXPECT_EQ(h.preserved_raw_before, 1u);
  EXPECT_TRUE(h.extra_xml.empty());
  EXPECT_EQ(dump(*p), cat({"R:a;{<w:proofErr/>}{", only, "}"}));
  ASSERT_EQ(p->revisions.size(), 1u);
  EXPECT_EQ(p->revisions[0].run_index, 1u);
  EXPECT_EQ(p->revisions[0].owner, 0u | kHyperlinkRevisionOwner);
  EXPECT_EQ(revision_text(p->revisions[0].revision), "b");

  // Inside a hyperlink a change needs an author; one that does not read is a fragment of
  // the span, or, with nothing else to hold, the hyperlink stays one fragment whole.
  const std::string anonymous = "<w:ins w:id=\"1\"><w:r><w:t>b</w:t></w:r></w:ins>";
  auto q = read(cat({"<w:hyperlink>", anonymous, "</w:hyperlink>"}));
  ASSERT_TRUE(q.ok());
  EXPECT_TRUE(q->hyperlinks.empty());
  EXPECT_TRUE(q->revisions.empty());
  EXPECT_EQ(dump(*q), cat({"{<w:hyperlink>", anonymous, "</w:hyperlink>}"}));

  auto m = read(cat({"<w:r><w:t>a</w:t></w:r><w:hyperlink><w:r><w:t>h</w:t></w:r>", ins,
                     "<w:del w:id=\"2\" w:author=\"B\"/>", anonymous, "<w:r><w:t>i</w:t></w:r></w:hyperlink>"}));
  ASSERT_TRUE(m.ok()) << m.error().to_string();
  ASSERT_EQ(m->hyperlinks.size(), 1u);
  EXPECT_EQ(m->hyperlinks[0].run_start, 1u);
  EXPECT_EQ(m->hyperlinks[0].run_end, 3u);
  EXPECT_FALSE(m->hyperlinks[0].preserved_raw_before);
  ASSERT_EQ(m->hyperlinks[0].extra_xml.size(), 1u);
  EXPECT_EQ(m->hyperlinks[0].extra_xml[0], (HyperlinkFragment{1, 2, anonymous}));
  EXPECT_EQ(dump(*m), "R:a;R:h;R:i;");  // the span's element is written from its runs
  ASSERT_EQ(m->revisions.size(), 2u);
  EXPECT_EQ(m->revisions[0].run_index, 2u);  // run_start plus the span's one run before it
  EXPECT_EQ(m->revisions[0].owner, 0u | kHyperlinkRevisionOwner);
  EXPECT_EQ(m->revisions[1].run_index, 2u);
  EXPECT_EQ(m->revisions[1].revision.kind, RevisionKind::Deletion);
}

TEST(ReadParagraph, EndOfInputEndsTheParagraph) {
  auto p = read("<w:r><w:t>a</w:t></w:r><w:proofErr/>", "");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  EXPECT_EQ(dump(*p), "R:a;{<w:proofErr/>}");
}

TEST(ReadParagraph, Errors) {
  struct Case {
    std::string_view inner;
    Kind kind;
    std::string_view text;
  };
  const Case cases[] = {
      {"<w:commentRangeStart/>", Kind::MissingElement, "missing required element: id attribute"},
      {"<w:commentRangeEnd w:id=\"abc\"></w:commentRangeEnd>", Kind::ParseInt,
       "parse int error: invalid digit found in string"},
      {"<w:hyperlink w:anchor=a><w:r/></w:hyperlink>", Kind::XmlAttr, ""},
      {"<w:hyperlink w:anchor=\"&bad;\"><w:r/></w:hyperlink>", Kind::Xml, ""},
      {"<w:r><w:commentReference/></w:r>", Kind::MissingElement, "missing required element: id attribute"},
      {"<w:hyperlink><w:r><w:t>\xff</w:t></w:r></w:hyperlink>", Kind::InvalidValue, ""},
      {"<w:r></w:x>", Kind::Xml, ""},
      {"<w:x xmlns:\xff=\"urn:x\"/>", Kind::Utf8, ""},
      {"<\xff:r><w:t>a</w:t></\xff:r>", Kind::Utf8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    auto p = read(c.inner);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error().kind(), c.kind) << p.error().to_string();
    if (!c.text.empty()) {
      EXPECT_EQ(p.error().to_string(), c.text);
    }
  }
}

TEST(ReadParagraph, TrimmingIsSwitchedOff) {
  std::string bytes = cat({"<w:p ", kDecls, "> <!--c--> <w:r><w:t> a </w:t></w:r></w:p>"});
  xml::Reader reader(bytes, xml::ReaderSettings{.trim_text_start = true, .trim_text_end = true});
  ASSERT_TRUE(reader.next().ok());
  auto p = read_paragraph(reader, {"w"});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(run_text(p->runs[0]), " a ");
  EXPECT_FALSE(reader.settings().trim_text_start);
  EXPECT_FALSE(reader.settings().trim_text_end);
}

}  // namespace
}  // namespace tavro::oxml
