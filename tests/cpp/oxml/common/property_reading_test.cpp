// Tests of src/oxml/common/property_reading.cpp.
#include "oxml/common/property_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/tricky_start_tags.h"
#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml {
namespace property_reading_test {

TEST(PropertyReading, WordVal) {
  EXPECT_EQ(*read_word_val_attribute("w:x val=\"a\" w:val=\"b\" w:val2=\"c\"", {"w"}), "b");
  EXPECT_EQ(*read_word_val_attribute("w:x x:val=\"a\"", {"w"}), std::nullopt);
  EXPECT_EQ(*read_word_val_attribute("w:x w:val=\"A&amp;B\"", {"w"}), "A&B");
  EXPECT_FALSE(read_word_val_attribute("w:x w:val=a", {"w"}));
  EXPECT_EQ(read_word_val_attribute("w:x w:val=a", {"w"}).error().kind(), xml::OxmlError::Kind::XmlAttr);
  EXPECT_EQ(read_word_val_attribute("w:x w:val=\"\xff\"", {"w"}).error().kind(), xml::OxmlError::Kind::Utf8);
}

// Values that decode as themselves (printable ASCII without '&') and those that do not,
// side by side with the bytes next to the edge of that class.
TEST(PropertyReading, DecodedAttributeValues) {
  struct Case {
    std::string_view raw;
    std::optional<std::string_view> decoded;  // nothing: fails
    xml::OxmlError::Kind kind = xml::OxmlError::Kind::InvalidValue;
  };
  const Case cases[] = {
      {"", ""},
      {" 0x20 to ~ ", " 0x20 to ~ "},
      {"\x7F", "\x7F"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\tb\nc\r\nd", "a b c d"},
      {"A&amp;B&#x41;&lt;", "A&BA<"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"a\x01", std::nullopt},
      {"&#x1;", std::nullopt},
      {"x\xEF\xBF\xBE", std::nullopt},
      {"&bogus;", std::nullopt, xml::OxmlError::Kind::Xml},
      {"&amp", std::nullopt, xml::OxmlError::Kind::Xml},
      {"\xff", std::nullopt, xml::OxmlError::Kind::Utf8},
  };
  for (const Case& c : cases) {
    auto r = decode_attribute_value(c.raw);
    if (c.decoded) {
      ASSERT_TRUE(r) << c.raw;
      EXPECT_EQ(*r, *c.decoded) << c.raw;
    } else {
      ASSERT_FALSE(r) << c.raw;
      EXPECT_EQ(r.error().kind(), c.kind) << c.raw;
    }
  }
}

// Exact and case-sensitive: a near-miss gives nothing.
TEST(PropertyReading, OnOffTokens) {
  const std::pair<std::string_view, std::optional<bool>> cases[] = {
      {"1", true},          {"on", true},           {"true", true},        {"0", false},
      {"off", false},       {"false", false},       {"", std::nullopt},    {"On", std::nullopt},
      {" 1", std::nullopt}, {"yes", std::nullopt},
  };
  for (const auto& [token, value] : cases) EXPECT_EQ(parse_on_off_token(token), value) << token;
}

// The name's first colon must stand right before the local name, and what is before it
// must be a Word prefix of the scope.
TEST(PropertyReading, WordAttributeNames) {
  const WordPrefixScope scope{"w", "ww"};
  const std::pair<std::string_view, bool> cases[] = {
      {"w:val", true},    {"ww:val", true},    {"val", false},     {":val", false},
      {"x:val", false},   {"w:val2", false},   {"w:vaL", false},   {"w:xval", false},
      {"w:x:val", false}, {"w:w:val", false},  {"wval", false},    {"w::val", false},
      {"w:", false},      {"", false},         {"ww:val ", false},
  };
  for (const auto& [name, word] : cases) EXPECT_EQ(is_word_attribute(name, "val", scope), word) << name;
  // A prefix holding a colon is never a Word prefix, whatever the scope lists.
  EXPECT_FALSE(is_word_attribute("a:b:val", "val", WordPrefixScope{"a:b", "a"}));
}

TEST(PropertyReading, BeyondWordVal) {
  EXPECT_FALSE(*has_attributes_beyond_word_val("w:x w:val=\"1\"", {"w"}));
  EXPECT_TRUE(*has_attributes_beyond_word_val("w:x w:val=\"1\" xmlns:q=\"u\"", {"w"}));
  EXPECT_TRUE(*has_attributes_beyond_word_val("w:x val=\"1\"", {"w"}));
  EXPECT_TRUE(*has_attributes_beyond_word_val("w:x w:val=\"1\"", {}));
  EXPECT_FALSE(*has_attributes_beyond_word_val("w:x", {}));
}

TEST(PropertyReading, NoContent) {
  EXPECT_TRUE(*fragment_has_no_content("<w:rtl></w:rtl>"));
  EXPECT_FALSE(*fragment_has_no_content("<w:rtl> </w:rtl>"));
  EXPECT_FALSE(*fragment_has_no_content("<w:rtl/>"));
  EXPECT_FALSE(*fragment_has_no_content(""));
}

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
  const std::vector<NamespaceBinding> in{{"a", "1"}, {"b", "2"}};
  EXPECT_EQ(apply_namespace_declarations(in, {{"a", "3"}, {"c", "4"}}),
            (std::vector<NamespaceBinding>{{"b", "2"}, {"a", "3"}, {"c", "4"}}));
}

TEST(PropertyReading, ExtraAttributes) {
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

// A tag that is its name alone keeps nothing; one whose attribute follows any kind of
// white space keeps it, and one whose attribute is malformed still fails.
TEST(PropertyReading, ExtraAttributesByTheWhiteSpaceAfterTheName) {
  struct Case {
    std::string_view tag;
    std::vector<ExtraAttribute> kept;
  };
  const Case cases[] = {
      {"w:b", {}},
      {"w:b \t\r\n", {}},
      {"w:b w:val=\"0\"", {}},
      {"w:b q=\"1\"", {{"q", "1", false}}},
      {"w:b\tq=\"1\"", {{"q", "1", false}}},
      {"w:b\nq=\"1\" ", {{"q", "1", false}}},
      {"w:b\r w:other=\"2\"", {{"w:other", "2", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag));
    auto extra = collect_extra_attributes(c.tag, {"w"}, {}, {"val"});
    ASSERT_TRUE(extra);
    EXPECT_EQ(*extra, c.kept);
  }
  for (std::string_view bad : {"w:b\tq", "w:b q=1", "w:b\nw:val=\"0\" w:val=\"1\""}) {
    SCOPED_TRACE(std::string(bad));
    EXPECT_FALSE(collect_extra_attributes(bad, {"w"}, {}, {"val"}));
  }
  auto all = collect_all_attributes("w:b\t", {"w"}, {});
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->empty());
}

// Right after its scope is read, a tag's plain reading is in the memo, and a tag that
// holds only the named Word attributes is answered from it: the same lists as the walk
// without the memo gives, whichever attribute spoils the shortcut.
TEST(PropertyReading, ExtraAttributesFromTheMemoAsFromTheWalk) {
  struct Case {
    std::string_view tag;
    std::initializer_list<std::string_view> named;
    std::vector<ExtraAttribute> kept;
  };
  const Case cases[] = {
      {"w:sz w:val=\"24\"", {"val"}, {}},
      {"w:color w:val=\"1\" w:themeColor=\"accent1\"", {"val", "themeColor"}, {}},
      {"w:color w:themeColor=\"a\" w:val=\"1\"", {"val"}, {{"w:themeColor", "a", true}}},
      {"w:sz ww:val=\"3\"", {"val"}, {}},  // another Word prefix
      {"w:sz v:val=\"2\"", {"val"}, {{"v:val", "2", false}}},
      {"w:sz val=\"2\"", {"val"}, {{"val", "2", false}}},
      {"w:sz ww:w:val=\"2\"", {"val"}, {{"ww:w:val", "2", true}}},  // the first colon ends the prefix
      {"w:sz w:val=\"a&amp;b\" w:x=\"&#x41;\"", {"val"}, {{"w:x", "A", true}}},
      {"w:sz w:val=\"&bogus;\"", {"val"}, {}},  // a named value is never decoded
  };
  const WordPrefixScope scope{"w", "ww"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag));
    std::optional<std::vector<ExtraAttribute>> walked;
    {
      detail::TagAttributeMemo::Off off;
      auto extra = collect_extra_attributes(c.tag, scope, {}, c.named);
      ASSERT_TRUE(extra);
      walked = *extra;
    }
    ASSERT_TRUE(extend_namespace_scope(c.tag, scope));
    auto extra = collect_extra_attributes(c.tag, scope, {}, c.named);
    ASSERT_TRUE(extra);
    EXPECT_EQ(*extra, c.kept);
    EXPECT_EQ(*extra, *walked);
  }
}

