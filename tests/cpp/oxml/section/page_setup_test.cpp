// Tests of src/oxml/section/page_setup.cpp (the section reader's use of it is tested in
// section_properties_test.cpp).
#include "oxml/section/page_setup.h"

#include <gtest/gtest.h>

#include "oxml/section/section_properties.h"
#include "oxml/properties/property_test_util.h"

namespace tavro::oxml {
namespace page_setup_test {

// Gives a scope where w is the Word prefix and x is bound to the given URI, so each test decides
// whether x stands for relationships.
WordPrefixScope scope_with(std::string_view r_uri) {
  WordPrefixScope s{"w"};
  s.push_back(make_binding_record("x", r_uri));
  return s;
}

// The prefix is resolved through the scope, not by its usual spelling: r:id fails because nothing
// binds r here, and x:id fails once x has another URI. The local name must be exactly id.
TEST(PageSetup, RelationshipIdAttribute) {
  const WordPrefixScope rel = scope_with(testing::kR);
  EXPECT_TRUE(is_relationship_id_attribute("x:id", rel));
  EXPECT_FALSE(is_relationship_id_attribute("r:id", rel));
  EXPECT_FALSE(is_relationship_id_attribute("x:ids", rel));
  EXPECT_FALSE(is_relationship_id_attribute("id", rel));
  EXPECT_FALSE(is_relationship_id_attribute("x:id", scope_with("urn:other")));
}

TEST(PageSetup, ReferenceCheckAndRead) {
  const WordPrefixScope rel = scope_with(testing::kR);
  struct Case {
    std::string_view tag;
    bool check;
  };
  // The check accepts only what the model can hold in full. The type may be missing but not
  // unknown, the relationship id must be there and not empty, and no other attribute may appear
  // except namespace declarations.
  const Case cases[] = {
      {"w:headerReference w:type=\"first\" x:id=\"rId1\"", true},
      {"w:headerReference x:id=\"rId1\"", true},
      {"w:headerReference w:type=\"odd\" x:id=\"rId1\"", false},
      {"w:headerReference x:id=\"\"", false},
      {"w:headerReference w:type=\"even\"", false},
      {"w:headerReference x:id=\"a\" w:foo=\"1\"", false},
      {"w:headerReference xmlns:q=\"u\" x:id=\"a\"", true},
  };
  for (const Case& c : cases) {
    auto r = check_header_footer_reference(c.tag, rel);
    // An unsuitable tag is a successful result holding false; an error would mean that the tag
    // could not be parsed.
    ASSERT_TRUE(r) << c.tag;
    EXPECT_EQ(*r, c.check) << c.tag;
  }
  // Reading is more lenient than the check above: the unknown type "odd" becomes Default and w:foo
  // is kept as an extra attribute.
  auto ref = read_header_footer_reference("w:headerReference w:type=\"odd\" x:id=\"rId1\" w:foo=\"1\"", rel, {});
  ASSERT_TRUE(ref);
  ASSERT_TRUE(*ref);
  EXPECT_EQ((*ref)->hdr_ftr_type, HdrFtrType::Default);
  EXPECT_EQ((*ref)->rel_id, "rId1");
  EXPECT_EQ((*ref)->extra_attributes, (std::vector<ExtraAttribute>{{"w:foo", "1", true}}));
  auto none = read_header_footer_reference("w:headerReference w:type=\"first\"", rel, {});
  ASSERT_TRUE(none);
  // Without a relationship id there is no reference to build, which is reported as an empty
  // optional and not as an error.
  EXPECT_FALSE(*none);
}

TEST(PageSetup, StartTagCheck) {
  struct Case {
    std::string_view tag;
    PageSetupElement element;
    bool passes;
  };
  // An attribute passes if the element has a field for it and its value can be read. So w:code
  // fails for lack of a field, an empty width and an unknown orientation fail on their values, and
  // w:end passes as a margin.
  const Case cases[] = {
      {"w:pgSz w:w=\"1\" w:h=\"-2\" w:orient=\"portrait\"", PageSetupElement::PgSz, true},
      {"w:pgSz w:w=\"1\" w:code=\"1\"", PageSetupElement::PgSz, false},
      {"w:pgSz w:w=\"\"", PageSetupElement::PgSz, false},
      {"w:pgSz w:orient=\"tall\"", PageSetupElement::PgSz, false},
      {"w:pgSz w=\"1\"", PageSetupElement::PgSz, false},
      {"w:pgMar w:top=\"1\" w:end=\"2\" w:gutter=\"0\"", PageSetupElement::PgMar, true},
      {"w:pgMar w:w=\"1\"", PageSetupElement::PgMar, false},
  };
  for (const Case& c : cases) {
    auto r = check_page_setup_attributes(c.tag, c.element, {"w"});
    ASSERT_TRUE(r) << c.tag;
    EXPECT_EQ(*r, c.passes) << c.tag;
  }
}

TEST(PageSetup, Tokens) {
  // Tokens match case-sensitively, and the error repeats the rejected text.
  EXPECT_EQ(*parse_st_section_type("oddPage"), ST_SectionType::OddPage);
  EXPECT_EQ(parse_st_section_type("OddPage").error().to_string(), "invalid value: invalid ST_SectionType: OddPage");
  EXPECT_EQ(parse_st_page_orientation("up").error().to_string(), "invalid value: invalid ST_PageOrientation: up");
}

TEST(PageSetup, PageNumberInsertionPrefix) {
  WordPrefixScope scope{"v"};
  // Three prefixes from three sources: v is the scope's Word prefix, q another binding in the
  // scope, and z comes from the separate list. Only v may carry a new start attribute; q and z are
  // reserved so that a fresh declaration cannot rebind them.
  scope.push_back(make_binding_record("q", "urn:q"));
  auto p = read_page_number_type("x:pgNumType v:start=\"+5\"", scope, {{"z", "urn:z"}}, "<x/>");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->start, 5u);
  EXPECT_EQ(p->parsed_start, 5u);
  EXPECT_EQ(p->start_insertion_prefix, "v");  // the element's own prefix is no Word prefix
  EXPECT_EQ(p->reserved_insertion_prefixes, (std::vector<std::string>{"q", "z"}));
  // The raw text is the last argument taken as given, not rebuilt from the tag, which is why it
  // can differ from the tag here.
  EXPECT_EQ(p->raw_xml, "<x/>");
  EXPECT_EQ(p->format, std::nullopt);
}

// The number form pages show is read for layout; the element's bytes stay as read.
TEST(PageSetup, PageNumberFormat) {
  WordPrefixScope scope{"w"};
  // Only w is a Word prefix in this scope, so x:fmt does not override w:fmt.
  auto p = read_page_number_type("w:pgNumType w:fmt=\"lowerRoman\" x:fmt=\"decimal\"", scope, {}, "<w:pgNumType/>");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->format, "lowerRoman");
  EXPECT_EQ(p->start, std::nullopt);
  EXPECT_EQ(p->raw_xml, "<w:pgNumType/>");
}

}  // namespace page_setup_test
}  // namespace tavro::oxml
