// ThreadScope<T>: a table that the outermost reading of a part installs for its thread
// and every nested reader finds, and ThreadScopeOff<T>, which keeps any from being found
// while it lives (for the checks that compare a reading with one that shares nothing).
// Header only; exercised by the tests of its users (property interning, the numbering
// level memo).
//
//   ThreadScope<InternTable> scope;            // installs a table unless one is in force
//   if (InternTable* t = ThreadScope<InternTable>::current()) ...;
#ifndef TAVRO_OXML_COMMON_DETAIL_THREAD_SCOPE_H_
#define TAVRO_OXML_COMMON_DETAIL_THREAD_SCOPE_H_

#include <concepts>
#include <memory>
#include <utility>

namespace tavro::oxml::detail {

// The table and the flag share one thread-local object: in a shared library each
// thread-local variable costs a call to reach, and a reader asks for both at every
// property element.
template <class T>
struct ThreadScopeSlot {
  struct State {
    T* current = nullptr;
    bool off = false;  // a ThreadScopeOff<T> is in force
  };
  static State& state() { return state_; }

 private:
  static inline constinit thread_local State state_{};
};

// The off flag of T on this thread. A type whose per-thread state holds its own flag
// names it with `static bool& thread_off_flag()`, so that a reader reaches the state and
// the flag in one thread-local access; other types use the slot's.
template <class T>
concept HasOwnThreadOffFlag = requires {
  { T::thread_off_flag() } -> std::same_as<bool&>;
};

template <class T>
bool& thread_scope_off_flag() {
  if constexpr (HasOwnThreadOffFlag<T>) {
    return T::thread_off_flag();
  } else {
    return ThreadScopeSlot<T>::state().off;
  }
}

template <class T>
class ThreadScope {
 public:
  // Installs a fresh table for its lifetime, unless an outer scope's table serves or a
  // ThreadScopeOff is in force.
  ThreadScope() {
    if (Slot::state().current != nullptr || thread_scope_off_flag<T>()) return;
    owned_ = std::make_unique<T>();
    Slot::state().current = owned_.get();
  }
  // Installs `kept`, a table that outlives the scope, on the same terms.
  explicit ThreadScope(T& kept) {
    if (Slot::state().current != nullptr || thread_scope_off_flag<T>()) return;
    installed_ = true;
    Slot::state().current = &kept;
  }
  ~ThreadScope() {
    if (owned_ || installed_) Slot::state().current = nullptr;
  }
  ThreadScope(const ThreadScope&) = delete;
  ThreadScope& operator=(const ThreadScope&) = delete;

  // The table of the thread's outermost scope, or null (none, or one switched off).
  static T* current() {
    if constexpr (HasOwnThreadOffFlag<T>) {
      return T::thread_off_flag() ? nullptr : Slot::state().current;
    } else {
      const typename Slot::State& state = Slot::state();  // one thread-local access
      return state.off ? nullptr : state.current;
    }
  }

 private:
  using Slot = ThreadScopeSlot<T>;
  std::unique_ptr<T> owned_;  // null when an outer scope's table serves
  bool installed_ = false;    // a kept table was installed
};

template <class T>
class ThreadScopeOff {
 public:
  ThreadScopeOff() : was_off_(std::exchange(thread_scope_off_flag<T>(), true)) {}
  ~ThreadScopeOff() { thread_scope_off_flag<T>() = was_off_; }
  ThreadScopeOff(const ThreadScopeOff&) = delete;
  ThreadScopeOff& operator=(const ThreadScopeOff&) = delete;

 private:
  bool was_off_ = false;
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_THREAD_SCOPE_H_
