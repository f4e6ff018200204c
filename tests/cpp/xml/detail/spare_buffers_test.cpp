// Tests of src/xml/detail/spare_buffers.h and of the namespace reader, which takes its
// stacks from it.
#include "xml/detail/spare_buffers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "xml/ns_reader.h"

namespace tavro::xml {
namespace spare_buffers_test {

TEST(SpareBuffersTest, GivesBackEmptyRoomOnlyUpToItsSlots) {
  struct Mark {};
  using Spares = detail::SpareBuffers<Mark*>;
  std::vector<std::vector<Mark*>> given(Spares::kSlots + 2);
  for (std::vector<Mark*>& v : given) v.assign(40, nullptr);
  for (std::vector<Mark*>& v : given) Spares::give(v);
  for (size_t i = 0; i < Spares::kSlots + 2; ++i) {
    const std::vector<Mark*> taken = Spares::take(8);
    EXPECT_TRUE(taken.empty());
    EXPECT_GE(taken.capacity(), 8u);
    if (i < Spares::kSlots) {
      EXPECT_GE(taken.capacity(), 40u) << i;  // a kept buffer
    }
  }
  // A buffer past the room kept is not kept.
  std::vector<Mark*> large(Spares::kMostKept + 1, nullptr);
  Spares::give(large);
  EXPECT_LE(Spares::take(1).capacity(), Spares::kMostKept);
  // More room asked than a kept buffer has: a fresh one.
  std::vector<Mark*> small(2, nullptr);
  small.shrink_to_fit();
  Spares::give(small);
  EXPECT_GE(Spares::take(100).capacity(), 100u);
}

// A namespace reader after one that left declarations and elements open resolves as a
// fresh one.
TEST(SpareBuffersTest, NamespaceReadersOverUsedStacksResolveAsFreshOnes) {
  const std::string first_input = "<r xmlns='u:r' xmlns:p='u:p'><p:a xmlns:q='u:q'><q:b/>";
  const std::string input = "<p:x xmlns:p='u:other'><y/><p:z/></p:x>";
  const auto resolve_all = [&] {
    NsReader reader(input);
    std::string out;
    for (;;) {
      auto ev = reader.next();
      if (!ev) return out + "error";
      if (ev->is_eof()) return out + "eof";
      if (ev->is_tag()) out += std::string(reader.resolve_element(ev->name).ns.uri) + "|";
    }
  };
  const std::string fresh = resolve_all();
  for (int round = 0; round < 3; ++round) {
    {
      NsReader left(first_input);
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(left.next().ok());
    }
    EXPECT_EQ(resolve_all(), fresh);
  }
  EXPECT_EQ(fresh, "u:other||u:other|eof");
}

}  // namespace spare_buffers_test
}  // namespace tavro::xml
