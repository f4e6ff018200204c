/*
 * Checks the queue and the paragraph cache that keep finished layout results for reuse. The queue
 * tests push entries of known cost under a budget, then compare the surviving tags with a table
 * and the queue's running total with a sum taken over its entries. Together they pin one order:
 * entries leave from the oldest end, and a lookup returns the oldest match still held. The last
 * test runs paragraph keys through the same push and find steps.
 */
#include "layout/cache/paragraph_reuse_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "layout/cache/reuse_queue.h"

namespace paragraph_reuse_cache_test {

using namespace tavro;
using namespace tavro::layout;

// The queue looks entries up by key and adds up cost. The tag plays no part in either, so it can
// tell apart entries that share a key.
struct QueueEntry {
  std::uint64_t key = 0;
  std::uint64_t cost = 0;
  int tag = 0;
};

std::vector<int> queue_tags(const ReuseQueue<QueueEntry>& queue) {
  std::vector<int> tags;
  for (const QueueEntry& e : queue.entries()) tags.push_back(e.tag);
  return tags;
}

// Shrinking to make room for a restart cache counts entries as well as bytes.
TEST(ReuseQueue, ShrinksToEntriesAndBytesFromTheOldestEnd) {
  // The limits are the largest single entry, the number of entries and the total cost, in that
  // order. Four entries costing 100 together stay inside all three, so whatever goes missing was
  // removed by shrink_to.
  const CacheBudget budget{100, 10, 1000};
  struct Case {
    const char* name;
    std::uint64_t total;
    std::size_t entries;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {"both fit", 1000, 10, {0, 1, 2, 3}},
      {"entries", 1000, 2, {2, 3}},
      {"bytes", 70, 10, {2, 3}},
      {"the stricter of the two", 40, 3, {3}},
      {"the other one stricter", 90, 1, {3}},
      {"none", 1000, 0, {}},
  };
  for (const Case& c : cases) {
    ReuseQueue<QueueEntry> queue;
    // The costs are 10, 20, 30 and 40. For a limit of 70 the total falls from 100 to 90 to 70,
    // which fits, so tags 2 and 3 stay.
    for (int i = 0; i < 4; ++i) queue.push({7, static_cast<std::uint64_t>(10 * (i + 1)), i}, budget);
    queue.shrink_to(c.total, c.entries);
    EXPECT_EQ(queue_tags(queue), c.kept) << c.name;
    std::uint64_t total = 0;
    for (const QueueEntry& e : queue.entries()) total += e.cost;
    EXPECT_EQ(queue.total(), total) << c.name;
  }
}

TEST(ReuseQueue, BudgetsAreHardLimits) {
  const CacheBudget budget{100, 3, 250};
  struct Case {
    const char* name;
    std::vector<std::uint64_t> costs;
    std::vector<int> kept;  // tags (positions) left, oldest first
  };
  const Case cases[] = {
      {"under every limit", {10, 20, 30}, {0, 1, 2}},
      {"an entry of exactly the largest size is kept", {100}, {0}},
      {"one byte more is dropped", {101, 5}, {1}},
      {"the fourth entry evicts the oldest", {1, 2, 3, 4}, {1, 2, 3}},
      {"the total evicts from the oldest end", {100, 100, 60}, {1, 2}},
      {"exactly the total stays", {100, 100, 50}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    ReuseQueue<QueueEntry> queue;
    // The keys alternate between 0 and 1, so the limits are shown to hold over the whole queue and
    // not for each key. Costs 100, 100 and 60 make 260, over 250, and dropping the first leaves
    // 160.
    for (std::size_t i = 0; i < c.costs.size(); ++i) queue.push({i % 2, c.costs[i], static_cast<int>(i)}, budget);
    EXPECT_EQ(queue_tags(queue), c.kept) << c.name;
    std::uint64_t total = 0;
    for (const QueueEntry& e : queue.entries()) total += e.cost;
    EXPECT_EQ(queue.total(), total) << c.name;
    EXPECT_LE(queue.size(), budget.most_entries) << c.name;
  }
}

TEST(ReuseQueue, LookupTakesTheOldestMatchAndSurvivesEviction) {
  const CacheBudget budget{100, 3, 1000};
  ReuseQueue<QueueEntry> queue;
  for (int i = 0; i < 5; ++i) queue.push({7, 1, i}, budget);  // 0 and 1 evicted
  const QueueEntry* any = queue.find(7, [](const QueueEntry&) { return true; });
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->tag, 2);
  const QueueEntry* odd = queue.find(7, [](const QueueEntry& e) { return e.tag % 2 == 1; });
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->tag, 3);
  EXPECT_EQ(queue.find(8, [](const QueueEntry&) { return true; }), nullptr);
  // Removing from the middle must update the lookup as well as the list, which the find for key 7
  // below confirms by returning tag 3.
  queue.retain([](const QueueEntry& e) { return e.tag != 2; });
  EXPECT_EQ(queue_tags(queue), (std::vector<int>{3, 4}));
  EXPECT_EQ(queue.find(7, [](const QueueEntry&) { return true; })->tag, 3);

