// Tests of src/oxml/property_reading.cpp and src/oxml/retained_child.cpp.
#include "oxml/property_reading.h"

#include <gtest/gtest.h>

#include "oxml/retained_child.h"

namespace tavro::oxml {
namespace {

// The outer result tells a malformed tag from a readable one, and the inner optional tells whether
// the attribute is there. The name must match in full: neither an unprefixed val nor w:val2 is
// taken for w:val, and entities in the value are decoded.
TEST(PropertyReading, WordVal) {
  EXPECT_EQ(*read_word_val_attribute("w:x val=\"a\" w:val=\"b\" w:val2=\"c\"", {"w"}), "b");
  EXPECT_EQ(*read_word_val_attribute("w:x x:val=\"a\"", {"w"}), std::nullopt);
  EXPECT_EQ(*read_word_val_attribute("w:x w:val=\"A&amp;B\"", {"w"}), "A&B");
  EXPECT_FALSE(read_word_val_attribute("w:x w:val=a", {"w"}));
  EXPECT_EQ(read_word_val_attribute("w:x w:val=a", {"w"}).error().kind(), xml::OxmlError::Kind::XmlAttr);
  // The byte 0xff cannot occur in UTF-8, so this fails as an encoding error and not as an
  // attribute error.
  EXPECT_EQ(read_word_val_attribute("w:x w:val=\"\xff\"", {"w"}).error().kind(), xml::OxmlError::Kind::Utf8);
}

// Anything but a Word-prefixed val counts as more, even a namespace declaration. With an empty
// prefix list no prefix is Word's, so w:val itself counts too.
TEST(PropertyReading, BeyondWordVal) {
  EXPECT_FALSE(*has_attributes_beyond_word_val("w:x w:val=\"1\"", {"w"}));
  EXPECT_TRUE(*has_attributes_beyond_word_val("w:x w:val=\"1\" xmlns:q=\"u\"", {"w"}));
  EXPECT_TRUE(*has_attributes_beyond_word_val("w:x val=\"1\"", {"w"}));
  EXPECT_TRUE(*has_attributes_beyond_word_val("w:x w:val=\"1\"", {}));
  EXPECT_FALSE(*has_attributes_beyond_word_val("w:x", {}));
}

// Only a start tag directly followed by its end tag passes. A single space is content here, and
// the self-closing form and the empty string give false without an error.
TEST(PropertyReading, NoContent) {
  EXPECT_TRUE(*fragment_has_no_content("<w:rtl></w:rtl>"));
  EXPECT_FALSE(*fragment_has_no_content("<w:rtl> </w:rtl>"));
  EXPECT_FALSE(*fragment_has_no_content("<w:rtl/>"));
  EXPECT_FALSE(*fragment_has_no_content(""));
}

// The limits are tested one step outside the range: 4294967296 is 2^32 and -2147483649 is one
// below the smallest 32-bit integer. The unsigned parser refuses a minus sign even on zero, which
// the signed parser accepts.
TEST(PropertyReading, Numbers) {
  EXPECT_EQ(*parse_u32_value("+12"), 12u);
  EXPECT_EQ(parse_u32_value("-0").error().to_string(), "parse int error: invalid digit found in string");
  EXPECT_EQ(parse_u32_value("4294967296").error().to_string(),
            "parse int error: number too large to fit in target type");
  EXPECT_EQ(parse_i32_value("").error().to_string(), "parse int error: cannot parse integer from empty string");
  EXPECT_EQ(parse_i32_value("-2147483649").error().to_string(),
            "parse int error: number too small to fit in target type");
  EXPECT_EQ(*parse_i32_value("-0"), 0);
}

TEST(PropertyReading, ApplyDeclarations) {
  // A redeclared prefix leaves its old place and joins the end with its new URI, so "a" moves
  // behind "b" and no prefix is bound twice.
  const std::vector<NamespaceBinding> in{{"a", "1"}, {"b", "2"}};
  EXPECT_EQ(apply_namespace_declarations(in, {{"a", "3"}, {"c", "4"}}),
            (std::vector<NamespaceBinding>{{"b", "2"}, {"a", "3"}, {"c", "4"}}));
}

TEST(PropertyReading, ExtraAttributes) {
  // w:val is left out because "val" is passed as a modelled name. Declarations come after the
  // ordinary attributes, and the inherited binding of r is added because r:u needs it once the
  // attributes stand apart from their parents.
  auto e = collect_extra_attributes("w:x w:val=\"1\" w:other=\"2\" q:z=\"3\" xmlns:q=\"urn:q\" r:u=\"4\" plain=\"5\"",
                                    {"w"}, {{"r", "urn:r"}}, {"val"});
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, (std::vector<ExtraAttribute>{{"w:other", "2", true},
                                             {"q:z", "3", false},
                                             {"r:u", "4", false},
                                             {"plain", "5", false},
                                             {"xmlns:q", "urn:q", false},
                                             {"xmlns:r", "urn:r", false}}));
}

TEST(RetainedChild, DualRecordedCopies) {
  std::vector<std::string> xml;
  std::vector<RetainedChildPosition> pos;
  // Each push makes the new fragment the live copy and marks the earlier one superseded. The low
  // part of the key holds the occurrence passed in: 0, 1, then 2.
  push_dual_recorded_fragment(xml, pos, "a", 32, 0);
  push_dual_recorded_fragment(xml, pos, "b", 32, 1);
  push_dual_recorded_fragment(xml, pos, "c", 32, 2);
  EXPECT_EQ(pos[0].key, kSupersededCopyBit);
  EXPECT_EQ(pos[1].key, kSupersededCopyBit | 1);
  EXPECT_EQ(pos[2].key, kLiveCopyBit | 2);
  // Passing false drops the live copy "c". The superseded ones stay, and the occurrence of "b"
  // falls from 1 to 0.
  settle_dual_recorded_copies(xml, pos, 32, false);
  EXPECT_EQ(xml, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(pos, (std::vector<RetainedChildPosition>{{32, kSupersededCopyBit}, {32, kSupersededCopyBit}}));

  std::vector<std::string> kept{"x"};
  std::vector<RetainedChildPosition> kept_pos{{32, kLiveCopyBit}};
  // Passing true keeps the live copy.
  settle_dual_recorded_copies(kept, kept_pos, 32, true);
  EXPECT_EQ(kept.size(), 1u);

  // A plain fragment after the live copy's occurrence stands after it.
  std::vector<std::string> mixed{"live", "later"};
  std::vector<RetainedChildPosition> mixed_pos{{18, kLiveCopyBit | 0}, {18, 1}};
  settle_dual_recorded_copies(mixed, mixed_pos, 18, false);
  EXPECT_EQ(mixed_pos, (std::vector<RetainedChildPosition>{{18, 1}}));
}

TEST(RetainedChild, ModelledChildAttributesMerge) {
  std::vector<ModelledChildAttributes> list;
  merge_modelled_child_attributes(list, 21, {{"w:a", "1", true}, {"w:b", "2", true}});
  // Attributes merge by name within one child key: w:b takes the new value in its old place and
  // w:c is appended. An empty set for key 22 creates no entry, so looking it up gives a null
  // pointer.
  merge_modelled_child_attributes(list, 21, {{"w:b", "3", true}, {"w:c", "4", true}});
  merge_modelled_child_attributes(list, 22, {});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].attributes, (std::vector<ExtraAttribute>{{"w:a", "1", true}, {"w:b", "3", true}, {"w:c", "4", true}}));
  EXPECT_EQ(find_modelled_child_attributes(list, 22), nullptr);
}

}  // namespace
}  // namespace tavro::oxml
