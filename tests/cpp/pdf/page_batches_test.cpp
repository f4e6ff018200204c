#include "pdf/detail/page_batches.h"

#include <gtest/gtest.h>

#include <atomic>

#include "pdf/detail/compress.h"
#include "pdf/detail/page_walk.h"
#include "pdf_test_support.h"

namespace page_batches_test {

using namespace tavro;
using namespace tavro::pdf::detail;

// Pages that differ from each other, so that a stream put in the wrong slot shows.
std::vector<std::vector<text::PageItem>> page_batches_items(size_t count) {
  std::vector<std::vector<text::PageItem>> items(count);
  for (size_t i = 0; i < count; ++i) {
    for (size_t k = 0; k <= i % 5; ++k) {
      const double v = static_cast<double>(i * 7 + k);
      items[i].push_back(text::FilledRect{{v, v / 2, 10 + v, 20}, {0.25, 0.5, (i % 3) / 2.0, 1}});
    }
  }
  return items;
}

TEST(PageBatches, StreamsDoNotDependOnTheThreadCount) {
  const auto items = page_batches_items(40);
  std::vector<pdf::PdfPage> pages;
  for (const auto& page_items : items) pages.push_back({page_items, 612, 792});
  DocumentRegistries registries;
  const std::vector<std::string> one = compress_page_contents(pages, 3, 30, registries, 1);
  ASSERT_EQ(one.size(), 30u);
  for (size_t k = 0; k < one.size(); ++k) {
    EXPECT_EQ(one[k], compress_stream_data(page_content(pages[3 + k], static_cast<uint32_t>(3 + k), registries)));
    EXPECT_EQ(pdf_test_support::inflate(one[k]), page_content(pages[3 + k], static_cast<uint32_t>(3 + k), registries));
  }
  for (const unsigned threads : {0u, 2u, 4u, 64u}) {
    EXPECT_EQ(compress_page_contents(pages, 3, 30, registries, threads), one) << threads << " threads";
  }
  // Fewer pages than are worth a thread, and none at all.
  EXPECT_EQ(compress_page_contents(pages, 3, 2, registries, 4), std::vector<std::string>(one.begin(), one.begin() + 2));
  EXPECT_TRUE(compress_page_contents(pages, 0, 0, registries, 4).empty());
}

// The job beside the pages runs exactly once, whatever the thread count and however
// few pages there are, and leaves the streams as they are.
TEST(PageBatches, TheJobBesideRunsOnce) {
  const auto items = page_batches_items(40);
  std::vector<pdf::PdfPage> pages;
  for (const auto& page_items : items) pages.push_back({page_items, 612, 792});
  DocumentRegistries registries;
  const std::vector<std::string> alone = compress_page_contents(pages, 0, 40, registries, 1);
  for (const unsigned threads : {1u, 4u}) {
    for (const size_t count : {size_t{0}, size_t{2}, size_t{40}}) {
      std::atomic<int> runs{0};
      const std::vector<std::string> streams =
          compress_page_contents(pages, 0, count, registries, threads, [&] { ++runs; });
      EXPECT_EQ(runs.load(), 1) << threads << " threads, " << count << " pages";
      EXPECT_EQ(streams, std::vector<std::string>(alone.begin(), alone.begin() + static_cast<ptrdiff_t>(count)));
    }
  }
}

// Runs of pages recorded apart and merged give what one walk over all the pages
// gives: glyphs in first-use order across the runs, the first character recorded for
// a glyph (and the several characters of a ligature) winning over later ones.
TEST(PageBatches, FontUsageDoesNotDependOnTheThreadCount) {
  using pdf_test_support::font;
  using pdf_test_support::plain_text;
  using pdf_test_support::rich_text;
  const text::FontId sans = font("Liberation Sans");
  const text::FontId serif = font("Liberation Serif");
  const size_t count = 3 * kFontUsagePagesPerRun + 5;
  std::vector<std::vector<text::PageItem>> items(count);
  const char* const words[] = {"fig", "office", "Zebra", "quiet", "fjord", "xylophone", "waffle", "Jump"};
  for (size_t i = 0; i < count; ++i) {
    items[i].push_back(plain_text(i % 3 == 0 ? serif : sans, words[i % 8], 72, 100));
    // Late pages bring glyphs of their own, so that the order across runs shows.
    const char letter = static_cast<char>('A' + (i / 4) % 26);
    items[i].push_back(rich_text(sans, std::string(words[(i * 5) % 8]) + letter + std::to_string(i), 72, 120));
    text::TransformedGroup nested;
    nested.transform = {1, 0, 0, 1, 10, 10};
    nested.children.push_back(plain_text(serif, words[(i + 3) % 8], 72, 140));
    items[i].push_back(std::move(nested));
  }
  // A glyph of a later run that an earlier one already charted keeps its first character.
  text::PlainText relabelled = plain_text(sans, "f", 72, 160);
  relabelled.text = "g";
  items[count - 1].push_back(std::move(relabelled));
  std::vector<pdf::PdfPage> pages;
  for (const auto& page_items : items) pages.push_back({page_items, 612, 792});

  FontUsageMap serial;
  for (const pdf::PdfPage& page : pages) {
    walk_page_items_with_transform(page.items, text::Transform{},
                                   [&](const text::PageItem& item, const text::Transform&) {
                                     collect_font_usage(serial, item);
                                   });
  }
  ASSERT_EQ(serial.size(), 2u);
  for (const unsigned threads : {1u, 3u, 4u}) {
    const FontUsageMap merged = collect_pages_font_usage(pages, threads);
    ASSERT_EQ(merged.size(), serial.size()) << threads;
    for (const auto& [id, usage] : serial) {
      const FontUsage& other = merged.at(id);
      EXPECT_EQ(other.cid_map.glyphs(), usage.cid_map.glyphs()) << threads << " threads, font " << id;
      EXPECT_EQ(other.glyph_chars, usage.glyph_chars) << threads << " threads, font " << id;
      EXPECT_EQ(other.glyph_strings, usage.glyph_strings) << threads << " threads, font " << id;
      EXPECT_EQ(other.charted, usage.charted) << threads << " threads, font " << id;
    }
  }
  EXPECT_TRUE(collect_pages_font_usage({}, 4).empty());

  // Pages vouched for by serials: surveyed afresh, then taken as surveyed (every other
  // one, so that taken and walked pages mix within a run), the usage is the same.
  for (size_t i = 0; i < pages.size(); ++i) pages[i].serial = i % 5 == 4 ? 0 : 100 + i;
  const PagesSurvey plain = survey_pages(pages, 3);
  std::vector<std::shared_ptr<const SurveyedPage>> surveyed;
  const PagesSurvey fresh = survey_pages(pages, 3, SurveyedPages{}, surveyed);
  SurveyedPages known;
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(surveyed[i] == nullptr, pages[i].serial == 0) << i;
    if (surveyed[i] && i % 2 == 0) known.emplace(pages[i].serial, surveyed[i]);
  }
  std::vector<std::shared_ptr<const SurveyedPage>> again;
  const PagesSurvey taken = survey_pages(pages, 4, known, again);
  for (const PagesSurvey* other : {&fresh, &taken}) {
    ASSERT_EQ(other->fonts.size(), serial.size());
    for (const auto& [id, usage] : serial) {
      const FontUsage& u = other->fonts.at(id);
      EXPECT_EQ(u.cid_map.glyphs(), usage.cid_map.glyphs()) << "font " << id;
      EXPECT_EQ(u.glyph_chars, usage.glyph_chars) << "font " << id;
      EXPECT_EQ(u.glyph_strings, usage.glyph_strings) << "font " << id;
      EXPECT_EQ(u.charted, usage.charted) << "font " << id;
    }
    ASSERT_EQ(other->pages.size(), plain.pages.size());
    for (size_t i = 0; i < plain.pages.size(); ++i) {
      EXPECT_EQ(other->pages[i].marked, plain.pages[i].marked) << i;
      EXPECT_EQ(other->pages[i].alphas, plain.pages[i].alphas) << i;
      EXPECT_EQ(other->pages[i].links, plain.pages[i].links) << i;
      EXPECT_EQ(other->pages[i].missing_glyph, plain.pages[i].missing_glyph) << i;
    }
  }
  for (size_t i = 0; i < pages.size(); i += 2) {
    if (surveyed[i]) {
      EXPECT_EQ(again[i], surveyed[i]) << i;  // taken, not walked again
    }
  }
}

