// Tests of src/document/compare/revision_resolution.cpp: whole documents with each kind
// of revision, accepted and rejected, reloaded, and over the corpus.
#include "document/compare/revision_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../word_package_fixture.h"
#include "document/compare/revision_scan.h"
#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "document/save/serialize_document.h"
#include "opc/package.h"
#include "opc/package_reader.h"
#include "revision_story_text.h"
#include "revision_test_xml.h"
#include "support/corpus_archives.h"
#include "xml/limits.h"

namespace tavro::document {
namespace {

using revision_test::rev_empty;
using revision_test::rev_open;
using revision_test::story_text;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::opened_document;

std::string resolution_run(std::string_view text) { return revision_test::text_run(text, true); }
std::string resolution_deleted(std::string_view text) { return revision_test::deleted_run(text, true); }
std::string resolution_mark(std::string_view marker) { return "<w:pPr><w:rPr>" + std::string(marker) + "</w:rPr></w:pPr>"; }
std::string resolution_table(std::string_view rows) {
  return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>" +
         std::string(rows) + "</w:tbl><w:p/>";
}
std::string resolution_row(std::string_view row_properties, std::string_view cell_properties, std::string_view text) {
  return "<w:tr>" + std::string(row_properties) + "<w:tc>" + std::string(cell_properties) + "<w:p>" + resolution_run(text) +
         "</w:p></w:tc></w:tr>";
}

std::string resolution_main_text(const WordDocument& doc) {
  const std::optional<std::string_view> bytes = opc::part_data(doc.package, doc.main_part_name);
  return bytes ? story_text(*bytes) : "<no main part>";
}

// Resolves a copy and checks that it reopens from its own archive with nothing left.
struct ResolutionOutcome {
  WordDocument document;
  size_t count = 0;
};
ResolutionOutcome resolution_outcome(const WordDocument& doc, bool reject, std::string_view what) {
  ResolutionOutcome out{doc, 0};
  auto n = resolve_document_revisions(out.document, reject, RevisionSelection::all());
  EXPECT_TRUE(n) << what << ": " << (n ? "" : error_text(n.error()));
  if (!n) return out;
  out.count = *n;
  auto bytes = serialize_document_to_bytes(out.document);
  EXPECT_TRUE(bytes) << what;
  if (!bytes) return out;
  auto reopened = open_document_from_bytes(*bytes);
  EXPECT_TRUE(reopened) << what << ": " << (reopened ? "" : error_text(reopened.error()));
  auto left = count_revisions_in_xml(*opc::part_data(out.document.package, out.document.main_part_name));
  EXPECT_TRUE(left && *left == 0) << what << ": revisions left";
  return out;
}

TEST(RevisionResolution, EachKindAcceptedAndRejected) {
  const std::string ins = rev_empty("ins", 90), del = rev_empty("del", 91);
  struct Case {
    std::string_view what;
    std::string body;
    std::string accepted;
    std::string rejected;
    std::string_view accepted_xml;  // a piece the accepted main part holds, when text cannot tell
    std::string_view rejected_xml;
  };
  const Case cases[] = {
      {"run insertion", "<w:p>" + resolution_run("Keep ") + rev_open("ins", 1) + resolution_run("new ") + "</w:ins>" +
                            resolution_run("end") + "</w:p>",
       "Keep new end\n", "Keep end\n", "", ""},
      {"run deletion", "<w:p>" + resolution_run("Keep ") + rev_open("del", 1) + resolution_deleted("old ") + "</w:del>" +
                           resolution_run("end") + "</w:p>",
       "Keep end\n", "Keep old end\n", "", ""},
      {"paragraph insertion", "<w:p>" + resolution_mark(ins) + rev_open("ins", 1) + resolution_run("New") + "</w:ins></w:p><w:p>" +
                                  resolution_run("Body") + "</w:p>",
       "New\nBody\n", "Body\n", "", ""},
      {"paragraph deletion", "<w:p>" + resolution_mark(del) + rev_open("del", 1) + resolution_deleted("Gone") +
                                 "</w:del></w:p><w:p>" + resolution_run("Body") + "</w:p>",
       "Body\n", "Gone\nBody\n", "", ""},
      {"paragraph mark insertion", "<w:p>" + resolution_mark(ins) + resolution_run("Split ") + "</w:p><w:p>" +
                                       resolution_run("here") + "</w:p>",
       "Split \nhere\n", "Split here\n", "", ""},
      {"paragraph mark deletion", "<w:p>" + resolution_mark(del) + resolution_run("Joined ") + "</w:p><w:p>" +
                                      resolution_run("here") + "</w:p>",
       "Joined here\n", "Joined \nhere\n", "", ""},
      {"move with its ranges",
       "<w:p><w:moveFromRangeStart w:id=\"10\" w:author=\"A\" w:name=\"m\"/>" + rev_open("moveFrom", 1) +
           resolution_deleted("Moved") + "</w:moveFrom><w:moveFromRangeEnd w:id=\"10\"/>" + resolution_run(" a") +
           "</w:p><w:p>" + resolution_run("b ") + "<w:moveToRangeStart w:id=\"11\" w:author=\"A\" w:name=\"m\"/>" +
           rev_open("moveTo", 2) + resolution_run("Moved") + "</w:moveTo><w:moveToRangeEnd w:id=\"11\"/></w:p>",
       " a\nb Moved\n", "Moved a\nb \n", "", ""},
      {"run property change", "<w:p><w:r><w:rPr><w:b/>" + rev_open("rPrChange", 1) +
                                  "<w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>Styled</w:t></w:r></w:p>",
       "Styled\n", "Styled\n", "<w:b/>", "<w:i/>"},
      {"paragraph property change", "<w:p><w:pPr><w:jc w:val=\"center\"/>" + rev_open("pPrChange", 1) +
                                        "<w:pPr><w:jc w:val=\"right\"/></w:pPr></w:pPrChange></w:pPr>" +
                                        resolution_run("Aligned") + "</w:p>",
       "Aligned\n", "Aligned\n", "w:val=\"center\"", "w:val=\"right\""},
      {"table property change",
       "<w:tbl><w:tblPr><w:tblW w:w=\"500\" w:type=\"dxa\"/>" + rev_open("tblPrChange", 1) +
           "<w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr></w:tblPrChange></w:tblPr><w:tblGrid><w:gridCol "
           "w:w=\"100\"/></w:tblGrid>" +
           resolution_row("", "", "Cell") + "</w:tbl><w:p/>",
       "Cell\n\n", "Cell\n\n", "w:w=\"500\"", "w:type=\"auto\""},
      {"row insertion and deletion",
       resolution_table(resolution_row("<w:trPr>" + ins + "</w:trPr>", "", "Added") +
                        resolution_row("<w:trPr>" + rev_empty("del", 92) + "</w:trPr>", "", "Removed") +
                        resolution_row("", "", "Kept")),
       "Added\nKept\n\n", "Removed\nKept\n\n", "", ""},
      {"row and cell property changes",
       resolution_table(resolution_row("<w:trPr><w:cantSplit/>" + rev_open("trPrChange", 1) + "<w:trPr/></w:trPrChange></w:trPr>",
                                       "<w:tcPr><w:tcW w:w=\"70\" w:type=\"dxa\"/>" + rev_open("tcPrChange", 2) +
                                           "<w:tcPr><w:tcW w:w=\"90\" w:type=\"dxa\"/></w:tcPr></w:tcPrChange></w:tcPr>",
                                       "Cell")),
       "Cell\n\n", "Cell\n\n", "w:w=\"70\"", "w:w=\"90\""},
      {"section property change",
       "<w:p>" + resolution_run("Page") + "</w:p><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>" + rev_open("sectPrChange", 1) +
           "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:sectPrChange></w:sectPr>",
       "Page\n", "Page\n", "w:w=\"12240\"", "w:w=\"11906\""},
      {"nested revisions", "<w:p>" + rev_open("ins", 1) + resolution_run("a") + rev_open("del", 2) + resolution_deleted("b") +
                               "</w:del>" + resolution_run("c") + "</w:ins>" + resolution_run("d") + "</w:p>",
       "acd\n", "d\n", "", ""},
      {"inserted hyperlink text", "<w:p><w:hyperlink w:anchor=\"x\">" + rev_open("ins", 1) + resolution_run("link") +
                                      "</w:ins></w:hyperlink>" + resolution_run(" text") + "</w:p>",
       "link text\n", " text\n", "", ""},
  };
  for (const Case& c : cases) {
    const WordDocument doc = opened_document(minimal_word_package(main_part_xml(c.body)));
    const ResolutionOutcome accepted = resolution_outcome(doc, false, c.what);
    const ResolutionOutcome rejected = resolution_outcome(doc, true, c.what);
    EXPECT_GT(accepted.count, 0u) << c.what;
    EXPECT_GT(rejected.count, 0u) << c.what;
    EXPECT_EQ(resolution_main_text(accepted.document), c.accepted) << c.what;
    EXPECT_EQ(resolution_main_text(rejected.document), c.rejected) << c.what;
    const std::string accepted_xml(*opc::part_data(accepted.document.package, accepted.document.main_part_name));
    const std::string rejected_xml(*opc::part_data(rejected.document.package, rejected.document.main_part_name));
    if (!c.accepted_xml.empty()) {
      EXPECT_NE(accepted_xml.find(c.accepted_xml), std::string::npos) << c.what << accepted_xml;
    }
    if (!c.rejected_xml.empty()) {
      EXPECT_NE(rejected_xml.find(c.rejected_xml), std::string::npos) << c.what << rejected_xml;
    }
  }
}

std::string resolution_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The fixtures tests/fixtures/revision/revision_fixtures.py writes: ok_{name}.docx with
// the texts accepting and rejecting everything must leave beside it.
TEST(RevisionResolution, CommittedFixturesGiveTheirTexts) {
  const std::filesystem::path dir = std::filesystem::path(TAVRO_SOURCE_DIR) / "tests" / "fixtures" / "revision";
  std::vector<std::filesystem::path> fixtures;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::filesystem::path& p = entry.path();
    if (p.extension() == ".docx" && p.filename().string().starts_with("ok_")) fixtures.push_back(p);
  }
  ASSERT_FALSE(fixtures.empty()) << dir;
  std::sort(fixtures.begin(), fixtures.end());
  for (const std::filesystem::path& path : fixtures) {
    auto doc = open_document_from_path(path.string());
    ASSERT_TRUE(doc) << path << ": " << error_text(doc.error());
    for (const bool reject : {false, true}) {
      std::filesystem::path expected = path;
      expected.replace_extension(reject ? ".rejected.txt" : ".accepted.txt");
      const ResolutionOutcome r = resolution_outcome(*doc, reject, path.filename().string());
      EXPECT_GT(r.count, 0u) << path;
      EXPECT_EQ(resolution_main_text(r.document), resolution_file_text(expected)) << expected;
    }
  }
}

TEST(RevisionResolution, NothingToResolveLeavesTheDocument) {
  const WordDocument doc = opened_document(minimal_word_package(main_part_xml("<w:p>" + resolution_run("x") + "</w:p>")));
  WordDocument copy = doc;
  auto n = resolve_document_revisions(copy, false, RevisionSelection::all());
  ASSERT_TRUE(n) << error_text(n.error());
  EXPECT_EQ(*n, 0u);
  EXPECT_TRUE(copy == doc);
  const WordDocument marked = opened_document(minimal_word_package(
      main_part_xml("<w:p>" + rev_open("ins", 1) + resolution_run("x") + "</w:ins></w:p>")));
  WordDocument other = marked;
  auto none = resolve_document_revisions(other, true, RevisionSelection::by_author("nobody"));
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0u);
  EXPECT_TRUE(other == marked);
}

