// Borrow flags of the mutable objects (Document, handles, collections, iterators):
// any number of shared borrows or one exclusive borrow, never waiting.
// Tested by tests/python/test_call_frame.py.
//
// A conflict on a member's receiver is a RuntimeError ("Already borrowed" when an
// exclusive borrow was wanted, "Already mutably borrowed" for a shared one); a
// conflict on a borrow taken inside a body (the Document behind a handle) is an
// internal failure whose message begins with the same words. The flag is changed
// only atomically, so a thread running with the interpreter lock released and the
// threads holding it always see one consistent state.
//
//   TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(doc->borrow));
#ifndef TAVRO_PYTHON_BORROW_H_
#define TAVRO_PYTHON_BORROW_H_

#include <atomic>
#include <cstdint>
#include <string_view>

#include "python/call_frame.h"

namespace tavro::python {

// 0 free, all bits set borrowed exclusively, otherwise the number of shared borrows.
class BorrowFlag {
 public:
  static constexpr uint64_t kExclusive = ~uint64_t{0};

  bool try_shared() {
    uint64_t current = word_.load(std::memory_order_relaxed);
    do {
      if (current == kExclusive || current == kExclusive - 1) return false;
    } while (!word_.compare_exchange_weak(current, current + 1, std::memory_order_acquire,
                                          std::memory_order_relaxed));
    return true;
  }
  bool try_exclusive() {
    uint64_t expected = 0;
    return word_.compare_exchange_strong(expected, kExclusive, std::memory_order_acquire,
                                         std::memory_order_relaxed);
  }
  void release_shared() { word_.fetch_sub(1, std::memory_order_release); }
  void release_exclusive() { word_.store(0, std::memory_order_release); }

 private:
  std::atomic<uint64_t> word_{0};
};

inline constexpr std::string_view kAlreadyBorrowed = "Already borrowed";
inline constexpr std::string_view kAlreadyMutablyBorrowed = "Already mutably borrowed";

// One borrow, given back when it goes away.
class [[nodiscard]] Borrow {
 public:
  // The receiver's borrows: RuntimeError on a conflict.
  static PyResult<Borrow> shared(BorrowFlag& flag) {
    if (!flag.try_shared()) return raise(PyExc_RuntimeError, kAlreadyMutablyBorrowed);
    return Borrow(&flag, false);
  }
  static PyResult<Borrow> exclusive(BorrowFlag& flag) {
    if (!flag.try_exclusive()) return raise(PyExc_RuntimeError, kAlreadyBorrowed);
    return Borrow(&flag, true);
  }
  // Borrows taken inside a body: an internal failure on a conflict.
  static PyResult<Borrow> shared_inside(BorrowFlag& flag) {
    if (!flag.try_shared()) return internal_failure(std::string(kAlreadyMutablyBorrowed) + ": the document is being changed");
    return Borrow(&flag, false);
  }
  static PyResult<Borrow> exclusive_inside(BorrowFlag& flag) {
    if (!flag.try_exclusive()) return internal_failure(std::string(kAlreadyBorrowed) + ": the document is in use");
    return Borrow(&flag, true);
  }

  Borrow(Borrow&& other) noexcept : flag_(other.flag_), exclusive_(other.exclusive_) { other.flag_ = nullptr; }
  Borrow& operator=(Borrow&&) = delete;
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;
  ~Borrow() {
    if (flag_ == nullptr) return;
    if (exclusive_) {
      flag_->release_exclusive();
    } else {
      flag_->release_shared();
    }
  }

 private:
  Borrow(BorrowFlag* flag, bool exclusive) : flag_(flag), exclusive_(exclusive) {}
  BorrowFlag* flag_;
  bool exclusive_;
};

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_BORROW_H_
