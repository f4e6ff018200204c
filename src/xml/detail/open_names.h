// The reader's stack of open element names: the first kInline in the reader itself,
// the rest of a deeper part on the heap. Tested by tests/cpp/xml/reader_test.cpp.
//
// An open makes some thirty readers a document, most over a fragment or a part's root
// a few levels deep; a stack reserved on the heap by each was a third of the XML
// layer's allocations. Parts nest a dozen levels or so, so nearly every reader keeps
// its names inline and allocates nothing; one that goes deeper moves them to a vector
// once, which grows by doubling up to the reader's depth limit.
#ifndef TAVRO_XML_DETAIL_OPEN_NAMES_H_
#define TAVRO_XML_DETAIL_OPEN_NAMES_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace tavro::xml::detail {

class OpenNames {
 public:
  static constexpr size_t kInline = 16;

  OpenNames() = default;
  explicit OpenNames(std::span<const std::string_view> names) { assign(names); }
  OpenNames(const OpenNames& other) { assign(other.view()); }
  OpenNames& operator=(const OpenNames& other) {
    if (this != &other) assign(other.view());
    return *this;
  }

  std::span<const std::string_view> view() const { return {data(), size_}; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view back() const { return data()[size_ - 1]; }
  void pop_back() { --size_; }
  void push_back(std::string_view name) {
    if (size_ < kInline && heap_.empty()) {
      inline_[size_++] = name;
      return;
    }
    push_back_on_heap(name);
  }

 private:
  const std::string_view* data() const { return heap_.empty() ? inline_.data() : heap_.data(); }
  void assign(std::span<const std::string_view> names) {
    size_ = 0;
    heap_.clear();
    for (const std::string_view name : names) push_back(name);
  }
  // Past the inline names: the heap holds them all from then on (its size is its room,
  // so that empty() tells which holds them).
  void push_back_on_heap(std::string_view name) {
    if (heap_.empty()) {
      heap_.resize(2 * kInline);
      std::copy_n(inline_.begin(), size_, heap_.begin());
    } else if (size_ == heap_.size()) {
      heap_.resize(2 * heap_.size());
    }
    heap_[size_++] = name;
  }

  std::array<std::string_view, kInline> inline_;
  size_t size_ = 0;
  std::vector<std::string_view> heap_;
};

}  // namespace tavro::xml::detail

#endif  // TAVRO_XML_DETAIL_OPEN_NAMES_H_
