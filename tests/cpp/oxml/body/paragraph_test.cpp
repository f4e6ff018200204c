#include "oxml/body/paragraph.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/body/fragment_readers.h"
#include "support/model_dump.h"
#include "support/read_with_and_without.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace paragraph_test {

using Kind = xml::OxmlError::Kind;

constexpr std::string_view kDecls =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Reads `<w:p decls>inner</w:p>` as the body reader would: the scope of the w:p tag.
Result<CT_P, xml::OxmlError> read(std::string_view inner, std::string_view close = "</w:p>") {
  static std::string bytes;  // the reader's events view it; tests read one at a time
  bytes = str_cat({"<w:p ", kDecls, ">", inner, close});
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

using testing::dump_paragraph;


TEST(ReadParagraph, Structure) {
  const testing::DumpCase cases[] = {
      {"<w:pPr><w:jc w:val=\"center\"/></w:pPr>", "pPr[jc=center]"},
      {"<w:pPr/>", "{<w:pPr/>}"},
      {"<w:r/>", "{<w:r/>}"},
      {"abc<w:r><w:t>a</w:t></w:r>\n  <!--c-->\n  <w:r><w:t>b</w:t></w:r>", "R(T(a);){<!--c-->}R(T(b);)"},
      {"<?pi x?><w:proofErr w:type=\"spellStart\"/>", "{<?pi x?>}{<w:proofErr w:type=\"spellStart\"/>}"},
      {"<w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r>"
       "</w:hyperlink><w:r><w:t>d</w:t></w:r>",
       "R(T(a);)R(T(b);)R(T(c);)R(T(d);) hyperlink[rel_id=rId1 runs=1-3]"},
      {"<w:hyperlink> <w:bookmarkStart w:id=\"1\" w:name=\"x\"/> </w:hyperlink>",
       "{<w:hyperlink> <w:bookmarkStart w:id=\"1\" w:name=\"x\"/> </w:hyperlink>}"},
      // A hyperlink holding only a tracked change keeps its element as a fragment (its span
      // has no run to be written from).
      {"<w:hyperlink><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins></w:hyperlink>",
       "{<w:hyperlink><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins></w:hyperlink>}"
       " hyperlink[runs=0-0 preserved_raw_before=0] revision[0/hyperlink0 ins#1 by A content=runs paragraph]"},
      {"<w:r><w:t>a</w:t></w:r><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins><w:r/>",
       "R(T(a);){<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins>}{<w:r/>}"
       " revision[1/0 ins#1 by A content=runs paragraph]"},
      {"<w:sdt><w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt>",
       "{<w:sdt><w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt>}"},
      {"<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple><w:fldSimple w:instr=\"\"/>",
       "R(Field(PAGE=1);){<w:fldSimple w:instr=\"\"/>}"},
      {"<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"/>",
       "{<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"/>}"},
      {"<r><w:t>u</w:t></r><x:r><w:t>v</w:t></x:r>", "R(T(u);)R(T(v);)"},  // undeclared run prefixes
      {"<o:r xmlns:o=\"urn:o\"><w:t>v</w:t></o:r>", "{<o:r xmlns:o=\"urn:o\"><w:t>v</w:t></o:r>}"},
      {"<w:p/><p/><w:r><w:t>a</w:t></w:r>", "R(T(a);)"},
      {"<w:r><w:t>a</w:t></w:r><![CDATA[x]]>&amp;", "R(T(a);)"},
  };
  testing::expect_dumps(cases, [](std::string_view inner) { return read(inner); }, dump_paragraph);
}

TEST(ReadParagraph, PropertiesKeepOnlyTheLast) {
  auto p = read("<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:pPr><w:keepNext/></w:pPr>");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(dump_paragraph(*p), "pPr[keep_next=1]");
}

TEST(ReadParagraph, Bookmarks) {
  auto p = read("<w:bookmarkStart w:id=\"3\" w:name=\"a&amp;b\"/><w:r><w:t>a</w:t></w:r>"
                "<w:proofErr/><w:bookmarkEnd w:id=\"abc\"></w:bookmarkEnd>"
                "<w:bookmarkEnd w:id=\"4\"> <w:x/> </w:bookmarkEnd>");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  // The sources stay retained; each marker's raw before is its source's index (the
  // first end marker stands after the proofErr at the same run index).
  EXPECT_EQ(dump_paragraph(*p),
            "{<w:bookmarkStart w:id=\"3\" w:name=\"a&amp;b\"/>}R(T(a);){<w:proofErr/>}"
            "{<w:bookmarkEnd w:id=\"abc\"></w:bookmarkEnd>}{<w:bookmarkEnd w:id=\"4\"> <w:x/> </w:bookmarkEnd>}"
            " bookmarkStart[id=3 name=a&b at=0.0 projected=0 tracked=0 prefixes[xmlns:w w xmlns:r]]"
            " bookmarkEnd[at=1.1 projected=1 tracked=1 prefixes[xmlns:w w xmlns:r]]"
            " bookmarkEnd[id=4 at=1.2 projected=1 tracked=1 child_content=1 prefixes[xmlns:w w xmlns:r]]");
}

TEST(ReadParagraph, CommentRanges) {
  auto p = read("<w:proofErr/><w:commentRangeStart w:id=\"5\"><w:x/></w:commentRangeStart>"
                "<w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"5\"/>");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  // The markers' elements are not retained.
  EXPECT_EQ(dump_paragraph(*p), "{<w:proofErr/>}R(T(a);) commentRangeStart=5@0.1+content commentRangeEnd=5@1.0");
}

TEST(ReadParagraph, Hyperlinks) {
  auto p = read("<w:r><w:t>a</w:t></w:r>"
                "<w:hyperlink r:id=\"rId&amp;1\" w:anchor=\"x\" w:tooltip=\"t\" w:docLocation=\"d\" "
                "w:history=\"1\" xmlns:q=\"urn:q\" q:z=\"2\">"
                "<w:proofErr/><w:r><w:t>b</w:t></w:r> <!--c--> "
                "<w:hyperlink><w:r><w:t>n</w:t></w:r></w:hyperlink><w:r><w:t>c</w:t></w:r>"
                "</w:hyperlink><w:r><w:t>d</w:t></w:r>");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  EXPECT_EQ(dump_paragraph(*p),
            "R(T(a);)R(T(b);)R(T(c);)R(T(d);)"
            " hyperlink[rel_id=rId&1 anchor=x tooltip=t doc_location=d runs=1-3"
            " attributes[w:history=1 xmlns:q=urn:q q:z=2]"
            " retained[0/0=<w:proofErr/> | 1/0=<!--c--> | 1/0=<w:hyperlink><w:r><w:t>n</w:t></w:r></w:hyperlink>]]");
}

TEST(ReadParagraph, BookmarkAfterHyperlinkCountsItsRuns) {
  auto p = read("<w:hyperlink><w:r/><w:r><w:t>b</w:t></w:r></w:hyperlink><w:bookmarkEnd w:id=\"1\"/>");
  ASSERT_TRUE(p.ok());
  // An empty-element run inside a hyperlink is a fragment of it.
  EXPECT_EQ(dump_paragraph(*p),
            "R(T(b);){<w:bookmarkEnd w:id=\"1\"/>} hyperlink[runs=0-1 retained[0/0=<w:r/>]] bookmarkEnd[id=1 at=1.0 projected=1 tracked=1 prefixes[xmlns:w w xmlns:r]]");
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
  auto p = read(str_cat({"<w:r><w:t>a</w:t></w:r><w:proofErr/>", ins, del, bad, "<w:r><w:t>e</w:t></w:r>", move}));
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  // Every change keeps its element as a fragment, read or not.
  // The first change's own source is the second fragment at run index 1; the paragraph
  // does not require an author.
  EXPECT_EQ(dump_paragraph(*p),
            str_cat({"R(T(a);){<w:proofErr/>}{", ins, "}{", del, "}{", bad, "}R(T(e);){", move, "}",
                     " revision[1/1 ins#1 by A content=runs paragraph] revision[1/2 del#2 content=runs]"
                     " revision[2/0 moveFrom#3 by A]"}));
  ASSERT_EQ(p->revisions.size(), 3u);
  const ParagraphRevision& a = p->revisions[0];
  EXPECT_EQ(revision_text(a.revision), "b");
  EXPECT_EQ(a.revision.raw_xml, ins);
  ASSERT_TRUE(a.revision.content_paragraph);
  EXPECT_EQ((*a.revision.content_paragraph)->runs.size(), 1u);
  EXPECT_EQ(revision_text(p->revisions[1].revision), "c");
  EXPECT_EQ(p->revisions[2].revision.raw_xml, move);
}

TEST(ReadParagraph, TrackedChangesInHyperlinks) {
  const std::string ins = "<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins>";
  const std::string only = str_cat({"<w:hyperlink w:anchor=\"x\">", ins, "</w:hyperlink>"});
  auto p = read(str_cat({"<w:r><w:t>a</w:t></w:r><w:proofErr/>", only}));
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  EXPECT_EQ(dump_paragraph(*p), str_cat({"R(T(a);){<w:proofErr/>}{", only, "}",
                                          " hyperlink[anchor=x runs=1-1 preserved_raw_before=1]"
                                          " revision[1/hyperlink0 ins#1 by A content=runs paragraph]"}));
  ASSERT_EQ(p->revisions.size(), 1u);
  EXPECT_EQ(revision_text(p->revisions[0].revision), "b");

  // Inside a hyperlink a change needs an author; one that does not read is a fragment of
  // the span, or, with nothing else to hold, the hyperlink stays one fragment whole.
  const std::string anonymous = "<w:ins w:id=\"1\"><w:r><w:t>b</w:t></w:r></w:ins>";
  auto q = read(str_cat({"<w:hyperlink>", anonymous, "</w:hyperlink>"}));
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(dump_paragraph(*q), str_cat({"{<w:hyperlink>", anonymous, "</w:hyperlink>}"}));

  auto m = read(str_cat({"<w:r><w:t>a</w:t></w:r><w:hyperlink><w:r><w:t>h</w:t></w:r>", ins,
                     "<w:del w:id=\"2\" w:author=\"B\"/>", anonymous, "<w:r><w:t>i</w:t></w:r></w:hyperlink>"}));
  ASSERT_TRUE(m.ok()) << m.error().to_string();
  // The span's element is written from its runs; its changes stand at run_start plus the
  // span's one run before them.
  EXPECT_EQ(dump_paragraph(*m), str_cat({"R(T(a);)R(T(h);)R(T(i);) hyperlink[runs=1-3 retained[1/2=", anonymous,
                                          "]] revision[2/hyperlink0 ins#1 by A content=runs paragraph]"
                                          " revision[2/hyperlink0 del#2 by B]"}));
}

TEST(ReadParagraph, EndOfInputEndsTheParagraph) {
  auto p = read("<w:r><w:t>a</w:t></w:r><w:proofErr/>", "");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  EXPECT_EQ(dump_paragraph(*p), "R(T(a);){<w:proofErr/>}");
}

// The runs of `<w:p decls>inner</w:p>` as capturing each w:r and parsing the copy reads
// them, or the first error that gives: what the paragraph reader must match.
Result<std::vector<CT_R>, xml::OxmlError> runs_by_capture(std::string_view inner) {
  static std::string bytes;
  bytes = str_cat({"<w:p ", kDecls, ">", inner, "</w:p>"});
  xml::Reader reader(bytes);
  auto start = reader.next();
  EXPECT_TRUE(start.ok());
  auto scope = extend_namespace_scope(start->content, {});
  EXPECT_TRUE(scope.ok());
  std::vector<CT_R> runs;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(ev.error()));
    if (ev->is_eof() || (ev->is_end() && ev->content == "w:p")) return runs;
    if (!ev->is_start()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev->content, *scope));
    TAVRO_ASSIGN_OR_RETURN(std::string captured, xml::capture_element_as_raw_xml(reader, *ev));
    TAVRO_ASSIGN_OR_RETURN(CT_R run, parse_run_fragment(captured, child));
    runs.push_back(std::move(run));
  }
}

