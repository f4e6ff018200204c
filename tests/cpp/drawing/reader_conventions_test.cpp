// Tests of src/drawing/reader_conventions.cpp.
#include "drawing/reader_conventions.h"

#include <gtest/gtest.h>

namespace tavro::drawing {
namespace {

TEST(ReaderConventions, FixedPrefixGuard) {
  struct Case {
    const char* tag;
    const char* error;  // empty: passes
  };
  const Case cases[] = {
      {"a:srgbClr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" val=\"1\"", ""},
      {"a:srgbClr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/m&#97;in\"", ""},
      {"a:srgbClr xmlns:a=\"urn:other\"", "invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
      {"x:srgbClr xmlns:x=\"urn:other\" xmlns=\"urn:other\"", ""},
      {"d:srgbClr xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/main\"", ""},
      {"a:srgbClr", ""},
      {"a:srgbClr val=1", "XML attribute error: unquoted value of attribute val at byte 10"},
      {"a:srgbClr xmlns:a=\"&bad;\"", "XML error: unknown entity &bad; at byte 0"},
  };
  for (const Case& c : cases) {
    auto r = check_fixed_drawingml_prefix(c.tag);
    EXPECT_EQ(r.ok() ? std::string() : r.error().to_string(), c.error) << c.tag;
  }
}

TEST(ReaderConventions, ElementLocalName) {
  EXPECT_EQ(element_local_name("a:clrScheme"), "clrScheme");
  EXPECT_EQ(element_local_name("clrScheme"), "clrScheme");
  EXPECT_EQ(element_local_name("a:b:c"), "b:c");
  EXPECT_EQ(element_local_name("a:\xff"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tavro::drawing
