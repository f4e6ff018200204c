// CompactVector<T>: a vector of T that costs one pointer while it is empty.
// Tested by tests/cpp/core/compact_vector_test.cpp.
//
// Model items carry many lists that are empty in nearly every item (a paragraph's
// hyperlinks, bookmarks, tracked changes, retained fragments; a run's retained
// children). A std::vector is three pointers whether it holds anything or not; a body
// of tens of thousands of paragraphs and cells paid more for those empty lists than
// for its text. A CompactVector keeps its size and capacity in front of its elements,
// in the one allocation it makes when the first element arrives. That block is a model
// block (core/block_store.h): made in a store while a part is read, on the heap once the
// list outgrows it.
//
// It has the part of std::vector's interface the model uses, with the same meaning:
// contiguous storage, pointer iterators (so it converts to std::span), amortised O(1)
// push_back with doubling growth, copies are deep and compare element by element. Like
// std::vector, T need only be complete where the vector is used, not where it is
// declared, so types that nest through their lists can hold them. Sizes are bounded by
// 2^32 - 1 elements.
//
//   CompactVector<CT_R> runs;   // 8 bytes, no allocation
//   runs.push_back(run);        // one allocation: the header and room for one run
//   for (const CT_R& r : runs) ...
#ifndef TAVRO_CORE_COMPACT_VECTOR_H_
#define TAVRO_CORE_COMPACT_VECTOR_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/block_store.h"
#include "core/contiguous_list.h"

namespace tavro {

template <class T>
class CompactVector : public ContiguousList<CompactVector<T>, T> {
  using Base = ContiguousList<CompactVector<T>, T>;

 public:
  using Base::erase;

  CompactVector() noexcept = default;
  CompactVector(std::initializer_list<T> values) { this->append_copies(values.begin(), values.end()); }
  explicit CompactVector(const std::vector<T>& values) { this->append_copies(values.begin(), values.end()); }
  CompactVector(std::vector<T>&& values) {  // NOLINT: converts like the vector it replaces
    reserve(values.size());
    for (T& v : values) emplace_back(std::move(v));
  }
  template <class It>
    requires(!std::is_integral_v<It>)
  CompactVector(It first, It last) {
    this->append_copies(first, last);
  }
  CompactVector(const CompactVector& other) : Base() { this->append_copies(other.begin(), other.end()); }
  CompactVector(CompactVector&& other) noexcept : Base(), head_(std::exchange(other.head_, nullptr)) {}
  ~CompactVector() { release(); }

  CompactVector& operator=(const CompactVector& other) {
    if (this != &other) {
      CompactVector copy(other);
      swap(copy);
    }
    return *this;
  }
  CompactVector& operator=(CompactVector&& other) noexcept {
    if (this != &other) {
      release();
      head_ = std::exchange(other.head_, nullptr);
    }
    return *this;
  }
  CompactVector& operator=(std::initializer_list<T> values) {
    CompactVector fresh(values);
    swap(fresh);
    return *this;
  }

  size_t size() const noexcept { return head_ ? head_->size : 0; }
  size_t capacity() const noexcept { return head_ ? head_->capacity : 0; }
  static constexpr size_t max_size() noexcept { return std::numeric_limits<uint32_t>::max(); }

  T* data() noexcept { return head_ ? elements(head_) : nullptr; }
  const T* data() const noexcept { return head_ ? elements(head_) : nullptr; }

  void reserve(size_t wanted) {
    if (wanted > capacity()) reallocate(wanted);
  }
  // Gives back the room beyond the size (the whole block when empty).
  void shrink_to_fit() {
    if (size() == capacity()) return;
    if (this->empty()) {
      release();
      return;
    }
    reallocate(size());
  }
  void clear() noexcept {
    if (head_) {
      std::destroy(this->begin(), this->end());
      head_->size = 0;
    }
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size() == capacity()) {
      // The value may come from this vector: build it before the elements move.
      T made(std::forward<Args>(args)...);
      reallocate(grown(size() + 1));
      T* slot = ::new (static_cast<void*>(this->end())) T(std::move(made));
      ++head_->size;
      return *slot;
    }
    T* slot = ::new (static_cast<void*>(this->end())) T(std::forward<Args>(args)...);
    ++head_->size;
    return *slot;
  }
  void pop_back() noexcept {
    std::destroy_at(&this->back());
    --head_->size;
  }

  T* erase(const T* first, const T* last) {
    const size_t index = static_cast<size_t>(first - this->begin());
    const size_t count = static_cast<size_t>(last - first);
    if (count == 0) return this->begin() + index;
    T* out = std::move(this->begin() + index + count, this->end(), this->begin() + index);
    std::destroy(out, this->end());
    head_->size -= static_cast<uint32_t>(count);
    return this->begin() + index;
  }

  void swap(CompactVector& other) noexcept { std::swap(head_, other.head_); }
  friend void swap(CompactVector& a, CompactVector& b) noexcept { a.swap(b); }

 private:
  struct Head {
    uint32_t size;
    uint32_t capacity;
  };
  // Elements start right after the header; the model's types need no more alignment.
  static T* elements(Head* h) noexcept { return reinterpret_cast<T*>(h + 1); }
  static const T* elements(const Head* h) noexcept { return reinterpret_cast<const T*>(h + 1); }

  static size_t grown(size_t needed) {
    if (needed > max_size()) throw std::length_error("CompactVector");
    // Doubling: called when the vector is full at needed - 1 elements.
    return std::min<size_t>(std::max<size_t>(needed, 2 * (needed - 1)), max_size());
  }

  void reallocate(size_t cap) {
    static_assert(alignof(T) <= sizeof(Head), "CompactVector: element alignment above the header's size");
    static_assert(alignof(Head) <= kBlockAlignment);
    if (cap > max_size()) throw std::length_error("CompactVector");
    // A list's first block may come from a store; one that replaces an outgrown block
    // comes from the heap (core/block_store.h).
    const size_t bytes = sizeof(Head) + cap * sizeof(T);
    void* raw = head_ ? allocate_heap_block(bytes) : allocate_block(bytes);
    Head* fresh = static_cast<Head*>(raw);
    const size_t n = size();
    fresh->size = static_cast<uint32_t>(n);
    fresh->capacity = static_cast<uint32_t>(cap);
    if (head_) {
      std::uninitialized_move(this->begin(), this->end(), elements(fresh));
      std::destroy(this->begin(), this->end());
      free_block(head_);
    }
    head_ = fresh;
  }
  void release() noexcept {
    if (!head_) return;
    std::destroy(this->begin(), this->end());
    free_block(std::exchange(head_, nullptr));
  }

  Head* head_ = nullptr;
};

}  // namespace tavro

#endif  // TAVRO_CORE_COMPACT_VECTOR_H_
