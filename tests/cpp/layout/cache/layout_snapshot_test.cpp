#include "layout/cache/layout_snapshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace layout_snapshot_test {

using namespace tavro;
using namespace tavro::layout;

LayoutInput snapshot_base_input() {
  LayoutInput input;
  oxml::CT_P first;
  first.properties.emplace().sect_pr.emplace();
  input.body.body.items.emplace_back(first);
  input.body.body.items.emplace_back(oxml::CT_P{});
  input.body.body.section_properties.emplace();
  return input;
}

TEST(LayoutSnapshot, WhatCountsAsAChange) {
  struct Case {
    const char* name;
    std::function<void(LayoutInput&)> edit;
    bool inputs_match;
    bool stories_match;
  };
  const Case cases[] = {
      {"nothing", [](LayoutInput&) {}, true, true},
      {"a body paragraph without sections", [](LayoutInput& in) { in.body.body.items.emplace_back(oxml::CT_P{}); },
       true, true},
      {"a section break", [](LayoutInput& in) {
         in.body.body.items.back() = in.body.body.items.front();
       }, false, true},
      {"the final section", [](LayoutInput& in) { in.body.body.section_properties.reset(); }, false, true},
      {"hyphenation", [](LayoutInput& in) { in.auto_hyphenation = true; }, false, true},
      {"a header", [](LayoutInput& in) { in.headers["rId1"] = {}; }, false, true},
      {"the background", [](LayoutInput& in) { in.body.background = "<w:background/>"; }, false, true},
      {"a typeface", [](LayoutInput& in) { in.minor_latin_typeface = "Serif"; }, false, true},
      {"the footnotes", [](LayoutInput& in) { in.footnotes.emplace(); }, true, false},
  };
  const LayoutSnapshot snapshot = build_layout_snapshot(snapshot_base_input());
  EXPECT_TRUE(snapshot.input.body.body.items.empty());  // the blocks are never copied
  EXPECT_EQ(snapshot.sections.size(), 1u);
  for (const Case& c : cases) {
    LayoutInput input = snapshot_base_input();
    c.edit(input);
    EXPECT_EQ(snapshot_inputs_match(snapshot, input), c.inputs_match) << c.name;
    EXPECT_EQ(snapshot_stories_match(snapshot, input), c.stories_match) << c.name;
  }
}

}  // namespace layout_snapshot_test
