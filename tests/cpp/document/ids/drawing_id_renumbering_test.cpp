// Tests of src/document/ids/drawing_id_renumbering.cpp.
#include "document/ids/drawing_id_renumbering.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/str_cat.h"

namespace tavro::document {
namespace drawing_id_renumbering_test {

constexpr std::string_view kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

std::string story(std::string_view content) { return str_cat({"<s xmlns:wp=\"", kWp, "\">", content, "</s>"}); }

std::string drawing(std::string_view id) {
  return str_cat({"<wp:inline><wp:docPr id=\"", id, "\" name=\"P\"/></wp:inline>"});
}

std::string error_of(const DocumentError& e) { return error_text(e); }

TEST(RenumberDrawingIds, FreshIdsInDocumentOrder) {
  // The third id is in single quotes, after another attribute: only the value changes.
  const std::string input = story(drawing("5") + "<w:p a='1'>text</w:p>" + drawing("5") +
                                  "<wp:inline><wp:docPr name=\"x\" id='77'/></wp:inline>");
  std::set<uint32_t> used = {1, 9};
  auto out = renumber_drawing_ids_in_xml(input, used);
  ASSERT_TRUE(out) << error_of(out.error());
  EXPECT_EQ(*out, story(drawing("10") + "<w:p a='1'>text</w:p>" + drawing("11") +
                        "<wp:inline><wp:docPr name=\"x\" id='12'/></wp:inline>"));
  EXPECT_EQ(used, (std::set<uint32_t>{1, 9, 10, 11, 12}));

  std::set<uint32_t> empty;
  auto fresh = renumber_drawing_ids_in_xml(input, empty);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(empty, (std::set<uint32_t>{1, 2, 3}));

  // A story that cannot be renumbered whole takes no id at all.
  std::set<uint32_t> some = {4};
  auto qualified = renumber_drawing_ids_in_xml(story(drawing("1") + "<wp:docPr wp:id=\"3\"/>"), some);
  ASSERT_FALSE(qualified);
  EXPECT_EQ(error_of(qualified.error()), "wp:docPr requires an unqualified id attribute");
  EXPECT_EQ(some, (std::set<uint32_t>{4}));
  auto broken = renumber_drawing_ids_in_xml(story(drawing("1")) + "</x>", some);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(error_of(broken.error()).starts_with("invalid story XML: ")) << error_of(broken.error());

  std::set<uint32_t> full = {4294967294u};
  auto exhausted = renumber_drawing_ids_in_xml(story(drawing("1") + drawing("2")), full);
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(error_of(exhausted.error()), "drawing id range is exhausted");
  EXPECT_EQ(full, (std::set<uint32_t>{4294967294u, 4294967295u}));  // the first one stays taken
}

}  // namespace drawing_id_renumbering_test
}  // namespace tavro::document
