// Tests of src/oxml/body/paragraph_helpers.cpp.
#include "oxml/body/paragraph_helpers.h"

#include <gtest/gtest.h>

namespace tavro::oxml {
namespace {

TEST(PushTextRun, PreservesSpacesOnlyForSpaces) {
  CT_P p;
  CT_R& r = push_text_run(p, " a");
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(&r, &p.runs.back());
  EXPECT_TRUE(std::get<RunText>(r.content.at(0)).value.preserve_space);
  EXPECT_FALSE(std::get<RunText>(push_text_run(p, "a\t").content.at(0)).value.preserve_space);
  EXPECT_FALSE(p.runs.back().properties);
}

TEST(IsReadableRunXml, Answers) {
  const WordPrefixScope scope{"w"};
  EXPECT_TRUE(is_readable_run_xml("<w:r><w:t>a</w:t></w:r>", scope));
  EXPECT_FALSE(is_readable_run_xml("<w:r><w:t>a</w:x></w:r>", scope));
  EXPECT_FALSE(is_readable_run_xml("<!-- no run -->", scope));
}

TEST(CopyModeledParagraphProperties, LaysOver) {
  CT_PPr d;
  d.tabs = CT_Tabs{};
  d.tabs->tabs.push_back(CT_TabStop{});
  d.style_id = "A";
  d.rpr = CT_RPr{};
  d.rpr->bold = true;
  d.jc_token = "middle";
  CT_PPr s;
  s.tabs = CT_Tabs{};
  s.jc = ST_Jc::Center;
  s.keep_next = false;
  s.rpr = CT_RPr{};
  copy_modeled_paragraph_properties(d, s);
  EXPECT_EQ(d.tabs, s.tabs);  // replaced whole
  EXPECT_EQ(d.style_id, "A");  // absent in the source: unchanged
  EXPECT_EQ(d.jc, ST_Jc::Center);
  EXPECT_FALSE(d.jc_token);  // former bug: a kept token outlived the justification laid over it
  EXPECT_EQ(d.keep_next, false);
  EXPECT_EQ(d.rpr->bold, true);  // never copied
  CT_PPr none;
  const CT_PPr before = d;
  copy_modeled_paragraph_properties(d, none);
  EXPECT_EQ(d, before);
}

TEST(ReparseParagraphXml, MarkersFollowThePresentParagraph) {
  CT_P empty;
  EXPECT_FALSE(reparse_paragraph_xml(empty));  // written <w:p/>

  CT_P present;
  present.properties = CT_PPr{};
  EXPECT_TRUE(reparse_paragraph_xml(present));

  CT_P p;
  p.runs.push_back(new_text_run("a"));
  p.extra_xml.push_back(ParagraphFragment{1, "<w:bookmarkStart w:id=\"5\" w:name=\"x\"/>"});
  p.bookmark_markers.push_back(BookmarkMarker{});
  p.bookmark_markers[0].id = 3;
  // An edit puts a run before the bookmark and renumbers it.
  p.runs.insert(p.runs.begin(), new_text_run("b"));
  p.extra_xml[0] = ParagraphFragment{2, "<w:bookmarkStart w:id=\"9\" w:name=\"x\"/>"};
  const CT_P before = p;
  ASSERT_TRUE(reparse_paragraph_xml(p));
  ASSERT_EQ(p.bookmark_markers.size(), 1u);
  EXPECT_EQ(p.bookmark_markers[0].id, 9);
  EXPECT_EQ(p.bookmark_markers[0].run_index, 2u);
  EXPECT_EQ(p.runs, before.runs);
  EXPECT_EQ(p.extra_xml, before.extra_xml);

  // A prefix only the markers recorded stays bound for the re-read.
  CT_P q;
  q.extra_xml.push_back(ParagraphFragment{0, "<x:y/>"});
  q.bookmark_markers.push_back(BookmarkMarker{});
  q.bookmark_markers[0].word_prefixes = {make_binding_record("x", "urn:x")};
  EXPECT_TRUE(reparse_paragraph_xml(q));
}

}  // namespace
}  // namespace tavro::oxml
