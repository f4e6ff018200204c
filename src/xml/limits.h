// Limits of the XML reader, each with its own error kind.
#ifndef TAVRO_XML_LIMITS_H_
#define TAVRO_XML_LIMITS_H_

#include <cstddef>

namespace tavro::xml {

// Open elements the reader accepts at once (an empty-element tag counts while it is
// read); exceeding it is ErrorKind::NestingTooDeep. It bounds one reader's stack of
// open names, and with it every walk over one reader's events. It does not bound a
// reader that captures an element and reads the captured bytes again with a fresh
// reader, which starts again from depth 0: each such reader keeps a limit of its own
// (kMaxContentControlDepth, for one; see oxml/common/detail/nesting_guard.h).
inline constexpr size_t kMaxNestingDepth = 1024;

}  // namespace tavro::xml

#endif  // TAVRO_XML_LIMITS_H_