// What read_word_val_attribute and then collect_extra_attributes give for a tag.
struct ValAndExtras {
  std::optional<std::string> val;
  std::vector<ExtraAttribute> extra;
  bool operator==(const ValAndExtras&) const = default;
};

Result<ValAndExtras, xml::OxmlError> val_child_in_one_pass(std::string_view tag, const WordPrefixScope& scope,
                                                          const std::vector<NamespaceBinding>& bindings) {
  WordValChild child;
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, child.read_val(tag, scope));
  ValAndExtras out;
  if (val) out.val = std::string(*val);
  TAVRO_ASSIGN_OR_RETURN(out.extra, child.extra_attributes(tag, scope, bindings));
  return out;
}

Result<ValAndExtras, xml::OxmlError> val_child_in_two_readings(std::string_view tag, const WordPrefixScope& scope,
                                                              const std::vector<NamespaceBinding>& bindings) {
  detail::TagAttributeMemo::Off off;
  ValAndExtras out;
  TAVRO_ASSIGN_OR_RETURN(out.val, read_word_val_attribute(tag, scope));
  TAVRO_ASSIGN_OR_RETURN(out.extra, collect_extra_attributes(tag, scope, bindings, {"val"}));
  return out;
}

// A val child read in one pass gives what the two readings it replaced give, from the
// memo and without it: tricky tags of every kind, and vals written with references,
// twice, under two Word prefixes, unprefixed, beside a declaration, and failing to
// decode before or after another attribute.
TEST(PropertyReading, WordValChildReadsAsItsTwoReadings) {
  tavro::testing::expect_tricky_readings_alike(val_child_in_one_pass, val_child_in_two_readings);
  const WordPrefixScope scope{"w", "x"};
  const std::vector<NamespaceBinding> bindings = {{"y", "urn:y"}};
  for (std::string_view tag : {
           "w:sz w:val=\"24\"", "w:sz", "w:sz w:val=\"\"", "w:sz w:val=\"2&#x34;\"", "w:sz w:val=\"&bogus;\" w:a=\"1\"",
           "w:sz w:a=\"&bogus;\" w:val=\"1\"", "w:sz x:val=\"1\" w:val=\"2\"", "w:sz w:val=\"1\" w:val=\"2\"",
           "w:sz val=\"1\"", "w:sz y:val=\"1\" w:val=\"2\"", "w:sz w:val=\"1\" xmlns:y=\"urn:z\" y:a=\"2\"",
           "w:sz x:w:val=\"1\"", "w:sz w:vals=\"1\" w:va=\"2\" w:val=\"3\"", "w:sz w:val=\"a\tb\" w:x=\"&#x41;\"",
           "w:sz w:val=\"\xff\"", "w:sz w:val=\"&#1;\" w:val=1",
           // Names alone, with blanks after them or none, prefixed or not.
           "w:b", "w:b ", "w:keepNext\n\t ", "b", "ww:b", "w:b w:val=\"0\"",
       }) {
    SCOPED_TRACE(std::string(tag));
    detail::TagAttributeMemo::for_thread().forget();
    tavro::testing::expect_read_alike(val_child_in_one_pass(tag, scope, bindings),
                                      val_child_in_two_readings(tag, scope, bindings));
    (void)extend_namespace_scope(tag, scope);
    tavro::testing::expect_read_alike(val_child_in_one_pass(tag, scope, bindings),
                                      val_child_in_two_readings(tag, scope, bindings));
  }
}

}  // namespace property_reading_test
}  // namespace tavro::oxml
