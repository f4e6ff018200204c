#include "document/save/reload_notes_and_comments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/save/notes_and_comments_parts.h"
#include "document/save/save_fixture.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/word_prefix_scope.h"

namespace tavro::document {
namespace reload_notes_and_comments_test {

using testing::full_word_package;
using testing::open_fixture;
using testing::word_part_xml;

constexpr std::string_view kFootnotes = "/word/footnotes.xml";
constexpr std::string_view kComments = "/word/comments.xml";

// The outcome of the reload after `edit` changed the models and `write` stood in for
// the notes and comments writer: "ok" or the error text.
std::string reload_outcome(const std::function<void(WordDocument&)>& edit,
                           const std::function<void(WordDocument&)>& write) {
  WordDocument document = open_fixture(full_word_package());
  edit(document);
  const NotesAndCommentsSnapshot before = snapshot_notes_and_comments(document);
  write(document);
  auto reloaded = reload_notes_and_comments_models(document, before);
  return reloaded ? "ok" : error_text(reloaded.error());
}

void nothing(WordDocument&) {}

TEST(ReloadNotesAndComments, DroppedEditsFailTheSave) {
  const std::string two_notes = word_part_xml(
      "footnotes", "<w:footnote w:id=\"1\"><w:p/></w:footnote><w:footnote w:id=\"2\"><w:p/></w:footnote>");
  const struct {
    const char* name;
    std::function<void(WordDocument&)> edit;
    std::function<void(WordDocument&)> write;
    const char* outcome;
  } cases[] = {
      {"nothing edited, nothing written", nothing, nothing, "ok"},
      {"footnote edited, part left as read",
       [](WordDocument& d) { d.footnotes.at(0).paragraphs.clear(); }, nothing,
       "footnote 1 was changed but the footnotes part was not written"},
      {"every footnote removed, part left as read", [](WordDocument& d) { d.footnotes.clear(); }, nothing,
       "footnote 1 was changed but the footnotes part was not written"},
      {"footnote added, part left as read",
       [](WordDocument& d) {
         oxml::Note note;
         note.id = 7;
         d.footnotes.push_back(note);
       },
       nothing, "footnote 7 was changed but the footnotes part was not written"},
      {"footnotes part rewritten", [](WordDocument& d) { d.footnotes.clear(); },
       [&two_notes](WordDocument& d) { opc::put_part(d.package, kFootnotes, two_notes); }, "ok"},
      {"rewritten footnotes part that does not read",
       nothing, [](WordDocument& d) { opc::put_part(d.package, kFootnotes, "<w:footnotes"); }, nullptr},
      {"footnotes part missing while the model holds notes",
       nothing, [](WordDocument& d) { opc::remove_part(d.package, kFootnotes); },
       "footnote 1 was changed but the footnotes part was not written"},
      {"comment edited, part left as read",
       [](WordDocument& d) { d.comments->comments.at(0).author = "B"; }, nothing,
       "comment 0 was changed but the comments part was not written"},
      {"comments root edited, part left as read",
       [](WordDocument& d) { d.comments->extra_attributes.emplace_back("xmlns:x", "urn:x"); }, nothing,
       "the comments part was changed but not written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outcome = reload_outcome(c.edit, c.write);
    if (c.outcome == nullptr)
      EXPECT_TRUE(outcome.starts_with("OXML parsing error: /word/footnotes.xml: ")) << outcome;
    else
      EXPECT_EQ(outcome, c.outcome);
  }
}

TEST(ReloadNotesAndComments, RewrittenPartsReplaceTheModels) {
  WordDocument document = open_fixture(full_word_package());
  document.footnotes_modified = true;
  document.comments_modified = true;
  const NotesAndCommentsSnapshot before = snapshot_notes_and_comments(document);
  opc::put_part(document.package, kFootnotes,
                word_part_xml("footnotes", "<w:footnote w:id=\"5\"><w:p/></w:footnote>"));
  opc::put_part(document.package, kComments, word_part_xml("comments"));
  ASSERT_TRUE(reload_notes_and_comments_models(document, before).ok());
  ASSERT_EQ(document.footnotes.size(), 1u);
  EXPECT_EQ(document.footnotes[0].id, 5);
  EXPECT_TRUE(document.comments->comments.empty());
  EXPECT_FALSE(document.footnotes_modified);
  EXPECT_FALSE(document.comments_modified);
}

// A package whose footnotes and comments parts are spelled as their writers spell
// them, so that a rewrite of an unchanged model leaves their bytes as they are.
opc::Package package_as_written() {
  opc::Package package = full_word_package();
  WordDocument document = open_fixture(package);
  // A note rewritten in place declares the namespaces it uses on its own element.
  opc::put_part(package, kFootnotes,
                str_cat({"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes xmlns:w=\"",
                         oxml::kWordMainNamespace, "\" xmlns:r=\"", oxml::kRelationshipsNamespace,
                         "\">\n  <w:footnote w:id=\"1\" xmlns:r=\"", oxml::kRelationshipsNamespace,
                         "\" xmlns:w=\"", oxml::kWordMainNamespace,
                         "\">\n    <w:p>\n      <w:r>\n        <w:t>note</w:t>\n      </w:r>\n    </w:p>\n"
                         "  </w:footnote>\n</w:footnotes>"}));
  auto comments = serialize_comments_part(*document.comments);
  EXPECT_TRUE(comments.ok());
  opc::put_part(package, kComments, *comments);
  return package;
}

// Model changes that the writers cannot express (a paragraph-id list shorter than the
// paragraphs, a bookmark marker without its element) write the stored bytes again:
// nothing is lost, so the save goes through whether the part was rewritten or not,
// and the part keeps its bytes.
TEST(ReloadNotesAndComments, ChangesThatWriteTheStoredBytesSave) {
  const struct {
    const char* name;
    std::function<void(WordDocument&)> edit;
  } cases[] = {
      {"comment paragraph ids shortened", [](WordDocument& d) { d.comments->comments.at(0).paragraph_ids.clear(); }},
      {"comment paragraph ids shortened, part marked changed",
       [](WordDocument& d) {
         d.comments->comments.at(0).paragraph_ids.clear();
         d.comments_modified = true;
       }},
      {"comments part marked changed", [](WordDocument& d) { d.comments_modified = true; }},
      {"footnote bookmark marker added, part marked changed",
       [](WordDocument& d) {
         d.footnotes.at(0).paragraphs.at(0).bookmark_markers.emplace_back();
         d.footnotes_modified = true;
       }},
  };
  const opc::Package package = package_as_written();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WordDocument document = open_fixture(package);
    c.edit(document);
    EXPECT_EQ(testing::save_failure(document), "(saved)");
    const opc::Package saved = testing::saved_package(document);
    EXPECT_EQ(opc::part_data(saved, kComments), opc::part_data(package, kComments));
    EXPECT_EQ(opc::part_data(saved, kFootnotes), opc::part_data(package, kFootnotes));
  }
}

// The same package with an edit the writer does express, left unmarked: the stored
// bytes no longer hold the model, and the save still refuses to drop it.
TEST(ReloadNotesAndComments, DroppedEditOfAPartAsWrittenFailsTheSave) {
  WordDocument document = open_fixture(package_as_written());
  document.footnotes.at(0).paragraphs.clear();
  EXPECT_EQ(testing::save_failure(document), "footnote 1 was changed but the footnotes part was not written");
}

// A footnotes part that did not read at open keeps its bytes and does not stop a save.
TEST(ReloadNotesAndComments, UnreadableFootnotesPartIsKept) {
  opc::Package package = full_word_package();
  opc::put_part(package, kFootnotes, word_part_xml("footnotes", "<w:footnote w:id=\"x\"><a></b></w:footnote>"));
  WordDocument document = open_fixture(package);
  ASSERT_TRUE(document.footnotes_read_error.has_value());
  const NotesAndCommentsSnapshot before = snapshot_notes_and_comments(document);
  ASSERT_TRUE(reload_notes_and_comments_models(document, before).ok());
  EXPECT_TRUE(document.footnotes_read_error.has_value());
  EXPECT_EQ(testing::save_failure(document), "(saved)");
}

}  // namespace reload_notes_and_comments_test
}  // namespace tavro::document
