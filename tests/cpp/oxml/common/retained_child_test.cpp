// Tests of src/oxml/common/retained_child.cpp.
#include "oxml/common/retained_child.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavro::oxml {
namespace retained_child_test {

// Exercises the bookkeeping for child fragments kept beside a model: copies recorded twice and
// later settled, and attributes merged per slot. Fragments and positions sit in parallel vectors,
// and bits in a position's key mark a copy as live or superseded. Pushes must come before
// settling, which removes the live copy or keeps it according to its last argument.
TEST(RetainedChild, DualRecordedCopies) {
  std::vector<std::string> xml;
  std::vector<RetainedChildPosition> pos;
  push_dual_recorded_fragment(xml, pos, "a", 32, 0);
  push_dual_recorded_fragment(xml, pos, "b", 32, 1);
  push_dual_recorded_fragment(xml, pos, "c", 32, 2);
  // Each push demotes the live copy before it, so only c is still live; the rest of the key holds
  // the occurrence number, here 0, 1 and 2.
  EXPECT_EQ(pos[0].key, kSupersededCopyBit);
  EXPECT_EQ(pos[1].key, kSupersededCopyBit | 1);
  EXPECT_EQ(pos[2].key, kLiveCopyBit | 2);
  // With false the live copy c is dropped and the superseded ones stay, their occurrence numbers
  // cleared: b goes from the bit with 1 to the bit alone.
  settle_dual_recorded_copies(xml, pos, 32, false);
  EXPECT_EQ(xml, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(pos, (std::vector<RetainedChildPosition>{{32, kSupersededCopyBit}, {32, kSupersededCopyBit}}));

  std::vector<std::string> kept{"x"};
  std::vector<RetainedChildPosition> kept_pos{{32, kLiveCopyBit}};
  // With true the live copy is the one that stays.
  settle_dual_recorded_copies(kept, kept_pos, 32, true);
  EXPECT_EQ(kept.size(), 1u);

  // A plain fragment after the live copy's occurrence stands after it.
  std::vector<std::string> mixed{"live", "later"};
  std::vector<RetainedChildPosition> mixed_pos{{18, kLiveCopyBit | 0}, {18, 1}};
  // The plain fragment carries no mark, so it survives and keeps its number 1 instead of moving up
  // to 0.
  settle_dual_recorded_copies(mixed, mixed_pos, 18, false);
  EXPECT_EQ(mixed_pos, (std::vector<RetainedChildPosition>{{18, 1}}));
}

TEST(RetainedChild, ModelledChildAttributesMerge) {
  std::vector<ModelledChildAttributes> list;
  // The second merge into slot 21 replaces the value of w:b where it stands and appends w:c. The
  // empty merge into slot 22 adds no entry, hence one entry in all and a null lookup.
  merge_modelled_child_attributes(list, 21, {{"w:a", "1", true}, {"w:b", "2", true}});
  merge_modelled_child_attributes(list, 21, {{"w:b", "3", true}, {"w:c", "4", true}});
  merge_modelled_child_attributes(list, 22, {});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].attributes, (std::vector<ExtraAttribute>{{"w:a", "1", true}, {"w:b", "3", true}, {"w:c", "4", true}}));
  EXPECT_EQ(find_modelled_child_attributes(list, 22), nullptr);
}

// Attributes given are moved into the list, lent ones copied: both leave the same list,
// whether the slot is new or held, a name repeats within one merge or across merges,
// and a name or value is too long to be held inline.
TEST(RetainedChild, GivenAttributesMergeAsLentOnes) {
  // At 40 and 34 characters these exceed the inline buffers of the common std::string
  // implementations, so moving them hands over heap storage.
  const std::string long_value(40, 'v');
  const std::string long_name = "w14:" + std::string(30, 'n');
  using Merge = std::pair<uint8_t, std::vector<ExtraAttribute>>;
  const std::vector<std::vector<Merge>> cases = {
      {{21, {{"w:a", "1", true}}}},
      {{21, {{"w:a", "1", true}, {"w:b", "2", true}}}, {21, {{"w:b", "3", true}, {"w:c", "4", true}}}},
      {{21, {{"w:a", "1", true}, {"w:a", "2", true}}}},
      {{21, {{"w:a", "1", true}}}, {22, {{"w:a", "2", true}}}, {21, {{"w:a", "3", true}, {"w:a", "4", true}}}},
      {{3, {{long_name, long_value, false}, {"w:x", long_value, true}}},
       {3, {{long_name, "short", false}, {long_name, long_value, false}, {"xmlns:w14", "urn:x", false}}}},
      {{3, {}}, {3, {{"w:a", "", true}}}, {4, {}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<ModelledChildAttributes> lent;
    std::vector<ModelledChildAttributes> given;
    for (const auto& [slot, attributes] : cases[i]) {
      merge_modelled_child_attributes(lent, slot, attributes);
      // The cases are const, and std::move on a const vector would still bind as a copy; a
      // separate mutable copy is needed to reach the moving path.
      std::vector<ExtraAttribute> copy = attributes;
      merge_modelled_child_attributes(given, slot, std::move(copy));
    }
    EXPECT_EQ(given, lent);
  }
}

}  // namespace retained_child_test
}  // namespace tavro::oxml
