// Tests of src/document/scan/root_namespaces.cpp.
#include "document/scan/root_namespaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace root_namespaces_test {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const std::string kWDecl = "xmlns:w=\"" + std::string(kW) + "\"";

NamespaceDeclaration decl(std::string name, std::string_view value) {
  return {std::move(name), std::string(value)};
}

TEST(RootNamespacesTest, RootAndBodyDeclarations) {
  struct Case {
    std::string name;
    std::string part;
    MainPartRootNamespaces expected;
  };
  const std::vector<Case> cases = {
      {"root and body",
       "<?xml version=\"1.0\"?><w:document " + kWDecl +
           " xmlns:r=\"urn:r\"><w:body xmlns:x=\"urn:x\"><w:p/></w:body></w:document>",
       {{decl("xmlns:w", kW), decl("xmlns:r", "urn:r")},
        {decl("xmlns:x", "urn:x")},
        {decl("xmlns:w", kW), decl("xmlns:r", "urn:r"), decl("xmlns:x", "urn:x")}}},
      {"another prefix for the main namespace",
       "<q:document xmlns:q=\"" + std::string(kW) + "\"><q:body/></q:document>",
       {{decl("xmlns:q", kW)}, {}, {decl("xmlns:q", kW)}}},
      {"body in the default namespace, declared on an element between",
       "<w:document " + kWDecl + "><w:x xmlns=\"" + std::string(kW) + "\"><body/></w:x></w:document>",
       {{decl("xmlns:w", kW)}, {}, {decl("xmlns:w", kW), decl("xmlns", kW)}}},
      {"a body of another namespace is not the body",
       "<w:document " + kWDecl + " xmlns:o=\"urn:o\"><o:body xmlns:y=\"urn:y\"/></w:document>",
       {{decl("xmlns:w", kW), decl("xmlns:o", "urn:o")}, {}, {}}},
      {"a closed sibling's declarations are out of scope",
       "<w:document " + kWDecl + "><w:a xmlns:z=\"urn:z\"></w:a><w:body/></w:document>",
       {{decl("xmlns:w", kW)}, {}, {decl("xmlns:w", kW)}}},
      {"no body", "<w:hdr " + kWDecl + "><w:p/></w:hdr>", {{decl("xmlns:w", kW)}, {}, {}}},
  };
  for (const Case& c : cases) {
    auto r = scan_main_part_root_namespaces(c.part);
    ASSERT_TRUE(r.ok()) << c.name << ": " << error_text(r.error());
    EXPECT_EQ(*r, c.expected) << c.name;
  }
}

TEST(RootNamespacesTest, ReaderAndDeclarationErrorsAreOxml) {
  struct Case {
    std::string part;
    xml::OxmlError::Kind kind;
  };
  const std::vector<Case> cases = {
      {"<w:document " + kWDecl + "><w:x></w:y></w:document>", xml::OxmlError::Kind::Xml},
      {"<w:document xmlns:w=\"a\" xmlns:w=\"b\"><w:body/></w:document>",
       xml::OxmlError::Kind::XmlAttr},
      {"<w:document xmlns:w=\"&bogus;\"/>", xml::OxmlError::Kind::Xml},
  };
  for (const Case& c : cases) {
    auto r = scan_main_part_root_namespaces(c.part);
    ASSERT_FALSE(r.ok()) << c.part;
    ASSERT_EQ(r.error().kind(), MergeError::Kind::Oxml) << c.part;
    EXPECT_EQ(r.error().oxml().kind(), c.kind) << c.part;
  }
}

TEST(RootNamespacesTest, ReadsToEnd) {
  EXPECT_TRUE(xml_reads_to_end("<a xmlns:b=\"urn:b\"><b:c/>text</a>"));
  EXPECT_TRUE(xml_reads_to_end(""));
  EXPECT_FALSE(xml_reads_to_end("<a><b></a></b>"));
  EXPECT_FALSE(xml_reads_to_end("<a xmlns:xmlns=\"urn:x\"/>"));
}

}  // namespace root_namespaces_test
}  // namespace tavro::document