// Two recordings merged: the later one's new glyphs follow, its characters and
// strings count only for glyphs the earlier one did not chart.
TEST(PageBatches, MergedFontUsageKeepsTheEarlierRecording) {
  FontUsageMap earlier, later;
  earlier[1].cid_map.add(7);
  earlier[1].chart(7, U'a');
  earlier[1].cid_map.add(9);  // a glyph without a character
  later[1].cid_map.add(8);
  later[1].chart(8, std::u32string_view(U"ffi"));
  later[1].cid_map.add(7);
  later[1].chart(7, std::u32string_view(U"bc"));
  later[1].cid_map.add(9);
  later[1].chart(9, U'z');
  later[2].cid_map.add(4);
  later[2].chart(4, U'q');
  merge_font_usage(earlier, later);
  EXPECT_EQ(earlier[1].cid_map.glyphs(), (std::vector<uint16_t>{0, 7, 9, 8}));
  EXPECT_EQ(earlier[1].glyph_chars, (std::map<uint16_t, char32_t>{{7, U'a'}, {8, U'f'}, {9, U'z'}}));
  EXPECT_EQ(earlier[1].glyph_strings, (std::map<uint16_t, std::u32string>{{8, U"ffi"}}));
  EXPECT_EQ(earlier[2].cid_map.glyphs(), (std::vector<uint16_t>{0, 4}));
  EXPECT_EQ(earlier[2].glyph_chars, (std::map<uint16_t, char32_t>{{4, U'q'}}));
}

}  // namespace page_batches_test