TEST(RevisionResolution, RelatedStoriesAreResolvedToo) {
  const std::string sect = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
  opc::Package package = minimal_word_package(main_part_xml("<w:p>" + resolution_run("Body") + "</w:p>" + sect));
  testing::add_main_related_part(
      package, "rIdH", kHeaderRelationshipType, "header1.xml",
      testing::word_part_xml("hdr", "<w:p>" + rev_open("ins", 1) + resolution_run("Head") + "</w:ins>" + rev_open("del", 2) +
                                        resolution_deleted("er") + "</w:del></w:p>"));
  testing::add_main_related_part(
      package, "rIdF", kFootnotesRelationshipType, "footnotes.xml",
      testing::word_part_xml("footnotes", "<w:footnote w:id=\"1\"><w:p>" + rev_open("del", 3) + resolution_deleted("Note") +
                                              "</w:del></w:p></w:footnote>"));
  const WordDocument doc = opened_document(std::move(package));
  const std::string main_before(*opc::part_data(doc.package, doc.main_part_name));
  for (const bool reject : {false, true}) {
    ResolutionOutcome r = resolution_outcome(doc, reject, reject ? "reject" : "accept");
    EXPECT_EQ(r.count, 3u);
    EXPECT_EQ(story_text(*opc::part_data(r.document.package, "/word/header1.xml")), reject ? "er\n" : "Head\n");
    EXPECT_EQ(story_text(*opc::part_data(r.document.package, "/word/footnotes.xml")), reject ? "Note\n" : "\n");
    EXPECT_EQ(resolution_main_text(r.document), "Body\n");
  }
}

