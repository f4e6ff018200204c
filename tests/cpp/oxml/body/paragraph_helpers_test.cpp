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

}  // namespace
}  // namespace tavro::oxml
