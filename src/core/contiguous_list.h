// ContiguousList<List, T>: the part of a std::vector-like interface that follows from
// contiguous storage, shared by the model's list types (CompactVector, InlineOneVector).
// Tested through tests/cpp/core/compact_vector_test.cpp and inline_one_vector_test.cpp.
//
// A list type derives from it (CRTP) and gives data(), size(), reserve(), erase(first,
// last) and emplace_back() (which must accept an argument referring to one of its own
// elements) and is constructible from an iterator range; this base adds iteration,
// element access, insertion (an append rotated into place), resizing, assignment and
// element-wise equality on top of those, with std::vector's meaning.
#ifndef TAVRO_CORE_CONTIGUOUS_LIST_H_
#define TAVRO_CORE_CONTIGUOUS_LIST_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavro {

template <class List, class T>
class ContiguousList {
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

  bool empty() const noexcept { return self().size() == 0; }

  iterator begin() noexcept { return self().data(); }
  iterator end() noexcept { return self().data() + self().size(); }
  const_iterator begin() const noexcept { return self().data(); }
  const_iterator end() const noexcept { return self().data() + self().size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  T& operator[](size_t i) noexcept { return self().data()[i]; }
  const T& operator[](size_t i) const noexcept { return self().data()[i]; }
  T& at(size_t i) {
    if (i >= self().size()) throw std::out_of_range("list index out of range");
    return self().data()[i];
  }
  const T& at(size_t i) const {
    if (i >= self().size()) throw std::out_of_range("list index out of range");
    return self().data()[i];
  }
  T& front() noexcept { return self().data()[0]; }
  const T& front() const noexcept { return self().data()[0]; }
  T& back() noexcept { return self().data()[self().size() - 1]; }
  const T& back() const noexcept { return self().data()[self().size() - 1]; }

  // The elements as a std::vector, for callers that keep one. Never implicit: a
  // conversion would copy a model list behind a call that looks free.
  std::vector<T> to_vector() const& { return std::vector<T>(begin(), end()); }
  std::vector<T> to_vector() && {
    std::vector<T> out(std::make_move_iterator(begin()), std::make_move_iterator(end()));
    self() = List();
    return out;
  }

  void push_back(const T& value) { self().emplace_back(value); }
  void push_back(T&& value) { self().emplace_back(std::move(value)); }

  template <class... Args>
  iterator emplace(const_iterator pos, Args&&... args) {
    const size_t index = static_cast<size_t>(pos - begin());
    self().emplace_back(std::forward<Args>(args)...);
    std::rotate(begin() + index, end() - 1, end());
    return begin() + index;
  }
  iterator insert(const_iterator pos, const T& value) { return emplace(pos, value); }
  iterator insert(const_iterator pos, T&& value) { return emplace(pos, std::move(value)); }
  template <class It>
    requires(!std::is_integral_v<It>)
  iterator insert(const_iterator pos, It first, It last) {
    const size_t index = static_cast<size_t>(pos - begin());
    const size_t before = self().size();
    append_copies(first, last);
    std::rotate(begin() + index, begin() + before, end());
    return begin() + index;
  }
  iterator erase(const_iterator pos) { return self().erase(pos, pos + 1); }

  void resize(size_t n) {
    if (n < self().size()) {
      self().erase(begin() + n, end());
      return;
    }
    self().reserve(n);
    while (self().size() < n) self().emplace_back();
  }
  template <class It>
    requires(!std::is_integral_v<It>)
  void assign(It first, It last) {
    self() = List(first, last);
  }
  void assign(size_t n, const T& value) {
    List fresh;
    fresh.reserve(n);
    for (size_t i = 0; i < n; ++i) fresh.emplace_back(value);
    self() = std::move(fresh);
  }

  friend bool operator==(const List& a, const List& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
  friend bool operator==(const List& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 protected:
  // Appends copies of [first, last), room reserved first where the count is known.
  template <class It>
  void append_copies(It first, It last) {
    if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
      self().reserve(self().size() + static_cast<size_t>(std::distance(first, last)));
    }
    for (; first != last; ++first) self().emplace_back(*first);
  }

 private:
  List& self() noexcept { return static_cast<List&>(*this); }
  const List& self() const noexcept { return static_cast<const List&>(*this); }
};

// Removes the elements for which `pred` holds, as std::erase_if does for a vector.
template <class List, class T, class Pred>
size_t erase_if(ContiguousList<List, T>& list, Pred pred) {
  List& v = static_cast<List&>(list);
  T* kept = std::remove_if(v.begin(), v.end(), pred);
  const size_t removed = static_cast<size_t>(v.end() - kept);
  v.erase(kept, v.end());
  return removed;
}

}  // namespace tavro

#endif  // TAVRO_CORE_CONTIGUOUS_LIST_H_
