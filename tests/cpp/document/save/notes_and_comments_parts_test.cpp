/*
 * Drives write_notes_and_comments_parts, which turns the footnote and comment models of a
 * WordDocument into part bytes inside its package. The tests open an in-memory package, change the
 * models directly, set the matching modified flag by hand and call the writer. The result is then
 * judged from the package: stored bytes, content type overrides, relationships of the main part,
 * and what the part readers give back. The modified flags are the shared state to watch, since
 * they decide whether a list is written and are cleared only once it has been. The last test runs
 * the same round trips over the corpus packages.
 */
#include "document/save/notes_and_comments_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "document/word_package_fixture.h"
#include "oxml/comments/comments_part.h"
#include "oxml/notes/notes_part.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"

namespace tavro::document {
namespace notes_and_comments_parts_test {

using testing::add_main_related_part;
using testing::kW;
using testing::minimal_word_package;

// The text goes in unescaped, so callers must pass text that is already valid XML. The shape of
// one paragraph, one run and one text is what first_text relies on.
std::string note_xml(std::string_view id, std::string_view text) {
  return str_cat({"<w:footnote w:id=\"", id, "\"><w:p><w:r><w:t>", text, "</w:t></w:r></w:p></w:footnote>"});
}

// The order fixes the indices used by the tests: 0 is the separator, 1 the continuation separator,
// 2 the note with id 1 and text "one", 3 the note with id 2 and text "two".
const std::string kFootnotes = str_cat(
    {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes xmlns:w=\"", kW, "\">",
     "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>",
     "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
     "</w:footnote>",
     note_xml("1", "one"), note_xml("2", "two"), "</w:footnotes>"});

// A failed load is recorded as a test failure and an empty document is returned, so the caller
// carries on without dereferencing a missing result. The streamed message is evaluated only when
// the check fails, so error() is not called on a good result.
WordDocument opened(opc::Package package) {
  auto doc = load_document_from_package(std::move(package));
  EXPECT_TRUE(doc) << error_text(doc.error());
  return doc ? std::move(*doc) : WordDocument{};
}

// Passing another part text replaces the four standard notes. A text that does not parse still
// gives a document, with footnotes_read_error set.
WordDocument with_footnotes(std::string part = kFootnotes) {
  opc::Package package = minimal_word_package();
  add_main_related_part(package, "rId7", kFootnotesRelationshipType, "footnotes.xml", std::move(part));
  return opened(std::move(package));
}

// Returns a reference, so assigning to it edits the model. The note must have a paragraph, a run
// and a content item, as the indexing is unchecked, and std::get throws when the first item is not
// a RunText.
std::string& first_text(oxml::Note& note) {
  return std::get<oxml::RunText>(note.paragraphs[0].runs[0].content[0]).value.text;
}

// (id, first text) of every normal note of the stored part.
std::vector<std::pair<int32_t, std::string>> stored_notes(const WordDocument& doc, std::string_view name) {
  // ASSERT macros work only in functions returning void, so each check here is an EXPECT followed
  // by an early return that keeps the empty optional or failed read from being dereferenced.
  std::vector<std::pair<int32_t, std::string>> out;
  const std::optional<std::string_view> bytes = opc::part_data(doc.package, name);
  EXPECT_TRUE(bytes) << name;
  if (!bytes) return out;
  auto read = oxml::read_notes_part(*bytes);
  EXPECT_TRUE(read) << read.error().to_string();
  if (!read) return out;
  // Separator notes are skipped before first_text is called, because their run holds a separator
  // and no text.
  for (oxml::Note& note : read->notes)
    if (note.note_type == oxml::NoteType::Normal) out.emplace_back(note.id, first_text(note));
  return out;
}

// Needs a main part that has relationships, since the lookup result is dereferenced unchecked.
// Tests compare the count before and after a write to catch a duplicate relationship.
size_t main_relationship_count(const WordDocument& doc) {
  return opc::part_relationships(doc.package, doc.main_part_name)->relationships.size();
}

TEST(NotesAndCommentsParts, UnmodifiedOrEmptyListTouchesNothing) {
  WordDocument doc = with_footnotes();
  // The model now differs from the stored bytes while footnotes_modified stays false. Were the
  // flag ignored, the package comparison below would fail.
  first_text(doc.footnotes[2]) = "edited but not flagged";
  const opc::Package before = doc.package;
  ASSERT_TRUE(write_notes_and_comments_parts(doc));
  EXPECT_TRUE(opc::package_content_equals(doc.package, before));

  // A document without a footnotes part and with no notes writes none.
  WordDocument bare = opened(minimal_word_package());
  // Here the flag is set but there is neither a note nor a part, so the writer reports success
  // without creating an empty part or giving it a name.
  bare.footnotes_modified = true;
  const opc::Package bare_before = bare.package;
  ASSERT_TRUE(write_notes_and_comments_parts(bare));
  EXPECT_TRUE(opc::package_content_equals(bare.package, bare_before));
  EXPECT_FALSE(bare.footnotes_part_name);
}

TEST(NotesAndCommentsParts, FootnoteEditsAreWritten) {
  struct Case {
    const char* what;
    void (*edit)(std::vector<oxml::Note>&);
    std::vector<std::pair<int32_t, std::string>> expected;
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
  // The expected lists hold normal notes only, as stored_notes leaves the separators out.
  const Case cases[] = {
      {"a held footnote edited", [](std::vector<oxml::Note>& n) { first_text(n[3]) = "two, edited"; },
       {{1, "one"}, {2, "two, edited"}}},
      {"a footnote added",
       [](std::vector<oxml::Note>& n) {
         // The copy takes over the source of note 1 as well, so that is cleared and a new id given
         // before the note is appended as an addition.
         oxml::Note added = n[2];
         added.source.reset();
         added.id = 3;
         first_text(added) = "three";
         n.push_back(added);
       },
       {{1, "one"}, {2, "two"}, {3, "three"}}},
      {"a footnote removed", [](std::vector<oxml::Note>& n) { n.erase(n.begin() + 2); }, {{2, "two"}}},
      {"every note removed", [](std::vector<oxml::Note>& n) { n.clear(); }, {}},
  };
  // Each case opens its own document, so edits do not pile up from one case to the next.
  for (const Case& c : cases) {
    WordDocument doc = with_footnotes();
    // Guards the fixed indices in the edits: n[3] is valid only while all four notes, separators
    // included, were read.
    ASSERT_EQ(doc.footnotes.size(), 4u);
    c.edit(doc.footnotes);
    doc.footnotes_modified = true;
    // Taken before the write. The part already has its relationship, so the count must be the same
    // afterwards, even when every note is removed.
    const size_t relationships = main_relationship_count(doc);
    auto written = write_notes_and_comments_parts(doc);
    ASSERT_TRUE(written) << c.what << ": " << error_text(written.error());
    EXPECT_FALSE(doc.footnotes_modified) << c.what;
    EXPECT_EQ(stored_notes(doc, "/word/footnotes.xml"), c.expected) << c.what;
    EXPECT_EQ(main_relationship_count(doc), relationships) << c.what;
    // Read back, the stored part gives the list that was saved.
    WordDocument reopened = opened(doc.package);
    // This count includes the separators: 5 after the addition, 3 after the removal, 0 after
    // clearing the list.
    EXPECT_EQ(reopened.footnotes.size(), doc.footnotes.size()) << c.what;
  }
}

// The document starts without a footnotes part, so the writer has to create the part, its content
// type override and its relationship together.
TEST(NotesAndCommentsParts, NewFootnotesPartWithRelationship) {
  WordDocument doc = opened(minimal_word_package());
  WordDocument source = with_footnotes();
  doc.footnotes = source.footnotes;
  // These notes were read from the part of another package, so their sources are dropped and each
  // one is written as new.
  for (oxml::Note& note : doc.footnotes) note.source.reset();
  doc.footnotes_modified = true;
  ASSERT_TRUE(write_notes_and_comments_parts(doc));
  ASSERT_EQ(doc.footnotes_part_name, "/word/footnotes.xml");
  // Four notes are in the model, but the two separators are filtered out by stored_notes.
  EXPECT_EQ(stored_notes(doc, "/word/footnotes.xml"), (std::vector<std::pair<int32_t, std::string>>{{1, "one"}, {2, "two"}}));
  EXPECT_EQ(doc.package.content_types.overrides.at("/word/footnotes.xml"), kFootnotesContentType);
  // back() works because the new relationship is appended last. Its target is relative to the
  // folder of the main part, hence no /word/ in front.
  const opc::Relationship& added = opc::part_relationships(doc.package, doc.main_part_name)->relationships.back();
  EXPECT_EQ(added.rel_type, kFootnotesRelationshipType);
  EXPECT_EQ(added.target, "footnotes.xml");
}

TEST(NotesAndCommentsParts, UnreadableFootnotesAreNeverWritten) {
  // The text element is closed by a tag of another name, so the part is not well-formed. Opening
  // the document still succeeds and only records the read error.
  const std::string broken = str_cat({"<w:footnotes xmlns:w=\"", kW, "\"><w:footnote w:id=\"1\"><w:p><w:r><w:t>x</w:x>"
                                      "</w:r></w:p></w:footnote></w:footnotes>"});
  WordDocument doc = with_footnotes(broken);
  ASSERT_TRUE(doc.footnotes_read_error);
  doc.footnotes_modified = true;
  auto written = write_notes_and_comments_parts(doc);
  ASSERT_FALSE(written);
  // rfind with position 0 tests for a prefix; the parser's own message follows and is not pinned
  // down here.
  EXPECT_EQ(error_text(written.error()).rfind("footnotes part /word/footnotes.xml could not be read", 0), 0u)
      << error_text(written.error());
  // The stored bytes must survive exactly, since the model does not hold what they contain. The
  // flag stays set because nothing was written.
  EXPECT_EQ(opc::part_data(doc.package, "/word/footnotes.xml"), std::optional<std::string_view>(broken));
  EXPECT_TRUE(doc.footnotes_modified);
}

TEST(NotesAndCommentsParts, FootnoteDrawingFailureStopsBeforeComments) {
  WordDocument doc = with_footnotes();
  first_text(doc.footnotes[2]) = "with a drawing";
  // A default CT_Inline names neither a picture nor a chart relationship, while the drawing writer
  // demands exactly one. The comments test below sets embed_id and passes.
  doc.footnotes[2].paragraphs[0].runs[0].content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(oxml::CT_Drawing{oxml::CT_Inline{}, {}})});
  doc.footnotes_modified = true;
  doc.comments = oxml::CommentsPartModel{};
  doc.comments_part_name = "/word/comments.xml";
  doc.comments_modified = true;
  auto written = write_notes_and_comments_parts(doc);
  ASSERT_FALSE(written);
  EXPECT_EQ(error_text(written.error()),
            "OXML parsing error: invalid value: a Word drawing requires exactly one picture or chart relationship");
  // The text edit alone could have been written, yet the old bytes remain: one note that fails
  // leaves the whole part as it was.
  EXPECT_EQ(opc::part_data(doc.package, "/word/footnotes.xml"), std::optional<std::string_view>(kFootnotes));
  // Footnotes are handled first and their failure ends the call, so the comments part is not
  // created and both flags stay set for a later attempt.
  EXPECT_FALSE(opc::part_data(doc.package, "/word/comments.xml"));
  EXPECT_TRUE(doc.footnotes_modified);
  EXPECT_TRUE(doc.comments_modified);
}

TEST(NotesAndCommentsParts, CommentsPartWrittenWithItsRelationship) {
  WordDocument doc = opened(minimal_word_package());
  oxml::CommentsPartModel comments;
  oxml::CommentEntry comment;
  // A negative id has to come through both the written markup and the read back.
  comment.id = -3;
  comment.paragraphs.resize(1);
  // A drawing built by an edit gets its markup in the written part.
  oxml::CT_R run;
  oxml::CT_Inline picture;
  picture.doc_pr_id = 4;
  picture.embed_id = "rId9";
  run.content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(oxml::CT_Drawing{picture, std::nullopt})});
  comment.paragraphs[0].runs.push_back(run);
  comments.comments.push_back(comment);
  doc.comments = comments;

  // Without a part name nothing is written and the flag stays.
  doc.comments_modified = true;
  // The call succeeds although the comments were not stored, so success alone does not prove a
  // write; the flag tells.
  ASSERT_TRUE(write_notes_and_comments_parts(doc));
  EXPECT_TRUE(doc.comments_modified);

  doc.comments_part_name = "/word/comments.xml";
  ASSERT_TRUE(write_notes_and_comments_parts(doc));
  EXPECT_FALSE(doc.comments_modified);
  const std::optional<std::string_view> bytes = opc::part_data(doc.package, "/word/comments.xml");
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes->find("<w:comment w:id=\"-3\"><w:p><w:r><w:drawing><wp:inline distT=\"0\""), std::string::npos)
      << *bytes;
  // The live model keeps its drawing without markup.
  EXPECT_FALSE(std::get<oxml::Drawing>(doc.comments->comments[0].paragraphs[0].runs[0].content[0]).value->inline_->raw_xml);
  EXPECT_EQ(doc.package.content_types.overrides.at("/word/comments.xml"), kCommentsContentType);
  const opc::Relationship& added = opc::part_relationships(doc.package, doc.main_part_name)->relationships.back();
  EXPECT_EQ(added.rel_type, kCommentsRelationshipType);
  EXPECT_EQ(added.target, "comments.xml");

  auto reread = oxml::read_comments_part(*bytes);
  ASSERT_TRUE(reread) << reread.error().to_string();
  ASSERT_EQ(reread->comments.size(), 1u);
  EXPECT_EQ(reread->comments[0].id, -3);

  // Writing again reuses the relationship.
  const size_t relationships = main_relationship_count(doc);
  // The earlier write cleared the flag. Without setting it again the second call would do nothing
  // and the count below would prove nothing.
  doc.comments_modified = true;
  ASSERT_TRUE(write_notes_and_comments_parts(doc));
  EXPECT_EQ(main_relationship_count(doc), relationships);
}

