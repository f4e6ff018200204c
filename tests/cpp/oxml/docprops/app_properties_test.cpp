// Tests of src/oxml/docprops/app_properties.cpp.
#include "oxml/docprops/app_properties.h"
#include "oxml/docprops/app_properties_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tavro::oxml {
namespace app_properties_test {

// Checks the reader and writer of the extended application properties part. Child elements are
// wrapped in a fixed declaration and root, read into the model, and compared by value or by exact
// error text; several models are then written and compared as whole strings. Together the tests
// show that the writer brings values and root prefix to one form, while children from a source
// keep their order, including those the model has no field for.
const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kOpen =
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)";

// The result has the same form as the writer's output, with no line breaks, so it serves both as
// input and as expected text.
std::string part(std::string_view children) {
  return kDecl + kOpen + std::string(children) + "</Properties>";
}

TEST(AppPropertiesTest, IntegersAndBooleans) {
  struct Case {
    std::string children;
    std::optional<int32_t> pages;
    std::string error;  // empty: success
  };
  // Integers may have surrounding whitespace, a plus sign and leading zeros. The range is that of
  // int32_t: -2147483648 reads, while 2147483648, one above the maximum, is an error. Messages
  // quote the text untrimmed, so the tab before the minus sign shows up as \t. In the duplicate
  // case the second value is also bad, yet the duplicate is reported, so that check comes first.
  const std::vector<Case> cases = {
      {"<Pages> 12 </Pages>", 12, ""},
      {"<Pages>+0007</Pages>", 7, ""},
      {"<Pages>-2147483648</Pages>", std::numeric_limits<int32_t>::min(), ""},
      {"<Pages>2147483648</Pages>", {}, "invalid value: Pages must be an integer, got \"2147483648\""},
      {"<Pages>1.5</Pages>", {}, "invalid value: Pages must be an integer, got \"1.5\""},
      {"<Pages></Pages>", {}, "invalid value: Pages must be an integer, got \"\""},
      {"<Pages/>", {}, "invalid value: Pages must be an integer, got \"\""},
      {"<Pages>\t-</Pages>", {}, "invalid value: Pages must be an integer, got \"\\t-\""},
      {"<Pages>1</Pages><Pages>x</Pages>", {}, "invalid value: duplicate application property Pages"},
      {"<ScaleCrop>TRUE</ScaleCrop>", {}, "invalid value: ScaleCrop must be a Boolean, got \"TRUE\""},
      {"<ScaleCrop>yes</ScaleCrop>", {}, "invalid value: ScaleCrop must be a Boolean, got \"yes\""},
  };
  for (const Case& c : cases) {
    auto r = read_app_properties_part(part(c.children));
    if (c.error.empty()) {
      // A failed result must not be dereferenced below, so a failure here ends the whole test and
      // not just this case.
      ASSERT_TRUE(r.ok()) << c.children << ": " << r.error().to_string();
      EXPECT_EQ(r->pages, c.pages) << c.children;
    } else {
      ASSERT_FALSE(r.ok()) << c.children;
      EXPECT_EQ(r.error().to_string(), c.error) << c.children;
    }
  }
  // Booleans are trimmed as well, and 1 is accepted but written as true, so the output differs
  // from the source although the value is the same.
  auto scale = read_app_properties_part(part("<ScaleCrop> 1 </ScaleCrop>"));
  ASSERT_TRUE(scale.ok());
  EXPECT_EQ(scale->scale_crop, true);
  EXPECT_EQ(write_app_properties_part(*scale), part("<ScaleCrop>true</ScaleCrop>"));
}

