// Tests of src/oxml/docprops/custom_properties.cpp.
#include "oxml/docprops/custom_properties.h"
#include "oxml/docprops/custom_properties_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavro::oxml {
namespace custom_properties_test {

// Checks the reader and writer of the custom properties part, in which each property has a format
// id, a number and one typed value. Parts are built from small pieces, read, written and often
// read again to show that the model does not change. Values of modelled types are brought to one
// written form, while other values are retained as XML together with the namespace declarations
// they rely on. A namespace problem or broken markup is refused with one common error.
const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kOpen =
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)";
// The reader does not insist on this form: later tests use a plain "F" as the format id.
const std::string kFmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

std::string part(std::string_view children) {
  return kDecl + kOpen + std::string(children) + "</Properties>";
}
// The value is inserted as raw XML, so callers escape it themselves. Passing attrs replaces both
// pid and name, while fmtid is there in any case.
std::string property(std::string_view value, std::string_view attrs = "pid=\"2\" name=\"N\"") {
  return "<property fmtid=\"" + kFmtid + "\" " + std::string(attrs) + ">" + std::string(value) +
         "</property>";
}

TEST(CustomPropertiesTest, RoundTripOfAProperty) {
  const std::string source = part(property("<vt:lpwstr>a &amp; b</vt:lpwstr>"));
  auto r = read_custom_properties_part(source);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  ASSERT_EQ(r->properties.size(), 1u);
  const CustomProperty& p = r->properties[0];
  EXPECT_EQ(p.fmtid, kFmtid);
  EXPECT_EQ(p.pid, 2);
  EXPECT_EQ(p.name, "N");
  // The reference &amp; is resolved on reading and escaped again on writing, which is why the
  // output below can equal the source.
  EXPECT_EQ(p.value, CustomPropertyValue::lpwstr("a & b"));
  EXPECT_EQ(write_custom_properties_part(*r), source);
  // The lookup returns a pointer to the element inside properties and not to a copy.
  EXPECT_EQ(r->find("N"), &r->properties[0]);
}

TEST(CustomPropertiesTest, Values) {
  struct Case {
    std::string value;
    std::string written;  // empty: the error below
    std::string error;
  };
  // Numbers are written without an exponent, so 1e-7 becomes 0.0000001, and 1e400 is too large for
  // a double and becomes INF. A self-closing i4 and one with no text give different messages,
  // whereas a self-closing lpstr is an empty string. Vectors and i8 are retained as text, down to
  // the space in <vt:i8 />. With two values the first is converted before the second is noticed,
  // so a bad first one gives the integer error.
  const std::vector<Case> cases = {
      {"<vt:i4> 42 </vt:i4>", "<vt:i4>42</vt:i4>", ""},
      {"<vt:i4/>", "", "invalid value: vt:i4 must be an integer, got an empty value"},
      {"<vt:i4></vt:i4>", "", "invalid value: vt:i4 must be an integer, got \"\""},
      {"<vt:r8>1E3</vt:r8>", "<vt:r8>1000</vt:r8>", ""},
      {"<vt:r8>1e21</vt:r8>", "<vt:r8>1000000000000000000000</vt:r8>", ""},
      {"<vt:r8>1e-7</vt:r8>", "<vt:r8>0.0000001</vt:r8>", ""},
      {"<vt:r8>-0</vt:r8>", "<vt:r8>-0</vt:r8>", ""},
      {"<vt:r8>+2.50</vt:r8>", "<vt:r8>2.5</vt:r8>", ""},
      {"<vt:r8>.5</vt:r8>", "<vt:r8>0.5</vt:r8>", ""},
      {"<vt:r8>1e400</vt:r8>", "<vt:r8>INF</vt:r8>", ""},
      {"<vt:r8>INF</vt:r8>", "<vt:r8>INF</vt:r8>", ""},
      {"<vt:r8>-INF</vt:r8>", "<vt:r8>-INF</vt:r8>", ""},
      {"<vt:r8>Infinity</vt:r8>", "<vt:r8>INF</vt:r8>", ""},
      {"<vt:r8>inf</vt:r8>", "<vt:r8>INF</vt:r8>", ""},
      {"<vt:r8>NaN</vt:r8>", "<vt:r8>NaN</vt:r8>", ""},
      {"<vt:r8>1,5</vt:r8>", "", "invalid value: vt:r8 must be a number, got \"1,5\""},
      {"<vt:r8>.</vt:r8>", "", "invalid value: vt:r8 must be a number, got \".\""},
      {"<vt:r8/>", "", "invalid value: vt:r8 must be a number, got an empty value"},
      {"<vt:bool>1</vt:bool>", "<vt:bool>true</vt:bool>", ""},
      {"<vt:bool>TRUE</vt:bool>", "", "invalid value: vt:bool must be a Boolean, got \"TRUE\""},
      {"<vt:bool/>", "", "invalid value: vt:bool must be a Boolean, got an empty value"},
      {"<vt:lpstr/>", "<vt:lpstr></vt:lpstr>", ""},
      {"<vt:filetime>2020-01-01T00:00:00Z</vt:filetime>", "<vt:filetime>2020-01-01T00:00:00Z</vt:filetime>", ""},
      {"<vt:empty>x</vt:empty>", "<vt:empty/>", ""},
      {"<vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>x</vt:lpstr></vt:vector>",
       "<vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>x</vt:lpstr></vt:vector>", ""},
      {"<vt:i8 />", "<vt:i8 />", ""},
      {"<vt:lpstr>a</vt:lpstr><vt:i4>1</vt:i4>", "", "invalid value: custom property has more than one value"},
      {"<vt:i4>x</vt:i4><vt:i4>1</vt:i4>", "", "invalid value: vt:i4 must be an integer, got \"x\""},
      {"", "", "missing required element: custom property value"},
  };
  for (const Case& c : cases) {
    auto r = read_custom_properties_part(part(property(c.value)));
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.value << ": " << r.error().to_string();
      EXPECT_EQ(write_custom_properties_part(*r), part(property(c.written))) << c.value;
      // The written form may differ from the source, so it is read again to show that the model
      // stays the same. For the NaN case this needs a model comparison that takes two NaN values
      // as equal, which == on doubles does not.
      auto again = read_custom_properties_part(write_custom_properties_part(*r));
      ASSERT_TRUE(again.ok()) << c.value;
      EXPECT_EQ(*again, *r) << c.value;
    } else {
      ASSERT_FALSE(r.ok()) << c.value;
      EXPECT_EQ(r.error().to_string(), c.error) << c.value;
    }
  }
}

