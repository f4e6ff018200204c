// Tests of src/core/block_store.h and of the model containers' blocks made in a store.
#include "core/block_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/boxed_optional.h"
#include "core/compact_vector.h"

namespace tavro {
namespace block_store_test {

// Fills a block so that an overlap of two blocks, or a block written past its end, shows.
void* filled_block(size_t bytes, unsigned char mark) {
  void* p = allocate_block(bytes);
  std::memset(p, mark, bytes);
  return p;
}

bool holds(const void* p, size_t bytes, unsigned char mark) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::all_of(b, b + bytes, [mark](unsigned char c) { return c == mark; });
}

TEST(BlockStore, WhereBlocksComeFrom) {
  void* heap = allocate_block(16);
  EXPECT_FALSE(block_is_stored(heap));
  {
    BlockStore store;
    void* small = allocate_block(16);
    void* empty = allocate_block(0);
    void* largest = allocate_block(BlockStore::kLargestStoredBlock);
    void* large = allocate_block(BlockStore::kLargestStoredBlock + 1);
    EXPECT_TRUE(block_is_stored(small));
    EXPECT_TRUE(block_is_stored(empty));
    EXPECT_TRUE(block_is_stored(largest));
    EXPECT_FALSE(block_is_stored(large));
    for (void* p : {small, empty, largest, large}) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kBlockAlignment, 0u);
      free_block(p);
    }
  }
  void* after = allocate_block(16);
  EXPECT_FALSE(block_is_stored(after));
  free_block(after);
  free_block(heap);
  free_block(nullptr);
}

// A chunk lives while its store hands out from it or one of its blocks lives; blocks
// never overlap, whatever order they go in.
TEST(BlockStore, ChunksGoWithTheirLastBlock) {
  const size_t before = live_block_chunks();
  std::vector<std::pair<void*, size_t>> blocks;
  {
    BlockStore store;
    void* first = allocate_block(8);
    EXPECT_EQ(live_block_chunks(), before + 1);
    // Freed while the store still hands out from its chunk: the chunk stays.
    free_block(first);
    EXPECT_EQ(live_block_chunks(), before + 1);
    for (size_t i = 0; i < 2000; ++i) {
      const size_t bytes = (i * 37) % 300;
      blocks.emplace_back(filled_block(bytes, static_cast<unsigned char>(i)), bytes);
    }
    EXPECT_GT(live_block_chunks(), before + 1);  // more than one chunk's worth
  }
  std::mt19937 shuffle_with(7);
  std::shuffle(blocks.begin(), blocks.end(), shuffle_with);
  void* survivor = blocks.back().first;
  blocks.pop_back();
  for (const auto& block : blocks) free_block(block.first);
  // One surviving block keeps its chunk, and only its chunk.
  EXPECT_EQ(live_block_chunks(), before + 1);
  free_block(survivor);
  EXPECT_EQ(live_block_chunks(), before);
}

TEST(BlockStore, BlocksKeepTheirBytes) {
  std::vector<std::pair<void*, size_t>> blocks;
  {
    BlockStore store;
    for (size_t i = 0; i < 3000; ++i) {
      const size_t bytes = 1 + (i * 131) % BlockStore::kLargestStoredBlock;
      blocks.emplace_back(filled_block(bytes, static_cast<unsigned char>(i * 7)), bytes);
    }
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(holds(blocks[i].first, blocks[i].second, static_cast<unsigned char>(i * 7))) << i;
    free_block(blocks[i].first);
  }
}

