// Small in-memory Word packages for the document tests: a main part with one empty
// paragraph, helpers to add parts, content types and relationships, and the open.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_WORD_PACKAGE_FIXTURE_H_
#define TAVRO_TESTS_CPP_DOCUMENT_WORD_PACKAGE_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "opc/package.h"

namespace tavro::document::testing {

inline constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kMainContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr std::string_view kRelationshipPrefix =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A w:document root around `body_content`.
inline std::string main_part_xml(std::string_view body_content = "<w:p/>") {
  return str_cat({"<?xml version=\"1.0\"?><w:document xmlns:w=\"", kW,
                  "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>",
                  body_content, "</w:body></w:document>"});
}

// A root element `root` in the Word namespace around `content`.
inline std::string word_part_xml(std::string_view root, std::string_view content = "") {
  return str_cat({"<w:", root, " xmlns:w=\"", kW, "\">", content, "</w:", root, ">"});
}

inline opc::Relationship relationship(std::string id, std::string_view type, std::string target,
                                      std::optional<std::string> mode = std::nullopt) {
  return opc::Relationship{std::move(id), std::string(type), std::move(target), std::move(mode)};
}

inline void add_part(opc::Package& package, std::string name, std::string bytes,
                     std::optional<std::string> content_type = std::nullopt) {
  if (content_type) package.content_types.overrides[name] = *content_type;
  package.parts[std::move(name)] = std::move(bytes);
}

inline void add_main_relationship(opc::Package& package, opc::Relationship r) {
  package.relationships_by_part["/word/document.xml"].relationships.push_back(std::move(r));
}

// A part in /word/ and a relationship of the main part to it by its relative name.
inline void add_main_related_part(opc::Package& package, std::string id, std::string_view type, std::string name,
                                  std::string bytes) {
  add_part(package, str_cat({"/word/", name}), std::move(bytes));
  add_main_relationship(package, relationship(std::move(id), type, std::move(name)));
}

// A package that opens: the main part, its override and the officeDocument relationship.
inline opc::Package minimal_word_package(std::string main_xml = main_part_xml()) {
  opc::Package package;
  package.content_types.defaults["xml"] = "application/xml";
  package.content_types.defaults["rels"] = "application/vnd.openxmlformats-package.relationships+xml";
  add_part(package, "/word/document.xml", std::move(main_xml), std::string(kMainContentType));
  package.package_relationships.relationships.push_back(
      relationship("rId1", kOfficeDocumentRelationshipType, "word/document.xml"));
  return package;
}

// The document a package opens as; the open must succeed.
inline WordDocument opened_document(opc::Package package) {
  auto doc = load_document_from_package(std::move(package));
  EXPECT_TRUE(doc) << error_text(doc.error());
  return doc ? std::move(*doc) : WordDocument{};
}

}  // namespace tavro::document::testing

#endif  // TAVRO_TESTS_CPP_DOCUMENT_WORD_PACKAGE_FIXTURE_H_
