#include "core/recent_memo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavro {
namespace {

struct Kept {
  Kept(std::string k, int v, std::function<void()> d = nullptr) : key(std::move(k)), value(v), on_drop(std::move(d)) {}
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() {
    if (on_drop) on_drop();
  }

  std::string key;
  int value = 0;
  std::function<void()> on_drop;  // run when the last share goes
};

using Memo = RecentMemo<Kept, int>;

auto same(std::string key) {
  return [key = std::move(key)](const Kept& e) { return e.key == key; };
}

void put(Memo& memo, const std::string& key, int value, size_t held = 1) {
  memo.insert(std::make_shared<const Kept>(key, value), held, same(key));
}

// Which of `candidates` are held, in their order. Each look-up makes its key the most
// recent, so they are looked up from the last: given most recent first, they are left
// as they were (the evictions that follow show whether they were).
std::vector<std::string> keys(Memo& memo, const std::vector<std::string>& candidates) {
  std::vector<std::string> held;
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
    if (memo.find(same(*it))) held.insert(held.begin(), *it);
  return held;
}

// Entries over the count or the held bytes go least recent first; a hit or a
// replacement keeps its place as the code says, and an entry already held is not
// inserted again.
TEST(RecentMemo, DropsTheLeastRecentPastEitherBound) {
  Memo memo(3, 10);
  const std::vector<std::string> all = {"a", "b", "c", "d", "e", "big"};
  put(memo, "a", 1);
  put(memo, "b", 2);
  put(memo, "c", 3);
  EXPECT_EQ(keys(memo, {"c", "b", "a"}), (std::vector<std::string>{"c", "b", "a"}));
  ASSERT_TRUE(memo.find(same("a")));  // now the most recent
  put(memo, "d", 4);
  EXPECT_EQ(keys(memo, {"d", "a", "c", "b"}), (std::vector<std::string>{"d", "a", "c"}));

  put(memo, "c", 33);  // held already: the first value stays, in its place
  EXPECT_EQ(memo.find(same("c"))->value, 3);
  EXPECT_EQ(keys(memo, {"c", "d", "a"}), (std::vector<std::string>{"c", "d", "a"}));

  put(memo, "e", 5, 8);  // a goes by count, leaving 10 held
  EXPECT_EQ(keys(memo, {"e", "c", "d", "a"}), (std::vector<std::string>{"e", "c", "d"}));
  put(memo, "b", 2, 2);  // 12 > 10: the least recent go until it fits
  EXPECT_EQ(keys(memo, {"b", "e", "c", "d"}), (std::vector<std::string>{"b", "e"}));
  put(memo, "big", 6, 11);  // larger than the bound alone: nothing stays
  EXPECT_TRUE(keys(memo, all).empty());

  put(memo, "a", 1);
  put(memo, "b", 2);
  memo.replace(same("a"), std::make_shared<const Kept>("a", 11), 9);  // 10 held
  memo.replace(same("a"), std::make_shared<const Kept>("a", 12), 10);  // 11: a is still the least recent
  EXPECT_EQ(keys(memo, all), (std::vector<std::string>{"b"}));
  memo.replace(same("z"), std::make_shared<const Kept>("z", 0), 0);  // no match
  EXPECT_EQ(keys(memo, all), (std::vector<std::string>{"b"}));
  memo.replace(same("b"), std::make_shared<const Kept>("b", 22), 1);
  EXPECT_EQ(memo.find(same("b"))->value, 22);

  const std::shared_ptr<const Kept> hit = memo.find(same("b"));
  memo.clear();
  EXPECT_TRUE(keys(memo, all).empty());
  EXPECT_EQ(hit->value, 22);  // a share outlives its entry
}

// A key is sighted again while it is among the last ones met; a memo without room for
// sightings never sights one again.
TEST(RecentMemo, SightsTheLastKeysMet) {
  Memo memo(1, 1, 2);
  EXPECT_FALSE(memo.sight(1));
  EXPECT_TRUE(memo.sight(1));
  EXPECT_FALSE(memo.sight(2));
  EXPECT_TRUE(memo.sight(1));  // 1 is the most recent again
  EXPECT_FALSE(memo.sight(3));  // 2 goes
  EXPECT_TRUE(memo.sight(1));
  EXPECT_FALSE(memo.sight(2));
  memo.clear();
  EXPECT_FALSE(memo.sight(1));

  Memo none(1, 1);
  EXPECT_FALSE(none.sight(1));
  EXPECT_FALSE(none.sight(1));
}

// Sightings of pair keys against a plain most-recent-first list of the last keys met,
// over a long run of keys that share halves (so that hashes and halves meet), for
// several room sizes: each sighting answers as the list does.
TEST(RecentMemo, SightsPairKeysAsAListOfTheLastOnesMet) {
  using Key = std::pair<size_t, uint32_t>;
  for (const size_t room : {size_t{1}, size_t{3}, size_t{16}}) {
    RecentMemo<Kept, Key> memo(1, 1, room);
    std::vector<Key> last;  // most recent first
    uint32_t state = 12345;
    for (int i = 0; i < 2000; ++i) {
      state = state * 1103515245u + 12345u;
      const Key key{(state >> 16) % 7, (state >> 8) % 5};
      const auto seen = std::find(last.begin(), last.end(), key);
      const bool expected = seen != last.end();
      if (expected) last.erase(seen);
      else if (last.size() == room) last.pop_back();
      last.insert(last.begin(), key);
      ASSERT_EQ(memo.sight(key), expected) << "room " << room << ", sighting " << i;
    }
    memo.clear();
    EXPECT_FALSE(memo.sight(last.front()));
  }
}

// While another thread holds the lock every call does without the memo at once, and
// entries are dropped only after the lock is given back.
TEST(RecentMemo, DoesWithoutTheMemoWhileTheLockIsTaken) {
  Memo memo(1, 100, 4);
  put(memo, "a", 1);
  ASSERT_FALSE(memo.sight(7));
  bool others_did_without = false;
  ASSERT_TRUE(memo.find([&](const Kept& e) {
    std::thread other([&] {  // runs while this thread holds the lock in find()
      put(memo, "b", 2);
      memo.replace(same("a"), std::make_shared<const Kept>("a", 9), 1);
      others_did_without = !memo.find(same("a")) && !memo.sight(7);
    });
    other.join();
    return e.key == "a";
  }));
  EXPECT_TRUE(others_did_without);
  EXPECT_EQ(memo.find(same("a"))->value, 1);
  EXPECT_FALSE(memo.find(same("b")));

  // The entry pushed out here sights 7 from another thread as it goes, which succeeds
  // only with the lock free.
  memo.clear();
  bool dropped_outside_the_lock = false;
  const auto on_drop = [&] {
    std::thread other([&] { dropped_outside_the_lock = memo.sight(7); });
    other.join();
  };
  memo.insert(std::make_shared<const Kept>("old", 1, on_drop), 1, same("old"));
  ASSERT_FALSE(memo.sight(7));
  put(memo, "new", 2);
  EXPECT_FALSE(memo.find(same("old")));
  EXPECT_TRUE(dropped_outside_the_lock);
}

}  // namespace
}  // namespace tavro