TEST(ReadParagraph, RunsReadInPlaceAsTheirCapturedCopiesRead) {
  const std::string_view cases[] = {
      "<w:r><w:t>a</w:t></w:r>",
      "<w:r w:rsidR=\"00AB\" w:rsidRPr=\"00CD\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> a </w:t><w:tab/>"
      "<w:br w:type=\"page\"/><w:br/></w:r>",
      // Declarations on the run's tag, a source the capture rewrites, and faults after them.
      "<w:r xmlns:q=\"urn:q\" q:a=\"1\"><q:b/><w:t>a</w:t></w:r>",
      "<w:r xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><v:t>a</v:t ></w:r>",
      "<w:r xmlns:q=\"urn:q\" q:a=\"1\"><w:t>\xff</w:t><w:t></w:x></w:r>",
      "<w:r xmlns:q=\"urn:q\" q:a=\"1\" q:a=\"2\"><w:t>a</w:t></w:r>",
      // Markup inside text, references, CDATA, comments and instructions among children.
      "<w:r><w:t>a<x:y xmlns:x=\"urn:x\">b</x:y>c &amp; &#x41;<![CDATA[<b>]]></w:t><!-- c --><?pi x?></w:r>",
      // End tags with blanks are written back without them by the capture: the text of
      // the markup inside w:t differs, so these come from the copy.
      "<w:r><w:t>a<x:y xmlns:x=\"urn:x\">b</x:y >c</w:t></w:r>",
      "<w:r ><w:t >a</w:t ></w:r\n>",
      "<w:r><!-- </w:t > --><w:t>a</w:t></w:r>",
      "<w:r><!-- </</w:t\t> --><?pi <!DOCTYPE?><w:t>a</w:t></w:r>",
      "<w:r><!-- <!DOCTYPE r> --><w:t><![CDATA[</]]></w:t></w:r>",
      // A run from the copy between runs read in place, and one whose read fails there.
      "<w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t ></w:r><w:r w:rsidR=\"1\"><w:t>c</w:t></w:r>",
      "<w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t><w:t>\xff</w:t></w:r>",
      // Repeated run properties share one box; retained and modelled children mixed.
      "<w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:delText>b</w:delText></w:r>",
      "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText> PAGE </w:instrText><x:z xmlns:x=\"urn:x\"/></w:r>",
      // A complex field, paired once the paragraph is read from the runs' sources.
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
      "<w:r><w:footnoteReference w:id=\"2\"/><w:commentReference w:id=\"3\"/><w:sym w:char=\"F020\"/></w:r>",
      // Errors come as the capture gives them: the reader's first, anywhere in the run.
      "<w:r><w:commentReference/></w:r>",
      "<w:r><w:commentReference/><w:t>b</w:x></w:r>",
      "<w:r><w:t>a</w:t><w:t>b</w:x></w:r>",
      "<w:r a=\"1\" a=\"2\"><w:t>x</w:t></w:r>",
      "<w:r a=\"1\" a=\"2\"><w:t>x</w:y></w:r>",
      "<w:r><w:t>&bogus;</w:t></w:r>",
      "<w:r><w:t>\x01</w:t></w:r>",
      "<w:r><w:t>\xff</w:t><w:t></w:x></w:r>",
      "<w:r><w:commentReference w:id=\"x\"/></w:r>",
  };
  for (std::string_view inner : cases) {
    SCOPED_TRACE(inner);
    auto expected = runs_by_capture(inner);
    auto read_in_place = read(inner);
    ASSERT_EQ(read_in_place.ok(), expected.ok())
        << (expected.ok() ? read_in_place.error().to_string() : expected.error().to_string());
    if (!expected.ok()) {
      EXPECT_EQ(read_in_place.error().to_string(), expected.error().to_string());
      continue;
    }
    // Paired fields change the runs after they are read; the switch compares those.
    if (read_in_place->runs.size() == expected->size()) {
      EXPECT_EQ(read_in_place->runs, *expected);
    }
    detail::ReadAsCapturedOff off;
    EXPECT_EQ(read(inner).value(), *read_in_place);
  }
}