TEST(CustomPropertiesTest, Attributes) {
  struct Case {
    std::string attrs;
    std::string error;
  };
  // The pid is read more strictly than an i4 value: the leading space in " 2" is an error, while
  // <vt:i4> 42 </vt:i4> is accepted. 99999999999 does not fit the integer type and is reported as
  // not being an integer.
  const std::vector<Case> cases = {
      {"name=\"N\"", "missing required element: custom property pid attribute"},
      {"pid=\" 2\"", "invalid value: custom property pid must be an integer, got \" 2\""},
      {"pid=\"99999999999\"", "invalid value: custom property pid must be an integer, got \"99999999999\""},
  };
  for (const Case& c : cases) {
    auto r = read_custom_properties_part(part(property("<vt:i4>1</vt:i4>", c.attrs)));
    ASSERT_FALSE(r.ok()) << c.attrs;
    EXPECT_EQ(r.error().to_string(), c.error) << c.attrs;
  }
  // This property lacks a name as well, but the error is about fmtid. The name is optional, as the
  // properties without one below show.
  auto no_fmtid = read_custom_properties_part(part("<property pid=\"2\"><vt:i4>1</vt:i4></property>"));
  ASSERT_FALSE(no_fmtid.ok());
  EXPECT_EQ(no_fmtid.error().to_string(), "missing required element: custom property fmtid attribute");

  // Attributes the model does not name are kept (linkTarget); a declaration of the
  // property that a retained value relies on moves onto the value.
  const std::string vt = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
  const std::string kept = part(property("<q:vector><q:lpstr>x</q:lpstr></q:vector>",
                                         "pid=\"+3\" linkTarget=\"_Ref1\" xmlns:q=\"" + vt + "\""));
  auto r = read_custom_properties_part(kept);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  // The pid "+3" is written as 3, and no name is written because the source had none. The property
  // itself no longer declares q, so the retained vector could not be read without its own
  // declaration.
  EXPECT_EQ(write_custom_properties_part(*r),
            part("<property fmtid=\"" + kFmtid + "\" pid=\"3\" linkTarget=\"_Ref1\">"
                 "<q:vector xmlns:q=\"" + vt + "\"><q:lpstr>x</q:lpstr></q:vector></property>"));

  // vt bound elsewhere on the property: typed values are written with the canonical vt,
  // a retained value that used the other binding keeps it.
  const std::string rebound = part(
      "<property fmtid=\"F\" pid=\"2\" xmlns:vt=\"urn:other\" xmlns:v=\"" + vt +
      "\"><v:vector><vt:odd/></v:vector></property>"
      "<property fmtid=\"F\" pid=\"3\" xmlns:vt=\"urn:other\" xmlns:v=\"" + vt +
      "\"><v:lpwstr>s</v:lpwstr></property>");
  auto rb = read_custom_properties_part(rebound);
  ASSERT_TRUE(rb.ok()) << rb.error().to_string();
  const std::string written = write_custom_properties_part(*rb);
  // The vector needs both declarations: v for its own name and vt for the child inside it. In the
  // second property the type is recognised by namespace and not by prefix, so v:lpwstr becomes
  // vt:lpwstr and needs no declaration of its own.
  EXPECT_EQ(written, part("<property fmtid=\"F\" pid=\"2\"><v:vector xmlns:vt=\"urn:other\" xmlns:v=\"" +
                          vt + "\"><vt:odd/></v:vector></property>"
                          "<property fmtid=\"F\" pid=\"3\"><vt:lpwstr>s</vt:lpwstr></property>"));
  auto again = read_custom_properties_part(written);
  ASSERT_TRUE(again.ok()) << again.error().to_string();
  // The first read moved the declarations onto the value and the second finds them there. Equal
  // models mean that further round trips add nothing.
  EXPECT_EQ(*again, *rb);
}

