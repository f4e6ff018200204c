// The buffers of the namespace reader's stacks, kept from one reader to the next on a
// thread. Tested by tests/cpp/xml/detail/spare_buffers_test.cpp.
//
// An open makes a namespace reader for every relationship part, the content types and
// the identifier passes, each over a few kilobytes: each reserving its stacks anew made
// two allocations a reader. A reader takes its vectors from the thread's spares and
// gives them back, emptied but with their room, when it goes; a thread keeps at most
// kSlots of each kind, and a reader that finds none (one inside another's walk)
// reserves as before. A buffer grown past kMostKept (a hostile part's thousands of
// declarations) is freed, so a thread holds a bounded few kilobytes.
#ifndef TAVRO_XML_DETAIL_SPARE_BUFFERS_H_
#define TAVRO_XML_DETAIL_SPARE_BUFFERS_H_

#include <cstddef>
#include <utility>
#include <vector>

namespace tavro::xml::detail {

template <class T>
class SpareBuffers {
 public:
  static constexpr size_t kSlots = 4;
  static constexpr size_t kMostKept = 256;  // elements of room a kept buffer may have

  // An empty vector with room for at least `capacity` elements.
  static std::vector<T> take(size_t capacity) {
    if (!gone_) {
      Slots& s = slots_;
      if (s.count > 0) {
        std::vector<T> v = std::move(s.kept[--s.count]);
        if (v.capacity() >= capacity) return v;
      }
    }
    std::vector<T> v;
    v.reserve(capacity);
    return v;
  }

  // Keeps `v`'s room for the next take on this thread, if there is a free slot.
  static void give(std::vector<T>& v) {
    if (v.capacity() == 0 || v.capacity() > kMostKept || gone_) return;
    Slots& s = slots_;
    if (s.count == kSlots) return;
    v.clear();
    s.kept[s.count++] = std::move(v);
  }

 private:
  struct Slots {
    std::vector<T> kept[kSlots];
    size_t count = 0;
    // A reader destroyed later in the thread's exit (one held by another thread_local)
    // must not hand its buffer to slots already destroyed.
    ~Slots() { gone_ = true; }
  };
  static inline thread_local Slots slots_;
  static inline constinit thread_local bool gone_ = false;
};

}  // namespace tavro::xml::detail

#endif  // TAVRO_XML_DETAIL_SPARE_BUFFERS_H_
