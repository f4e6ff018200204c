// Model blocks: the allocation behind the model's own containers (CompactVector, the
// lists of kept tag attributes, BoxedOptional), made in bulk while a part is read.
// Tested by tests/cpp/core/block_store_test.cpp.
//
// Reading a large body makes tens of thousands of small blocks that all live as long as
// the document, and freeing them one by one was a tenth of a whole open and save: the
// general allocator coalesced each one with its neighbours. While a BlockStore is active
// on a thread, allocate_block hands out blocks from chunks by bumping a pointer: the
// first chunk of a store has kFirstChunkBytes, each next one twice the last, up to
// kChunkBytes (a store that reads little, such as one of many small glossary entries,
// holds little). Each chunk counts its live blocks (atomically: a block may be freed on any
// thread) and goes back to the heap when the last one is freed and no store hands out
// from it any more. Outside a store, and for blocks above kLargestStoredBlock, blocks
// come from the heap. Chunks and heap blocks are taken with operator new, so that the
// module's own allocator serves them like the rest of the model (glibc's malloc, which
// finds kilobyte chunks past its per-thread cache, cost a small document's open a few
// per cent in them). free_block takes either kind, so blocks may move between
// documents, be copied or outlive the store that made them with no ownership rules.
//
// Each block carries one word in front (its chunk, or none for a heap block). A block
// kept alive keeps its chunk: the memory held is bounded by what the store made.
// A container that outgrows its block takes a heap block (allocate_heap_block) and frees
// the old one, so growth moves a block out of the store.
//
//   {
//     BlockStore store;              // active on this thread until it goes
//     void* p = allocate_block(24);  // from a chunk
//     free_block(p);                 // counts down its chunk
//   }
//
// Costs: allocating from a store is O(1) and touches no lock; freeing is one atomic
// decrement (and one heap free for a chunk's last block). Blocks are aligned to 8 bytes.
#ifndef TAVRO_CORE_BLOCK_STORE_H_
#define TAVRO_CORE_BLOCK_STORE_H_

#include <cstddef>

namespace tavro {

namespace detail {
struct BlockChunk;
}

// Blocks are aligned to this; the types stored need no more.
inline constexpr size_t kBlockAlignment = 8;

// A block of `bytes` (at least one byte's room), from the store active on this thread
// or from the heap. Throws std::bad_alloc when memory runs out, as operator new does.
[[nodiscard]] void* allocate_block(size_t bytes);

// A block from the heap even while a store is active: for one that replaces a block
// outgrown, since a list that grew once may grow again and would leave its old blocks
// unused in the store's chunks. Freed with free_block.
[[nodiscard]] void* allocate_heap_block(size_t bytes);

// Gives back a block of allocate_block or allocate_heap_block (null is ignored), on
// any thread.
void free_block(void* block) noexcept;

// Whether `block` (from allocate_block) lies in a store's chunk. For tests.
bool block_is_stored(const void* block) noexcept;

// The chunks of all stores not yet given back, on every thread, and their bytes. For tests.
size_t live_block_chunks() noexcept;
size_t live_block_chunk_bytes() noexcept;

// Makes allocate_block hand out from chunks on this thread while it lives. A store made
// while another is active on the thread does nothing and leaves that one in charge, so
// nested readers share one. Not copyable or movable; it must end on the thread that
// made it.
class BlockStore {
 public:
  static constexpr size_t kFirstChunkBytes = size_t{4} * 1024;
  static constexpr size_t kChunkBytes = size_t{64} * 1024;
  // Larger blocks go to the heap: they would leave too much of a chunk unused. A chunk
  // of the first size has room for one.
  static constexpr size_t kLargestStoredBlock = 2048;

  BlockStore() noexcept;
  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;
  ~BlockStore();

 private:
  friend void* allocate_block(size_t bytes);
  void* take(size_t bytes);  // from the current chunk, starting a new one when it is full
  void drop_chunk() noexcept;

  bool active_ = false;                  // whether this store is the thread's active one
  detail::BlockChunk* chunk_ = nullptr;  // the chunk handed out from, or none yet
  unsigned char* next_ = nullptr;        // its first free byte
  unsigned char* end_ = nullptr;         // its end
  size_t handed_ = 0;                    // blocks handed out from it
  size_t next_chunk_bytes_ = kFirstChunkBytes;  // the size of the next chunk made
};

}  // namespace tavro

#endif  // TAVRO_CORE_BLOCK_STORE_H_
