/*
 * Turns a fixture's XML fragments into the bytes of a .docx package, then opens it and lays it out
 * for tests. The `add_` functions append a part together with the relationship that leads to it,
 * so they have to run before `docx_bytes`. That function adds the content types, the package
 * relationships and the main document around the listed parts. Opening and layout record a test
 * failure themselves and return an empty value, so callers still have to check what they get.
 */
#include "layout/support/docx_fixture.h"

#include <map>

#include <gtest/gtest.h>

#include "document/open/load_document.h"
#include "support/zip_builder.h"

namespace tavro::layout::testing {
namespace {

std::string rels_name_of(const std::string& source) {
  size_t slash = source.rfind('/');
  // For "/word/document.xml" the last slash is at 5, so this joins "word/", "_rels/",
  // "document.xml" and ".rels". The leading slash is dropped because ZIP entry names have none.
  return source.substr(1, slash) + "_rels/" + source.substr(slash + 1) + ".rels";
}

}  // namespace

std::string story_xml(bool header, const std::string& paragraphs) {
  std::string root = header ? "w:hdr" : "w:ftr";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><" + root + " " + kWordNamespaces + ">" +
         paragraphs + "</" + root + ">";
}

// With the id "rId5" a header becomes /word/header_rId5.xml. The id is part of the name, so each
// story needs its own, and a section in the body has to refer to it for the story to be used.
void add_story(DocxFixture& fixture, bool header, const std::string& rel_id, const std::string& blocks) {
  const std::string kind = header ? "header" : "footer";
  fixture.parts.push_back({"/word/" + kind + "_" + rel_id + ".xml",
                           "application/vnd.openxmlformats-officedocument.wordprocessingml." + kind + "+xml",
                           story_xml(header, blocks)});
  fixture.relationships.push_back({"/word/document.xml", rel_id, kind, kind + "_" + rel_id + ".xml", ""});
}

// `notes` follows a separator note with id -1, so the caller's notes need other ids. The
// relationship id is fixed, so a fixture takes one notes part: footnotes or endnotes.
void add_notes_part(DocxFixture& fixture, bool endnote, const std::string& notes) {
  const std::string kind = endnote ? "endnote" : "footnote";
  fixture.parts.push_back({"/word/" + kind + "s.xml",
                           "application/vnd.openxmlformats-officedocument.wordprocessingml." + kind + "s+xml",
                           std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:") + kind +
                               "s " + kWordNamespaces + "><w:" + kind + " w:type=\"separator\" w:id=\"-1\"><w:p/></w:" +
                               kind + ">" + notes + "</w:" + kind + "s>"});
  fixture.relationships.push_back({"/word/document.xml", "rIdNotes", kind + "s", kind + "s.xml", ""});
}

std::string docx_bytes(const DocxFixture& fixture) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  std::string types = decl +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
  std::vector<opc::testing::TestEntry> entries;
  // Relationships are collected by source first, because a package keeps those of one source part
  // together in a single .rels entry.
  std::map<std::string, std::string> rels;  // source -> Relationship elements
  auto relationship = [](const std::string& id, const std::string& type, const std::string& target,
                         const std::string& mode) {
    // A short type such as "header" gets the standard Office prefix; one that contains "://" is
    // taken as a full type and left alone.
    std::string full = type.find("://") == std::string::npos
                           ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type
                           : type;
    std::string text = "<Relationship Id=\"" + id + "\" Type=\"" + full + "\" Target=\"" + target + "\"";
    if (!mode.empty()) text += " TargetMode=\"" + mode + "\"";
    return text + "/>";
  };
  // Works on copies, since the settings and styles parts are added below and the caller's fixture
  // must not change.
  std::vector<FixturePart> parts = fixture.parts;
  std::vector<FixtureRelationship> relationships = fixture.relationships;
  // Empty settings or styles produce neither part nor relationship, which lets a test cover
  // documents that lack them.
  if (!fixture.settings_xml.empty()) {
    parts.push_back({"/word/settings.xml",
                     "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml",
                     decl + "<w:settings " + kWordNamespaces + ">" + fixture.settings_xml + "</w:settings>"});
    relationships.push_back({"/word/document.xml", "rIdSettings", "settings", "settings.xml", ""});
  }
  if (!fixture.styles_xml.empty()) {
    parts.push_back({"/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml",
                     decl + "<w:styles " + kWordNamespaces + ">" + fixture.styles_xml + "</w:styles>"});
    relationships.push_back({"/word/document.xml", "rIdStyles", "styles", "styles.xml", ""});
  }
  for (const FixturePart& part : parts) {
    // A part without a content type gets no Override and falls back to the Default for its
    // extension: rels, xml or png.
    if (!part.content_type.empty()) {
      types += "<Override PartName=\"" + part.name + "\" ContentType=\"" + part.content_type + "\"/>";
    }
    entries.push_back({part.name.substr(1), part.data});
  }
  // Closed after the loop, as each part may have added an Override to the list.
  types += "</Types>";
  for (const FixtureRelationship& r : relationships) {
    rels[r.source] += relationship(r.id, r.type, r.target, r.target_mode);
  }
  entries.push_back({"[Content_Types].xml", types});
  entries.push_back({"_rels/.rels", decl +
                                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                        "relationships\">" +
                                        relationship("rId1", "officeDocument", "word/document.xml", "") +
                                        "</Relationships>"});
  entries.push_back({"word/document.xml", decl + "<w:document " + kWordNamespaces + "><w:body>" + fixture.body_xml +
                                              "</w:body></w:document>"});
  // A source without relationships gets no .rels entry at all.
  for (const auto& [source, list] : rels) {
    entries.push_back({rels_name_of(source),
                       decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                           list + "</Relationships>"});
  }
  return opc::testing::build_zip(entries);
}

document::WordDocument open_fixture(const DocxFixture& fixture) {
  auto document = document::open_document_from_bytes(docx_bytes(fixture));
  if (!document) {
    ADD_FAILURE() << "fixture does not open: " << document::error_text(document.error());
    // The failure is recorded without stopping the test, so the caller goes on with an empty
    // document.
    return document::WordDocument{};
  }
  return std::move(*document);
}

SharedLayoutResult lay_out(const DocxFixture& fixture) {
  document::WordDocument document = open_fixture(fixture);
  auto result = layout_document_cached(document, LayoutCacheMode::Layout);
  EXPECT_TRUE(result) << (result ? "" : document::error_text(result.error()));
  // Null after a failed layout; the error text has been reported by then.
  return result ? *result : nullptr;
}

}  // namespace tavro::layout::testing
