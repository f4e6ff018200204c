// BoxedOptional<T>: an optional T kept on the heap and shared copy-on-write, with the
// value semantics and the interface of std::optional<T> that the model uses.
// Tested by tests/cpp/core/boxed_optional_test.cpp.
//
// Model items hold large, often absent members (the properties of a paragraph, run,
// table, cell or content control are kilobytes each). Held in a std::optional, each item
// pays for them whether they are present or not, and a variant of items pays for its
// largest alternative: a body of plain paragraphs took about 12 KB a paragraph. A
// BoxedOptional costs one pointer when empty and one allocation when present.
//
// Copies share one immutable T: copying a box (or a whole document of them) costs a
// reference count increment, and readers may hand the same properties to every item
// that wrote them alike. The model stays a plain value all the same: any non-const
// access (`*`, `->`, `value()`, `emplace`, assigning a T, moving the T out) first makes
// the value this box's own when another box shares it, so a change never shows through
// another copy. Comparing compares the Ts (two empty ones are equal, an empty one equals
// no T), and is O(1) when both share one T. The count is atomic: two threads may each
// hold, read and change their own copy.
//
//   BoxedOptional<CT_PPr> properties;   // empty: one pointer
//   properties.emplace().justification = ...;
//   BoxedOptional<CT_PPr> copy = properties;  // shares the CT_PPr
//   copy->justification = ...;                // copy gets its own CT_PPr first
//
// The one hazard: a `T&` (or `T*`) taken from a box is a reference into storage that a
// later copy of the box shares. Writing through it after the box (or an item holding it)
// was copied changes the copy too. Take the reference again after copying:
//
//   CT_PPr& ppr = *p.properties;
//   CT_P saved = p;            // saved.properties shares the CT_PPr
//   ppr.justification = ...;   // WRONG: saved changes as well
//   p.properties->justification = ...;  // right: p's box is made its own first
//
// Cost: copying and moving are O(1) and never allocate; the first non-const access to a
// shared value copies the T once. Non-const access to a value nobody shares costs one
// atomic load.
#ifndef TAVRO_CORE_BOXED_OPTIONAL_H_
#define TAVRO_CORE_BOXED_OPTIONAL_H_

#include <atomic>
#include <cstddef>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/block_store.h"

namespace tavro {

template <class T>
class BoxedOptional {
 public:
  using value_type = T;

  BoxedOptional() noexcept = default;
  BoxedOptional(std::nullopt_t) noexcept {}  // NOLINT: converts like std::optional
  BoxedOptional(const T& value) : block_(make_block(value)) {}  // NOLINT
  BoxedOptional(T&& value) : block_(make_block(std::move(value))) {}  // NOLINT
  BoxedOptional(const BoxedOptional& other) noexcept : block_(other.block_) { retain(); }
  BoxedOptional(BoxedOptional&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~BoxedOptional() { release(); }

  BoxedOptional& operator=(const BoxedOptional& other) noexcept {
    if (block_ == other.block_) return *this;
    Block* old = std::exchange(block_, other.block_);
    retain();
    release(old);
    return *this;
  }
  BoxedOptional& operator=(BoxedOptional&& other) noexcept {
    if (this != &other) release(std::exchange(block_, std::exchange(other.block_, nullptr)));
    return *this;
  }
  BoxedOptional& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, BoxedOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> && std::is_constructible_v<T, U &&> &&
             std::is_assignable_v<T&, U &&>)
  BoxedOptional& operator=(U&& value) {
    if (block_ && unique()) {
      block_->value = std::forward<U>(value);
    } else {
      // A shared value is left to its other owners, not copied only to be overwritten.
      Block* fresh = make_block(std::forward<U>(value));
      release(std::exchange(block_, fresh));
    }
    return *this;
  }

  bool has_value() const noexcept { return block_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }

  // The held T; the optional must hold one (checked by value()). The non-const forms
  // make the value this box's own first.
  T& operator*() & { return own()->value; }
  const T& operator*() const& { return block_->value; }
  T&& operator*() && { return std::move(own()->value); }
  T* operator->() { return block_ ? &own()->value : nullptr; }
  const T* operator->() const { return block_ ? &block_->value : nullptr; }

  T& value() & { return checked_own()->value; }
  const T& value() const& { return checked()->value; }
  T&& value() && { return std::move(checked_own()->value); }

  template <class U>
  T value_or(U&& fallback) const& {
    return block_ ? block_->value : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    Block* fresh = make_block(std::forward<Args>(args)...);
    release(std::exchange(block_, fresh));
    return block_->value;
  }
  void reset() noexcept { release(std::exchange(block_, nullptr)); }
  void swap(BoxedOptional& other) noexcept { std::swap(block_, other.block_); }

  // Whether `other` holds the very same T as this one (both empty counts too): what a
  // copy, or a reader that shares equal values, leaves. For tests and fast paths.
  bool shares_value_with(const BoxedOptional& other) const noexcept { return block_ == other.block_; }

  friend bool operator==(const BoxedOptional& a, const BoxedOptional& b) {
    if (a.block_ == b.block_) return true;
    if (!a.block_ || !b.block_) return false;
    return static_cast<bool>(a.block_->value == b.block_->value);
  }
  friend bool operator==(const BoxedOptional& a, std::nullopt_t) noexcept { return !a.block_; }
  friend bool operator==(const BoxedOptional& a, const T& b) {
    return a.block_ && static_cast<bool>(a.block_->value == b);
  }

 private:
  struct Block {
    template <class... Args>
    explicit Block(Args&&... args) : value(std::forward<Args>(args)...) {}
    std::atomic<size_t> refs{1};  // the boxes holding this block
    T value;
  };

  // Blocks are model blocks: made in a store while a part is read.
  template <class... Args>
  static Block* make_block(Args&&... args) {
    static_assert(alignof(Block) <= kBlockAlignment);
    void* raw = allocate_block(sizeof(Block));
    try {
      return ::new (raw) Block(std::forward<Args>(args)...);
    } catch (...) {
      free_block(raw);
      throw;
    }
  }
  static void destroy_block(Block* block) noexcept {
    block->~Block();
    free_block(block);
  }

  bool unique() const noexcept { return block_->refs.load(std::memory_order_acquire) == 1; }

  void retain() const noexcept {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Block* block) noexcept {
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy_block(block);
  }
  void release() noexcept { release(block_); }

  // The block, made this box's own: a shared one is copied and the copy kept. The box
  // must hold a value.
  Block* own() {
    if (!unique()) {
      Block* fresh = make_block(static_cast<const T&>(block_->value));
      release(std::exchange(block_, fresh));
    }
    return block_;
  }
  Block* checked() const {
    if (!block_) throw std::bad_optional_access();
    return block_;
  }
  Block* checked_own() {
    checked();
    return own();
  }

  Block* block_ = nullptr;
};

}  // namespace tavro

#endif  // TAVRO_CORE_BOXED_OPTIONAL_H_
