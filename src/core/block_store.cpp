// Tested by tests/cpp/core/block_store_test.cpp.
#include "core/block_store.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace tavro {

namespace detail {

// A chunk's head; its blocks follow. While a store hands out from the chunk, `live` is
// kStoreBias less the blocks freed so far (the store counts what it hands out by
// itself, with no atomic work); when the store moves on it takes off kStoreBias less
// that count, leaving the live blocks. The chunk goes when `live` reaches zero.
inline constexpr size_t kStoreBias = SIZE_MAX / 2;

struct alignas(kBlockAlignment) BlockChunk {
  explicit BlockChunk(size_t size) : bytes(size) {}
  std::atomic<size_t> live{kStoreBias};
  size_t bytes;  // the whole chunk's, head included
};

}  // namespace detail

namespace {

using detail::BlockChunk;

// The word in front of every block: its chunk, or null for a heap block.
using BlockHeader = BlockChunk*;
static_assert(sizeof(BlockHeader) == kBlockAlignment);
static_assert(sizeof(BlockChunk) % kBlockAlignment == 0);
static_assert(BlockStore::kLargestStoredBlock + sizeof(BlockHeader) + sizeof(BlockChunk) <= BlockStore::kFirstChunkBytes);

thread_local BlockStore* active_block_store = nullptr;
// One step per chunk: cheap next to its kilobytes.
std::atomic<size_t> block_chunks_alive{0};
std::atomic<size_t> block_chunk_bytes_alive{0};

size_t rounded_block_bytes(size_t bytes) {
  const size_t with_header = bytes + sizeof(BlockHeader);
  return (with_header + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
}

void* heap_block(size_t bytes) {
  if (bytes > SIZE_MAX - 2 * sizeof(BlockHeader)) throw std::bad_alloc();
  void* raw = ::operator new(bytes + sizeof(BlockHeader));
  *static_cast<BlockHeader*>(raw) = nullptr;
  return static_cast<unsigned char*>(raw) + sizeof(BlockHeader);
}

BlockHeader& header_of(void* block) {
  return *reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(block) - sizeof(BlockHeader));
}

void release_chunk(BlockChunk* chunk, size_t count) noexcept {
  if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
    block_chunks_alive.fetch_sub(1, std::memory_order_relaxed);
    block_chunk_bytes_alive.fetch_sub(chunk->bytes, std::memory_order_relaxed);
    chunk->~BlockChunk();
    ::operator delete(chunk);
  }
}

}  // namespace

void* allocate_block(size_t bytes) {
  BlockStore* store = active_block_store;
  if (store == nullptr || bytes > BlockStore::kLargestStoredBlock) return heap_block(bytes);
  return store->take(bytes);
}

void* allocate_heap_block(size_t bytes) { return heap_block(bytes); }

void free_block(void* block) noexcept {
  if (block == nullptr) return;
  BlockChunk* chunk = header_of(block);
  if (chunk == nullptr) {
    ::operator delete(static_cast<unsigned char*>(block) - sizeof(BlockHeader));
    return;
  }
  release_chunk(chunk, 1);
}

bool block_is_stored(const void* block) noexcept {
  return header_of(const_cast<void*>(block)) != nullptr;
}

size_t live_block_chunks() noexcept { return block_chunks_alive.load(std::memory_order_relaxed); }
size_t live_block_chunk_bytes() noexcept { return block_chunk_bytes_alive.load(std::memory_order_relaxed); }

BlockStore::BlockStore() noexcept {
  if (active_block_store != nullptr) return;
  active_block_store = this;
  active_ = true;
}

BlockStore::~BlockStore() {
  if (!active_) return;
  drop_chunk();
  active_block_store = nullptr;
}

void BlockStore::drop_chunk() noexcept {
  if (chunk_ == nullptr) return;
  release_chunk(std::exchange(chunk_, nullptr), detail::kStoreBias - std::exchange(handed_, 0));
  next_ = nullptr;
  end_ = nullptr;
}

void* BlockStore::take(size_t bytes) {
  const size_t need = rounded_block_bytes(bytes);
  if (static_cast<size_t>(end_ - next_) < need) {
    drop_chunk();
    const size_t size = next_chunk_bytes_;
    next_chunk_bytes_ = std::min(2 * size, kChunkBytes);
    void* raw = ::operator new(size);
    chunk_ = ::new (raw) BlockChunk(size);
    block_chunks_alive.fetch_add(1, std::memory_order_relaxed);
    block_chunk_bytes_alive.fetch_add(size, std::memory_order_relaxed);
    next_ = static_cast<unsigned char*>(raw) + sizeof(BlockChunk);
    end_ = static_cast<unsigned char*>(raw) + size;
  }
  unsigned char* at = next_;
  next_ += need;
  ++handed_;
  *reinterpret_cast<BlockHeader*>(at) = chunk_;
  return at + sizeof(BlockHeader);
}

}  // namespace tavro
