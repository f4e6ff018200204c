// LazyModel: the model of a part that a document may lack or fail to read (the theme,
// the font table), read from its stored bytes when it is first asked for instead of at
// open. Tested by tests/cpp/document/model/lazy_model_test.cpp.
//
// Opening and saving a document needs neither the theme nor the font table: the save
// never writes them (their stored bytes are kept), and only layout reads them. Read at
// open, they were a good part of the fixed cost of opening a small document. A reader
// failure of such a part never failed the open (the model is simply absent), so reading
// it later changes no outcome: the first question (`has_value`, `*`, `->`) reads it, and
// an unreadable part is absent then as it was at open.
//
// It reads like std::optional<T>. The deferred bytes are held (shared with the package
// when they come from one, never a copy of them), so the model does not depend on the
// package it came from staying as it was. Copies share the
// deferred read: whichever asks first reads it once for all of them (std::call_once, so
// copies on several threads may ask at once). Mutable access (non-const `*`, `->`,
// assigning) first makes the value this object's own, so a change never shows through a
// copy. Two models compare equal when both are absent or both hold equal values; a
// deferred one is read to compare.
//
//   document.theme = LazyModel<drawing::Theme>::deferred(bytes, read_theme_or_nothing);
//   if (document.theme) use(document.theme->colour_scheme);  // reads the part once
#ifndef TAVRO_DOCUMENT_MODEL_LAZY_MODEL_H_
#define TAVRO_DOCUMENT_MODEL_LAZY_MODEL_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/shared_bytes.h"

namespace tavro::document {

template <class T>
class LazyModel {
 public:
  // Reads the model from the part's bytes; nothing when they do not read.
  using Read = std::optional<T> (*)(std::string_view bytes);

  LazyModel() = default;
  LazyModel(std::nullopt_t) {}                          // NOLINT: converts like std::optional
  LazyModel(T value) : value_(std::move(value)) {}      // NOLINT
  LazyModel(std::optional<T> value) : value_(std::move(value)) {}  // NOLINT

  // A model read by `read` from `bytes` when it is first asked for.
  static LazyModel deferred(SharedBytes bytes, Read read) {
    LazyModel m;
    m.pending_ = std::make_shared<Pending>();
    m.pending_->bytes = std::move(bytes);
    m.pending_->read = read;
    return m;
  }

  LazyModel& operator=(std::nullopt_t) {
    pending_.reset();
    value_.reset();
    return *this;
  }
  LazyModel& operator=(T value) {
    pending_.reset();
    value_ = std::move(value);
    return *this;
  }
  LazyModel& operator=(std::optional<T> value) {
    pending_.reset();
    value_ = std::move(value);
    return *this;
  }

  // Whether the part's bytes are still waiting to be read (for tests).
  bool is_deferred() const { return pending_ && !pending_->done.load(std::memory_order_acquire); }

  bool has_value() const { return resolved().has_value(); }
  explicit operator bool() const { return has_value(); }
  const T* get() const {
    const std::optional<T>& v = resolved();
    return v ? &*v : nullptr;
  }
  const T& operator*() const { return *resolved(); }
  const T* operator->() const { return get(); }
  T& operator*() { return *own(); }
  T* operator->() {
    std::optional<T>& v = own();
    return v ? &*v : nullptr;
  }

  friend bool operator==(const LazyModel& a, const LazyModel& b) { return a.resolved() == b.resolved(); }

 private:
  struct Pending {
    std::once_flag once;
    std::atomic<bool> done{false};
    SharedBytes bytes;
    Read read = nullptr;
    std::optional<T> value;
  };

  const std::optional<T>& resolved() const {
    if (!pending_) return value_;
    Pending& p = *pending_;
    std::call_once(p.once, [&p] {
      p.value = p.read(p.bytes.view());
      p.bytes = SharedBytes();
      p.done.store(true, std::memory_order_release);
    });
    return p.value;
  }

  // The value as this object's own, the deferred read made first.
  std::optional<T>& own() {
    if (pending_) {
      resolved();
      // Nobody else holds the read: its value can be taken rather than copied.
      value_ = pending_.use_count() == 1 ? std::move(pending_->value) : pending_->value;
      pending_.reset();
    }
    return value_;
  }

  std::optional<T> value_;            // the value when nothing is deferred
  std::shared_ptr<Pending> pending_;  // the deferred read, shared by copies
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_LAZY_MODEL_H_
