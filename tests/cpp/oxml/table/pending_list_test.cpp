// Tests src/oxml/table/detail/pending_list.h: items stay where they were made while the
// list grows past its chunks, the tail moves out in order, and cutting back destroys.
#include "oxml/table/detail/pending_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::oxml::detail {
namespace {

// Counts the items alive, so that every one made is destroyed exactly once.
struct Counted {
  explicit Counted(int v, int* alive) : value(std::to_string(v)), alive(alive) { ++*alive; }
  Counted(Counted&& other) noexcept : value(std::move(other.value)), alive(other.alive) { ++*alive; }
  Counted(const Counted&) = delete;
  ~Counted() { --*alive; }
  std::string value;
  int* alive;
};

TEST(PendingList, ItemsStayPutAndLeaveInOrder) {
  int alive = 0;
  {
    PendingList<Counted> list;
    constexpr int kItems = 3 * PendingList<Counted>::kChunkItems + 5;
    std::vector<const Counted*> made;
    for (int i = 0; i < kItems; ++i) made.push_back(&list.emplace_back(i, &alive));
    ASSERT_EQ(list.size(), static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i) {
      EXPECT_EQ(&list[static_cast<size_t>(i)], made[static_cast<size_t>(i)]);
      EXPECT_EQ(list[static_cast<size_t>(i)].value, std::to_string(i));
    }

    // The tail from an item inside the second chunk moves out, in order, and is dropped.
    std::vector<Counted> out;
    const size_t begin = PendingList<Counted>::kChunkItems + 3;
    list.move_tail_to(begin, out);
    ASSERT_EQ(list.size(), begin);
    ASSERT_EQ(out.size(), kItems - begin);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].value, std::to_string(begin + i));
    EXPECT_EQ(alive, kItems);  // begin left in the list, the rest in `out`
    out.clear();
    EXPECT_EQ(alive, static_cast<int>(begin));

    // A tail that is empty moves nothing; pushes after a cut reuse the room.
    list.move_tail_to(list.size(), out);
    EXPECT_TRUE(out.empty());
    const size_t room = list.capacity();
    list.emplace_back(-1, &alive);
    EXPECT_EQ(list[begin].value, "-1");
    EXPECT_EQ(list.capacity(), room);

    // Room is given back down to what is asked for, never below what is in use.
    list.release_room(0);
    EXPECT_EQ(list.capacity(), 2 * PendingList<Counted>::kChunkItems);
    EXPECT_EQ(list[0].value, "0");
    list.truncate(0);
    EXPECT_EQ(alive, 0);
    list.release_room(PendingList<Counted>::kChunkItems + 1);
    EXPECT_EQ(list.capacity(), 2 * PendingList<Counted>::kChunkItems);
    list.release_room(0);
    EXPECT_EQ(list.capacity(), 0u);
    list.emplace_back(7, &alive);
  }
  EXPECT_EQ(alive, 0);  // the list's own items go with it
}

}  // namespace
}  // namespace tavro::oxml::detail
