#include "core/fnv1a.h"

#include <gtest/gtest.h>

namespace tavro {
namespace fnv1a_test {

// The published test vectors of 64-bit FNV-1a.
static_assert(fnv1a_64("") == 0xcbf29ce484222325ULL);
static_assert(fnv1a_64("a") == 0xaf63dc4c8601ec8cULL);
static_assert(fnv1a_64("foobar") == 0x85944171f73967e8ULL);

TEST(Fnv1a64, HashesHighBytesAsUnsigned) {
  EXPECT_NE(fnv1a_64("\xff"), fnv1a_64("\x7f"));
  EXPECT_EQ(fnv1a_64("\xff"), (kFnv1a64OffsetBasis ^ 0xffULL) * kFnv1a64Prime);
}

}  // namespace fnv1a_test
}  // namespace tavro
