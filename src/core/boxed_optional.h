// BoxedOptional<T>: an optional T kept on the heap, with the value semantics and the
// interface of std::optional<T> that the model uses.
// Tested by tests/cpp/core/boxed_optional_test.cpp.
//
// Model items hold large, often absent members (the properties of a paragraph, run,
// table, cell or content control are kilobytes each). Held in a std::optional, each item
// pays for them whether they are present or not, and a variant of items pays for its
// largest alternative: a body of plain paragraphs took about 12 KB a paragraph. A
// BoxedOptional costs one pointer when empty and one allocation when present, and keeps
// the model a plain value: copying copies the T, comparing compares the Ts (two empty
// ones are equal, an empty one equals no T), destroying destroys the T.
//
//   BoxedOptional<CT_PPr> properties;   // empty: one pointer
//   properties.emplace().justification = ...;
//   BoxedOptional<CT_PPr> copy = properties;  // a second CT_PPr, equal to the first
//
// Copying costs one allocation plus copying the T; moving is O(1) and never throws.
#ifndef TAVRO_CORE_BOXED_OPTIONAL_H_
#define TAVRO_CORE_BOXED_OPTIONAL_H_

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavro {

template <class T>
class BoxedOptional {
 public:
  using value_type = T;

  BoxedOptional() noexcept = default;
  BoxedOptional(std::nullopt_t) noexcept {}  // NOLINT: converts like std::optional
  BoxedOptional(const T& value) : value_(std::make_unique<T>(value)) {}  // NOLINT
  BoxedOptional(T&& value) : value_(std::make_unique<T>(std::move(value))) {}  // NOLINT
  BoxedOptional(const BoxedOptional& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  BoxedOptional(BoxedOptional&&) noexcept = default;
  ~BoxedOptional() = default;

  BoxedOptional& operator=(const BoxedOptional& other) {
    if (this == &other) return *this;
    if (!other.value_) {
      value_.reset();
    } else if (value_) {
      *value_ = *other.value_;
    } else {
      value_ = std::make_unique<T>(*other.value_);
    }
    return *this;
  }
  BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
  BoxedOptional& operator=(std::nullopt_t) noexcept {
    value_.reset();
    return *this;
  }
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, BoxedOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> && std::is_constructible_v<T, U &&> &&
             std::is_assignable_v<T&, U &&>)
  BoxedOptional& operator=(U&& value) {
    if (value_) {
      *value_ = std::forward<U>(value);
    } else {
      value_ = std::make_unique<T>(std::forward<U>(value));
    }
    return *this;
  }

  bool has_value() const noexcept { return value_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }

  // The held T; the optional must hold one (checked by value()).
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }

  T& value() & { return *checked(); }
  const T& value() const& { return *checked(); }
  T&& value() && { return std::move(*checked()); }

  template <class U>
  T value_or(U&& fallback) const& {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() noexcept { value_.reset(); }
  void swap(BoxedOptional& other) noexcept { value_.swap(other.value_); }

  friend bool operator==(const BoxedOptional& a, const BoxedOptional& b) {
    if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
    return static_cast<bool>(*a.value_ == *b.value_);
  }
  friend bool operator==(const BoxedOptional& a, std::nullopt_t) noexcept { return !a.value_; }
  friend bool operator==(const BoxedOptional& a, const T& b) { return a.value_ && static_cast<bool>(*a.value_ == b); }

 private:
  T* checked() const {
    if (!value_) throw std::bad_optional_access();
    return value_.get();
  }

  std::unique_ptr<T> value_;
};

}  // namespace tavro

#endif  // TAVRO_CORE_BOXED_OPTIONAL_H_
