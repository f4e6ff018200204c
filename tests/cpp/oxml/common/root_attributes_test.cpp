// Tests of src/oxml/common/root_attributes.cpp.
#include "oxml/common/root_attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace root_attributes_test {

TEST(RootAttributes, CollectAndWrite) {
  constexpr std::string_view tag =
      "w:hdr xmlns:w=\"u:w\" xmlns=\"u:d\" xmlns:mc=\"u:&amp;mc\" mc:Ignorable=\"a&lt;\" b:x=\"1\" xmlns:r=\"u:r\"";
  auto decls = collect_root_declarations(tag, {"w", "r"});
  auto attrs = collect_root_attributes(tag);
  ASSERT_TRUE(decls && attrs);
  EXPECT_EQ(*decls, (RootAttributeList{{"xmlns", "u:d"}, {"xmlns:mc", "u:&mc"}}));
  EXPECT_EQ(*attrs, (RootAttributeList{{"mc:Ignorable", "a<"}, {"b:x", "1"}}));
  std::string out;
  xml::Writer w(out);
  w.begin_tag("w:hdr");
  write_root_attributes(w, *decls, *attrs, {"w", "r"});
  w.finish_empty();
  EXPECT_EQ(out, "<w:hdr xmlns=\"u:d\" xmlns:mc=\"u:&amp;mc\" mc:Ignorable=\"a&lt;\"/>");
  EXPECT_FALSE(collect_root_attributes("w:hdr a=\"1\" a=\"2\""));
}

// A root met again, as each part of a producer begins, reads as it did the first time,
// for each list of prefixes the writer declares itself; a root that fails fails again.
TEST(RootAttributes, RootsMetAgainReadAsAtFirst) {
  constexpr std::string_view tag = "w:document xmlns:w=\"u:w\" xmlns:r=\"u:r\" xmlns:a=\"u:&amp;a\" mc:Ignorable=\"a\"";
  constexpr std::string_view bad = "w:document xmlns:a=\"u:a\" xmlns:a=\"u:b\"";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(*collect_root_declarations(tag, {"w", "r"}), (RootAttributeList{{"xmlns:a", "u:&a"}}));
    EXPECT_EQ(*collect_root_declarations(tag, {"w"}), (RootAttributeList{{"xmlns:r", "u:r"}, {"xmlns:a", "u:&a"}}));
    EXPECT_EQ(*collect_root_attributes(tag), (RootAttributeList{{"mc:Ignorable", "a"}}));
    EXPECT_FALSE(collect_root_declarations(bad, {"w"}));
    EXPECT_FALSE(collect_root_attributes(bad));
  }
}

}  // namespace root_attributes_test
}  // namespace tavro::oxml
