// CompactVector<T>: a vector of T that costs one pointer while it is empty.
// Tested by tests/cpp/core/compact_vector_test.cpp.
//
// Model items carry many lists that are empty in nearly every item (a paragraph's
// hyperlinks, bookmarks, tracked changes, retained fragments; a run's retained
// children). A std::vector is three pointers whether it holds anything or not; a body
// of tens of thousands of paragraphs and cells paid more for those empty lists than
// for its text. A CompactVector keeps its size and capacity in front of its elements,
// in the one allocation it makes when the first element arrives.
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

namespace tavro {

template <class T>
class CompactVector {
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

  CompactVector() noexcept = default;
  CompactVector(std::initializer_list<T> values) { append_copies(values.begin(), values.end()); }
  explicit CompactVector(const std::vector<T>& values) { append_copies(values.begin(), values.end()); }
  CompactVector(std::vector<T>&& values) {  // NOLINT: converts like the vector it replaces
    reserve(values.size());
    for (T& v : values) emplace_back(std::move(v));
  }
  template <class It>
    requires(!std::is_integral_v<It>)
  CompactVector(It first, It last) {
    append_copies(first, last);
  }
  CompactVector(const CompactVector& other) { append_copies(other.begin(), other.end()); }
  CompactVector(CompactVector&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}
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
  bool empty() const noexcept { return size() == 0; }
  static constexpr size_t max_size() noexcept { return std::numeric_limits<uint32_t>::max(); }

  T* data() noexcept { return head_ ? elements(head_) : nullptr; }
  const T* data() const noexcept { return head_ ? elements(head_) : nullptr; }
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
    if (i >= size()) throw std::out_of_range("CompactVector::at");
    return data()[i];
  }
  const T& at(size_t i) const {
    if (i >= size()) throw std::out_of_range("CompactVector::at");
    return data()[i];
  }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[size() - 1]; }
  const T& back() const noexcept { return data()[size() - 1]; }

  // The elements as a std::vector, for callers that keep one. Never implicit: a
  // conversion would copy a model list behind a call that looks free.
  std::vector<T> to_vector() const& { return std::vector<T>(begin(), end()); }
  std::vector<T> to_vector() && {
    std::vector<T> out(std::make_move_iterator(begin()), std::make_move_iterator(end()));
    release();
    return out;
  }

  void reserve(size_t wanted) {
    if (wanted > capacity()) reallocate(wanted);
  }
  // Gives back the room beyond the size (the whole block when empty).
  void shrink_to_fit() {
    if (size() == capacity()) return;
    if (empty()) {
      release();
      return;
    }
    reallocate(size());
  }
  void clear() noexcept {
    if (head_) {
      std::destroy(begin(), end());
      head_->size = 0;
    }
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size() == capacity()) {
      // The value may come from this vector: build it before the elements move.
      T made(std::forward<Args>(args)...);
      reallocate(grown(size() + 1));
      T* slot = ::new (static_cast<void*>(end())) T(std::move(made));
      ++head_->size;
      return *slot;
    }
    T* slot = ::new (static_cast<void*>(end())) T(std::forward<Args>(args)...);
    ++head_->size;
    return *slot;
  }
  void pop_back() noexcept {
    std::destroy_at(&back());
    --head_->size;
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
    const size_t index = static_cast<size_t>(first - begin());
    const size_t count = static_cast<size_t>(last - first);
    if (count == 0) return begin() + index;
    T* out = std::move(begin() + index + count, end(), begin() + index);
    std::destroy(out, end());
    head_->size -= static_cast<uint32_t>(count);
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
    clear();
    append_copies(first, last);
  }
  void assign(size_t n, const T& value) {
    CompactVector fresh;
    fresh.reserve(n);
    for (size_t i = 0; i < n; ++i) fresh.emplace_back(value);
    swap(fresh);
  }

  void swap(CompactVector& other) noexcept { std::swap(head_, other.head_); }
  friend void swap(CompactVector& a, CompactVector& b) noexcept { a.swap(b); }

  friend bool operator==(const CompactVector& a, const CompactVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const CompactVector& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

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

  template <class It>
  void append_copies(It first, It last) {
    if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
      reserve(size() + static_cast<size_t>(std::distance(first, last)));
    }
    for (; first != last; ++first) emplace_back(*first);
  }

  void reallocate(size_t cap) {
    static_assert(alignof(T) <= sizeof(Head), "CompactVector: element alignment above the header's size");
    if (cap > max_size()) throw std::length_error("CompactVector");
    void* raw = ::operator new(sizeof(Head) + cap * sizeof(T));
    Head* fresh = static_cast<Head*>(raw);
    const size_t n = size();
    fresh->size = static_cast<uint32_t>(n);
    fresh->capacity = static_cast<uint32_t>(cap);
    if (head_) {
      std::uninitialized_move(begin(), end(), elements(fresh));
      std::destroy(begin(), end());
      ::operator delete(head_);
    }
    head_ = fresh;
  }
  void release() noexcept {
    if (!head_) return;
    std::destroy(begin(), end());
    ::operator delete(std::exchange(head_, nullptr));
  }

  Head* head_ = nullptr;
};

// Removes the elements for which `pred` holds, as std::erase_if does for a vector.
template <class T, class Pred>
size_t erase_if(CompactVector<T>& v, Pred pred) {
  T* kept = std::remove_if(v.begin(), v.end(), pred);
  const size_t removed = static_cast<size_t>(v.end() - kept);
  v.erase(kept, v.end());
  return removed;
}

}  // namespace tavro

#endif  // TAVRO_CORE_COMPACT_VECTOR_H_
