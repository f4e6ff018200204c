// Box<T>: one T on the heap with the value semantics of a T.
// Tested by tests/cpp/core/box_test.cpp.
//
// Model types that hold one another in a cycle (a tracked change holds the run
// properties that applied before it, and run properties hold tracked changes) cannot
// all hold their members by value. A Box breaks the cycle while the model stays a plain
// value: copying a Box copies its T, comparing two Boxes compares their Ts (with T's
// operator==), destroying a Box destroys its T. T must be complete only where a Box is
// made from a T (or default-constructed): that is where the Box learns how to copy,
// compare and destroy its T, so a type that holds a Box<T> can be copied, compared and
// destroyed where T is still incomplete.
//
// A Box always holds a T, except after it has been moved from; a moved-from Box may
// only be assigned to or destroyed.
//
//   Box<CT_RPr> prior(std::move(rpr));
//   Box<CT_RPr> copy = prior;  // a second CT_RPr, equal to the first
//   copy->bold = true;         // prior is unchanged
//
// Copying costs one allocation plus copying the T; moving is O(1) and never throws.
#ifndef TAVRO_CORE_BOX_H_
#define TAVRO_CORE_BOX_H_

#include <utility>

namespace tavro {

template <class T>
class Box {
 public:
  Box() : Box(T()) {}
  // Taken by reference, so that a large T is built on the heap without a second copy
  // of it on the stack.
  explicit Box(const T& value) : value_(new T(value)), ops_(&kOps) {}
  explicit Box(T&& value) : value_(new T(std::move(value))), ops_(&kOps) {}
  Box(const Box& other) : value_(other.ops_->clone(*other.value_)), ops_(other.ops_) {}
  Box(Box&& other) noexcept : value_(std::exchange(other.value_, nullptr)), ops_(other.ops_) {}
  Box& operator=(const Box& other) {
    if (this != &other) *this = Box(other);
    return *this;
  }
  Box& operator=(Box&& other) noexcept {
    std::swap(value_, other.value_);
    std::swap(ops_, other.ops_);
    return *this;
  }
  ~Box() {
    if (value_ != nullptr) ops_->destroy(value_);
  }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_; }
  const T* operator->() const { return value_; }

  friend bool operator==(const Box& a, const Box& b) { return a.ops_->equal(*a.value_, *b.value_); }

 private:
  // How to copy, compare and destroy a T, fixed where T is complete.
  struct Ops {
    T* (*clone)(const T&);
    bool (*equal)(const T&, const T&);
    void (*destroy)(T*);
  };
  static constexpr Ops kOps = {
      [](const T& v) { return new T(v); },
      [](const T& a, const T& b) { return static_cast<bool>(a == b); },
      [](T* v) { delete v; },
  };

  T* value_;
  const Ops* ops_;
};

}  // namespace tavro

#endif  // TAVRO_CORE_BOX_H_
