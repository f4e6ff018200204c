// Tests of src/oxml/common/start_tag_attribute_list.h.
#include "oxml/common/start_tag_attribute_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavro::oxml {
namespace start_tag_attribute_list_test {

TEST(StartTagAttributes, HoldsEveryEntryInOrderAcrossLengthLimits) {
  // Lengths below, at and above the one-byte limit, empty names and values, bytes that
  // are not text: each comes back as given.
  const std::vector<ExtraAttribute> given{
      {"w:rsidR", "00A1B2C3", true},
      {"w14:paraId", std::string(254, 'a'), false},
      {std::string(255, 'n'), std::string(70000, 'v'), false},
      {"", "", true},
      {"x:y", std::string("\0\xff", 2), false},
  };
  const StartTagAttributes list{std::span<const ExtraAttribute>(given)};
  EXPECT_EQ(list.size(), given.size());
  EXPECT_EQ(list, given);
  EXPECT_EQ(list.to_vector(), given);
  size_t i = 0;
  for (ExtraAttributeView a : list) {
    EXPECT_EQ(a.name, given[i].name);
    EXPECT_EQ(a.value, given[i].value);
    EXPECT_EQ(a.is_word, given[i].is_word);
    ++i;
  }
  EXPECT_EQ(i, given.size());
}

// The common entry is copied in place by moves of a fixed size: every name and value
// length around their bounds (4, 8, 16 bytes), each byte distinct from its neighbours,
// entries back to back, comes back as given.
TEST(StartTagAttributes, ShortNamesAndValuesOfEveryLengthComeBackAsGiven) {
  const auto bytes_of = [](size_t n, char first) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + static_cast<char>(i)));
    return s;
  };
  std::vector<ExtraAttribute> given;
  for (size_t name = 0; name <= 20; ++name) {
    for (size_t value = 0; value <= 20; ++value)
      given.push_back({bytes_of(name, 'A'), bytes_of(value, 'a'), value % 2 == 0});
  }
  StartTagAttributes::Builder builder(0, 0);
  for (const ExtraAttribute& a : given) builder.add(a.name, a.value, a.is_word);
  EXPECT_EQ(builder.finish(), given);
}

// A list restamped from another's layout is the list of the new values under the same
// names and flags, whatever the lengths (short, at the one-byte limit, wide, empty); the
// list laid out is left as it was.
TEST(StartTagAttributes, RestampedLayoutsHoldTheNewValues) {
  const std::vector<ExtraAttribute> first{
      {"w:rsidR", "00A1B2C3", true}, {"w14:paraId", std::string(255, 'a'), false}, {"x", "", false},
      {"y:z", std::string(300, 'b'), true}, {"w:p", "1", true}};
  std::vector<ExtraAttribute> second = first;
  second[0].value = "99887766";
  second[1].value = std::string(255, 'c');
  second[3].value = std::string(300, 'd');
  second[4].value = "2";
  const StartTagAttributes list{std::span<const ExtraAttribute>(first)};
  const std::vector<unsigned char> layout(list.layout().begin(), list.layout().end());
  std::vector<size_t> value_at;
  list.value_offsets(value_at);
  ASSERT_EQ(value_at.size(), first.size());
  const StartTagAttributes restamped =
      StartTagAttributes::restamped(layout, value_at, [&](size_t i) { return std::string_view(second[i].value); });
  EXPECT_EQ(restamped, second);
  EXPECT_EQ(list, first);
  const StartTagAttributes none = StartTagAttributes::restamped(
      StartTagAttributes{}.layout(), std::vector<size_t>{}, [](size_t) { return std::string_view(); });
  EXPECT_TRUE(none.empty());
}

TEST(StartTagAttributes, CopiesCompareAndEditAsValues) {
  StartTagAttributes a = {{"w:rsidR", "1", true}, {"w14:paraId", "2", false}};
  StartTagAttributes b = a;
  EXPECT_EQ(a, b);
  EXPECT_NE(a, (StartTagAttributes{{"w:rsidR", "1", false}, {"w14:paraId", "2", false}}));
  EXPECT_NE(a, (StartTagAttributes{{"w:rsidR", "1", true}}));
  EXPECT_EQ(erase_if(b, [](const ExtraAttribute& x) { return x.name == "w14:paraId"; }), 1u);
  EXPECT_EQ(b, (std::vector<ExtraAttribute>{{"w:rsidR", "1", true}}));
  EXPECT_EQ(a.size(), 2u);
  StartTagAttributes moved = std::move(a);
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_TRUE(a.empty());  // NOLINT: a moved-from list is empty
  moved.clear();
  EXPECT_EQ(moved, StartTagAttributes{});
  EXPECT_EQ(moved.begin(), moved.end());
  const StartTagAttributes& self = b;
  b = self;
  EXPECT_EQ(b.size(), 1u);
}

TEST(StartTagAttributes, BuilderGrowsPastItsEstimate) {
  StartTagAttributes::Builder builder(0, 0);
  for (int i = 0; i < 50; ++i) builder.add("xmlns:p" + std::to_string(i), std::string(40, 'u'), false);
  size_t seen = 0;
  for (auto it = builder.begin(); it != builder.end(); ++it) ++seen;
  EXPECT_EQ(seen, 50u);
  const StartTagAttributes list = builder.finish();
  EXPECT_EQ(list.size(), 50u);
  EXPECT_EQ((*list.begin()).name, "xmlns:p0");
  StartTagAttributes::Builder none(10, 2);
  EXPECT_TRUE(none.finish().empty());
}

TEST(StartTagAttributes, BuilderSpillsFromItsInlineBufferAndStartsAfreshAfterFinish) {
  // Entries whose bytes end just inside, exactly at and just past the inline buffer,
  // then a second list from the same builder: each list holds what was added to it.
  constexpr size_t kInline = StartTagAttributes::Builder::kInlineBytes;
  for (const size_t total : {kInline - 1, kInline, kInline + 1, 2 * kInline}) {
    // "a" takes 4 bytes of entry head and name and 10 of value; "b" 8 and the rest.
    const std::vector<ExtraAttribute> given{{"a", std::string(10, 'x'), true},
                                            {"b", std::string(total - 22, 'y'), false}};
    StartTagAttributes::Builder builder(0, 0);
    for (const ExtraAttribute& a : given) builder.add(a.name, a.value, a.is_word);
    EXPECT_EQ(builder.finish(), given) << total;
    builder.add("c", "z", false);
    EXPECT_EQ(builder.finish(), (std::vector<ExtraAttribute>{{"c", "z", false}})) << total;
    EXPECT_TRUE(builder.finish().empty());
  }
}

}  // namespace start_tag_attribute_list_test
}  // namespace tavro::oxml
