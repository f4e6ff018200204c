// PendingList: the items of a thread's open tables and cells while they are read (rows,
// and the blocks of a cell after its first), each made where it stays until its
// container takes it. Internal to src/oxml; tested by
// tests/cpp/oxml/table/pending_list_test.cpp.
//
// The table walk opens a row, or a cell's paragraph or nested table, at the end of the
// list of its kind and reads into it there, while the reads inside it (a nested table,
// a table in a text box of a paragraph) add items after it. A vector would move the
// open item when those additions outgrow it; here items sit in chunks of kChunkItems
// that never move, so a reference to an item holds until the list is cut back below it.
// Made in place, an item is moved once, into its container's own list, instead of from
// the walk's frame to the list and from there to its container.
//
// Pushing is O(1) (a chunk allocated every kChunkItems pushes while the list grows past
// what it held before); cutting back is linear in the items dropped. Chunks are kept
// for reuse until release_room.
//
//   PendingList<CT_Row> rows;
//   CT_Row& row = rows.emplace_back();      // stays put while more rows are pushed
//   ... rows.emplace_back() ...
//   rows.move_tail_to(0, table.rows);       // each row moved once, into the table
#ifndef TAVRO_OXML_TABLE_DETAIL_PENDING_LIST_H_
#define TAVRO_OXML_TABLE_DETAIL_PENDING_LIST_H_

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tavro::oxml::detail {

template <class T>
class PendingList {
 public:
  // A chunk holds the rows of a table of a page or so.
  static constexpr size_t kChunkItems = 32;

  PendingList() = default;
  PendingList(const PendingList&) = delete;
  PendingList& operator=(const PendingList&) = delete;
  ~PendingList() { truncate(0); }

  size_t size() const { return size_; }
  T& operator[](size_t i) { return *slot(i); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    // A chunk's room is left unset: each slot is made as it is pushed.
    if (size_ == chunks_.size() * kChunkItems) chunks_.push_back(std::unique_ptr<Chunk>(new Chunk));
    T* item = ::new (static_cast<void*>(slot(size_))) T(std::forward<Args>(args)...);
    ++size_;
    return *item;
  }

  // Destroys the items from `size` on, last first.
  void truncate(size_t size) {
    while (size_ > size) slot(--size_)->~T();
  }

  // Moves the items from `begin` on to the end of `out` (made room for once) and drops
  // them here.
  template <class List>
  void move_tail_to(size_t begin, List& out) {
    if (size_ <= begin) return;
    out.reserve(out.size() + (size_ - begin));
    for (size_t i = begin; i < size_; ++i) out.emplace_back(std::move(*slot(i)));
    truncate(begin);
  }

  // Frees the chunks past room for `items` (whole chunks) beyond those in use.
  void release_room(size_t items) {
    const size_t used = (size_ + kChunkItems - 1) / kChunkItems;
    const size_t kept = std::max(used, (items + kChunkItems - 1) / kChunkItems);
    if (chunks_.size() > kept) chunks_.resize(kept);
  }

  // Room for items without another allocation. For tests.
  size_t capacity() const { return chunks_.size() * kChunkItems; }

 private:
  struct Chunk {
    alignas(T) unsigned char bytes[kChunkItems * sizeof(T)];
  };

  T* slot(size_t i) {
    return std::launder(reinterpret_cast<T*>(chunks_[i / kChunkItems]->bytes + (i % kChunkItems) * sizeof(T)));
  }

  std::vector<std::unique_ptr<Chunk>> chunks_;
  size_t size_ = 0;
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_TABLE_DETAIL_PENDING_LIST_H_
