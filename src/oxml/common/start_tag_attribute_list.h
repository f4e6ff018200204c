// StartTagAttributes: the kept attributes of one paragraph, run, table, row or cell tag,
// packed into one block. Tested by tests/cpp/oxml/common/start_tag_attribute_list_test.cpp.
//
// Nearly every paragraph and row of a body carries four or five attributes the model
// does not name (w:rsidR, w:rsidRDefault, w14:paraId, w14:textId): held as separate
// name and value strings they were the largest part of the body model. Here one
// allocation holds them all, each as a flag byte, two lengths and the bytes of the
// name and the value; an empty list is one null pointer. The list reads as a sequence
// of ExtraAttributeView (name, value, is_word), in attribute order, and compares by
// content (two lists are equal when they hold the same attributes in the same order).
//
// Building: StartTagAttributes::Builder appends entries into a buffer of its own (on the
// stack up to kInlineBytes, so that a tag keeping nothing, or a little, allocates only
// the block it hands over) and hands over one block of the exact size. Copying copies
// the block; iteration is linear.
//
//   StartTagAttributes list = {{"w:rsidR", "00A1", true}, {"w14:paraId", "1F2E3D4C", false}};
//   for (ExtraAttributeView a : list) writer.attribute(a.name, a.value);
#ifndef TAVRO_OXML_COMMON_START_TAG_ATTRIBUTE_LIST_H_
#define TAVRO_OXML_COMMON_START_TAG_ATTRIBUTE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "oxml/common/retained_child.h"

namespace tavro::oxml {

// One attribute of a StartTagAttributes list: views into the list, valid while it is
// neither changed nor destroyed.
struct ExtraAttributeView {
  std::string_view name;
  std::string_view value;
  bool is_word = false;

  ExtraAttribute to_attribute() const { return ExtraAttribute{name, value, is_word}; }
  friend bool operator==(const ExtraAttributeView&, const ExtraAttributeView&) = default;
  friend std::ostream& operator<<(std::ostream& os, const ExtraAttributeView& a) {
    return os << a.name << '=' << a.value << (a.is_word ? "(w)" : "");
  }
};

class StartTagAttributes {
 public:
  class Builder;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ExtraAttributeView;
    using difference_type = ptrdiff_t;
    using pointer = void;
    using reference = ExtraAttributeView;

    const_iterator() = default;
    // Inline: the writers take every attribute of every tag through these.
    ExtraAttributeView operator*() const {
      size_t name = 0;
      size_t value = 0;
      const unsigned char* p = read_length(read_length(at_ + 1, name), value);
      return ExtraAttributeView{std::string_view(reinterpret_cast<const char*>(p), name),
                                std::string_view(reinterpret_cast<const char*>(p + name), value), at_[0] != 0};
    }
    const_iterator& operator++() {
      size_t name = 0;
      size_t value = 0;
      at_ = read_length(read_length(at_ + 1, name), value) + name + value;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

   private:
    friend class StartTagAttributes;
    friend class Builder;
    explicit const_iterator(const unsigned char* at) : at_(at) {}
    // A length of the block's layout (see below) at `in`, into `n`; the bytes after it.
    // 255 is Builder::kShortLimit, which is declared below.
    static const unsigned char* read_length(const unsigned char* in, size_t& n) {
      if (*in != 255) {
        n = *in;
        return in + 1;
      }
      uint32_t wide;
      std::memcpy(&wide, in + 1, sizeof wide);
      n = wide;
      return in + 1 + sizeof wide;
    }
    const unsigned char* at_ = nullptr;
  };
  using iterator = const_iterator;
  using value_type = ExtraAttributeView;