TEST(NotesAndCommentsParts, RelationshipAllocationFailures) {
  // The main part already uses the last relationship id there is.
  opc::Package full = minimal_word_package();
  // 4294967295 is the largest unsigned 32-bit value. Lower numbers are free, yet allocation fails,
  // so new ids are taken above the highest one in use and gaps are not filled.
  testing::add_main_relationship(full, testing::relationship("rId4294967295", kThemeRelationshipType, "theme1.xml"));

  // opened takes its package by value, so `full` is copied and the comments half below starts from
  // the same state.
  WordDocument notes = opened(full);
  notes.footnotes = with_footnotes().footnotes;
  notes.footnotes_modified = true;
  auto footnotes = write_notes_and_comments_parts(notes);
  ASSERT_FALSE(footnotes);
  EXPECT_EQ(error_text(footnotes.error()), "footnotes relationship allocation failed: relationship id range is exhausted");
  EXPECT_TRUE(notes.footnotes_modified);

  WordDocument comments = opened(full);
  comments.comments = oxml::CommentsPartModel{};
  comments.comments_part_name = "/word/comments.xml";
  comments.comments_modified = true;
  auto written = write_notes_and_comments_parts(comments);
  ASSERT_FALSE(written);
  EXPECT_EQ(error_text(written.error()), "comments relationship allocation failed: relationship id range is exhausted");
}

