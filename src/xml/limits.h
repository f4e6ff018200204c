// Limits of the XML reader, each with its own error kind.
#ifndef TAVRO_XML_LIMITS_H_
#define TAVRO_XML_LIMITS_H_

#include <cstddef>

namespace tavro::xml {

// Open elements the reader accepts at once (an empty-element tag counts while it is
// read). Recursive readers above the tokenizer rely on it to bound their stack depth
// on hostile files. Exceeding it is ErrorKind::NestingTooDeep.
inline constexpr size_t kMaxNestingDepth = 1024;

}  // namespace tavro::xml

#endif  // TAVRO_XML_LIMITS_H_
