// Tests of src/oxml/body/paragraph_helpers.cpp.
#include "oxml/body/paragraph_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"

namespace tavro::oxml {
namespace paragraph_helpers_test {

constexpr std::string_view kFieldBegin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
constexpr std::string_view kFieldEnd = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
// The namespace name itself, spliced into the case whose root declares its own prefix.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string instr(std::string_view text) { return str_cat({"<w:r><w:instrText>", text, "</w:instrText></w:r>"}); }
// A field in three runs: begin, instruction and end, with no separator and no result.
std::string field(std::string_view instruction) { return str_cat({kFieldBegin, instr(instruction), kFieldEnd}); }

TEST(ParseParagraphXmlRoot, ListsComplexFieldSources) {
  const WordPrefixScope scope{"w"};
  const std::string page = field("PAGE");
  // The inner field sits in the middle of the outer instruction, so its markup is part of the
  // outer source and is also expected as a source of its own.
  const std::string nested = str_cat({kFieldBegin, instr("IF "), page, instr(" = 1"), kFieldEnd});
  struct Case {
    const char* what;
    std::string xml;
    std::vector<std::string> sources;
  };
  // A source is the markup from the begin run through the end run, exactly as it stands in the
  // input. Order is not always document order: field B in the insertion comes first in the text
  // but is listed after A. The last row uses x although the scope passed in knows just w.
  const Case cases[] = {
      {"an empty-element paragraph; what follows is never read", "<w:p/><w:p><w:x></w:p>", {}},
      {"a simple field is not listed", "<w:p><w:fldSimple w:instr=\"PAGE\"><w:r/></w:fldSimple></w:p>", {}},
      {"a complex field", str_cat({"<?xml version=\"1.0\"?><!-- c --><w:p>", page, "</w:p>"}), {page}},
      {"the outer field before the one nested in it", str_cat({"<w:p>", nested, "</w:p>"}), {nested, page}},
      {"the paragraph a tracked insertion carries, after the paragraph's own runs",
       str_cat({"<w:p><w:ins w:id=\"1\" w:author=\"A\">", field("B"), "</w:ins>", field("A"), "</w:p>"}),
       {field("A"), field("B")}},
      {"the root's own declaration binds its prefix",
       str_cat({"<x:p xmlns:x=\"", kW, "\"><x:r><x:fldChar x:fldCharType=\"begin\"/></x:r>"
                "<x:r><x:instrText>PAGE</x:instrText></x:r><x:r><x:fldChar x:fldCharType=\"end\"/></x:r></x:p>"}),
       {str_cat({"<x:r><x:fldChar x:fldCharType=\"begin\"/></x:r><x:r><x:instrText>PAGE</x:instrText></x:r>"
                 "<x:r><x:fldChar x:fldCharType=\"end\"/></x:r>"})}},
  };
  for (const Case& c : cases) {
    auto r = parse_paragraph_xml_root(c.xml, scope);
    ASSERT_TRUE(r) << c.what << ": " << r.error().to_string();
    EXPECT_EQ(*r, c.sources) << c.what;
  }
}

TEST(ParseParagraphXmlRoot, RefusesARootThatIsNotAWordParagraph) {
  // The inputs have no element at all, a root of another kind, a w that the root itself binds
  // elsewhere despite the scope, and a name without a prefix. They share one message.
  const std::string_view inputs[] = {
      "<?xml version=\"1.0\"?><!-- only a comment -->",
      "<w:r><w:t>a</w:t></w:r>",
      "<w:p xmlns:w=\"urn:other\"/>",
      "<p/>",
  };
  for (std::string_view in : inputs) {
    auto r = parse_paragraph_xml_root(in, WordPrefixScope{"w"});
    ASSERT_FALSE(r) << in;
    EXPECT_EQ(r.error().to_string(), "missing required element: w:p root") << in;
  }
  // Here the root is accepted and the fault lies inside it, so the error is of the XML kind and
  // not the one for a missing root.
  EXPECT_EQ(parse_paragraph_xml_root("<w:p><w:r></w:p>", WordPrefixScope{"w"}).error().kind(),
            xml::OxmlError::Kind::Xml);
}

TEST(PushTextRun, PreservesEdgeWhiteSpace) {
  CT_P p;
  CT_R& r = push_text_run(p, " a");
  ASSERT_EQ(p.runs.size(), 1u);
  // The returned reference is the stored run and not a copy, so a caller can go on changing it.
  // The test reads it before the next push adds to the list.
  EXPECT_EQ(&r, &p.runs.back());
  EXPECT_TRUE(std::get<RunText>(r.content.at(0)).value.preserve_space);
  EXPECT_TRUE(std::get<RunText>(push_text_run(p, "a\t").content.at(0)).value.preserve_space);
  // White space inside the text does not need the flag; a blank or tab at either end does.
  EXPECT_FALSE(std::get<RunText>(push_text_run(p, "a\tb").content.at(0)).value.preserve_space);
  EXPECT_FALSE(p.runs.back().properties);
}

TEST(IsReadableRunXml, Answers) {
  const WordPrefixScope scope{"w"};
  EXPECT_TRUE(is_readable_run_xml("<w:r><w:t>a</w:t></w:r>", scope));
  EXPECT_FALSE(is_readable_run_xml("<w:r><w:t>a</w:x></w:r>", scope));
  EXPECT_FALSE(is_readable_run_xml("<!-- no run -->", scope));
}

TEST(CopyModeledParagraphProperties, LaysOver) {
  // d is the destination and s the source that is laid over it.
  CT_PPr d;
  d.tabs = CT_Tabs{};
  d.tabs->tabs.push_back(CT_TabStop{});
  d.style_id = "A";
  d.rpr = CT_RPr{};
  d.rpr->bold = true;
  d.jc_token = "middle";
  CT_PPr s;
  // An empty tab list that is present still counts as set, so it must replace the destination's
  // list of one stop.
  s.tabs = CT_Tabs{};
  s.jc = ST_Jc::Center;
  // Set to false, which differs from absent: the value has to be copied.
  s.keep_next = false;
  // Present but empty, so copying it would wipe the bold set in the destination.
  s.rpr = CT_RPr{};
  copy_modeled_paragraph_properties(d, s);
  EXPECT_EQ(d.tabs, s.tabs);  // replaced whole
  EXPECT_EQ(d.style_id, "A");  // absent in the source: unchanged
  EXPECT_EQ(d.jc, ST_Jc::Center);
  EXPECT_FALSE(d.jc_token);  // former bug: a kept token outlived the justification laid over it
  EXPECT_EQ(d.keep_next, false);
  EXPECT_EQ(d.rpr->bold, true);  // never copied
  // A source with nothing set must leave each property as it was.
  CT_PPr none;
  const CT_PPr before = d;
  copy_modeled_paragraph_properties(d, none);
  EXPECT_EQ(d, before);
}

TEST(ReparseParagraphXml, MarkersFollowThePresentParagraph) {
  CT_P empty;
  EXPECT_FALSE(reparse_paragraph_xml(empty));  // written <w:p/>

  CT_P present;
  // Properties that are present but empty are enough for the paragraph to be read again.
  present.properties = CT_PPr{};
  EXPECT_TRUE(reparse_paragraph_xml(present));

  CT_P p;
  p.runs.push_back(new_text_run("a"));
  // The index 1 places the bookmark after the single run. The marker below gets id 3 on purpose,
  // which matches neither the fragment's first id nor its later one.
  p.extra_xml.push_back(ParagraphFragment{1, "<w:bookmarkStart w:id=\"5\" w:name=\"x\"/>"});
  p.bookmark_markers.push_back(BookmarkMarker{});
  p.bookmark_markers[0].id = 3;
  // An edit puts a run before the bookmark and renumbers it.
  p.runs.insert(p.runs.begin(), new_text_run("b"));
  p.extra_xml[0] = ParagraphFragment{2, "<w:bookmarkStart w:id=\"9\" w:name=\"x\"/>"};
  // Taken after the edit: the call may rebuild the markers from the fragments, here to id 9 behind
  // two runs, but must leave runs and fragments alone.
  const CT_P before = p;
  ASSERT_TRUE(reparse_paragraph_xml(p));
  ASSERT_EQ(p.bookmark_markers.size(), 1u);
  EXPECT_EQ(p.bookmark_markers[0].id, 9);
  EXPECT_EQ(p.bookmark_markers[0].run_index, 2u);
  EXPECT_EQ(p.runs, before.runs);
  EXPECT_EQ(p.extra_xml, before.extra_xml);

  // A prefix only the markers recorded stays bound for the re-read.
  CT_P q;
  // The fragment uses x without declaring it, so its binding has to come from the marker's record
  // set below.
  q.extra_xml.push_back(ParagraphFragment{0, "<x:y/>"});
  q.bookmark_markers.push_back(BookmarkMarker{});
  q.bookmark_markers[0].word_prefixes = {make_binding_record("x", "urn:x")};
  EXPECT_TRUE(reparse_paragraph_xml(q));
}

}  // namespace paragraph_helpers_test
}  // namespace tavro::oxml