TEST(CustomPropertiesTest, NamespaceCheck) {
  const std::string prefixed =
      R"(<cp:Properties xmlns:cp="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
      R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
      "<cp:property fmtid=\"F\" pid=\"2\"><vt:bool>0</vt:bool></cp:property></cp:Properties>";
  auto r = read_custom_properties_part(prefixed);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  // The root loses its prefix and the properties follow it into the default namespace. The cp
  // declaration is kept after the writer's own two, and the Boolean 0 is written as false.
  EXPECT_EQ(write_custom_properties_part(*r),
            kDecl +
                R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
                R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes" )"
                R"(xmlns:cp="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties">)"
                "<property fmtid=\"F\" pid=\"2\"><vt:bool>false</vt:bool></property></Properties>");

  // Empty input, an open root and broken markup end in the same error as a wrong namespace, so
  // callers cannot tell them apart by its text. A prefixed attribute such as xml:lang is refused,
  // while the unprefixed linkTarget above is kept. A value element must be in the vt namespace,
  // but elements inside a retained value may be in another, as vt:odd was.
  const std::vector<std::string> refused = {
      "",
      "<Properties/>",  // no namespace
      part(property("<vt:i4>1</vt:i4>", "pid=\"2\" xml:lang=\"en\"")),
      part("<other/>"),
      part(property("<x:i4 xmlns:x=\"urn:x\">1</x:i4>")),
      kDecl + kOpen + property("<vt:i4>1</vt:i4>"),  // never closed
      part("<property>"),                              // not well-formed
  };
  for (const std::string& bytes : refused) {
    auto bad = read_custom_properties_part(bytes);
    ASSERT_FALSE(bad.ok()) << bytes;
    EXPECT_EQ(bad.error().to_string(), "unexpected element: custom properties namespace") << bytes;
  }

  // A self-closing root passes when its namespace is right. It gives an empty model, and the extra
  // q declaration is not kept.
  auto empty_root = read_custom_properties_part(
      R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" xmlns:q="urn:q"/>)");
  ASSERT_TRUE(empty_root.ok());
  EXPECT_TRUE(empty_root->properties.empty());
  EXPECT_TRUE(empty_root->root_namespaces.empty());

  // The names and namespaces are right here, so the part gets past the namespace check and fails
  // later, on the missing value.
  auto empty_property = read_custom_properties_part(part("<property fmtid=\"F\" pid=\"1\"/>"));
  ASSERT_FALSE(empty_property.ok());
  EXPECT_EQ(empty_property.error().to_string(), "missing required element: custom property value");
}

// These call the conversion functions directly. A number too small for a double, such as 1e-400,
// reads as zero and is no error, but an exponent without digits is refused.
TEST(CustomPropertiesTest, R8Forms) {
  EXPECT_EQ(format_custom_r8(1.5), "1.5");
  EXPECT_EQ(format_custom_r8(2.0), "2");
  EXPECT_EQ(format_custom_r8(-std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(parse_custom_r8("1e-400"), 0.0);
  EXPECT_EQ(parse_custom_r8("1e"), std::nullopt);
  // NaN is unequal even to itself, so it needs isnan and not an equality check. A sign and lower
  // case are both accepted.
  EXPECT_TRUE(std::isnan(*parse_custom_r8("-nan")));
  // Negative and positive zero compare equal, so this line cannot see the sign, and the next one
  // tests it separately.
  EXPECT_EQ(parse_custom_r8("-0.0e5").value(), 0.0);
  EXPECT_TRUE(std::signbit(parse_custom_r8("-0.0e5").value()));
}

}  // namespace custom_properties_test
}  // namespace tavro::oxml
