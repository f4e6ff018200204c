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

  std::span<const std::string_view> view() const { return {data_, size_}; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view back() const { return data_[size_ - 1]; }
  void pop_back() { --size_; }
  void push_back(std::string_view name) {
    if (size_ == room_) [[unlikely]]
      grow();
    data_[size_++] = name;
  }

 private:
  void assign(std::span<const std::string_view> names) {
    size_ = 0;
    for (const std::string_view name : names) push_back(name);
  }
  // The names move to the heap when the inline ones are full, and stay there.
  void grow() {
    heap_.resize(2 * room_);
    if (data_ == inline_.data()) std::copy_n(inline_.begin(), size_, heap_.begin());
    data_ = heap_.data();
    room_ = heap_.size();
  }

  std::array<std::string_view, kInline> inline_;
  std::string_view* data_ = inline_.data();  // inline_ or the heap's names
  size_t size_ = 0;
  size_t room_ = kInline;  // names data_ has room for
  std::vector<std::string_view> heap_;
};

}  // namespace tavro::xml::detail

#endif  // TAVRO_XML_DETAIL_OPEN_NAMES_H_