  ReuseQueue<QueueEntry> next;
  next.push({9, 1, 10}, budget);
  next.push({9, 1, 11}, budget);
  // Two entries held and two merged make four against a limit of three, so tag 3, the oldest,
  // goes. Merged entries count as newer than those already held.
  queue.merge(std::move(next), budget);
  EXPECT_EQ(queue_tags(queue), (std::vector<int>{4, 10, 11}));
  EXPECT_TRUE(next.empty());
}

// Making room for the kept pages: entries leave from the oldest end until the total
// fits, and the index forgets them.
TEST(ReuseQueue, ShrinkingEvictsTheOldestUntilTheTotalFits) {
  const CacheBudget budget{100, 10, 1000};
  struct Case {
    std::uint64_t limit;
    std::vector<int> kept;
  };
  const Case cases[] = {{1000, {0, 1, 2, 3}}, {100, {0, 1, 2, 3}}, {99, {1, 2, 3}}, {40, {3}}, {0, {}}};
  for (const Case& c : cases) {
    ReuseQueue<QueueEntry> queue;
    // The costs are again 10 to 40, 100 in all. A limit of 100 therefore removes nothing, while 99
    // removes the 10 and leaves 90.
    for (int i = 0; i < 4; ++i) queue.push({5, 10 + 10 * static_cast<std::uint64_t>(i), i}, budget);
    queue.shrink_to(c.limit);
    EXPECT_EQ(queue_tags(queue), c.kept) << c.limit;
    EXPECT_LE(queue.total(), c.limit) << c.limit;
    const QueueEntry* oldest = queue.find(5, [](const QueueEntry&) { return true; });
    // Tags start at 0, so -1 can stand for an empty queue without matching an entry.
    EXPECT_EQ(oldest == nullptr ? -1 : oldest->tag, c.kept.empty() ? -1 : c.kept.front()) << c.limit;
  }
}

TEST(ParagraphReuseCache, AnEntryOverTheLargestSizeIsNeverKept) {
  ParagraphReuseCache cache;
  oxml::CT_P paragraph;
  ParagraphReuseKey key{&paragraph, 1, 100.0, 1, nullptr};
  CachedParagraphLayout entry = make_cached_paragraph(key, std::make_shared<const LaidOutParagraph>(), 1, {}, {});
  EXPECT_GT(entry.cost, 0u);
  // The cost is overwritten because the size limit is tested against this field, which spares
  // building a layout that large.
  entry.cost = kParagraphCacheBudget.largest_entry + 1;
  EXPECT_FALSE(cache.push(std::move(entry), kParagraphCacheBudget));
  EXPECT_TRUE(cache.empty());
  // A different width, source or model misses; the same key hits.
  CachedParagraphLayout kept = make_cached_paragraph(key, std::make_shared<const LaidOutParagraph>(), 1, {}, {});
  ASSERT_TRUE(cache.push(std::move(kept), kParagraphCacheBudget));
  EXPECT_NE(find_cached_paragraph(cache, key), nullptr);
  ParagraphReuseKey wider = key;
  wider.width = 100.5;
  ParagraphReuseKey moved = key;
  moved.source = 2;
  oxml::CT_P other;
  // Makes the second paragraph differ in content too, so the miss does not rest on its address
  // alone.
  other.properties.emplace();
  ParagraphReuseKey changed = key;
  changed.paragraph = &other;
  for (const ParagraphReuseKey* k : {&wider, &moved, &changed}) EXPECT_EQ(find_cached_paragraph(cache, *k), nullptr);
}

}  // namespace paragraph_reuse_cache_test
