/*
 * Checks a page handle that carries a light header and a maker for the full record. Reading the
 * header leaves the maker alone, while get() or -> runs it and keeps the result, which copies of
 * the handle then share, even across threads. A make that throws leaves the handle deferred, so
 * the next use tries again. A handle built from a finished record has nothing to defer.
 */
#include "layout/flow/result_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace result_page_test {

using namespace tavro;
using namespace tavro::layout;

// Makes a page of one line, counting how often it is asked; fails the first `failures` times.
class CountedItems final : public DeferredPageItems {
 public:
  explicit CountedItems(int failures = 0) : failures_(failures) {}
  LayoutPageRecord make() const override {
    // fetch_add returns the count before this call, so with failures_ = 1 the first call sees 0
    // and throws, the second sees 1 and makes the page. Failed calls count in made() too.
    if (made_.fetch_add(1) < failures_) throw std::bad_alloc();
    LayoutPageRecord page;
    page.page_number = 3;
    page.width = 100;
    page.items.push_back(text::Line{});
    return page;
  }
  int made() const { return made_.load(); }

 private:
  int failures_;
  mutable std::atomic<int> made_{0};
};

LayoutPageRecord result_page_header() {
  LayoutPageRecord header;
  header.page_number = 3;
  header.width = 100;
  return header;
}

TEST(ResultPage, MadeOnceOnFirstUseAndSharedByCopies) {
  auto items = std::make_shared<CountedItems>();
  const ResultPage page(result_page_header(), items);
  const ResultPage copy = page;
  EXPECT_TRUE(page.deferred());
  EXPECT_EQ(page.header()->width, 100);
  EXPECT_TRUE(page.header()->items.empty());
  EXPECT_EQ(items->made(), 0) << "the header does not make the page";
  std::vector<const LayoutPageRecord*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    // t is captured by value because the loop changes it while threads run. Each thread writes its
    // own element of a vector that is not resized, so no lock is needed.
    threads.emplace_back([&, t] { seen[t] = (t % 2 == 0 ? page : copy).get(); });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(items->made(), 1);
  for (const LayoutPageRecord* record : seen) EXPECT_EQ(record, seen[0]);
  EXPECT_EQ(seen[0]->items.size(), 1u);
  EXPECT_FALSE(copy.deferred());
  EXPECT_EQ(page.header(), seen[0]) << "once made, the header is the record";
  const SharedPage& shared = page;
  EXPECT_EQ(shared.get(), seen[0]);
}

TEST(ResultPage, AFailedMakeIsTriedAgain) {
  auto items = std::make_shared<CountedItems>(1);
  const ResultPage page(result_page_header(), items);
  EXPECT_THROW((void)page.get(), std::bad_alloc);
  EXPECT_TRUE(page.deferred());
  EXPECT_EQ(page->items.size(), 1u);
  EXPECT_EQ(items->made(), 2);
}

TEST(ResultPage, ARecordIsItsOwnHeader) {
  auto record = std::make_shared<LayoutPageRecord>(result_page_header());
  const ResultPage page(record);
  EXPECT_FALSE(page.deferred());
  EXPECT_EQ(page.header(), record.get());
  EXPECT_EQ(page.get(), record.get());
  EXPECT_FALSE(static_cast<bool>(ResultPage()));
  EXPECT_EQ(ResultPage().header(), nullptr);
}

}  // namespace result_page_test
