// Small .docx packages made by the layout tests: a body's XML, optional settings,
// styles and extra parts with their main-part relationships, opened into a
// WordDocument.
#ifndef TAVRO_TESTS_LAYOUT_SUPPORT_DOCX_FIXTURE_H_
#define TAVRO_TESTS_LAYOUT_SUPPORT_DOCX_FIXTURE_H_

#include <string>
#include <utility>
#include <vector>

#include "document/model/word_document.h"
#include "layout/entry/layout_document.h"

namespace tavro::layout::testing {

struct FixturePart {
  std::string name;          // "/word/header1.xml"
  std::string content_type;  // the override's content type
  std::string data;
};

struct FixtureRelationship {
  std::string source;  // "/word/document.xml" or another part name
  std::string id;
  std::string type;    // the short name after ".../relationships/" ("header", "image")
  std::string target;
  std::string target_mode;  // empty: none
};

struct DocxFixture {
  std::string body_xml;      // the children of w:body
  std::string settings_xml;  // the children of w:settings; empty: no settings part
  std::string styles_xml;    // the children of w:styles; empty: no styles part
  std::vector<FixturePart> parts;
  std::vector<FixtureRelationship> relationships;
};

// The namespace declarations of the w: and r: prefixes, for the root of a part.
inline constexpr const char* kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string docx_bytes(const DocxFixture& fixture);
// Opens the fixture; fails the calling test (and returns a blank document) when it
// does not open.
document::WordDocument open_fixture(const DocxFixture& fixture);

// The fixture opened and laid out in layout mode; a failure is a test failure and
// gives nullptr.
SharedLayoutResult lay_out(const DocxFixture& fixture);

// A header or footer part of the given paragraphs' XML.
std::string story_xml(bool header, const std::string& paragraphs);

// Adds a header or footer part of the given blocks' XML (root children), related to
// the main part under `rel_id`; the part is named after the id.
void add_story(DocxFixture& fixture, bool header, const std::string& rel_id, const std::string& blocks);

// Adds the footnotes or endnotes part holding a separator note and `notes` (w:footnote
// or w:endnote elements).
void add_notes_part(DocxFixture& fixture, bool endnote, const std::string& notes);

}  // namespace tavro::layout::testing

#endif  // TAVRO_TESTS_LAYOUT_SUPPORT_DOCX_FIXTURE_H_