TEST(RevisionResolution, FailuresLeaveTheDocumentUntouched) {
  const WordDocument doc = opened_document(minimal_word_package(
      main_part_xml("<w:p>" + resolution_mark(rev_empty("del", 1)) + resolution_run("x") + "</w:p><w:sectPr/>")));
  WordDocument copy = doc;
  auto n = resolve_document_revisions(copy, false, RevisionSelection::all());
  ASSERT_FALSE(n);
  EXPECT_EQ(error_text(n.error()), "paragraph mark removal requires an adjacent paragraph");
  EXPECT_TRUE(copy == doc);
}

TEST(RevisionResolution, NestingAtTheReadersCap) {
  // Insertions nested as deep as the reader admits, with a deletion at the bottom; the
  // resolution keeps no C++ frame per level.
  const auto nested = [](size_t depth) {
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) {
      open += rev_open(i % 2 == 0 ? "ins" : "moveTo", static_cast<int>(i));
      close = (i % 2 == 0 ? "</w:ins>" : "</w:moveTo>") + close;
    }
    return revision_test::body_xml("<w:p>" + open + rev_open("del", -1) + resolution_deleted("gone") + "</w:del>" +
                                   resolution_run("kept") + close + "</w:p>");
  };
  // document, body, p, the deletion, r and t: six levels besides the wrappers.
  const size_t fits = xml::kMaxNestingDepth - 6;
  const auto accepted = revision_test::resolve_text(nested(fits), false);
  ASSERT_TRUE(accepted.ok) << accepted.text;
  EXPECT_EQ(accepted.resolved, fits + 1);
  EXPECT_EQ(story_text(accepted.text), "kept\n");
  const auto rejected = revision_test::resolve_text(nested(fits), true);
  ASSERT_TRUE(rejected.ok) << rejected.text;
  EXPECT_EQ(story_text(rejected.text), "\n");
  const auto deeper = revision_test::resolve_text(nested(fits + 1), false);
  ASSERT_FALSE(deeper.ok);
  EXPECT_TRUE(deeper.text.starts_with("revision XML transformation failed: ")) << deeper.text;
}

