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
  EXPECT_EQ(out, "<x v=\"a&amp;b&lt;c&gt;&quot;d&apos;&#x9;e&#xA;f&#xD;g\" y:z=\"1\"/>");
  EXPECT_FALSE(w.forbidden_character());
  // Attribute-value normalisation keeps characters given as references.
  auto back = xml::normalize_attribute_value("a&amp;b&lt;c&gt;&quot;d&apos;&#x9;e&#xA;f&#xD;g");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, value);
}

// A character XML cannot carry is left out and recorded, for the part writer to
// refuse; before, it went into the output as a raw control character.
TEST(RetainedChild, ForbiddenCharacterIsRecordedNotWritten) {
  std::string out;
  xml::Writer w(out);
  w.begin_tag("x");
  write_attribute(w, "v", "a\x01" "b");
  w.finish_empty();
  EXPECT_EQ(out, "<x v=\"ab\"/>");
  ASSERT_TRUE(w.forbidden_character());
  EXPECT_EQ(*w.forbidden_character(), U'\x01');
}

}  // namespace retained_child_test
}  // namespace tavro::drawing
