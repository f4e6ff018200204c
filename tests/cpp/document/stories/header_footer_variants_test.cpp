/*
 * Checks which header or footer part a section shows for a page type, and which section that part
 * was taken from. Each lookup test builds a package in memory, loads it and compares the string
 * that variant() makes of the answer, so part name, source section and inheritance are checked in
 * one go. The root check is tested apart, on plain bytes without a package.
 */
#include "document/stories/header_footer_variants.h"

#include <gtest/gtest.h>

#include <string>

#include "core/str_cat.h"
#include "document/open/load_document.h"
#include "document/stories/story_test_documents.h"

namespace tavro::document {
namespace header_footer_variants_test {

using namespace testing;

std::string header_ref(std::string_view type, std::string_view id) {
  return str_cat({"<w:headerReference w:type=\"", type, "\" r:id=\"", id, "\"/>"});
}
std::string section_paragraph(std::string_view refs) { return str_cat({"<w:p><w:pPr><w:sectPr>", refs, "</w:sectPr></w:pPr></w:p>"}); }

// "part<-source[ inherited]" or "none", or the error text.
std::string variant(const WordDocument& doc, size_t section, oxml::HdrFtrType type, bool header = true) {
  // The result has two layers. The outer one carries an error, such as a section index out of
  // range; the inner one is empty when no usable part is found. The outer layer must be tested
  // first, as *v may be read only on success.
  auto v = list_header_footer_variants(doc, section, header, type);
  if (!v) return error_text(v.error());
  if (!*v) return "none";
  return str_cat({(*v)->story.part_name, "<-", std::to_string((*v)->source_section), (*v)->inherited ? " inherited" : ""});
}

TEST(HeaderFooterVariants, WalksSectionsAndPassesOverBadReferences) {
  // Three sections end in a paragraph's sectPr and the fourth in the body's own, so indexes 0 to 3
  // are valid and 4 is the first out of range.
  opc::Package package = minimal_word_package(story_main_part(str_cat({
      section_paragraph(header_ref("default", "rIdH1")),
      section_paragraph(""),
      // Missing part, external, a footer root and an unreadable header: all passed over.
      section_paragraph(str_cat({header_ref("default", "rIdGone"), header_ref("default", "rIdExt"),
                                 header_ref("default", "rIdFtr"), header_ref("default", "rIdH2")})),
      "<w:sectPr>", header_ref("default", "rIdFtr"), header_ref("first", "rIdBad"), "</w:sectPr>"})));
  add_main_related_part(package, "rIdH1", kHeaderRelationshipType, "header1.xml", story_part("hdr", "<w:p/>"));
  add_main_related_part(package, "rIdH2", kHeaderRelationshipType, "header2.xml", story_part("hdr", "<w:p/>"));
  // The relationship has the header type while the part's root is w:ftr, so only a look into the
  // part can rule it out.
  add_main_related_part(package, "rIdFtr", kHeaderRelationshipType, "header3.xml", story_part("ftr", "<w:p/>"));
  // The root is a proper w:hdr, but </w:p> arrives while w:r is still open, so this part fails as
  // XML and not by its root.
  add_main_related_part(package, "rIdBad", kHeaderRelationshipType, "header4.xml",
                        story_part("hdr", "<w:p><w:r></w:p>"));
  add_main_relationship(package, relationship("rIdGone", kHeaderRelationshipType, "missing.xml"));
  add_main_relationship(package, relationship("rIdExt", kHeaderRelationshipType, "http://example.com/h.xml",
                                              std::string("External")));
  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  EXPECT_EQ(variant(*doc, 0, oxml::HdrFtrType::Default), "/word/header1.xml<-0");
  EXPECT_EQ(variant(*doc, 1, oxml::HdrFtrType::Default), "/word/header1.xml<-0 inherited");
  // The unusable references stand before rIdH2 in the same section, so the search must go on
  // within section 2 before it falls back to an earlier one.
  EXPECT_EQ(variant(*doc, 2, oxml::HdrFtrType::Default), "/word/header2.xml<-2");
  // The only default reference of section 3 leads to the w:ftr part and counts as absent. The
  // nearest earlier section with a usable part wins, which is 2 and not 0.
  EXPECT_EQ(variant(*doc, 3, oxml::HdrFtrType::Default), "/word/header2.xml<-2 inherited");
  // First and even pages are answered whether or not the section asks for them.
  EXPECT_EQ(variant(*doc, 3, oxml::HdrFtrType::First), "none");
  EXPECT_EQ(variant(*doc, 3, oxml::HdrFtrType::Even), "none");
  // Asks for footers: the sections hold headerReference elements only, so even a part with a w:ftr
  // root is not offered.
  EXPECT_EQ(variant(*doc, 0, oxml::HdrFtrType::Default, false), "none");
  EXPECT_EQ(variant(*doc, 4, oxml::HdrFtrType::Default), "section index 4 is out of range");
}

TEST(HeaderFooterVariants, BodyWithoutSectionsHasNone) {
  auto doc = load_document_from_package(minimal_word_package(story_main_part("<w:p/>")));
  ASSERT_TRUE(doc) << error_text(doc.error());
  EXPECT_EQ(variant(*doc, 0, oxml::HdrFtrType::Default), "section index 0 is out of range");
}

// The namespace counts as well as the local name, so a bare hdr is refused. A declaration, a
// comment and a processing instruction before the root are skipped, while text before it or empty
// input gives false.
TEST(IsHeaderFooterRoot, DecidesByTheFirstElement) {
  const struct {
    std::string bytes;
    bool header;
    bool expected;
  } cases[] = {
      {story_part("hdr", ""), true, true},
      {"<?xml version=\"1.0\"?><!-- c --><?pi x?>" + story_part("ftr", ""), false, true},
      {story_part("ftr", ""), true, false},
      {"<hdr/>", true, false},
      {"text<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>", true, false},
      {"", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_header_footer_root(c.bytes, c.header), c.expected) << c.bytes;
}

}  // namespace header_footer_variants_test
}  // namespace tavro::document
