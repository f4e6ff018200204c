// KeptText: the text of an element kept as read (a style's w:pPr or w:rPr, a table
// style override), immutable and shared by reference count between copies.
// Tested by tests/cpp/oxml/styles/kept_text_test.cpp.
//
// A styles part keeps thousands of such texts, and many are alike: properties written
// alike in one part share their reading, and then their text; an override keeps its text
// for the writer and again as the text its reading stands for. One block holds the
// count and the bytes, so a text costs one allocation however often it is held, and
// copying one costs an atomic increment. The bytes are never written through a shared
// value; a new text is a new value.
//
//   KeptText text("<w:rPr><w:b/></w:rPr>");  // one block
//   KeptText same = text;                    // shares it
//   std::string_view v = same;               // valid while a value holding it lives
//
// Comparing compares the bytes, O(1) when both values share them. Empty text holds no
// block at all.
#ifndef TAVRO_OXML_STYLES_KEPT_TEXT_H_
#define TAVRO_OXML_STYLES_KEPT_TEXT_H_

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavro::oxml {

class KeptText {
 public:
  KeptText() noexcept = default;
  explicit KeptText(std::string_view text);
  KeptText(const std::string& text) : KeptText(std::string_view(text)) {}  // NOLINT: stands where a string stood
  KeptText(const char* text) : KeptText(std::string_view(text)) {}         // NOLINT
  KeptText(const KeptText& other) noexcept : block_(other.block_) { retain(); }
  KeptText(KeptText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~KeptText() { release(block_); }

  KeptText& operator=(const KeptText& other) noexcept {
    if (block_ == other.block_) return *this;
    Block* old = std::exchange(block_, other.block_);
    retain();
    release(old);
    return *this;
  }
  KeptText& operator=(KeptText&& other) noexcept {
    if (this != &other) release(std::exchange(block_, std::exchange(other.block_, nullptr)));
    return *this;
  }

  // The text `fill(char* room)` writes into room for `capacity` bytes, which gives the
  // bytes it wrote (at most `capacity`), or none to give up: then no text is made.
  template <class Fill>
  static std::optional<KeptText> build(size_t capacity, Fill&& fill) {
    if (capacity == 0) return KeptText();
    KeptText out;
    out.block_ = allocate(capacity);
    const std::optional<size_t> written = fill(out.block_->bytes());
    if (!written) return std::nullopt;
    out.block_->size = *written;
    if (*written == 0) out = KeptText();
    return out;
  }

  std::string_view view() const noexcept {
    return block_ ? std::string_view(block_->bytes(), block_->size) : std::string_view();
  }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: reads like a string
  const char* data() const noexcept { return view().data(); }
  size_t size() const noexcept { return block_ ? block_->size : 0; }
  bool empty() const noexcept { return size() == 0; }

  // Whether both values hold the very same block (two empty ones do too).
  bool shares_text_with(const KeptText& other) const noexcept { return block_ == other.block_; }

  friend bool operator==(const KeptText& a, const KeptText& b) noexcept {
    return a.block_ == b.block_ || a.view() == b.view();
  }
  friend bool operator==(const KeptText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const KeptText& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const KeptText& a, const char* b) noexcept { return a.view() == b; }

 private:
  // The bytes follow the header in the same allocation.
  struct Block {
    std::atomic<size_t> refs{1};
    size_t size = 0;
    char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
  };

  static Block* allocate(size_t capacity);
  void retain() const noexcept {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Block* block) noexcept {
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) free_block(block);
  }
  static void free_block(Block* block) noexcept;

  Block* block_ = nullptr;
};

// Prints the text as it is (for test output).
std::ostream& operator<<(std::ostream& os, const KeptText& text);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_STYLES_KEPT_TEXT_H_
