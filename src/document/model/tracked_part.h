// TrackedPart: a large modelled part of a WordDocument (the body, the styles), shared
// by the copies of a document until one of them changes it, and marked as touched by
// the one call that hands out mutable access.
// Tested by tests/cpp/document/model/tracked_part_test.cpp.
//
// Documents are copied for every save and for edits that must install all or nothing;
// copying a body of many megabytes for each would cost more than the save itself. So
// the value lives in a copy-on-write box (core/boxed_optional.h): a copy shares it,
// reading is `*`, `->` or get() (const only), and edit() is the only way to a mutable
// reference. edit() clones the value first when another copy still shares it,
// so no copy ever sees another's change, and it marks the part touched. Nothing else
// hands out a mutable reference or iterator, so a part cannot change without the mark.
//
// The mark lets a save keep an untouched part's stored bytes without writing its model.
// A part read from stored bytes holds on to them (shared with the package, so holding
// costs nothing while the package keeps them): a save finds them still in the package
// by identity, with no pass over a body of many megabytes, and by comparison when the
// part was put back with other storage. At its first edit, before the value changes,
// the part records the digest of what the part's writer makes of the value as read, so
// that a save can still keep the stored bytes when an edit came back to a value that
// writes the same. A part built in memory is touched from the start.
//
//   WordDocument copy = document;                 // shares the body: O(1)
//   copy.body->body.items.size();                 // reads, no clone
//   copy.body.edit().body.items.push_back(item);  // clones (shared), marks touched
//
// Thread safety: two threads may each hold a copy and read or edit their own; one
// object must not be used from two threads at once.
#ifndef TAVRO_DOCUMENT_MODEL_TRACKED_PART_H_
#define TAVRO_DOCUMENT_MODEL_TRACKED_PART_H_

#include <optional>
#include <string_view>
#include <utility>

#include "core/boxed_optional.h"
#include "core/shared_bytes.h"
#include "document/model/model_fingerprints.h"

namespace tavro::document {

template <class T>
class TrackedPart {
 public:
  // A part built in memory: touched, and without a record of stored bytes.
  TrackedPart() : TrackedPart(T{}) {}
  TrackedPart(T value) : value_(std::move(value)) {}  // NOLINT: implicit, like T

  // A part read from `stored`: untouched, holding on to those bytes.
  static TrackedPart as_read(T value, SharedBytes stored) {
    TrackedPart part(std::move(value));
    part.touched_ = false;
    part.stored_ = std::move(stored);
    return part;
  }

  // Copies only: a move would leave the box empty, and a part always holds its value.
  TrackedPart(const TrackedPart&) = default;
  TrackedPart& operator=(const TrackedPart&) = default;
  ~TrackedPart() = default;

  // Replaces the value; counts as an edit.
  TrackedPart& operator=(T value) {
    note_edit();
    value_ = std::move(value);
    return *this;
  }

  const T& operator*() const noexcept { return get(); }
  const T* operator->() const noexcept { return &get(); }
  const T& get() const noexcept { return *std::as_const(value_); }

  // The value for changing: cloned first when another copy shares it, and the part is
  // marked touched. Call it only where something changes; reads stay on get().
  T& edit() {
    note_edit();
    return *value_;
  }

  // Whether edit() or a replacement ran since the part was read (always true for a
  // part built in memory).
  bool touched() const noexcept { return touched_; }
  // The bytes the part was read from; absent for a part built in memory.
  const std::optional<SharedBytes>& stored_bytes() const noexcept { return stored_; }
  // Their digest (a pass over them); absent for a part built in memory.
  std::optional<ContentDigest> stored_digest() const {
    if (!stored_) return std::nullopt;
    return digest_bytes(stored_->view());
  }
  // The digest of the writer's output for the value as read, taken at the first edit;
  // absent before it, and when that value did not write.
  const std::optional<ContentDigest>& written_digest() const noexcept { return written_; }
  // Whether the two share one stored value (then they are equal without a comparison).
  bool shares_value_with(const TrackedPart& other) const noexcept { return value_.shares_value_with(other.value_); }

  // Values are compared; whether and how a part was touched does not count.
  friend bool operator==(const TrackedPart& a, const TrackedPart& b) { return a.value_ == b.value_; }
  friend bool operator==(const TrackedPart& a, const T& b) { return a.get() == b; }

 private:
  // The first edit of a part read from stored bytes records what the value as read
  // writes, before anything changes it.
  void note_edit() {
    if (touched_) return;
    touched_ = true;
    if (stored_) written_ = written_digest_of(get());
  }

  BoxedOptional<T> value_;               // never empty; shared copy-on-write by copies
  bool touched_ = true;                  // edited, or built in memory
  std::optional<SharedBytes> stored_;    // the bytes read, when read
  std::optional<ContentDigest> written_;  // of the value as read, written; set at the first edit
};

// Whether a save keeps `stored` (the part's bytes in the package now, absent when the
// package has none) without writing the part: it is untouched and the bytes are still
// the ones it was read from. The same storage answers at once (the part's hold keeps it
// alive and unchanged); other storage is compared byte for byte. No write.
template <class T>
bool keeps_stored_bytes(const TrackedPart<T>& part, std::optional<std::string_view> stored) {
  if (part.touched() || !part.stored_bytes() || !stored) return false;
  const std::string_view read = part.stored_bytes()->view();
  return (read.data() == stored->data() && read.size() == stored->size()) || read == *stored;
}

// The fingerprint of a touched part read from stored bytes, once its first edit took
// the written digest; absent otherwise (the save then reads the stored bytes again).
template <class T>
std::optional<PartFingerprint> edit_fingerprint(const TrackedPart<T>& part) {
  if (!part.stored_bytes() || !part.written_digest()) return std::nullopt;
  return PartFingerprint{*part.stored_digest(), *part.written_digest()};
}

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_TRACKED_PART_H_