TEST(RevisionResolution, CorpusDocumentsWithRevisionsResolveAndReopen) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t with_revisions = 0;
  for (const auto& file : tavro::testing::corpus_documents()) {
    auto doc = open_document_from_path(file.string());
    if (!doc) continue;
    WordDocument probe = *doc;
    if (!serialize_document_to_package(probe)) continue;
    auto stories = list_revision_story_parts(probe);
    if (!stories) continue;
    size_t count = 0;
    std::vector<std::string> parts = *stories;
    parts.insert(parts.begin(), probe.main_part_name);
    for (const std::string& name : parts) {
      auto n = count_revisions_in_xml(*opc::part_data(probe.package, name));
      if (n) count += *n;
    }
    if (count == 0) continue;
    ++with_revisions;
    for (const bool reject : {false, true}) {
      WordDocument copy = *doc;
      auto n = resolve_document_revisions(copy, reject, RevisionSelection::all());
      ASSERT_TRUE(n) << file << (reject ? " reject: " : " accept: ") << error_text(n.error());
      EXPECT_EQ(*n, count) << file;
      auto bytes = serialize_document_to_bytes(copy);
      ASSERT_TRUE(bytes) << file;
      EXPECT_TRUE(open_document_from_bytes(*bytes)) << file;
    }
  }
  if (with_revisions == 0) GTEST_SKIP() << "no corpus document has tracked changes";
}

}  // namespace
}  // namespace tavro::document
