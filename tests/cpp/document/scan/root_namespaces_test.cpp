// Tests of src/document/scan/root_namespaces.cpp.
#include "document/scan/root_namespaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace root_namespaces_test {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Holds the attribute alone, with no space around it, so every start tag built from it writes its
// own space before it.
const std::string kWDecl = "xmlns:w=\"" + std::string(kW) + "\"";

// The name is the whole attribute name, "xmlns:r" or a bare "xmlns", and not just the prefix.
NamespaceDeclaration decl(std::string name, std::string_view value) {
  return {std::move(name), std::string(value)};
}

TEST(RootNamespacesTest, RootAndBodyDeclarations) {
  struct Case {
    std::string name;
    std::string part;
    // The three lists in order: what the root declares, what the body's own tag declares, and all
    // that is in force at the body, outermost first. Without a body in the main namespace the last
    // two are empty, even when the root declares something.
    MainPartRootNamespaces expected;
  };
  // In the third case the w:x between root and body declares the default namespace. That
  // declaration shows up in the last list only, yet it is what makes the unprefixed body the main
  // body.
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

// A part that begins as one scanned before, up to the end of its body's start tag,
// shares that scan's lists; one scanned to its end (no body) is shared only by an equal
// part, not by one that goes on past it into a body.
TEST(RootNamespacesTest, PartsBegunAlikeShareTheirLists) {
  // Ends right after the body's start tag, so the two parts below differ only in what follows it.
  // No other part in this file begins with these bytes.
  const std::string root = "<w:document " + kWDecl + " xmlns:s=\"urn:shared\"><w:body>";
  auto first = scan_main_part_root_namespaces(root + "<w:p/></w:body></w:document>");
  auto second = scan_main_part_root_namespaces(root + "<w:tbl/></w:body></w:document>");
  ASSERT_TRUE(first.ok() && second.ok());
  // Equality would hold for two separate lists with the same contents as well, so the sharing is
  // asked for on its own below.
  EXPECT_EQ(*first, *second);
  EXPECT_TRUE(first->root_declarations.shares_list_with(second->root_declarations));
  EXPECT_TRUE(first->root_declarations.shares_list_with(first->body_scope));  // the body declares nothing

  // Stops after the root's start tag. A root left open is no error to this scan, which just ends
  // without a body.
  const std::string open_root = "<w:document " + kWDecl + " xmlns:s=\"urn:unclosed\">";
  auto unclosed = scan_main_part_root_namespaces(open_root);
  // This part begins with every byte of the unclosed one. If that scan's result were reused here,
  // the body's declaration of x would be missing.
  auto with_body = scan_main_part_root_namespaces(open_root + "<w:body xmlns:x=\"urn:x\"/>");
  ASSERT_TRUE(unclosed.ok() && with_body.ok());
  EXPECT_TRUE(unclosed->body_scope.empty());
  ASSERT_EQ(with_body->body_declarations.size(), 1u);
  EXPECT_EQ(with_body->body_declarations[0], decl("xmlns:x", "urn:x"));
  // Three bindings: w and s from the root, x from the body.
  EXPECT_EQ(with_body->body_scope.size(), 3u);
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
    // An assertion, because the next line reads the Oxml error held inside, which is there only
    // for this kind.
    ASSERT_EQ(r.error().kind(), MergeError::Kind::Oxml) << c.part;
    EXPECT_EQ(r.error().oxml().kind(), c.kind) << c.part;
  }
}

TEST(RootNamespacesTest, ReadsToEnd) {
  EXPECT_TRUE(xml_reads_to_end("<a xmlns:b=\"urn:b\"><b:c/>text</a>"));
  // Empty input has nothing to fail on and counts as read to its end.
  EXPECT_TRUE(xml_reads_to_end(""));
  EXPECT_FALSE(xml_reads_to_end("<a><b></a></b>"));
  // The tags here are well formed. It fails because the prefix xmlns is reserved and may not be
  // declared, so namespace rules are checked too.
  EXPECT_FALSE(xml_reads_to_end("<a xmlns:xmlns=\"urn:x\"/>"));
}

}  // namespace root_namespaces_test
}  // namespace tavro::document
