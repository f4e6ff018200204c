/*
 * Checks the last steps on laid-out page items: renumbering fonts densely, wrapping items in
 * groups, and replacing page number placeholders with text. Font ids are first collected into a
 * map and then rewritten from it. Page references work in a similar way: targets are gathered with
 * their pages, and keyed items then look them up. The last test covers the copy-on-write access to
 * shared page records.
 */
#include "layout/flow/page_finishing.h"

#include <gtest/gtest.h>

#include "layout/flow/page_records.h"
#include "text/font/builtin_fonts.h"

namespace page_finishing_test {

using namespace tavro::layout;
using namespace tavro::text;

// The text "x" is a placeholder, so a test can tell whether a number was filled in.
PageItem text_in(FontId font, DynamicNumber number = {}) {
  PlainText t;
  t.font = font;
  t.dynamic_number = number;
  t.text = "x";
  t.size = 12;
  return t;
}

TEST(PageFinishing, DenseFontIdsInFirstSeenOrder) {
  std::vector<PageItem> items = {text_in(7), text_in(3)};
  Group group;
  group.children = {text_in(7), text_in(5)};
  items.push_back(group);
  DenseFontMap map;
  assign_dense_font_ids(items, map);
  // Font 7 occurs twice but takes one slot, and the group's children are visited in place, so 5
  // comes last and becomes id 2.
  EXPECT_EQ(map.order, (std::vector<FontId>{7, 3, 5}));
  ASSERT_TRUE(remap_item_font_ids(items, map));
  EXPECT_EQ(std::get<PlainText>(items[0]).font, 0u);
  EXPECT_EQ(std::get<PlainText>(items[1]).font, 1u);
  EXPECT_EQ(std::get<PlainText>(std::get<Group>(items[2]).children[1]).font, 2u);
  // Font 9 was never collected, so remapping reports failure.
  std::vector<PageItem> unknown = {text_in(9)};
  EXPECT_FALSE(remap_item_font_ids(unknown, map));
}

TEST(PageFinishing, WrapsAllButGroupsAndLinks) {
  std::vector<PageItem> items = {Link{"https://example.org", {}}, Shape{}, Group{}};
  wrap_items_in_groups(items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Link>(items[0]));
  const auto& wrapped = std::get<Group>(items[1]);
  ASSERT_EQ(wrapped.children.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Shape>(wrapped.children[0]));
  EXPECT_EQ(wrapped.structure_element, 0u);
}

TEST(PageFinishing, FillsPageNumbersAndDropsTargets) {
  // A real font is needed here because filling a number also produces its glyphs, two of them for
  // "12".
  FontContext fonts(load_builtin_fonts());
  auto font = fonts.resolve_font_family("Liberation Sans", false, false, false);
  ASSERT_TRUE(font);
  std::vector<PageItem> items = {text_in(*font, CurrentPage{}), text_in(*font, TotalPages{}),
                                 text_in(*font, KeyedPage{4}), text_in(*font, KeyedPage{8}),
                                 text_in(*font, PageReferenceTarget{1})};
  // This group holds nothing but a target, so dropping the target leaves it empty and it goes too.
  // The empty TransformedGroup after it stays, which takes the seven items down to five.
  Group emptied;
  emptied.children = {text_in(*font, PageReferenceTarget{2})};
  items.push_back(emptied);
  items.push_back(TransformedGroup{});
  EXPECT_TRUE(items_have_dynamic_number(items));
  fill_page_number_items(items, 12, 30, {{4, 7}}, fonts);
  ASSERT_EQ(items.size(), 5u);  // the target and the emptied group are gone
  EXPECT_EQ(std::get<PlainText>(items[0]).text, "12");
  EXPECT_EQ(std::get<PlainText>(items[0]).glyph_ids.size(), 2u);
  EXPECT_EQ(std::get<PlainText>(items[1]).text, "30");
  EXPECT_EQ(std::get<PlainText>(items[2]).text, "7");
  EXPECT_EQ(std::get<PlainText>(items[3]).text, "x");  // unknown target: stays, no longer dynamic
  EXPECT_TRUE(std::holds_alternative<std::monostate>(std::get<PlainText>(items[3]).dynamic_number));
  EXPECT_TRUE(std::holds_alternative<TransformedGroup>(items[4]));
  // The current page item stays dynamic after the first fill, so the same items can be filled
  // again for another page.
  fill_page_number_items(items, 13, 30, {}, fonts);
  EXPECT_EQ(std::get<PlainText>(items[0]).text, "13");
}

TEST(PageFinishing, PageReferenceTargetsAndUnresolvedKeys) {
  std::unordered_map<std::uint64_t, std::uint64_t> targets;
  Group group;
  group.children = {text_in(0, PageReferenceTarget{2})};
  collect_page_reference_targets({text_in(0, PageReferenceTarget{1}), group}, 3, targets);
  collect_page_reference_targets({text_in(0, PageReferenceTarget{1})}, 5, targets);
  // Target 1 was seen on page 3 and then on page 5, and the later page wins. Target 2, inside the
  // group, keeps page 3.
  EXPECT_EQ(targets, (std::unordered_map<std::uint64_t, std::uint64_t>{{1, 5}, {2, 3}}));
  std::vector<std::uint64_t> keys;
  collect_unresolved_page_references({text_in(0, KeyedPage{1}), text_in(0, KeyedPage{9}), text_in(0, KeyedPage{9})},
                                     targets, keys);
  // Key 1 has a target, and key 9 is reported once per use, duplicates included.
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{9, 9}));
}

TEST(PageRecords, MakeMutCopiesASharedPage) {
  SharedPage page = std::make_shared<LayoutPageRecord>();
  SharedPage other = page;
  // Two holders share the record, so page is pointed at its own copy and other keeps the old one.
  page_make_mut(page).page_number = 2;
  EXPECT_EQ(other->page_number, 0u);
  EXPECT_EQ(page->page_number, 2u);
  const LayoutPageRecord* before = page.get();
  page_make_mut(page).page_number = 3;
  EXPECT_EQ(page.get(), before);  // sole holder: changed in place
}

}  // namespace page_finishing_test