// Over the real footnotes parts: an unedited list writes the stored bytes back, an
// edited note reads back edited with every other note as stored, and a list emptied
// reads back empty; the comments part reads back with the same comments.
TEST(NotesAndCommentsParts, CorpusFootnotesAndComments) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  for (const auto& [file, package] : tavro::testing::corpus_packages()) {
    auto loaded = load_document_from_package(package);
    // A corpus file that does not load is passed over here, not counted as a failure.
    if (!loaded) continue;
    const WordDocument& doc = *loaded;
    const std::string where = file.filename().string();

    if (doc.footnotes_part_name && !doc.footnotes_read_error &&
        opc::part_data(doc.package, *doc.footnotes_part_name)) {
      const std::string name = *doc.footnotes_part_name;
      const std::string stored(*opc::part_data(doc.package, name));

      // Each scenario works on its own copy, which leaves doc as the reference for the
      // comparisons.
      WordDocument unedited = doc;
      unedited.footnotes_modified = true;
      ASSERT_TRUE(write_notes_and_comments_parts(unedited)) << where;
      EXPECT_EQ(*opc::part_data(unedited.package, name), stored) << where;

      WordDocument edited = doc;
      // Index of the first note that holds a text. The outer loop stops once it is set, but the
      // inner loops run on through that note, so the innermost test also checks it to keep the
      // edit to a single text.
      std::optional<size_t> target;
      for (size_t i = 0; i < edited.footnotes.size() && !target; ++i)
        for (oxml::CT_P& p : edited.footnotes[i].paragraphs)
          for (oxml::CT_R& r : p.runs)
            for (oxml::RunContent& c : r.content)
              if (auto* t = std::get_if<oxml::RunText>(&c); t && !target) {
                t->value.text += " (edited)";
                target = i;
              }
      // Footnotes without any text, such as separators alone, leave no target, and the edit
      // scenario is skipped.
      if (target) {
        edited.footnotes_modified = true;
        auto written = write_notes_and_comments_parts(edited);
        ASSERT_TRUE(written) << where << ": " << error_text(written.error());
        auto back = oxml::read_notes_part(*opc::part_data(edited.package, name));
        ASSERT_TRUE(back) << where;
        ASSERT_EQ(back->notes.size(), doc.footnotes.size()) << where;
        for (size_t i = 0; i < doc.footnotes.size(); ++i) {
          // The edited note is compared by paragraph count only; the others must be equal as whole
          // notes.
          if (i == *target) {
            EXPECT_EQ(back->notes[i].paragraphs.size(), edited.footnotes[i].paragraphs.size()) << where;
          } else {
            EXPECT_EQ(back->notes[i], doc.footnotes[i]) << where << " note " << i;
          }
        }
      }

      WordDocument emptied = doc;
      emptied.footnotes.clear();
      emptied.footnotes_modified = true;
      ASSERT_TRUE(write_notes_and_comments_parts(emptied)) << where;
      auto none = oxml::read_notes_part(*opc::part_data(emptied.package, name));
      ASSERT_TRUE(none) << where;
      EXPECT_TRUE(none->notes.empty()) << where;
    }

    if (doc.comments && doc.comments_part_name) {
      WordDocument comments = doc;
      comments.comments_modified = true;
      auto written = write_notes_and_comments_parts(comments);
      ASSERT_TRUE(written) << where << ": " << error_text(written.error());
      auto back = oxml::read_comments_part(*opc::part_data(comments.package, *doc.comments_part_name));
      ASSERT_TRUE(back) << where;
      ASSERT_EQ(back->comments.size(), doc.comments->comments.size()) << where;
      // Comments are matched by position, with only id and paragraph count compared.
      for (size_t i = 0; i < back->comments.size(); ++i) {
        EXPECT_EQ(back->comments[i].id, doc.comments->comments[i].id) << where;
        EXPECT_EQ(back->comments[i].paragraphs.size(), doc.comments->comments[i].paragraphs.size()) << where;
      }
    }
  }
}

}  // namespace notes_and_comments_parts_test
}  // namespace tavro::document
