// SharedBytes: an immutable run of bytes on the heap, shared by reference count between
// copies, with the conversions that let it stand where a std::string of bytes stood;
// GrowableBytes: a realloc-grown buffer whose bytes a SharedBytes takes over.
// Tested by tests/cpp/core/shared_bytes_test.cpp.
//
// A package holds every part's bytes, and whole documents (package included) are copied
// for saving and edits: with the bytes held as plain strings, each copy duplicated every
// part, megabytes for a large main part. Copying a SharedBytes costs an atomic increment
// and never allocates; the bytes themselves are never written through a shared value.
// Changing them goes through `mutable_bytes()`, which first makes the bytes this value's
// own (a copy when another value shares them), so a change never shows through another
// copy. The count is atomic: two threads may each hold, read and change their own copy.
//
//   SharedBytes part = std::move(xml);     // takes the string over, no copy
//   SharedBytes copy = part;               // shares the bytes
//   std::string_view v = part;             // a view, valid while a value holding them lives
//   copy.mutable_bytes() += "<!-- -->";    // copy gets its own bytes first
//
// Views (and the reference `mutable_bytes()` returns) point into storage that every copy
// shares: a view stays valid while any value holding those bytes lives; a reference from
// `mutable_bytes()` must not be written through after the value was copied (take it again).
// Empty bytes hold no storage at all. Comparing compares the bytes, O(1) when both values
// share them.
#ifndef TAVRO_CORE_SHARED_BYTES_H_
#define TAVRO_CORE_SHARED_BYTES_H_

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace tavro {

// A byte buffer from std::malloc, grown and shrunk with std::realloc, for a producer that
// does not know its final size (inflate): realloc extends a buffer in place or remaps
// its pages where it can, so the steps need neither a copy nor a freed buffer of every
// intermediate size, and the last step can trim the buffer to exactly what was kept.
// New bytes are left uninitialised. Its bytes become a SharedBytes without a copy.
class GrowableBytes {
 public:
  GrowableBytes() noexcept = default;
  GrowableBytes(GrowableBytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  GrowableBytes& operator=(GrowableBytes&& other) noexcept {
    if (this != &other) {
      clear();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~GrowableBytes() { clear(); }

  // Makes the buffer `size` bytes long, keeping the bytes below the old and the new size.
  // False when memory runs out; the buffer is then unchanged. Size 0 frees it.
  [[nodiscard]] bool resize(size_t size) noexcept;
  void clear() noexcept;

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  std::string_view view() const noexcept { return {data_, size_}; }

 private:
  friend class SharedBytes;
  char* data_ = nullptr;  // from std::malloc/std::realloc; null when empty
  size_t size_ = 0;
};

class SharedBytes {
 public:
  SharedBytes() noexcept = default;
  // Takes the string over (a moved-in string is not copied).
  SharedBytes(std::string bytes)  // NOLINT: converts like the string it replaces
      : block_(bytes.empty() ? nullptr : new Block(std::move(bytes))) {}
  SharedBytes(const char* bytes) : SharedBytes(std::string(bytes)) {}  // NOLINT
  explicit SharedBytes(std::string_view bytes) : SharedBytes(std::string(bytes)) {}
  // Takes the buffer over, leaving it empty (no copy).
  explicit SharedBytes(GrowableBytes&& bytes);
  SharedBytes(const SharedBytes& other) noexcept : block_(other.block_) { retain(); }
  SharedBytes(SharedBytes&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~SharedBytes() { release(block_); }

  SharedBytes& operator=(const SharedBytes& other) noexcept {
    if (block_ == other.block_) return *this;
    Block* old = std::exchange(block_, other.block_);
    retain();
    release(old);
    return *this;
  }
  SharedBytes& operator=(SharedBytes&& other) noexcept {
    if (this != &other) release(std::exchange(block_, std::exchange(other.block_, nullptr)));
    return *this;
  }

  std::string_view view() const noexcept { return block_ ? block_->view() : std::string_view(); }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: reads like a string
  const char* data() const noexcept { return view().data(); }
  size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }
  std::string_view::const_iterator begin() const noexcept { return view().begin(); }
  std::string_view::const_iterator end() const noexcept { return view().end(); }

  // The bytes as a string this value alone holds, to change in place: shared bytes are
  // copied first. Costs one atomic load when they are not shared.
  std::string& mutable_bytes();
  // The bytes as a std::string, leaving this value empty: moved out when nobody else
  // holds them, else copied.
  std::string release_bytes();

  // Whether both values hold the very same storage (two empty ones do too): what a copy
  // leaves. For tests and fast paths.
  bool shares_bytes_with(const SharedBytes& other) const noexcept { return block_ == other.block_; }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) noexcept {
    return a.block_ == b.block_ || a.view() == b.view();
  }
  friend bool operator==(const SharedBytes& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const SharedBytes& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const SharedBytes& a, const char* b) noexcept { return a.view() == b; }

 private:
  // The bytes sit in `bytes`, or in `taken` when a GrowableBytes was taken over.
  struct Block {
    explicit Block(std::string b) : bytes(std::move(b)) {}
    explicit Block(GrowableBytes&& b) : taken(std::move(b)) {}
    std::string_view view() const noexcept { return taken.data() ? taken.view() : std::string_view(bytes); }
    // Moves the bytes into `bytes`, for a change in place.
    std::string& as_string();
    std::atomic<size_t> refs{1};  // the values holding this block
    std::string bytes;
    GrowableBytes taken;
  };

  void retain() const noexcept {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Block* block) noexcept {
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
  }

  Block* block_ = nullptr;
};

// Prints the bytes as they are (for test output).
std::ostream& operator<<(std::ostream& os, const SharedBytes& bytes);

}  // namespace tavro

#endif  // TAVRO_CORE_SHARED_BYTES_H_