// A hyperlink is read straight from the part's reader, its runs' sources views of their
// bytes there; the switch reads it from its copy. Both give the same paragraph, or the
// same first fault, over forms where the copy is the bytes and where it is not.
TEST(ReadParagraph, HyperlinksReadInPlaceAsTheirCopiesRead) {
  const std::string_view cases[] = {
      "<w:hyperlink r:id=\"rId1\"><w:r><w:t>a</w:t></w:r><w:r w:rsidR=\"1\"><w:rPr><w:b/></w:rPr><w:t>b</w:t>"
      "</w:r></w:hyperlink><w:r><w:t>c</w:t></w:r>",
      // Fragments, comments, instructions, text and an empty run among the runs.
      "<w:hyperlink w:anchor=\"x\"><w:proofErr w:type=\"spellStart\"/>text<!--c--><?pi x?><w:r/>"
      "<w:r><w:t>a</w:t></w:r> <x:y xmlns:x=\"urn:x\"><x:z/></x:y><w:bookmarkStart w:id=\"1\" w:name=\"n\"/>"
      "</w:hyperlink>",
      // Tracked changes that read and one that does not, and a span of changes alone.
      "<w:hyperlink><w:r><w:t>h</w:t></w:r><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins>"
      "<w:del w:id=\"2\" w:author=\"B\"/><w:ins w:id=\"3\"><w:r/></w:ins><w:r><w:t>i</w:t></w:r></w:hyperlink>",
      "<w:hyperlink><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>b</w:t></w:r></w:ins></w:hyperlink>",
      "<w:hyperlink> <w:bookmarkStart w:id=\"1\" w:name=\"x\"/> </w:hyperlink>",
      "<w:hyperlink></w:hyperlink><w:hyperlink><w:hyperlink><w:r><w:t>n</w:t></w:r></w:hyperlink></w:hyperlink>",
      // A complex field whose characters stand in the hyperlink's runs.
      "<w:hyperlink><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r></w:hyperlink>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
      // Declarations on the hyperlink and its runs, a rebound Word prefix among them.
      "<w:hyperlink xmlns:q=\"urn:q\" q:a=\"1\"><w:r xmlns:v=\"http://schemas.openxmlformats.org/"
      "wordprocessingml/2006/main\"><v:t>a</v:t></w:r><q:r><w:t>b</w:t></q:r></w:hyperlink>",
      "<w:hyperlink><w:r xmlns:w=\"urn:other\"><w:t>a</w:t></w:r></w:hyperlink>",
      // Sources the capture rewrites: the copy is read.
      "<w:hyperlink><w:r><w:t>a</w:t ></w:r></w:hyperlink >",
      "<w:hyperlink><!-- </w:r > --><w:r><w:t>a</w:t></w:r></w:hyperlink>",
      "<w:hyperlink><w:r><w:t>a<x:y xmlns:x=\"urn:x\">b</x:y >c &amp;<![CDATA[<b>]]></w:t></w:r></w:hyperlink>",
      // Faults: the reader's come first, wherever they stand in the hyperlink.
      "<w:hyperlink><w:r><w:t>\xff</w:t></w:r></w:hyperlink>",
      "<w:hyperlink><w:r><w:t>\xff</w:t></w:r><w:r></w:x></w:hyperlink>",
      "<w:hyperlink><w:r a=\"1\" a=\"2\"><w:t>a</w:t></w:r></w:hyperlink>",
      "<w:hyperlink><w:r><w:commentReference/></w:r><w:bookmarkStart w:id=\"1\">&bogus;</w:bookmarkStart>"
      "</w:hyperlink>",
      "<w:hyperlink><w:r><w:commentReference/></w:r></w:hyperlink>",
      "<w:hyperlink><x:a xmlns:\xff=\"urn:x\"/></w:hyperlink>",
      // Cut off inside the hyperlink and inside one of its runs.
      "<w:hyperlink><w:r><w:t>a</w:t></w:r>",
      "<w:hyperlink><w:r><w:t>a</w:t>",
  };
  for (std::string_view inner : cases) {
    SCOPED_TRACE(inner);
    const std::string_view close = inner.find("</w:hyperlink>") == std::string_view::npos &&
                                           inner.find("</w:hyperlink >") == std::string_view::npos
                                       ? ""
                                       : "</w:p>";
    tavro::testing::expect_read_alike<detail::ReadAsCapturedOff>(
        inner, [&](std::string_view s) { return read(s, close); },
        [](const CT_P& in_place, const CT_P& from_copy) {
          EXPECT_EQ(in_place, from_copy);
          EXPECT_EQ(dump_paragraph(in_place), dump_paragraph(from_copy));
        });
  }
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
  std::string bytes = str_cat({"<w:p ", kDecls, "> <!--c--> <w:r><w:t> a </w:t></w:r></w:p>"});
  xml::Reader reader(bytes, xml::ReaderSettings{.trim_text_start = true, .trim_text_end = true});
  ASSERT_TRUE(reader.next().ok());
  auto p = read_paragraph(reader, {"w"});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(run_text(p->runs[0]), " a ");
  EXPECT_FALSE(reader.settings().trim_text_start);
  EXPECT_FALSE(reader.settings().trim_text_end);
}

}  // namespace paragraph_test
}  // namespace tavro::oxml
