// InlineOneVector<T>: a vector of T that holds a lone element in place, with no block.
// Tested by tests/cpp/core/inline_one_vector_test.cpp.
//
// Some model lists hold exactly one element in nearly every item: a table cell holds
// one paragraph. As a CompactVector, each such list made a block of its own for that
// one element, and a body of tens of thousands of cells paid a block per cell to make
// at open and to free when the document went away. An InlineOneVector keeps its one
// element inside itself and moves to a block (a CompactVector) only when a second
// element arrives.
//
// It has CompactVector's interface with the same meaning: contiguous storage, pointer
// iterators (so it converts to std::span), amortised O(1) push_back, deep copies that
// compare element by element. Unlike CompactVector, T must be complete where the
// vector is declared, since the vector holds one in place. Its cost is the size of one
// T and two words, empty or not. shrink_to_fit brings a list of one back in place.
//
//   InlineOneVector<CellItem> content;   // no allocation
//   content.emplace_back(CT_P{});        // still no allocation: held in place
//   content.emplace_back(CT_P{});        // one block with room for both
#ifndef TAVRO_CORE_INLINE_ONE_VECTOR_H_
#define TAVRO_CORE_INLINE_ONE_VECTOR_H_

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/compact_vector.h"
#include "core/contiguous_list.h"

namespace tavro {

template <class T>
class InlineOneVector : public ContiguousList<InlineOneVector<T>, T> {
  using Base = ContiguousList<InlineOneVector<T>, T>;

 public:
  using Base::erase;

  InlineOneVector() noexcept {}
  InlineOneVector(std::initializer_list<T> values) { this->append_copies(values.begin(), values.end()); }
  explicit InlineOneVector(const std::vector<T>& values) { this->append_copies(values.begin(), values.end()); }
  InlineOneVector(std::vector<T>&& values) {  // NOLINT: converts like the vector it replaces
    reserve(values.size());
    for (T& v : values) emplace_back(std::move(v));
  }
  template <class It>
    requires(!std::is_integral_v<It>)
  InlineOneVector(It first, It last) {
    this->append_copies(first, last);
  }
  InlineOneVector(const InlineOneVector& other) : Base(), heap_(other.heap_) {
    if (other.inline_) make_one(other.one_);
  }
  InlineOneVector(InlineOneVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
      : Base(), heap_(std::move(other.heap_)) {
    take_one(other);
  }
  ~InlineOneVector() { drop_one(); }

  InlineOneVector& operator=(const InlineOneVector& other) {
    if (this != &other) {
      InlineOneVector copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  InlineOneVector& operator=(InlineOneVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this != &other) {
      drop_one();
      heap_ = std::move(other.heap_);
      take_one(other);
    }
    return *this;
  }
  InlineOneVector& operator=(std::initializer_list<T> values) {
    *this = InlineOneVector(values);
    return *this;
  }

  size_t size() const noexcept { return inline_ ? 1 : heap_.size(); }
  // Room before the next allocation: the place for one element counts.
  size_t capacity() const noexcept { return inline_ ? 1 : std::max<size_t>(1, heap_.capacity()); }
  static constexpr size_t max_size() noexcept { return CompactVector<T>::max_size(); }

  T* data() noexcept { return inline_ ? &one_ : heap_.data(); }
  const T* data() const noexcept { return inline_ ? &one_ : heap_.data(); }

  void reserve(size_t wanted) {
    if (wanted <= capacity()) return;
    if (inline_) {
      spill(wanted);
    } else {
      heap_.reserve(wanted);
    }
  }
  // Gives back the room beyond the size; a list of one goes back in place.
  void shrink_to_fit() {
    if (inline_) return;
    if (heap_.size() == 1) {
      T lone(std::move(heap_.front()));
      heap_ = CompactVector<T>();
      make_one(std::move(lone));
      return;
    }
    heap_.shrink_to_fit();
  }
  void clear() noexcept {
    drop_one();
    heap_.clear();
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (inline_) {
      // The value may come from the element in place: build it before that moves.
      T made(std::forward<Args>(args)...);
      spill(2);
      return heap_.emplace_back(std::move(made));
    }
    // An empty list with no block takes its first element in place.
    if (heap_.capacity() == 0) return make_one(std::forward<Args>(args)...);
    return heap_.emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() noexcept {
    if (inline_) {
      drop_one();
    } else {
      heap_.pop_back();
    }
  }

  T* erase(const T* first, const T* last) {
    if (!inline_) return heap_.erase(first, last);
    const size_t index = static_cast<size_t>(first - this->begin());
    if (first != last) drop_one();
    return this->begin() + index;
  }

  void swap(InlineOneVector& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    InlineOneVector held(std::move(other));
    other = std::move(*this);
    *this = std::move(held);
  }
  friend void swap(InlineOneVector& a, InlineOneVector& b) noexcept(noexcept(a.swap(b))) { a.swap(b); }

 private:
  template <class... Args>
  T& make_one(Args&&... args) {
    T* slot = ::new (static_cast<void*>(&one_)) T(std::forward<Args>(args)...);
    inline_ = true;
    return *slot;
  }
  void drop_one() noexcept {
    if (!inline_) return;
    std::destroy_at(&one_);
    inline_ = false;
  }
  // Takes `other`'s element in place, leaving `other` without one.
  void take_one(InlineOneVector& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (!other.inline_) return;
    make_one(std::move(other.one_));
    other.drop_one();
  }
  // Moves the element in place to a block with room for `cap` (at least two).
  void spill(size_t cap) {
    CompactVector<T> block;
    block.reserve(std::max<size_t>(cap, 2));
    block.emplace_back(std::move(one_));
    drop_one();
    heap_ = std::move(block);
  }

  // Invariant: while inline_, `one_` is the only element and `heap_` has no block.
  union {
    T one_;
  };
  CompactVector<T> heap_;  // the elements when not in place
  bool inline_ = false;    // whether `one_` holds the one element
};

}  // namespace tavro

#endif  // TAVRO_CORE_INLINE_ONE_VECTOR_H_
