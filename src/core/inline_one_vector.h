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

namespace tavro {

template <class T>
class InlineOneVector {
 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  InlineOneVector() noexcept {}
  InlineOneVector(std::initializer_list<T> values) { append_copies(values.begin(), values.end()); }
  explicit InlineOneVector(const std::vector<T>& values) { append_copies(values.begin(), values.end()); }
  InlineOneVector(std::vector<T>&& values) {  // NOLINT: converts like the vector it replaces
    reserve(values.size());
    for (T& v : values) emplace_back(std::move(v));
  }
  template <class It>
    requires(!std::is_integral_v<It>)
  InlineOneVector(It first, It last) {
    append_copies(first, last);
  }
  InlineOneVector(const InlineOneVector& other) : heap_(other.heap_) {
    if (other.inline_) make_one(other.one_);
  }
  InlineOneVector(InlineOneVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
      : heap_(std::move(other.heap_)) {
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
  bool empty() const noexcept { return size() == 0; }
  static constexpr size_t max_size() noexcept { return CompactVector<T>::max_size(); }

  T* data() noexcept { return inline_ ? &one_ : heap_.data(); }
  const T* data() const noexcept { return inline_ ? &one_ : heap_.data(); }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  T& operator[](size_t i) noexcept { return data()[i]; }
  const T& operator[](size_t i) const noexcept { return data()[i]; }
  T& at(size_t i) {
    if (i >= size()) throw std::out_of_range("InlineOneVector::at");
    return data()[i];
  }
  const T& at(size_t i) const {
    if (i >= size()) throw std::out_of_range("InlineOneVector::at");
    return data()[i];
  }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[size() - 1]; }
  const T& back() const noexcept { return data()[size() - 1]; }

  // The elements as a std::vector, for callers that keep one (never implicit).
  std::vector<T> to_vector() const& { return std::vector<T>(begin(), end()); }
  std::vector<T> to_vector() && {
    std::vector<T> out(std::make_move_iterator(begin()), std::make_move_iterator(end()));
    clear();
    heap_.shrink_to_fit();
    return out;
  }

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

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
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

  template <class... Args>
  iterator emplace(const_iterator pos, Args&&... args) {
    const size_t index = static_cast<size_t>(pos - begin());
    emplace_back(std::forward<Args>(args)...);
    std::rotate(begin() + index, end() - 1, end());
    return begin() + index;
  }
  iterator insert(const_iterator pos, const T& value) { return emplace(pos, value); }
  iterator insert(const_iterator pos, T&& value) { return emplace(pos, std::move(value)); }
  template <class It>
    requires(!std::is_integral_v<It>)
  iterator insert(const_iterator pos, It first, It last) {
    const size_t index = static_cast<size_t>(pos - begin());
    const size_t before = size();
    append_copies(first, last);
    std::rotate(begin() + index, begin() + before, end());
    return begin() + index;
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    if (!inline_) return heap_.erase(first, last);
    const size_t index = static_cast<size_t>(first - begin());
    if (first != last) drop_one();
    return begin() + index;
  }
  void resize(size_t n) {
    if (n < size()) {
      erase(begin() + n, end());
      return;
    }
    reserve(n);
    while (size() < n) emplace_back();
  }
  template <class It>
    requires(!std::is_integral_v<It>)
  void assign(It first, It last) {
    *this = InlineOneVector(first, last);
  }
  void assign(size_t n, const T& value) {
    InlineOneVector fresh;
    fresh.reserve(n);
    for (size_t i = 0; i < n; ++i) fresh.emplace_back(value);
    *this = std::move(fresh);
  }

  void swap(InlineOneVector& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    InlineOneVector held(std::move(other));
    other = std::move(*this);
    *this = std::move(held);
  }
  friend void swap(InlineOneVector& a, InlineOneVector& b) noexcept(noexcept(a.swap(b))) { a.swap(b); }

  friend bool operator==(const InlineOneVector& a, const InlineOneVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const InlineOneVector& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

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

  template <class It>
  void append_copies(It first, It last) {
    if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
      reserve(size() + static_cast<size_t>(std::distance(first, last)));
    }
    for (; first != last; ++first) emplace_back(*first);
  }

  // Invariant: while inline_, `one_` is the only element and `heap_` has no block.
  union {
    T one_;
  };
  CompactVector<T> heap_;  // the elements when not in place
  bool inline_ = false;    // whether `one_` holds the one element
};

// Removes the elements for which `pred` holds, as std::erase_if does for a vector.
template <class T, class Pred>
size_t erase_if(InlineOneVector<T>& v, Pred pred) {
  T* kept = std::remove_if(v.begin(), v.end(), pred);
  const size_t removed = static_cast<size_t>(v.end() - kept);
  v.erase(kept, v.end());
  return removed;
}

}  // namespace tavro

#endif  // TAVRO_CORE_INLINE_ONE_VECTOR_H_
