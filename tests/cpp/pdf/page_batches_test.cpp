#include "pdf/detail/page_batches.h"

#include <gtest/gtest.h>

#include "pdf/detail/compress.h"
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

}  // namespace page_batches_test
