/*
 * Checks that a page record comes back equal after compact_page packs it and expand_page rebuilds
 * it, and that compact_page refuses a page holding an image, shape or transformed group. Small
 * builders supply the items: compact_plain is the base that other items vary, compact_group nests
 * items, and compact_record wraps a list in the same page fields for each test. Whole records are
 * compared, so a field lost in packing shows up only where a builder gives it a value other than
 * its default.
 */
#include "layout/cache/compact_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace compact_page_test {

using namespace tavro;
using namespace tavro::layout;

text::PlainText compact_plain(std::uint32_t source) {
  text::PlainText t;
  t.glyph_ids = {3, 70, 300, 65535};
  // 1e-300 is below the single-precision range and would become zero if narrowed. The negative
  // zero equals plain zero under ==, so it needs the separate sign check in the round-trip test.
  t.advances = {5.5, 6.25, -0.0, 1e-300};
  // The explicit length 4 keeps the embedded zero byte; built from the pointer alone, the string
  // would end after W.
  t.text = std::string("W\0rd", 4);
  t.x = 72.125;
  t.baseline = 100.5;
  t.size = 11;
  t.font = 7;
  t.source = source;
  t.source_start = 4;
  t.source_end = 8;
  t.bold = 1;
  return t;
}

// Values with no exact single-precision form.
text::PlainText compact_odd() {
  text::PlainText t = compact_plain(3);
  t.x = 0.1;
  t.size = 10.5;
  // Two advances now stand beside the four glyph ids from compact_plain, so neither list's length
  // can be inferred from the other.
  t.advances = {0.1, 5.5};
  return t;
}

text::RichText compact_rich() {
  text::RichText t;
  t.glyph_ids = {12, 13};
  t.x_advances = {4, 5};
  t.y_advances = {0, 0};
  t.x_offsets = {0, 0.5};
  t.y_offsets = {};
  t.clusters = {{0, 1, 0, 2}, {1, 2, 2, 3}};
  t.text = "\xd8\xa7\xd9\x84";
  t.language = "ar";
  t.note_reference = text::NoteReference{9, 1};
  t.x = 10;
  t.baseline = 20;
  t.size = 12;
  // Larger than 4294967295, so the offset is lost if it is packed into 32 bits.
  t.source_offset = 123456789012ULL;
  t.color = {0.25, 0.5, 0.75, 0.5};
  t.font = 4000000000U;
  t.source = 2;
  t.direction = 2;
  t.script = 5;
  t.bidi_level = 125;
  return t;
}

text::Group compact_group(std::uint32_t element, std::vector<text::PageItem> children) {
  text::Group group;
  group.structure_element = element;
  group.children = std::move(children);
  return group;
}

// The physical number 3 and the displayed 12 differ on purpose: swapping them would break
// equality.
LayoutPageRecord compact_record(std::vector<text::PageItem> items) {
  LayoutPageRecord page;
  page.items = std::move(items);
  page.page_number = 3;
  page.displayed_page_number = 12;
  page.page_number_format = oxml::parse_number_format("lowerRoman");
  page.displayed_page_text = "xii";
  page.width = 612;
  page.height = 792;
  return page;
}

TEST(CompactPage, PacksAndUnpacksEveryKindItHoldsExactly) {
  text::PlainText current = compact_plain(1);
  current.dynamic_number = text::CurrentPage{{std::string("00"), {"roman", "Upper"}}};
  text::PlainText total = compact_plain(0);
  total.dynamic_number = text::TotalPages{};
  text::PlainText keyed = compact_plain(5);
  keyed.dynamic_number = text::KeyedPage{1ULL << 60, {std::nullopt, {"ArabicDash"}}};
  text::PlainText target = compact_plain(5);
  target.dynamic_number = text::PageReferenceTarget{42};
  target.note_reference = text::NoteReference{0, 0};
  text::Line solid{std::nullopt, {1, 2}, {3, 4}, 0.5, {}};
  text::Line dashed{std::make_pair(3.0, 1.5), {1, 2}, {300, 2}, 1, {1, 0, 0, 1}};
  struct Case {
    const char* name;
    std::vector<text::PageItem> items;
  };
  // The nested case puts an empty group between filled ones and ends with a top-level item, so a
  // group closed at the wrong place changes the tree.
  const Case cases[] = {
      {"an empty page", {}},
      {"plain text of every dynamic number", {current, total, keyed, target}},
      {"multilingual text", {compact_rich()}},
      {"lines, fills and links", {solid, dashed, text::FilledRect{{0, 0, 612, 792}, {0.9, 0.9, 0.8, 1}},
                                  text::Link{"https://example.com/a?b", {1, 2, 3, 4}}}},
      {"groups in groups",
       {compact_group(4, {compact_plain(1)}), compact_group(0, {}),
        compact_group(5, {compact_group(6, {compact_rich(), compact_plain(2)}), text::Link{"#x", {}}}),
        compact_odd()}},
      {"an empty text item", {text::PlainText{}, text::RichText{}}},
  };
  for (const Case& c : cases) {
    const LayoutPageRecord page = compact_record(c.items);
    std::optional<CompactPage> packed = compact_page(page);
    ASSERT_TRUE(packed.has_value()) << c.name;
    EXPECT_EQ(expand_page(*packed), page) << c.name;
    EXPECT_TRUE(packed->header.items.empty()) << c.name;
  }
  // Bit for bit: a negative zero stays negative.
  const LayoutPageRecord page = compact_record({compact_plain(1)});
  const LayoutPageRecord again = expand_page(*compact_page(page));
  EXPECT_TRUE(std::signbit(std::get<text::PlainText>(again.items[0]).advances[2]));
}

// One item that cannot be packed refuses the whole page, even two groups down. The transformed
// group's child is plain text that packs elsewhere, so the wrapper alone causes that refusal.
TEST(CompactPage, PagesWithPicturesShapesOrTransformsStayWhole) {
  text::Image image;
  image.data = {1, 2, 3};
  text::TransformedGroup transformed;
  transformed.children.push_back(compact_plain(1));
  const std::vector<std::vector<text::PageItem>> pages = {
      {compact_plain(1), image},
      {text::Shape{}},
      {transformed},
      {compact_group(3, {compact_group(4, {image})})},
  };
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_FALSE(compact_page(compact_record(pages[i])).has_value()) << i;
  }
}

// What the cache gains: a line of words, each in its own structure group as paragraph
// layout draws them, packs into a small part of what its items take in memory.
TEST(CompactPage, TextPacksFarBelowItsSizeInMemory) {
  std::vector<text::PageItem> items;
  for (int i = 0; i < 200; ++i) items.push_back(compact_group(7, {compact_plain(1)}));
  const LayoutPageRecord page = compact_record(items);
  // Per word: a group item and its text item, four glyphs at 2 + 8 bytes, and 4 text bytes, so 44
  // bytes beyond the two items. The packed heap must stay under a third of the total.
  const std::uint64_t in_memory = 200 * (2 * sizeof(text::PageItem) + 4 * (2 + 8) + 4);
  EXPECT_LT(compact_page(page)->heap_size() * 3, in_memory);
}

}  // namespace compact_page_test
