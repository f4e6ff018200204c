// Tests of src/document/merge/namespace_owners.cpp.
#include "document/merge/namespace_owners.h"

#include <gtest/gtest.h>

#include <string>

#include "document/merge/detail/owner_records_memo.h"
#include "document/merge/detail/owner_spans.h"
#include "oxml/body/document_part.h"
#include "support/corpus_archives.h"
#include "xml/reader.h"

namespace tavro::document {
namespace namespace_owners_test {

const std::string kRoot =
    R"(<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)";

std::string doc(std::string_view body) {
  return kRoot + "<w:body>" + std::string(body) + "</w:body></w:document>";
}

TEST(NamespaceOwnersTest, SpansInsideTheBodyOnly) {
  const std::string part = R"(<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p/>)"
                           R"(<w:body><w:p xmlns:x="urn:x"><w:r/><x:p/></w:p><w:tbl><w:tr><w:tc/></w:tr></w:tbl></w:body></w:document>)";
  auto spans = read_modeled_namespace_owner(part);
  ASSERT_TRUE(spans.ok()) << error_text(spans.error());
  ASSERT_EQ(spans->size(), 4u);  // p, r, tbl, tc; not the p before the body nor x:p
  const NamespaceOwnerSpan& p = (*spans)[0];
  EXPECT_EQ(p.name, "p");
  EXPECT_EQ(p.declarations, (NamespaceScope{{"xmlns:x", "urn:x"}}));
  ASSERT_EQ(p.scope.size(), 2u);
  EXPECT_EQ(p.scope.back(), (NamespaceDeclaration{"xmlns:x", "urn:x"}));
  EXPECT_EQ(part.substr(p.start, p.end - p.start), R"(<w:p xmlns:x="urn:x"><w:r/><x:p/></w:p>)");
  EXPECT_EQ((*spans)[1].name, "r");
  EXPECT_EQ(part.substr((*spans)[1].start, (*spans)[1].end - (*spans)[1].start), "<w:r/>");
  EXPECT_EQ((*spans)[2].name, "tbl");
  EXPECT_EQ((*spans)[3].name, "tc");
}

TEST(NamespaceOwnersTest, SpanErrors) {
  auto unterminated = read_modeled_namespace_owner(kRoot + "<w:body><w:p><w:r>");
  ASSERT_FALSE(unterminated.ok());
  EXPECT_EQ(unterminated.error().message(), "unterminated modeled namespace owner");

  auto broken = read_modeled_namespace_owner(kRoot + "<w:body><w:p></w:r>");
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().message().starts_with("invalid nested namespace scope: "));
}

TEST(NamespaceOwnersTest, RetainedOwnersNeedDependents) {
  const std::string part = doc(
      R"(<w:p xmlns:x="urn:x" xmlns:y="urn:y"><x:a/></w:p>)"  // kept, y dropped
      R"(<w:p xmlns:z="urn:z"><w:r/></w:p>)"                   // declares, no dependents
      R"(<w:p><w:r/></w:p>)");
  auto owners = collect_retained_namespace_owners(part);
  ASSERT_TRUE(owners.ok()) << error_text(owners.error());
  ASSERT_EQ(owners->size(), 1u);
  const RetainedNamespaceOwner& o = (*owners)[0];
  EXPECT_EQ(o.name, "p");
  EXPECT_EQ(o.declarations, (NamespaceScope{{"xmlns:x", "urn:x"}}));
  ASSERT_EQ(o.dependents.size(), 1u);
  EXPECT_EQ(o.dependents[0].marker, *dependent_marker("<x:a/>", o.declarations));
  EXPECT_FALSE(o.content_twin || o.shape_twin || o.exact_shape_twin);

  auto none = collect_retained_namespace_owners(std::nullopt);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  opc::Package package;
  auto no_part = collect_retained_namespace_owners(package, "/word/document.xml");
  ASSERT_TRUE(no_part.ok());
  EXPECT_TRUE(no_part->empty());
  opc::put_part(package, "/word/document.xml", part);
  auto from_package = collect_retained_namespace_owners(package, "/WORD/document.xml");
  ASSERT_TRUE(from_package.ok());
  EXPECT_EQ(*from_package, *owners);
}

TEST(NamespaceOwnersTest, TwinFlags) {
  // Same shape and dependents; the second differs in text only.
  const std::string part = doc(
      R"(<w:p xmlns:x="urn:x"><w:r><w:t>A</w:t></w:r><x:a/></w:p>)"
      R"(<w:p xmlns:x="urn:x"><w:r><w:t>B</w:t></w:r><x:a/></w:p>)"
      R"(<w:p xmlns:x="urn:x"><w:r><w:t>B</w:t></w:r><x:a/></w:p>)");
  auto owners = collect_retained_namespace_owners(part);
  ASSERT_TRUE(owners.ok());
  ASSERT_EQ(owners->size(), 3u);
  EXPECT_FALSE((*owners)[0].content_twin);
  EXPECT_TRUE((*owners)[0].shape_twin);
  EXPECT_TRUE((*owners)[0].exact_shape_twin);
  EXPECT_TRUE((*owners)[1].content_twin);
  EXPECT_TRUE((*owners)[2].content_twin);
}

// The records are built only when an owner declares something; whatever the part holds
// before or after such an owner, the scan fails with the span reader's first fault, and
// a faulty tag with that of its own declarations.
TEST(NamespaceOwnersTest, ScanFailsWithTheFirstFault) {
  const std::string declaring = R"(<w:p xmlns:x="urn:x"><x:a/></w:p>)";
  const std::string repeated_tag = R"(w:r w:a="1" w:a="2")";
  const std::string repeated = "<w:p><" + repeated_tag + "/></w:p>";
  struct Case {
    const char* label;
    std::string part;
    std::string faulty_tag;  // the tag whose own declarations fail, if any
  };
  const Case cases[] = {
      {"a repeated attribute, no owner declares", doc(repeated), repeated_tag},
      {"a repeated attribute after a declaring owner", doc(declaring + repeated), repeated_tag},
      {"a repeated attribute before a declaring owner", doc(repeated + declaring), repeated_tag},
      {"a repeated attribute outside the body",
       kRoot + R"(<w:x a="1" a="2"/><w:body>)" + declaring + "</w:body></w:document>", R"(w:x a="1" a="2")"},
      {"an unquoted value", doc("<w:p><w:r w:a=1/></w:p>"), "w:r w:a=1"},
      {"no space between attributes", doc(R"(<w:p><w:r w:a="1"w:b="2"/></w:p>)"), R"(w:r w:a="1"w:b="2")"},
      {"xmlns in a value beside a repeat", doc(R"(<w:p><w:r w:a="xmlns" w:a="2"/></w:p>)"),
       R"(w:r w:a="xmlns" w:a="2")"},
      {"a bad declaration value on a run", doc(R"(<w:p><w:r xmlns:y="&bad;"/></w:p>)"), R"(w:r xmlns:y="&bad;")"},
      {"a bad declaration value after a declaring owner", doc(declaring + R"(<w:p xmlns:y="&bad;"/>)"),
       R"(w:p xmlns:y="&bad;")"},
      {"an end tag that closes nothing open", doc("<w:p></w:r>"), ""},
      {"an open owner at the end", kRoot + "<w:body>" + declaring + "<w:p><w:r>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto spans = read_modeled_namespace_owner(c.part);
    ASSERT_FALSE(spans.ok());
    auto owners = collect_retained_namespace_owners(c.part);
    ASSERT_FALSE(owners.ok());
    EXPECT_EQ(owners.error(), spans.error()) << error_text(owners.error());
    if (c.faulty_tag.empty()) continue;
    auto own = namespace_declarations_of_start_tag(c.faulty_tag);
    ASSERT_FALSE(own.ok());
    EXPECT_EQ(owners.error(), own.error()) << error_text(owners.error());
  }
}

// A long part has its tags checked in batches shared among threads: the fault reported
// is still the first in document order, wherever the others lie.
TEST(NamespaceOwnersTest, LongPartReportsItsFirstFault) {
  const auto many_paragraphs = [](size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += "<w:p/>";
    return out;
  };
  const std::string repeated_tag = R"(w:r w:a="1" w:a="2")";
  const std::string unquoted_tag = "w:r w:a=1";
  struct Case {
    const char* label;
    std::string part;
    std::string faulty_tag;  // the first faulty tag, if the first fault is one
  };
  const Case cases[] = {
      {"two faulty tags far apart",
       doc(many_paragraphs(50000) + "<" + repeated_tag + "/>" + many_paragraphs(30000) + "<" + unquoted_tag + "/>" +
           many_paragraphs(10)),
       repeated_tag},
      {"two faulty tags in one batch",
       doc(many_paragraphs(40000) + "<" + unquoted_tag + "/>" + many_paragraphs(5000) + "<" + repeated_tag + "/>" +
           many_paragraphs(40000)),
       unquoted_tag},
      {"a faulty tag before a broken end tag",
       doc(many_paragraphs(70000) + "<" + repeated_tag + "/>" + many_paragraphs(10) + "</w:r>"), repeated_tag},
      {"a broken end tag after many sound tags", doc(many_paragraphs(70000) + "</w:r>"), ""},
      // The first batch is still being checked elsewhere when the walk meets these.
      {"a faulty tag in a batch handed on, then a broken end tag",
       doc(many_paragraphs(10) + "<" + repeated_tag + "/>" + many_paragraphs(40000) + "</w:r>"), repeated_tag},
      {"a faulty tag in a batch handed on, then a declaring owner",
       doc(many_paragraphs(10) + "<" + repeated_tag + "/>" + many_paragraphs(40000) +
           R"(<w:p xmlns:x="urn:x"><x:a/></w:p>)"),
       repeated_tag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto spans = read_modeled_namespace_owner(c.part);
    ASSERT_FALSE(spans.ok());
    auto owners = collect_retained_namespace_owners(c.part);
    ASSERT_FALSE(owners.ok());
    EXPECT_EQ(owners.error(), spans.error()) << error_text(owners.error());
    if (c.faulty_tag.empty()) continue;
    auto own = namespace_declarations_of_start_tag(c.faulty_tag);
    ASSERT_FALSE(own.ok());
    EXPECT_EQ(owners.error(), own.error()) << error_text(owners.error());
  }
  auto sound = collect_retained_namespace_owners(doc(many_paragraphs(70000)));
  ASSERT_TRUE(sound.ok()) << error_text(sound.error());
  EXPECT_TRUE(sound->empty());
}

// What the scan comes to once the spans are read where the first pass says they must
// be: a fault, the owners, or none.
template <class FirstPass>
std::string settled(const std::string& part, FirstPass first_pass) {
  Result<bool, MergeError> declaring = first_pass(part);
  if (!declaring) return "fault: " + error_text(declaring.error());
  if (!*declaring) return "none";
  auto spans = detail::read_owner_spans_serially(part);
  if (!spans) return "fault: " + error_text(spans.error());
  return "declaring";
}

// The spans of a reading, each with the scope in force at it, or its fault.
std::string dump(const Result<detail::OwnerSpans, MergeError>& read) {
  if (!read) return "fault: " + error_text(read.error());
  std::string out;
  for (const detail::OwnerSpanRef& s : read->spans) {
    out += s.name + "@" + std::to_string(s.start) + "-" + std::to_string(s.end);
    for (const NamespaceDeclaration& d : s.declarations) out += " own " + d.name + "=" + d.value;
    for (const NamespaceDeclaration& d : read->scope_of(s)) out += " in " + d.name + "=" + d.value;
    out += "\n";
  }
  return out;
}

// A long body is read in chunks cut where the markup suggests, on any number of threads:
// the scan comes to what the reading in one piece does, with the same first fault,
// wherever the faults, the declaring owners and the cuts fall.
TEST(NamespaceOwnersTest, ChunkedScanReadsAsOnePiece) {
  const auto paragraphs = [](size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += i % 4 == 0 ? R"(<w:p><w:r><w:t>text</w:t></w:r></w:p>)" : "<w:p/>";
    return out;
  };
  const std::string declaring = R"(<w:p xmlns:x="urn:x"><x:a/></w:p>)";
  const std::string faulty = R"(<w:p><w:r w:a="1" w:a="2"/></w:p>)";
  const std::string filler = paragraphs(3000);  // many chunks of the sizes below
  struct Case {
    const char* label;
    std::string part;
    std::string expected;  // the start of the settled outcome
  };
  const Case cases[] = {
      {"sound, no owner declares", doc(filler + filler), "none"},
      {"a declaring owner in a late chunk", doc(filler + filler + declaring + paragraphs(5)), "declaring"},
      {"a declaring owner in the first chunk", doc(declaring + filler + filler), "declaring"},
      {"a faulty tag in a late chunk", doc(filler + filler + faulty + filler), "fault: "},
      {"a faulty tag in a late chunk after a declaring owner", doc(filler + declaring + filler + faulty + filler),
       "fault: "},
      {"a faulty tag, then a declaring owner in the same chunk", doc(filler + faulty + declaring + filler),
       "fault: "},
      {"a declaring owner inside a long table",
       doc(filler + "<w:tbl><w:tr><w:tc>" + filler + declaring + "</w:tc></w:tr></w:tbl>" + filler), "declaring"},
      {"a broken end tag in a middle chunk", doc(filler + "<w:p></w:r>" + filler), "fault: "},
      {"a broken end tag after a faulty tag", doc(filler + faulty + filler + "<w:p></w:r>" + filler), "fault: "},
      {"an owner still open at the end", kRoot + "<w:body>" + filler + filler + "<w:p><w:r>", "fault: "},
      // The cuts are guessed from the markup; these mislead the guess.
      {"a comment opens an element for the count",
       doc(filler + "<!-- <w:p> -->" + filler + declaring + filler), "declaring"},
      {"a comment closes an element for the count", doc(filler + "<!-- </w:p> -->" + filler + faulty), "fault: "},
      {"comments put the cuts inside paragraphs",
       doc(filler + "<!-- <w:x> -->" + filler + "<!-- </w:x> -->" + filler + declaring), "declaring"},
      {"text holding an empty tag's slash", doc(filler + "<w:p><w:r><w:t>a/>b</w:t></w:r></w:p>" + filler + faulty),
       "fault: "},
      {"a CDATA section holding markup",
       doc(filler + "<w:p><w:r><w:t><![CDATA[<w:p>]]></w:t></w:r></w:p>" + filler + declaring), "declaring"},
      {"a second body after a misleading comment",
       kRoot + "<w:body>" + filler + "<!-- <w:x> --></w:body><w:body>" + filler + declaring + filler +
           "</w:body></w:document>",
       "declaring"},
      {"declaring owners in several chunks, one inside another's scope",
       doc(R"(<w:p xmlns:y="urn:y"><w:r xmlns:z="urn:z"><z:a/></w:r></w:p>)" + filler + declaring + filler +
           R"(<w:tbl xmlns:q="urn:q"><w:tr><w:tc>)" + filler + declaring + "</w:tc></w:tr></w:tbl>" + declaring),
       "declaring"},
      {"a second body, its owner declaring",
       kRoot + "<w:body>" + filler + "</w:body><w:body>" + declaring + "</w:body></w:document>", "declaring"},
      {"a faulty tag before the body", kRoot + R"(<w:x a="1" a="2"/><w:body>)" + filler + filler + declaring +
                                           "</w:body></w:document>",
       "fault: "},
      {"an empty body", kRoot + "<w:body/>" + filler + "</w:document>", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string serial = settled(c.part, detail::has_declaring_owner_serially);
    EXPECT_TRUE(serial.starts_with(c.expected)) << serial;
    const std::string spans = dump(detail::read_owner_spans_serially(c.part));
    for (size_t chunk_bytes : {size_t{1} << 10, size_t{1} << 14, size_t{5000}}) {
      for (unsigned threads : {1u, 2u, 4u, 0u}) {
        SCOPED_TRACE(::testing::Message() << chunk_bytes << " bytes a chunk on " << threads << " threads");
        EXPECT_EQ(settled(c.part, [&](const std::string& p) { return detail::has_declaring_owner(p, chunk_bytes, threads); }),
                  serial);
        EXPECT_EQ(dump(detail::read_owner_spans(c.part, chunk_bytes, threads)), spans);
      }
    }
  }
}

// A part long enough for the chunks of the save path gives the records and faults of
// its spans.
TEST(NamespaceOwnersTest, LongPartInChunks) {
  std::string filler;
  while (filler.size() < (size_t{3} << 20)) filler += R"(<w:p><w:r><w:t>some text</w:t></w:r></w:p>)";
  const std::string declaring = R"(<w:p xmlns:x="urn:x"><x:a/></w:p>)";
  auto owners = collect_retained_namespace_owners(doc(filler + declaring + filler + declaring));
  ASSERT_TRUE(owners.ok()) << error_text(owners.error());
  ASSERT_EQ(owners->size(), 2u);
  // Each finds the other, many batches of analyses away.
  for (const RetainedNamespaceOwner& o : *owners) EXPECT_TRUE(o.content_twin && o.shape_twin && o.exact_shape_twin);

  const std::string part = doc(filler + R"(<w:p><w:r w:a="1"w:b="2"/></w:p>)" + filler + "</w:r>");
  auto spans = read_modeled_namespace_owner(part);
  ASSERT_FALSE(spans.ok());
  auto faulty = collect_retained_namespace_owners(part);
  ASSERT_FALSE(faulty.ok());
  EXPECT_EQ(faulty.error(), spans.error());
}


// Whether the XML reader reads `part` whole without error, as the body reader must have
// for the walk without the reader to be asked.
bool reads_whole(std::string_view part) {
  xml::Reader reader(part);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return false;
    if (ev->is_eof()) return true;
  }
}

// Over a part the reader reads whole, the walk that cuts tags without the reader
// comes to what the owner walk does, or leaves the answer to it; wherever the stretches
// begin, '<' and '>' inside values and markup it skips included.
TEST(NamespaceOwnersTest, WalkWithoutTheReaderAnswersAsTheOwnerWalk) {
  const auto paragraphs = [](size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
      out += i % 3 == 0 ? R"(<w:p w:rsidR="00A1"><w:r><w:t xml:space="preserve">text </w:t></w:r></w:p>)" : "<w:p/>";
    return out;
  };
  const std::string filler = paragraphs(2000);
  const std::string faulty = R"(<w:p><w:r w:a="1" w:a="2"/></w:p>)";
  const std::string unquoted = "<w:p><w:r w:a=1/></w:p>";
  // Values full of what a guessed stretch could begin at.
  std::string lures;
  for (int i = 0; i < 400; ++i) lures += R"(<w:p w:a="<w:p><w:r>" w:b='>"<'/>)";
  struct Case {
    const char* label;
    std::string part;
    const char* expected;  // the settled outcome's start; nullptr: the walk leaves it to the owner walk
  };
  const Case cases[] = {
      {"sound", doc(filler + filler), "none"},
      {"a faulty tag late", doc(filler + filler + faulty + filler), "fault: "},
      {"two faulty tags, the first reported", doc(filler + unquoted + filler + faulty), "fault: "},
      {"values that hold markup", doc(lures + filler + lures + faulty + lures), "fault: "},
      {"values that hold markup, sound", doc(lures + filler + lures), "none"},
      {"comments, CDATA and instructions", doc(filler + "<!-- <w:p w:a='1' w:a='2'> -->" + filler +
                                               "<w:p><w:r><w:t><![CDATA[<w:r a=1>]]></w:t></w:r></w:p><?pi <x>?>" +
                                               filler + faulty),
       "fault: "},
      {"a faulty root", R"(<w:document a="1" a="2"><w:body>)" + filler + "</w:body></w:document>", "fault: "},
      {"a bad declaration on the root",
       R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:y="&bad;"><w:body>)" +
           filler + "</w:body></w:document>",
       "fault: "},
      {"an empty root", kRoot.substr(0, kRoot.size() - 1) + "/>", "none"},
      {"a declaring owner", doc(filler + R"(<w:p xmlns:x="urn:x"><x:a/></w:p>)" + filler), nullptr},
      {"xmlns in text only", doc(filler + "<w:p><w:r><w:t>xmlns</w:t></w:r></w:p>"), nullptr},
      {"a tag name past ASCII", doc(filler + "<w:p><w:r\xC3\xA9/></w:p>" + filler), nullptr},
      {"a document type declaration past the root", doc(filler) + "<!DOCTYPE x>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (!reads_whole(c.part)) {
      EXPECT_EQ(c.expected, nullptr);
      continue;
    }
    const std::string serial = settled(c.part, detail::has_declaring_owner_serially);
    if (c.expected != nullptr) {
      EXPECT_TRUE(serial.starts_with(c.expected)) << serial;
    }
    for (size_t chunk_bytes : {size_t{1} << 10, size_t{5000}, size_t{1} << 20}) {
      for (unsigned threads : {1u, 3u, 0u}) {
        SCOPED_TRACE(::testing::Message() << chunk_bytes << " bytes a stretch on " << threads << " threads");
        const auto told = detail::has_declaring_owner_in_read_part(c.part, chunk_bytes, threads);
        ASSERT_EQ(told.has_value(), c.expected != nullptr);
        if (!told) continue;
        EXPECT_EQ(settled(c.part, [&](const std::string&) { return *told; }), serial);
      }
    }
    // The records come out the same through either walk (each its own, the memo emptied).
    detail::owner_records_memo().clear();
    const auto exact = collect_retained_namespace_owners(c.part);
    detail::owner_records_memo().clear();
    const auto read = collect_retained_namespace_owners(c.part, /*read_as_document=*/true);
    ASSERT_EQ(exact.ok(), read.ok());
    if (exact.ok()) {
      EXPECT_EQ(*exact, *read);
    } else {
      EXPECT_EQ(exact.error(), read.error());
    }
  }
}

// Over the corpus, every main part the body reader accepts comes to the same answer
// through the walk without the reader wherever that walk answers; most do.
TEST(NamespaceOwnersTest, CorpusWalkWithoutTheReaderAgrees) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t accepted = 0;
  size_t answered = 0;
  for (const ::tavro::testing::CorpusMainPart& main : ::tavro::testing::corpus_main_parts()) {
    if (!oxml::read_document_part(main.xml)) continue;
    ++accepted;
    const auto told = detail::has_declaring_owner_in_read_part(main.xml, size_t{16} << 10, 0);
    if (!told) continue;
    ++answered;
    EXPECT_EQ(settled(main.xml, [&](const std::string&) { return *told; }),
              settled(main.xml, detail::has_declaring_owner_serially))
        << main.file.filename().string();
  }
  EXPECT_GT(answered, accepted / 2);
}

}  // namespace namespace_owners_test
}  // namespace tavro::document