TEST(AppPropertiesTest, RootErrors) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  // A root that is never closed counts as missing, just like empty input. Elements before or after
  // the root are refused by name, and so is a second Properties, whether it follows the root or
  // stands inside it.
  const std::vector<Case> cases = {
      {"", "missing required element: Properties root"},
      {kDecl + kOpen + "<Pages>1</Pages>", "missing required element: Properties root"},
      {kDecl + "<Pages>1</Pages>" + kOpen + "</Properties>", "unexpected element: Pages"},
      {part("") + "<Other/>", "unexpected element: Other"},
      {part("") + "<Properties/>", "unexpected element: Properties"},
      {kDecl + kOpen + "<Properties>", "unexpected element: Properties"},
  };
  for (const Case& c : cases) {
    auto r = read_app_properties_part(c.bytes);
    ASSERT_FALSE(r.ok()) << c.bytes;
    EXPECT_EQ(r.error().to_string(), c.error) << c.bytes;
  }
  // A self-closing root gives an empty model. Its extra declaration is not kept, and the lack of a
  // default namespace is accepted here.
  auto empty_root = read_app_properties_part("<Properties xmlns:q=\"urn:q\"/>");
  ASSERT_TRUE(empty_root.ok());
  EXPECT_TRUE(empty_root->root_namespaces.empty());
}

TEST(AppPropertiesTest, RetainedChildrenStayBetweenFields) {
  const std::string vector =
      R"(<HeadingPairs><vt:vector size="2" baseType="variant"><vt:variant><vt:lpstr>Title</vt:lpstr></vt:variant>)"
      R"(<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>)";
  const std::string source = part("<Template>Normal.dotm</Template><!-- c -->\n  " + vector +
                                  "<DocSecurity/><Company/><Pages>2</Pages>");
  auto r = read_app_properties_part(source);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  // A self-closing Company is an empty string and not an absent value, so it is written back, as a
  // start and end tag. DocSecurity is retained as text and so keeps its self-closing form.
  EXPECT_EQ(r->company, "");
  EXPECT_EQ(r->retained_children, (std::vector<std::string>{vector, "<DocSecurity/>"}));
  // Comments and whitespace between children go; everything else stays in place.
  const std::string expected = part("<Template>Normal.dotm</Template>" + vector +
                                    "<DocSecurity/><Company></Company><Pages>2</Pages>");
  EXPECT_EQ(write_app_properties_part(*r), expected);
}

TEST(AppPropertiesTest, PrefixedRootAndAppendedFields) {
  const std::string source =
      R"(<ep:Properties xmlns:ep="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
      R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
      R"(<ep:AppVersion>16.0</ep:AppVersion></ep:Properties>)";
  auto r = read_app_properties_part(source);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  // Neither field was in the source, so neither has a place among the children that were read.
  // Both are written after AppVersion, although a fresh model puts Template first.
  r->template_name = "T";
  r->links_up_to_date = false;
  // The root is written without a prefix whatever the source used. The source's ep declaration is
  // kept, after the two that the writer puts on the root itself.
  const std::string expected =
      kDecl +
      R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
      R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes" )"
      R"(xmlns:ep="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
      "<AppVersion>16.0</AppVersion><Template>T</Template><LinksUpToDate>false</LinksUpToDate></Properties>";
  EXPECT_EQ(write_app_properties_part(*r), expected);

  // With no source order to follow, the writer uses its own: Template comes before AppVersion
  // although it was set second.
  AppProperties fresh;
  fresh.app_version = "1";
  fresh.template_name = "N";
  EXPECT_EQ(write_app_properties_part(fresh), part("<Template>N</Template><AppVersion>1</AppVersion>"));
}

TEST(AppPropertiesTest, RetainedChildKeepsAnOtherDefaultNamespace) {
  // The written root binds the default namespace to the extended properties; a child
  // that was in another default namespace declares it itself.
  const std::string source =
      R"(<ep:Properties xmlns:ep="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
      R"(xmlns="urn:zzz"><Foo a="1"/><ep:Pages>1</ep:Pages></ep:Properties>)";
  auto r = read_app_properties_part(source);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  // The declaration is added after the child's own attributes. Pages is missing from the list
  // because it went into its field.
  EXPECT_EQ(r->retained_children, (std::vector<std::string>{R"(<Foo a="1" xmlns="urn:zzz"/>)"}));
}

// Names are matched by exact case, so "pages" finds no field although "Pages" is one.
TEST(AppPropertiesTest, FieldNames) {
  EXPECT_EQ(app_property_field_for_name("MMClips"), AppPropertyField::MMClips);
  EXPECT_EQ(app_property_field_for_name("pages"), std::nullopt);
  EXPECT_EQ(app_property_element_name(AppPropertyField::HyperlinksChanged), "HyperlinksChanged");
}

}  // namespace app_properties_test
}  // namespace tavro::oxml
