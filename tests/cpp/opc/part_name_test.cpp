#include "opc/part_name.h"

#include <gtest/gtest.h>

namespace tavro::opc {
namespace part_name_test {

TEST(PartName, Normalises) {
  const struct {
    const char* in;
    const char* normalised;
    const char* key;
  } cases[] = {
      {"", "/", "/"},
      {"/", "/", "/"},
      {"word//./document.xml", "/word/document.xml", "/word/document.xml"},
      {"a/../../b", "/b", "/b"},
      {"/Word/Document.XML/", "/Word/Document.XML", "/word/document.xml"},
      {"/Word/../WORD/Document.XML", "/WORD/Document.XML", "/word/document.xml"},
      {"a%2Fb\\c", "/a%2Fb\\c", "/a%2fb\\c"},
      {"./[Content_Types].xml", "/[Content_Types].xml", "/[content_types].xml"},
      {"..", "/", "/"},
      {"/\xc3\x89T\xc3\x89.xml", "/\xc3\x89T\xc3\x89.xml", "/\xc3\x89t\xc3\x89.xml"},  // non-ASCII keeps its case
      {"a/./b.xml", "/a/b.xml", "/a/b.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_part_name(c.in), c.normalised) << c.in;
    EXPECT_EQ(part_name_key(c.in), c.key) << c.in;
  }
  std::string reused = "leftover";
  assign_part_name_key("/A/B", reused);
  EXPECT_EQ(reused, "/a/b");
}

}  // namespace part_name_test
}  // namespace tavro::opc