// Chunks start small and double: a store that makes one block holds one small chunk, a
// long read ends in chunks of the largest size.
TEST(BlockStore, ChunksGrowFromSmall) {
  const size_t bytes_before = live_block_chunk_bytes();
  void* lone = nullptr;
  {
    BlockStore store;
    lone = allocate_block(8);
  }
  EXPECT_EQ(live_block_chunk_bytes(), bytes_before + BlockStore::kFirstChunkBytes);
  free_block(lone);
  EXPECT_EQ(live_block_chunk_bytes(), bytes_before);
  std::vector<void*> blocks;
  {
    BlockStore store;
    for (size_t total = 0; total < 8 * BlockStore::kChunkBytes; total += 1000) blocks.push_back(allocate_block(1000));
  }
  const size_t held = live_block_chunk_bytes() - bytes_before;
  EXPECT_GE(held, 8 * BlockStore::kChunkBytes);
  EXPECT_LE(held, 10 * BlockStore::kChunkBytes);  // less than a chunk's worth left unused at each size
  for (void* p : blocks) free_block(p);
  EXPECT_EQ(live_block_chunk_bytes(), bytes_before);
}

TEST(BlockStore, NestedStoreLeavesTheOuterInCharge) {
  const size_t before = live_block_chunks();
  void* outer_block = nullptr;
  void* inner_block = nullptr;
  {
    BlockStore outer;
    outer_block = allocate_block(8);
    {
      BlockStore inner;
      inner_block = allocate_block(8);
    }
    // The inner one ending took nothing away: blocks still come from the outer chunk.
    void* still = allocate_block(8);
    EXPECT_TRUE(block_is_stored(still));
    EXPECT_EQ(live_block_chunks(), before + 1);
    free_block(still);
  }
  EXPECT_TRUE(block_is_stored(inner_block));
  free_block(inner_block);
  free_block(outer_block);
  EXPECT_EQ(live_block_chunks(), before);
}

// A store is per thread: another thread's allocations are its own, and blocks may be
// freed on any thread, also while the store still hands out from their chunk.
TEST(BlockStore, ThreadsAllocateAloneAndFreeAnywhere) {
  const size_t before = live_block_chunks();
  std::vector<void*> blocks;
  {
    BlockStore store;
    bool other_stored = true;
    std::thread other([&other_stored] {
      void* p = allocate_block(8);
      other_stored = block_is_stored(p);
      free_block(p);
    });
    other.join();
    EXPECT_FALSE(other_stored);
    for (size_t i = 0; i < 40000; ++i) blocks.push_back(allocate_block(24));
    // Half of them go on two other threads at once while the store is still active.
    std::vector<void*> a(blocks.begin(), blocks.begin() + 10000);
    std::vector<void*> b(blocks.begin() + 10000, blocks.begin() + 20000);
    std::thread ta([&a] {
      for (void* p : a) free_block(p);
    });
    std::thread tb([&b] {
      for (void* p : b) free_block(p);
    });
    for (size_t i = 20000; i < 30000; ++i) free_block(blocks[i]);
    ta.join();
    tb.join();
  }
  std::thread last([&blocks] {
    for (size_t i = 30000; i < blocks.size(); ++i) free_block(blocks[i]);
  });
  last.join();
  EXPECT_EQ(live_block_chunks(), before);
}

// Containers made in a store work as ever once it is gone; growing one moves it out of
// the store, and its old block goes back to its chunk.
TEST(BlockStore, ContainersOutliveTheStoreAndGrowOutOfIt) {
  const size_t before = live_block_chunks();
  CompactVector<std::string> list;
  BoxedOptional<std::string> box;
  {
    BlockStore store;
    list.push_back(std::string(40, 'a'));
    box.emplace(std::string(40, 'b'));
  }
  EXPECT_EQ(live_block_chunks(), before + 1);
  BoxedOptional<std::string> shared = box;  // shares the stored block
  box.reset();
  EXPECT_EQ(live_block_chunks(), before + 1);
  *shared += "c";  // its own value: no other box holds it
  EXPECT_EQ(*shared, std::string(40, 'b') + "c");
  shared.reset();
  EXPECT_EQ(live_block_chunks(), before + 1);
  while (list.size() < list.capacity()) list.push_back("x");
  list.push_back(std::string(40, 'd'));  // grows: the block is made afresh on the heap
  EXPECT_EQ(live_block_chunks(), before);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list.front(), std::string(40, 'a'));
  EXPECT_EQ(list.back(), std::string(40, 'd'));
}

}  // namespace block_store_test
}  // namespace tavro
