/*
 * Checks what summarize_page gathers from a page: missing glyphs, pictures, shapes, link
 * positions, marked nodes, alphas and, on request, font usage. Most cases go through dump, which
 * flattens a summary into one line to compare with the expected text. It shows only the number of
 * alphas, so their values and order have a test of their own. Font usage is held against a
 * separate walk over the leaves, and the last test nests groups too deeply for recursion.
 */
#include "pdf/detail/page_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pdf/detail/graphics_resources.h"
#include "pdf/detail/page_walk.h"

namespace page_summary_test {

using namespace tavro;
using namespace tavro::pdf::detail;

text::PlainText glyphs(std::vector<uint16_t> ids, double alpha = 1) {
  text::PlainText t;
  // One letter per glyph. The count is read before ids is moved from on the next line; the other
  // way round the text would be empty.
  t.text = std::string(ids.size(), 'a');
  t.glyph_ids = std::move(ids);
  t.color.a = alpha;
  return t;
}

// Brings an expected alpha into the form the summary stores, the bit pattern of the normalized
// value.
uint32_t bits(double alpha) { return float_bits(normalize_alpha(alpha)); }

// Flags appear only when set, while the largest node, both lists and the alpha count are always
// printed, so an empty page still gives a full line.
std::string dump(const PageSummary& s) {
  std::string out = std::string(s.missing_glyph ? "missing " : "") + (s.pictures ? "pictures " : "") +
                    (s.shapes ? "shapes " : "") + "largest " + std::to_string(s.largest_node);
  const auto list = [&](const char* name, const std::vector<uint32_t>& v) {
    out += std::string(" ") + name + "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
    out += "]";
  };
  list("links", s.links);
  list("marked", s.marked);
  out += " alphas " + std::to_string(s.alphas.size());
  return out;
}

TEST(PageSummary, Cases) {
  text::TransformedGroup faded;
  // The group's opacity 0.5 and the text's alpha 0.25 are two separate states, hence "alphas 2" in
  // its case.
  faded.opacity = 0.5;
  faded.children.push_back(text::Group{{glyphs({3}, 0.25)}, 9});
  text::Shape shape;
  shape.element.fill = text::Paint{text::SolidPaint{{0, 0, 0, 0.5}}};
  struct Case {
    const char* what;
    std::vector<text::PageItem> items;
    std::string want;
  };
  // In "links by leaf ordinal" the leaves are numbered from 0: empty text 0, link a 1, link b 2
  // inside its group, glyphs 3, link c 4. That gives links[1,2,4].
  const Case cases[] = {
      {"empty page", {}, "largest 0 links[] marked[] alphas 0"},
      {"glyph zero in plain text", {glyphs({4, 0, 5})}, "missing largest 0 links[] marked[] alphas 0"},
      // Links count among the leaves, empty texts too, groups never.
      {"links by leaf ordinal",
       {text::PlainText{}, text::Link{"a", {}}, text::Group{{text::Link{"b", {}}}, 0}, glyphs({1}),
        text::Link{"c", {}}},
       "largest 0 links[1,2,4] marked[] alphas 0"},
      // A marked group holding only a link or an empty text marks nothing, but its id
      // still counts for the largest.
      {"undrawable marked groups",
       {text::Group{{text::Link{"a", {}}}, 7}, text::Group{{text::PlainText{}}, 2}, text::Group{{glyphs({1})}, 3}},
       "largest 7 links[0] marked[3] alphas 0"},
      // The outer group marks through its inner group's text; both in the order the
      // stream opens them.
      {"nested marked groups",
       {text::Group{{text::Group{{glyphs({1})}, 5}, text::Group{{}, 6}}, 4}, text::Group{{glyphs({2})}, 1}},
       "largest 6 links[] marked[4,5,1] alphas 0"},
      {"transformed group", {faded}, "largest 9 links[] marked[9] alphas 2"},
      {"a picture without bytes is none", {text::Image{}}, "largest 0 links[] marked[] alphas 0"},
      {"a picture", {text::Image{{1, 2}, "", {}, 0}}, "pictures largest 0 links[] marked[] alphas 0"},
      {"a shape", {shape}, "shapes largest 0 links[] marked[] alphas 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(summarize_page(c.items)), c.want) << c.what;
}

TEST(PageSummary, AlphasAscendingOnceEach) {
  text::TransformedGroup opaque;
  opaque.opacity = 1;
  const std::vector<text::PageItem> items = {
      glyphs({1}, 0.75), text::FilledRect{{}, {0, 0, 0, 0.25}}, text::Line{}, glyphs({2}, 0.75),
      opaque,
      // An empty text draws nothing, so its colour makes no state.
      [] {
        text::PlainText t;
        t.color.a = 0.1;
        return text::PageItem(t);
      }()};
  const PageSummary s = summarize_page(items);
  // The alpha 0.75 occurs twice on the page but once here. Opacity 1 and the default line add
  // none.
  std::vector<uint32_t> want = {bits(0.25), bits(0.75)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(s.alphas, want);
}

TEST(PageSummary, RecordsTheFontsAsTheLeafWalkDoes) {
  const std::vector<text::PageItem> items = {text::Group{{glyphs({7, 3})}, 1}, glyphs({3, 9})};
  FontUsageMap walked;
  walk_page_items_with_transform(items, text::Transform{}, [&](const text::PageItem& item, const text::Transform&) {
    collect_font_usage(walked, item);
  });
  FontUsageMap summarized;
  (void)summarize_page(items, &summarized);
  // With equal sizes, finding each walked font in the summary proves that both hold the same
  // fonts.
  ASSERT_EQ(summarized.size(), walked.size());
  for (const auto& [id, usage] : walked) {
    EXPECT_EQ(summarized.at(id).cid_map.glyphs(), usage.cid_map.glyphs());
    EXPECT_EQ(summarized.at(id).glyph_chars, usage.glyph_chars);
  }
  // Pins the order itself: glyph 0 first, then first use, with the repeated 3 listed once.
  EXPECT_EQ(walked.begin()->second.cid_map.glyphs(), (std::vector<uint16_t>{0, 7, 3, 9}));
}

TEST(PageSummary, DeepNestingNeedsNoCallDepth) {
  text::PageItem item = glyphs({1});
  for (int i = 0; i < 100000; ++i) {
    text::Group g;
    // Half of the groups are marked, all with id 1. The 50000 entries expected below show that
    // marked has one per group, not one per id.
    g.structure_element = i % 2 == 0 ? 1 : 0;
    // Moved, because copying would duplicate the whole chain at each step.
    g.children.push_back(std::move(item));
    item = std::move(g);
  }
  EXPECT_EQ(summarize_page(std::span(&item, 1)).marked.size(), 50000u);
  // Takes the chain apart from the outside in, since destroying it whole would nest 100000
  // destructor calls.
  while (auto* g = std::get_if<text::Group>(&item)) {
    // The child is moved out first, as assigning straight to item would destroy the group that
    // still holds it.
    text::PageItem child = std::move(g->children[0]);
    item = std::move(child);
  }
}

}  // namespace page_summary_test
