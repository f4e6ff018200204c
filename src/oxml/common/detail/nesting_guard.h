// NestingGuard<Tag>: counts the readings of one kind that are open on this thread. A
// reader that captures an element and reads the captured bytes again with a fresh
// xml::Reader starts from depth 0, so the reader's own nesting limit does not bound it;
// such a reader keeps its own count here and stops at its own limit. Header only;
// exercised by the tests of its users (content controls, text boxes, revisions).
//
//   struct TextBoxNesting {};
//   if (NestingGuard<TextBoxNesting>::depth() < kMaxTextBoxNesting) {
//     NestingGuard<TextBoxNesting> guard;  // one more open until it goes out of scope
//     read_again(captured);
//   }
#ifndef TAVRO_OXML_COMMON_DETAIL_NESTING_GUARD_H_
#define TAVRO_OXML_COMMON_DETAIL_NESTING_GUARD_H_

#include <cstddef>

namespace tavro::oxml::detail {

template <class Tag>
class NestingGuard {
 public:
  NestingGuard() : outer_(counter()++) {}
  ~NestingGuard() { --counter(); }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

  // The readings of this kind open on this thread.
  static size_t depth() { return counter(); }
  // True for the guard of the outermost reading on this thread.
  bool outermost() const { return outer_ == 0; }

  // Makes readings begun in its lifetime see `depth` readings open, and restores the
  // count after: a reading that must behave as the innermost one the limit admits, so
  // that what is nested in it stays unread.
  class AtDepth {
   public:
    explicit AtDepth(size_t depth) : saved_(counter()) { counter() = depth; }
    ~AtDepth() { counter() = saved_; }
    AtDepth(const AtDepth&) = delete;
    AtDepth& operator=(const AtDepth&) = delete;

   private:
    size_t saved_;  // the count when it began
  };

 private:
  static size_t& counter() {
    static thread_local size_t open = 0;
    return open;
  }
  size_t outer_;  // the readings open when this one began
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_NESTING_GUARD_H_