  StartTagAttributes() noexcept = default;
  StartTagAttributes(std::initializer_list<ExtraAttribute> attributes);  // NOLINT: as a vector's
  explicit StartTagAttributes(std::span<const ExtraAttribute> attributes);
  StartTagAttributes(const StartTagAttributes& other);
  StartTagAttributes(StartTagAttributes&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~StartTagAttributes();
  StartTagAttributes& operator=(const StartTagAttributes& other);
  StartTagAttributes& operator=(StartTagAttributes&& other) noexcept;

  size_t size() const noexcept;
  bool empty() const noexcept { return block_ == nullptr; }
  void clear() noexcept;
  const_iterator begin() const noexcept;
  const_iterator end() const noexcept;

  // Removes the attributes for which `pred(const ExtraAttribute&)` holds; O(size).
  template <class Pred>
  size_t remove_if(Pred pred) {
    std::vector<ExtraAttribute> kept;
    size_t removed = 0;
    for (ExtraAttributeView a : *this) {
      ExtraAttribute full = a.to_attribute();
      if (pred(static_cast<const ExtraAttribute&>(full))) {
        ++removed;
      } else {
        kept.push_back(std::move(full));
      }
    }
    if (removed != 0) *this = StartTagAttributes(kept);
    return removed;
  }

  std::vector<ExtraAttribute> to_vector() const;

  // The list's bytes as they lie (empty for an empty list), for restamped: a copy of them
  // lays out a list of the same names, flags and value lengths.
  std::span<const unsigned char> layout() const noexcept {
    if (block_ == nullptr) return {};
    return {reinterpret_cast<const unsigned char*>(block_), sizeof(Head) + block_->bytes};
  }
  // Where each entry's value starts in layout(), in order, appended to `out`.
  template <class Out>
  void value_offsets(Out& out) const {
    const unsigned char* base = reinterpret_cast<const unsigned char*>(block_);
    for (const_iterator at = begin(); at != end(); ++at)
      out.push_back(static_cast<size_t>(reinterpret_cast<const unsigned char*>((*at).value.data()) - base));
  }

  // The list `layout` (another list's layout()) lays out, with the value of entry i,
  // which starts at value_at[i] there, replaced by value(i), exactly as long: the list
  // of a tag with the names of the one that list was read from, at the same places,
  // values of the same lengths, read in a scope that takes the same names for Word's.
  // One block, copied, and a copy of each value.
  template <class Offsets, class Value>
  static StartTagAttributes restamped(std::span<const unsigned char> layout, const Offsets& value_at, Value&& value);

  friend bool operator==(const StartTagAttributes& a, const StartTagAttributes& b) noexcept;
  friend bool operator==(const StartTagAttributes& a, const std::vector<ExtraAttribute>& b);

 private:
  // The block: the entry count, the bytes of the entries, then the entries (a flag byte,
  // the name's and the value's length, each one byte below 255 or 255 and four bytes,
  // then the name and the value).
  struct Head {
    uint32_t count;
    uint32_t bytes;
  };
  const unsigned char* entries() const noexcept { return reinterpret_cast<const unsigned char*>(block_ + 1); }
  // A block holding a copy of `layout`.
  static void* allocate_like(std::span<const unsigned char> layout);

  Head* block_ = nullptr;
};

// Appends attributes, expecting about `bytes` of names and values in `count_hint`
// entries (a hint for the first growth past the inline buffer). Allocates nothing until
// the entries outgrow the inline buffer; finish allocates the kept block only.
class StartTagAttributes::Builder {
 public:
  static constexpr size_t kInlineBytes = 512;
  // Lengths below this take one byte (see the block's layout).
  static constexpr size_t kShortLimit = 255;

  explicit Builder(size_t bytes, size_t count_hint);
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() {
    if (on_heap()) std::free(block_);
  }

  // Inline for the common entry (a name and a value shorter than 255 bytes that fit the
  // room left), which is written in place; any other takes the general path.
  void add(std::string_view name, std::string_view value, bool is_word) {
    const size_t bytes = 3 + name.size() + value.size();
    if (name.size() >= kShortLimit || value.size() >= kShortLimit || used_ + bytes > capacity_) {
      add_any(name, value, is_word);
      return;
    }
    unsigned char* out = block_ + sizeof(Head) + used_;
    out[0] = is_word ? 1 : 0;
    out[1] = static_cast<unsigned char>(name.size());
    out[2] = static_cast<unsigned char>(value.size());
    copy_short(out + 3, name);
    copy_short(out + 3 + name.size(), value);
    used_ += bytes;
    ++count_;
  }
  size_t size() const noexcept { return count_; }
  // The entries added so far (valid until the next add).
  StartTagAttributes::const_iterator begin() const noexcept;
  StartTagAttributes::const_iterator end() const noexcept;
  StartTagAttributes finish();

 private:
  // Names and values are a few bytes long (w:rsidR, 00A1B2C3): copied by two moves of a
  // fixed size that may overlap, in place, rather than by a call per byte string.
  friend class StartTagAttributes;  // restamped copies values as add does
  static void copy_short(unsigned char* out, std::string_view bytes) {
    const char* in = bytes.data();
    const size_t n = bytes.size();
    if (n > 16) {
      std::memcpy(out, in, n);
    } else if (n >= 8) {
      std::memcpy(out, in, 8);
      std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(out, in, 4);
      std::memcpy(out + n - 4, in + n - 4, 4);
    } else {
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(in[i]);
    }
  }
  void add_any(std::string_view name, std::string_view value, bool is_word);
  void reserve(size_t more);
  bool on_heap() const noexcept { return block_ != inline_; }
  void reset() noexcept;

  alignas(Head) unsigned char inline_[sizeof(Head) + kInlineBytes];  // the buffer until it is outgrown
  unsigned char* block_ = inline_;  // a Head's room, then the entries
  size_t used_ = 0;                 // bytes of entries written
  size_t capacity_ = kInlineBytes;  // bytes of entries the buffer has room for
  size_t hint_ = 0;                 // bytes of entries expected
  uint32_t count_ = 0;
};

template <class Offsets, class Value>
StartTagAttributes StartTagAttributes::restamped(std::span<const unsigned char> layout, const Offsets& value_at,
                                                 Value&& value) {
  StartTagAttributes out;
  if (layout.empty()) return out;
  auto* block = static_cast<unsigned char*>(allocate_like(layout));
  for (size_t i = 0; i < value_at.size(); ++i) Builder::copy_short(block + value_at[i], value(i));
  out.block_ = reinterpret_cast<Head*>(block);
  return out;
}

// Removes the attributes for which `pred` holds, as std::erase_if does for a vector.
template <class Pred>
size_t erase_if(StartTagAttributes& list, Pred pred) {
  return list.remove_if(std::move(pred));
}

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_START_TAG_ATTRIBUTE_LIST_H_
