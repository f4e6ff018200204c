/*
 * Checks the lookup, editing and comparison of content type tables held in memory: defaults by
 * extension and overrides by part name. Lookups ignore ASCII case while stored keys keep their
 * spelling, but whole-map comparison is exact. The last test resolves a part's type through a
 * package, where an override goes before a default.
 */
#include "opc/content_types.h"

#include <gtest/gtest.h>

#include "opc/package.h"

namespace tavro::opc {
namespace content_types_test {

TEST(ContentTypes, KeysCompareIgnoringAsciiCase) {
  ContentTypeMap m{{"XML", "a"}, {"xml", "b"}};
  auto v = validate_content_type_keys(m);
  ASSERT_FALSE(v);
  EXPECT_EQ(error_text(v.error()), "invalid content types XML");
  // A key that merely begins with another is no repeat.
  EXPECT_TRUE(validate_content_type_keys({{"xml", "a"}, {"xmlx", "b"}}));
  auto found = find_content_type_entry_ignore_case(m, "Xml");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->key, "XML");
  EXPECT_FALSE(find_content_type_entry_ignore_case(m, "xm"));
  // Not "/"-normalised: an override without the leading "/" is found only as written.
  ContentTypeMap o{{"word/a.xml", "t"}};
  EXPECT_TRUE(find_content_type_entry_ignore_case(o, "WORD/A.XML"));
  EXPECT_FALSE(find_content_type_entry_ignore_case(o, "/word/a.xml"));
}

TEST(ContentTypes, SetAndRemoveOverrides) {
  ContentTypes t;
  t.overrides = {{"/word/document.xml", "a"}, {"/Word/Document.xml", "b"}};
  // Both entries match the name. One survives with the new type, under the stored spelling that
  // sorts first in byte order ('W' before 'w') and not the spelling passed in.
  set_override_content_type(t, "/WORD/document.xml", "new");
  ASSERT_EQ(t.overrides.size(), 1u);
  EXPECT_EQ(t.overrides.begin()->first, "/Word/Document.xml");
  EXPECT_EQ(t.overrides.begin()->second, "new");
  set_override_content_type(t, "/word/styles.xml", "s");
  EXPECT_EQ(t.overrides.count("/word/styles.xml"), 1u);

  t.overrides.emplace("/word/document.xml", "lower");
  // Both spellings go and the type of the first is returned, leaving only the styles override of
  // the three entries.
  EXPECT_EQ(remove_override_content_type(t, "/WORD/DOCUMENT.XML"), "new");
  EXPECT_EQ(t.overrides.size(), 1u);
  EXPECT_FALSE(remove_override_content_type(t, "/nothing.xml"));
}

TEST(ContentTypes, MapEquality) {
  EXPECT_TRUE(content_type_map_equals({{"a", "1"}, {"b", "2"}}, {{"b", "2"}, {"a", "1"}}));
  // Keys that a lookup would treat as the same still make two maps unequal.
  EXPECT_FALSE(content_type_map_equals({{"a", "1"}}, {{"A", "1"}}));
  EXPECT_FALSE(content_type_map_equals({{"a", "1"}}, {{"a", "2"}}));
  EXPECT_FALSE(content_type_map_equals({{"a", "1"}}, {}));
}

TEST(ContentTypes, CheckPartContentType) {
  Package p;
  p.content_types.defaults = {{"png", "image/png"}, {"xml", "application/xml"}};
  p.content_types.overrides = {{"/word/document.xml", "main"}};
  // The upper-case PNG finds the png default. The override "main" hides the xml default, so
  // expecting application/xml fails. A part without an extension, or with an unlisted one, has no
  // type. The last row shows that types, unlike keys, are compared with case.
  const struct {
    const char* part;
    const char* expected;
    const char* error;  // empty: succeeds
  } cases[] = {
      {"/word/media/image1.PNG", "image/png", ""},
      {"/word/document.xml", "main", ""},
      {"/word/document.xml", "application/xml", "/word/document.xml: role has content type main, expected application/xml"},
      {"/word/settings", "s", "/word/settings: role has no content type, expected s"},
      {"/word/a.bin", "s", "/word/a.bin: role has no content type, expected s"},
      {"/word/styles.xml", "Application/xml", "/word/styles.xml: role has content type application/xml, expected Application/xml"},
  };
  for (const auto& c : cases) {
    auto r = check_part_content_type(p, c.part, c.expected, "role");
    EXPECT_EQ(r ? std::string() : error_text(r.error()), c.error) << c.part;
  }
}

}  // namespace content_types_test
}  // namespace tavro::opc
