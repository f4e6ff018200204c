// TrackedPart: a large modelled part of a WordDocument (the body, the styles), shared
// by the copies of a document until one of them changes it, and marked as touched by
// the one call that hands out mutable access.
// Tested by tests/cpp/document/model/tracked_part_test.cpp.
//
// Documents are copied for every save and for edits that must install all or nothing;
// copying a body of many megabytes for each would cost more than the save itself. So
// the value lives in one immutable block with an atomic reference count: a copy shares
// it, reading is `*`, `->` or get() (const only), and edit() is the only way to a
// mutable reference. edit() clones the block first when another copy still shares it,
// so no copy ever sees another's change, and it marks the part touched. Nothing else
// hands out a mutable reference or iterator, so a part cannot change without the mark.
//
// The mark lets a save keep an untouched part's stored bytes without writing its model.
// A part read from stored bytes remembers their digest; at its first edit, before the
// value changes, it records the digest of what the part's writer makes of the value as
// read, so that a save can still keep the stored bytes when an edit came back to a
// value that writes the same. A part built in memory is touched from the start.
//
//   WordDocument copy = document;                 // shares the body: O(1)
//   copy.body->body.items.size();                 // reads, no clone
//   copy.body.edit().body.items.push_back(item);  // clones (shared), marks touched
//
// Thread safety: two threads may each hold a copy and read or edit their own; one
// object must not be used from two threads at once.
#ifndef TAVRO_DOCUMENT_MODEL_TRACKED_PART_H_
#define TAVRO_DOCUMENT_MODEL_TRACKED_PART_H_

#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "document/model/model_fingerprints.h"

namespace tavro::document {

template <class T>
class TrackedPart {
 public:
  // A part built in memory: touched, and without a record of stored bytes.
  TrackedPart() : TrackedPart(T{}) {}
  TrackedPart(T value) : block_(new Block(std::move(value))) {}  // NOLINT: implicit, like T

  // A part read from `stored`: untouched, remembering the digest of those bytes.
  static TrackedPart as_read(T value, std::string_view stored) {
    TrackedPart part(std::move(value));
    part.touched_ = false;
    part.stored_ = digest_bytes(stored);
    return part;
  }

  TrackedPart(const TrackedPart& other) noexcept
      : block_(other.block_), touched_(other.touched_), stored_(other.stored_), written_(other.written_) {
    block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  TrackedPart& operator=(const TrackedPart& other) noexcept {
    TrackedPart copy(other);
    swap(copy);
    return *this;
  }
  ~TrackedPart() { release(block_); }

  // Replaces the value; counts as an edit.
  TrackedPart& operator=(T value) {
    note_edit();
    if (unique()) {
      block_->value = std::move(value);
    } else {
      Block* fresh = new Block(std::move(value));
      release(block_);
      block_ = fresh;
    }
    return *this;
  }

  const T& operator*() const noexcept { return block_->value; }
  const T* operator->() const noexcept { return &block_->value; }
  const T& get() const noexcept { return block_->value; }

  // The value for changing: cloned first when another copy shares it, and the part is
  // marked touched. Call it only where something changes; reads stay on get().
  T& edit() {
    note_edit();
    if (!unique()) {
      Block* fresh = new Block(block_->value);
      release(block_);
      block_ = fresh;
    }
    return block_->value;
  }

  // Whether edit() or a replacement ran since the part was read (always true for a
  // part built in memory).
  bool touched() const noexcept { return touched_; }
  // The digest of the bytes the part was read from; absent for a part built in memory.
  const std::optional<ContentDigest>& stored_digest() const noexcept { return stored_; }
  // The digest of the writer's output for the value as read, taken at the first edit;
  // absent before it, and when that value did not write.
  const std::optional<ContentDigest>& written_digest() const noexcept { return written_; }
  // Whether the two share one stored value (then they are equal without a comparison).
  bool shares_value_with(const TrackedPart& other) const noexcept { return block_ == other.block_; }

  // Values are compared; whether and how a part was touched does not count.
  friend bool operator==(const TrackedPart& a, const TrackedPart& b) {
    return a.block_ == b.block_ || a.block_->value == b.block_->value;
  }
  friend bool operator==(const TrackedPart& a, const T& b) { return a.block_->value == b; }

 private:
  struct Block {
    explicit Block(T v) : value(std::move(v)) {}
    std::atomic<size_t> refs{1};  // copies sharing this block
    T value;
  };

  // The acquire pairs with the release of another copy's last reference, so that its
  // reads of the value are finished before this one writes to it.
  bool unique() const noexcept { return block_->refs.load(std::memory_order_acquire) == 1; }

  static void release(Block* block) noexcept {
    if (block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
  }

  void swap(TrackedPart& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(touched_, other.touched_);
    std::swap(stored_, other.stored_);
    std::swap(written_, other.written_);
  }

  // The first edit of a part read from stored bytes records what the value as read
  // writes, before anything changes it.
  void note_edit() {
    if (touched_) return;
    touched_ = true;
    if (stored_) written_ = written_digest_of(block_->value);
  }

  Block* block_;                         // never null
  bool touched_ = true;                  // edited, or built in memory
  std::optional<ContentDigest> stored_;  // of the bytes read, when read
  std::optional<ContentDigest> written_;  // of the value as read, written; set at the first edit
};

// Whether a save keeps `stored` (the part's bytes in the package now, absent when the
// package has none) without writing the part: it is untouched and the bytes are still
// the ones it was read from. Linear in the bytes; no write.
template <class T>
bool keeps_stored_bytes(const TrackedPart<T>& part, std::optional<std::string_view> stored) {
  return !part.touched() && part.stored_digest() && stored && digest_bytes(*stored) == *part.stored_digest();
}

// The fingerprint of a touched part read from stored bytes, once its first edit took
// the written digest; absent otherwise (the save then reads the stored bytes again).
template <class T>
std::optional<PartFingerprint> edit_fingerprint(const TrackedPart<T>& part) {
  if (!part.stored_digest() || !part.written_digest()) return std::nullopt;
  return PartFingerprint{*part.stored_digest(), *part.written_digest()};
}

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_TRACKED_PART_H_
