// CompactString: an owned string of bytes in 16 bytes, held inline up to 15 bytes.
// Tested by tests/cpp/core/compact_string_test.cpp.
//
// The model keeps hundreds of thousands of short names and values (the attributes of
// paragraph, run, row and cell tags: "w14:paraId", "w:rsidR", eight hex digits). A
// std::string is 32 bytes for them; a CompactString is 16, and allocates only past 15
// bytes. It reads like a std::string_view (it converts to one) and compares with
// strings, views and literals; it is a value: copies are deep, comparison is by bytes.
// Sizes are bounded by 2^32 - 1 bytes.
//
//   CompactString name = "w14:paraId";   // inline, no allocation
//   if (name == "w14:paraId") writer.attribute(name, value);
#ifndef TAVRO_CORE_COMPACT_STRING_H_
#define TAVRO_CORE_COMPACT_STRING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tavro {

class CompactString {
 public:
  static constexpr size_t kInlineCapacity = 15;

  CompactString() noexcept { set_inline_size(0); }
  CompactString(std::string_view text) { assign_fresh(text); }  // NOLINT: converts like a string
  CompactString(const char* text) : CompactString(std::string_view(text)) {}  // NOLINT
  CompactString(const std::string& text) : CompactString(std::string_view(text)) {}  // NOLINT
  CompactString(const CompactString& other) { assign_fresh(other.view()); }
  CompactString(CompactString&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_inline_size(0);
  }
  ~CompactString() { release(); }

  CompactString& operator=(const CompactString& other) {
    if (this != &other) *this = other.view();
    return *this;
  }
  CompactString& operator=(CompactString&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.set_inline_size(0);
    }
    return *this;
  }
  CompactString& operator=(std::string_view text) {
    CompactString fresh(text);  // `text` may view this string
    *this = std::move(fresh);
    return *this;
  }
  CompactString& operator=(const char* text) { return *this = std::string_view(text); }
  CompactString& operator=(const std::string& text) { return *this = std::string_view(text); }

  const char* data() const noexcept { return is_heap() ? heap_pointer() : bytes_; }
  size_t size() const noexcept { return is_heap() ? heap_size() : kInlineCapacity - tag(); }
  size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](size_t i) const noexcept { return data()[i]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }

  // The std::string_view queries, on the bytes held.
  size_t find(char c, size_t pos = 0) const noexcept { return view().find(c, pos); }
  size_t find(std::string_view s, size_t pos = 0) const noexcept { return view().find(s, pos); }
  size_t rfind(char c, size_t pos = std::string_view::npos) const noexcept { return view().rfind(c, pos); }
  bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
  bool starts_with(char c) const noexcept { return view().starts_with(c); }
  bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
  std::string_view substr(size_t pos, size_t n = std::string_view::npos) const { return view().substr(pos, n); }
  int compare(std::string_view s) const noexcept { return view().compare(s); }

  friend bool operator==(const CompactString& a, const CompactString& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const CompactString& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactString& a, const char* b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactString& a, const std::string& b) noexcept { return a.view() == b; }
  friend auto operator<=>(const CompactString& a, const CompactString& b) noexcept { return a.view() <=> b.view(); }
  friend std::ostream& operator<<(std::ostream& os, const CompactString& s) { return os << s.view(); }

 private:
  // bytes_[15] is the tag: 15 - size for an inline string (so a full one ends in 0), or
  // kHeapTag with a pointer in bytes_[0..7] and the size in bytes_[8..11].
  static constexpr unsigned char kHeapTag = 0x80;

  unsigned char tag() const noexcept { return static_cast<unsigned char>(bytes_[kInlineCapacity]); }
  bool is_heap() const noexcept { return tag() == kHeapTag; }
  void set_inline_size(size_t n) noexcept { bytes_[kInlineCapacity] = static_cast<char>(kInlineCapacity - n); }
  char* heap_pointer() const noexcept {
    char* p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  size_t heap_size() const noexcept {
    uint32_t n;
    std::memcpy(&n, bytes_ + sizeof(char*), sizeof n);
    return n;
  }

  void assign_fresh(std::string_view text) {
    if (text.size() <= kInlineCapacity) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
      set_inline_size(text.size());
      return;
    }
    if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("CompactString");
    char* p = new char[text.size()];
    std::memcpy(p, text.data(), text.size());
    const auto n = static_cast<uint32_t>(text.size());
    std::memcpy(bytes_, &p, sizeof p);
    std::memcpy(bytes_ + sizeof p, &n, sizeof n);
    bytes_[kInlineCapacity] = static_cast<char>(kHeapTag);
  }
  void release() noexcept {
    if (is_heap()) delete[] heap_pointer();
  }

  alignas(8) char bytes_[16];
};

static_assert(sizeof(CompactString) == 16);

}  // namespace tavro

#endif  // TAVRO_CORE_COMPACT_STRING_H_
