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
// Writing a body of many megabytes for that digest costs a third of an edit and save,
// and the most common edit, appending blocks at the end, can never come back to the
// value as read. So append_item() appends to the part's item list (AppendableItems)
// without taking the digest: while nothing else changed since the read, the part
// knows its value is the value as read with appended_since_read() items more, which is
// all a save needs (write_dirty_parts.h). Any other edit first takes the digest of the
// value as read, found by setting the appended items aside for the write.
//
//   WordDocument copy = document;                 // shares the body: O(1)
//   copy.body->body.items.size();                 // reads, no clone
//   copy.body.edit().body.items.push_back(item);  // clones (shared), marks touched
//
// Thread safety: two threads may each hold a copy and read or edit their own; one
// object must not be used from two threads at once.
#ifndef TAVRO_DOCUMENT_MODEL_TRACKED_PART_H_
#define TAVRO_DOCUMENT_MODEL_TRACKED_PART_H_

#include <cassert>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/boxed_optional.h"
#include "core/shared_bytes.h"
#include "document/model/model_fingerprints.h"
#include "oxml/body/document_part.h"

namespace tavro::document {

// The list a TrackedPart can grow at its end through append_item(): the body's blocks,
// and of those only the kinds that always write an element of their own (a paragraph,
// a table), on which a save relies (write_dirty_parts.cpp).
template <class T>
struct AppendableItems {
  static constexpr bool kAppends = false;
};
template <>
struct AppendableItems<oxml::DocumentBody> {
  static constexpr bool kAppends = true;
  static std::vector<oxml::BodyItem>& of(oxml::DocumentBody& value) { return value.body.items; }
  template <class Item>
  static constexpr bool kTakes = std::is_same_v<Item, oxml::CT_P> || std::is_same_v<Item, oxml::CT_Tbl>;
};

template <class T>
class TrackedPart {
 public:
  // A part built in memory: touched, and without a record of stored bytes.
  TrackedPart() : TrackedPart(T{}) {}
  TrackedPart(T value) : value_(std::move(value)) {}  // NOLINT: implicit, like T

  // A part read from `stored`: untouched, holding on to those bytes.
  static TrackedPart as_read(T&& value, SharedBytes stored) {
    return TrackedPart(std::move(value), std::move(stored));
  }
  static TrackedPart as_read(const T& value, SharedBytes stored) { return as_read(T(value), std::move(stored)); }
  // The same for a value already boxed (it must hold one), which the part then shares
  // with whatever else holds the box: a model memo's kept model, say. Since edit()
  // clones a shared value, the part still never sees another holder's change, nor they
  // its own.
  static TrackedPart as_read(BoxedOptional<T>&& value, SharedBytes stored) {
    return TrackedPart(std::move(value), std::move(stored));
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

  // Appends `item` to the value's item list; an edit like edit(). Constant time while
  // only appends changed the part since it was read: no digest is taken then.
  template <class Item>
  void append_item(Item&& item) {
    static_assert(AppendableItems<T>::template kTakes<std::remove_cvref_t<Item>>);
    if (touched_ && appended_ == 0) {
      edit();
      AppendableItems<T>::of(*value_).push_back(std::forward<Item>(item));
      return;
    }
    const bool first = !touched_;
    touched_ = true;
    AppendableItems<T>::of(*value_).push_back(std::forward<Item>(item));
    // A part built in memory has no value as read to describe.
    if (first && !stored_) return;
    ++appended_;
  }

  // How many items append_item() added to the value as read, when nothing else changed
  // the part since the read (so that the value as read is the value without its last
  // that many items); 0 otherwise, for an untouched part and one built in memory.
  size_t appended_since_read() const noexcept { return appended_; }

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
  // The digest of the writer's output for the value as read, taken at the first edit
  // other than an append; absent before it, and when that value did not write.
  const std::optional<ContentDigest>& written_digest() const noexcept { return written_; }
  // Whether the two share one stored value (then they are equal without a comparison).
  bool shares_value_with(const TrackedPart& other) const noexcept { return value_.shares_value_with(other.value_); }

  // Values are compared; whether and how a part was touched does not count.
  friend bool operator==(const TrackedPart& a, const TrackedPart& b) { return a.value_ == b.value_; }
  friend bool operator==(const TrackedPart& a, const T& b) { return a.get() == b; }

 private:
  // The value goes into the box from here, moved once: the public constructor, taking
  // it by value, would move all of it once more.
  TrackedPart(T&& value, SharedBytes stored) : value_(std::move(value)), touched_(false), stored_(std::move(stored)) {}
  TrackedPart(BoxedOptional<T>&& value, SharedBytes stored)
      : value_(std::move(value)), touched_(false), stored_(std::move(stored)) {
    assert(value_.has_value());
  }

  // The first edit of a part read from stored bytes records what the value as read
  // writes, before anything changes it.
  void note_edit() {
    if constexpr (AppendableItems<T>::kAppends) {
      if (appended_ != 0) {
        take_digest_past_appends();
        return;
      }
    }
    if (touched_) return;
    touched_ = true;
    if (stored_) written_ = written_digest_of(get());
  }

  // The digest the first edit would have taken, of the value without the appended
  // items; they are moved aside for the write and back after it. The value is about to
  // be edited, so taking it for change (a clone when shared) costs nothing extra.
  void take_digest_past_appends() {
    auto& items = AppendableItems<T>::of(*value_);
    std::remove_reference_t<decltype(items)> appended;
    const auto first = items.end() - static_cast<std::ptrdiff_t>(appended_);
    appended.assign(std::make_move_iterator(first), std::make_move_iterator(items.end()));
    items.erase(first, items.end());
    written_ = written_digest_of(get());
    items.insert(items.end(), std::make_move_iterator(appended.begin()), std::make_move_iterator(appended.end()));
    appended_ = 0;
  }

  BoxedOptional<T> value_;               // never empty; shared copy-on-write by copies
  bool touched_ = true;                  // edited, or built in memory
  std::optional<SharedBytes> stored_;    // the bytes read, when read
  std::optional<ContentDigest> written_;  // of the value as read, written; set at the first edit
  size_t appended_ = 0;                   // items appended since the read, nothing else changed
};

// Whether a save keeps `stored` (the part's bytes in the package now, absent when the
// package has none) without writing the part: it is untouched and the bytes are still
// the ones it was read from. The same storage answers at once (the part's hold keeps it
// alive and unchanged); other storage is compared byte for byte. No write.
template <class T>
bool holds_bytes_as_read(const TrackedPart<T>& part, std::optional<std::string_view> stored);
template <class T>
bool keeps_stored_bytes(const TrackedPart<T>& part, std::optional<std::string_view> stored) {
  return !part.touched() && holds_bytes_as_read(part, stored);
}

// Whether `stored` (the part's bytes in the package now) are the bytes the part was
// read from, touched or not: the same storage at once, other storage byte for byte.
template <class T>
bool holds_bytes_as_read(const TrackedPart<T>& part, std::optional<std::string_view> stored) {
  if (!part.stored_bytes() || !stored) return false;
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
