// Small model fixtures for the marking tests: a main part around a body fragment, read
// with the body reader, with the Word, relationships and a foreign "x" prefix bound.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_COMPARE_COMPARE_TEST_XML_H_
#define TAVRO_TESTS_CPP_DOCUMENT_COMPARE_COMPARE_TEST_XML_H_

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <variant>

#include "core/str_cat.h"
#include "oxml/body/document_part.h"

namespace tavro::document::compare_test {

// The body of "<w:document ...><w:body>{content}</w:body></w:document>".
inline oxml::DocumentBody body_of(std::string_view content) {
  auto doc = oxml::read_document_part(
      str_cat({"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
               "xmlns:x=\"urn:x\"><w:body>",
               content, "</w:body></w:document>"}));
  EXPECT_TRUE(doc);
  return doc ? std::move(*doc) : oxml::DocumentBody{};
}

// The paragraph "<w:p>{inner}</w:p>".
inline oxml::CT_P paragraph_of(std::string_view inner) {
  oxml::DocumentBody doc = body_of(str_cat({"<w:p>", inner, "</w:p>"}));
  if (doc.body.items.empty() || !std::holds_alternative<oxml::CT_P>(doc.body.items[0])) {
    ADD_FAILURE() << "no paragraph in " << inner;
    return {};
  }
  return std::get<oxml::CT_P>(doc.body.items[0]);
}

}  // namespace tavro::document::compare_test

#endif  // TAVRO_TESTS_CPP_DOCUMENT_COMPARE_COMPARE_TEST_XML_H_
