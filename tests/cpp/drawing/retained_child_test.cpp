// Tests of src/drawing/retained_child.cpp.
#include "drawing/retained_child.h"

#include <gtest/gtest.h>

#include "xml/unescape.h"

namespace tavro::drawing {
namespace retained_child_test {

TEST(RetainedChild, WritesTheEntriesOfOnePositionInOrder) {
  const std::vector<RetainedChild> list = {{"<a/>", 1}, {"<b>&amp;</b>", 0}, {"<c/>", 1}};
  std::string out;
  xml::Writer w(out);
  write_retained_at_position(list, 1, w);
  write_retained_at_position(list, 0, w);
  write_retained_at_position(list, 2, w);
  EXPECT_EQ(out, "<a/><c/><b>&amp;</b>");
}

TEST(RetainedChild, AttributeValuesReadBackUnchanged) {
  const std::string value = "a&b<c>\"d'\te\nf\rg";
  std::string out;
  xml::Writer w(out);
  w.begin_tag("x");
  write_attribute(w, "v", value);
  write_extra_attributes(w, {{"y:z", "1"}});
  w.finish_empty();
  EXPECT_EQ(out, "<x v=\"a&amp;b&lt;c&gt;&quot;d&apos;&#9;e&#10;f&#13;g\" y:z=\"1\"/>");
  // Attribute-value normalisation keeps characters given as references.
  auto back = xml::normalize_attribute_value("a&amp;b&lt;c&gt;&quot;d&apos;&#9;e&#10;f&#13;g");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, value);
}

}  // namespace retained_child_test
}  // namespace tavro::drawing
