// Hostile sizes for the property readers and the ordering (src/oxml/properties/run_properties.cpp,
// paragraph_properties.cpp, section_properties.cpp, property_order.cpp): containers with
// very many children must be read and ordered in near-linear time. A quadratic step
// would make these tests run for minutes.
#include <gtest/gtest.h>

#include "oxml/section/section_properties_writer.h"
#include "oxml/properties/property_order.h"
#include "property_test_util.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace property_limits_test {

constexpr size_t kMany = 100000;

std::string repeat(std::string_view piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out.append(piece);
  return out;
}

TEST(PropertyLimits, ManyDualRecordedAndRetainedChildren) {
  auto r = testing::rpr_of(repeat("<w:rtl x:a=\"1\" xmlns:x=\"u\"/><w:rtl>t</w:rtl><x:y xmlns:x=\"u\"/>", kMany / 3));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->revision_xml.size(), 3 * (kMany / 3));
  std::string out;
  xml::Writer w(out);
  ASSERT_TRUE(merge_retained_rpr_children(w, "<w:rPr><w:rtl/></w:rPr>", *r));
  EXPECT_GT(out.size(), kMany);
}

TEST(PropertyLimits, ManyAttributesWithDistinctPrefixes) {
  std::string tag = "<w:spacing";
  for (size_t i = 0; i < kMany / 10; ++i) {
    const std::string n = std::to_string(i);
    tag += " xmlns:p" + n + "=\"u" + n + "\" p" + n + ":a=\"1\"";
  }
  tag += "/>";
  auto p = testing::ppr_of(tag);
  ASSERT_TRUE(p);
  const auto* extra = find_modelled_child_attributes(p->extra_attributes, 21);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->size(), 2 * (kMany / 10));
}

TEST(PropertyLimits, ManyReferencesAndAnchoredChildren) {
  auto s = testing::sect_of(repeat("<w:headerReference r:id=\"A\"/><w:foo/>", kMany / 2));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->header_refs.size(), kMany / 2);
  std::string out;
  xml::Writer w(out);
  ASSERT_TRUE(write_section_properties(w, *s));
  EXPECT_GT(out.size(), kMany);
}

}  // namespace property_limits_test
}  // namespace tavro::oxml
