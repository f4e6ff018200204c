// Result<T, E>: a value or an error, the return type at every component boundary.
// Tested by tests/cpp/core/result_test.cpp.
//
// Errors are values: no component lets an exception escape. A function that can fail
// returns Result<T, E> (or Result<void, E>) and its comment lists the variants of E it
// returns. Construct a failure with `Err(e)`; an `Err<E>` converts to any
// Result<T, E2> whose E2 is constructible from E, so component errors can be wrapped
// on the way up without ceremony.
//
//   Result<int, ParseIntError> r = parse_int<int>("42");
//   if (!r) return Err(r.error());
#ifndef TAVRO_CORE_RESULT_H_
#define TAVRO_CORE_RESULT_H_

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavro {

template <class E>
struct [[nodiscard]] Err {
  E error;
  explicit Err(E e) : error(std::move(e)) {}
};
template <class E>
Err(E) -> Err<E>;

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  template <class U = T,
            class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                     !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT
  template <class E2, class = std::enable_if_t<std::is_constructible_v<E, E2&&>>>
  Result(Err<E2>&& e) : v_(std::in_place_index<1>, std::move(e.error)) {}  // NOLINT
  template <class E2, class = std::enable_if_t<std::is_constructible_v<E, const E2&>>>
  Result(const Err<E2>& e) : v_(std::in_place_index<1>, e.error) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return *std::get_if<0>(&v_); }
  const T& value() const& { assert(ok()); return *std::get_if<0>(&v_); }
  T&& value() && { assert(ok()); return std::move(*std::get_if<0>(&v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { assert(!ok()); return *std::get_if<1>(&v_); }
  const E& error() const& { assert(!ok()); return *std::get_if<1>(&v_); }
  E&& error() && { assert(!ok()); return std::move(*std::get_if<1>(&v_)); }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

  friend bool operator==(const Result& a, const Result& b) { return a.v_ == b.v_; }

 private:
  std::variant<T, E> v_;
};

// Success without a value.
struct Ok {};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  Result(Ok) {}  // NOLINT
  template <class E2, class = std::enable_if_t<std::is_constructible_v<E, E2&&>>>
  Result(Err<E2>&& e) : error_(std::in_place, std::move(e.error)) {}  // NOLINT
  template <class E2, class = std::enable_if_t<std::is_constructible_v<E, const E2&>>>
  Result(const Err<E2>& e) : error_(std::in_place, e.error) {}  // NOLINT

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  E& error() & { assert(!ok()); return *error_; }
  const E& error() const& { assert(!ok()); return *error_; }
  E&& error() && { assert(!ok()); return std::move(*error_); }

  friend bool operator==(const Result& a, const Result& b) { return a.error_ == b.error_; }

 private:
  std::optional<E> error_;
};

}  // namespace tavro

#define TAVRO_CONCAT_INNER_(a, b) a##b
#define TAVRO_CONCAT_(a, b) TAVRO_CONCAT_INNER_(a, b)

// Evaluates a Result-returning expression and returns its error from the enclosing
// function on failure. The enclosing function's error type must be constructible
// from the expression's. The temporary is named by line, so that a TAVRO_TRY inside a
// lambda passed to another TAVRO_TRY does not shadow the outer one.
#define TAVRO_TRY(expr) TAVRO_TRY_IMPL_(TAVRO_CONCAT_(tavro_try_result_, __LINE__), expr)
#define TAVRO_TRY_IMPL_(tmp, expr)                   \
  do {                                               \
    auto&& tmp = (expr);                             \
    if (!tmp.ok()) return ::tavro::Err(std::move(tmp).error()); \
  } while (0)

// TAVRO_ASSIGN_OR_RETURN(auto x, f()); declares or assigns the value on success.
#define TAVRO_ASSIGN_OR_RETURN(lhs, expr) \
  TAVRO_ASSIGN_OR_RETURN_IMPL_(TAVRO_CONCAT_(tavro_result_, __LINE__), lhs, expr)
#define TAVRO_ASSIGN_OR_RETURN_IMPL_(tmp, lhs, expr)    \
  auto tmp = (expr);                                     \
  if (!tmp.ok()) return ::tavro::Err(std::move(tmp).error()); \
  lhs = std::move(tmp).value()

#endif  // TAVRO_CORE_RESULT_H_
