/*
 * Checks how a stored footnotes part is changed as text: updated from a list of notes, given new
 * note fragments at the right place, or refused with an error. Models come from reading the part,
 * are edited, and go back through update_notes_part_xml; the output is compared with slices of the
 * original string. That makes visible which bytes survive: additions, edits and removals are
 * spliced in around the stored notes, while a changed order rewrites the part as a whole.
 * Insertion and serialization of single notes are also tested on their own.
 */
#include "document/save/notes_part_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "oxml/common/namespaces.h"

namespace tavro::document {
namespace notes_part_update_test {

using oxml::Note;
using oxml::NoteType;

// kW and kR must stay above kPart, whose initializer uses them: variables at namespace scope in
// one source file are initialized in the order they are defined.
const std::string kW(oxml::kWordMainNamespace);
const std::string kR(oxml::kRelationshipsNamespace);

// kPart is built with this function, so tests can call it again with the same arguments to find a
// note's exact bytes in the part.
std::string note_xml(std::string_view id, std::string_view text) {
  return str_cat({"<w:footnote w:id=\"", id, "\"><w:p><w:r><w:t>", text, "</w:t></w:r></w:p></w:footnote>"});
}

// Separator, continuation separator and two notes, with whitespace and a comment
// between the last note and the end of the root.
const std::string kPart = str_cat(
    {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes xmlns:w=\"", kW,
     "\" xmlns:r=\"", kR, "\" mc:Ignorable=\"w14\" xmlns:mc=\"urn:mc\">",
     "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>",
     "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
     "</w:footnote>",
     note_xml("1", "one"), "\n  ", note_xml("2", "two"), "\n<!-- end --></w:footnotes>"});

// A part that does not read gives a test failure and an empty list, so callers check the size
// before indexing unless the part is known to be good.
std::vector<Note> notes_of(std::string_view part) {
  auto read = oxml::read_notes_part(part);
  EXPECT_TRUE(read) << read.error().to_string();
  return read ? read->notes : std::vector<Note>{};
}

// Valid only for a note whose first run starts with a text. The separators at indices 0 and 1 do
// not qualify.
std::string& first_text(Note& note) {
  return std::get<oxml::RunText>(note.paragraphs[0].runs[0].content[0]).value.text;
}

// The cast only lets const notes share first_text; the string is copied out and the note is not
// changed.
std::string text_of(const Note& note) { return first_text(const_cast<Note&>(note)); }

// Uses note 1 of kPart as a template, which gives the paragraph, run and text that first_text
// needs. Clearing the source makes it a note that was not read from a part.
Note new_note(int32_t id, std::string text, NoteType type = NoteType::Normal) {
  Note note = notes_of(kPart)[2];
  note.source.reset();
  note.id = id;
  note.note_type = type;
  first_text(note) = std::move(text);
  return note;
}

std::string updated(std::string_view part, const std::vector<Note>& model) {
  auto out = update_notes_part_xml(part, model);
  EXPECT_TRUE(out) << error_text(out.error());
  return out ? *out : std::string();
}

TEST(NotesPartUpdate, UnchangedListKeepsEveryByte) {
  EXPECT_EQ(updated(kPart, notes_of(kPart)), kPart);
  // With the same list on both sides no note is new, so there is no fragment to insert.
  auto none = new_note_xml_fragments(notes_of(kPart), notes_of(kPart));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(NotesPartUpdate, AddedNoteGoesAfterTheLastNote) {
  std::vector<Note> model = notes_of(kPart);
  model.push_back(new_note(3, "three"));
  const std::string out = updated(kPart, model);
  // In kPart the newline before the comment directly follows the last note, so this offset is the
  // end of that note and the expected insertion point.
  const size_t last_end = kPart.find("\n<!-- end -->");
  // The four stored notes keep their bytes; whitespace and the comment come after.
  ASSERT_EQ(out.substr(0, last_end), kPart.substr(0, last_end));
  // Compares the tail: the last kPart.size() - last_end bytes of the output must equal everything
  // that followed the last note before.
  EXPECT_EQ(out.substr(out.size() - (kPart.size() - last_end)), kPart.substr(last_end));
  // What lies between the insertion point and the old tail is the new note alone. It declares r
  // and w itself although the root does too, because it is serialized as an element that stands
  // alone.
  EXPECT_EQ(out.substr(last_end, out.find("\n<!-- end -->") - last_end),
            str_cat({"<w:footnote w:id=\"3\" xmlns:r=\"", kR, "\" xmlns:w=\"", kW,
                     "\">\n    <w:p>\n      <w:r>\n        <w:t>three</w:t>\n      </w:r>\n    </w:p>\n"
                     "  </w:footnote>"}));
  const std::vector<Note> back = notes_of(out);
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[4].id, 3);
  EXPECT_EQ(text_of(back[4]), "three");
}

TEST(NotesPartUpdate, EditsAndRemovalsAreWritten) {
  struct Case {
    const char* what;
    void (*edit)(std::vector<Note>&);
    std::vector<std::pair<int32_t, std::string>> expected;  // normal notes read back: id, text
    std::vector<std::string> kept;                         // stored bytes still present
  };
  // The trailing space in the search text matters: without it the match would be the root tag
  // <w:footnotes. The slice runs from the first separator up to note 1.
  const std::string separators = kPart.substr(kPart.find("<w:footnote "), kPart.find(note_xml("1", "one")) -
                                                                              kPart.find("<w:footnote "));
  const Case cases[] = {
      {"text of a held note edited", [](std::vector<Note>& m) { first_text(m[2]) = "edited"; },
       {{1, "edited"}, {2, "two"}}, {separators, note_xml("2", "two"), "\n<!-- end -->"}},
      {"a note removed", [](std::vector<Note>& m) { m.erase(m.begin() + 3); }, {{1, "one"}},
       {separators, note_xml("1", "one")}},
      {"edited, removed and added at once",
       [](std::vector<Note>& m) {
         // Index 3 is edited before index 2 is erased. The other way round, note 2 would have
         // moved to index 2.
         first_text(m[3]) = "two edited";
         m.erase(m.begin() + 2);
         m.push_back(new_note(7, "seven"));
       },
       {{2, "two edited"}, {7, "seven"}}, {separators}},
      {"same id, another type, counts as new",
       [](std::vector<Note>& m) { m.push_back(new_note(2, "notice", NoteType::ContinuationNotice)); },
       {{1, "one"}, {2, "two"}}, {kPart.substr(0, kPart.find("\n<!-- end -->"))}},
      {"an id changed", [](std::vector<Note>& m) { m[3].id = 9; }, {{1, "one"}, {9, "two"}}, {separators}},
  };
  // The model is read afresh for each case, so the edits can rely on the indices of kPart.
  for (const Case& c : cases) {
    std::vector<Note> model = notes_of(kPart);
    c.edit(model);
    const std::string out = updated(kPart, model);
    std::vector<std::pair<int32_t, std::string>> normal;
    for (const Note& note : notes_of(out))
      if (note.note_type == NoteType::Normal) normal.emplace_back(note.id, text_of(note));
    EXPECT_EQ(normal, c.expected) << c.what;
    for (const std::string& bytes : c.kept) EXPECT_NE(out.find(bytes), std::string::npos) << c.what << ": " << out;
    // The root start tag is never touched.
    EXPECT_EQ(out.substr(0, kPart.find("<w:footnote ")), kPart.substr(0, kPart.find("<w:footnote "))) << c.what;
  }
}

TEST(NotesPartUpdate, EveryNoteRemoved) {
  const std::string out = updated(kPart, {});
  EXPECT_TRUE(notes_of(out).empty());
  // Only the note elements go. The newline and two spaces between notes 1 and 2 stay, followed by
  // the newline in front of the comment.
  EXPECT_EQ(out, str_cat({kPart.substr(0, kPart.find("<w:footnote ")), "\n  \n<!-- end --></w:footnotes>"}));
}

TEST(NotesPartUpdate, ReorderedNotesRewriteTheWholePart) {
  std::vector<Note> model = notes_of(kPart);
  // No note has changed, only the order of the last two, which splicing around stored notes cannot
  // express.
  std::swap(model[2], model[3]);
  const std::string out = updated(kPart, model);
  const std::vector<Note> back = notes_of(out);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(text_of(back[2]), "two");
  EXPECT_EQ(text_of(back[3]), "one");
  // The root keeps its other declarations and attributes.
  EXPECT_NE(out.find("mc:Ignorable=\"w14\""), std::string::npos);
  EXPECT_NE(out.find("xmlns:mc=\"urn:mc\""), std::string::npos);
}

TEST(NotesPartUpdate, InsertionPoints) {
  // The fragment is placed as given, so its w prefix appears unchanged even under a root that uses
  // f. Declaring the prefix is up to whoever makes the fragment, as serialize_note_element does.
  const std::string n = "<w:footnote w:id=\"5\"/>";
  struct Case {
    const char* what;
    std::string part;
    std::string expected;
  };
  // The empty root has to be opened, and the end tag added for it repeats its own prefix f. In the
  // last case both w:footnote elements belong to urn:other, so the fragment goes after the
  // f:footnote and before the foreign element.
  const Case cases[] = {
      {"after the last note", str_cat({"<w:footnotes xmlns:w=\"", kW, "\"><w:footnote/> <!--x--></w:footnotes>"}),
       str_cat({"<w:footnotes xmlns:w=\"", kW, "\"><w:footnote/>", n, " <!--x--></w:footnotes>"})},
      {"no note: before the end tag", str_cat({"<w:footnotes xmlns:w=\"", kW, "\"> </w:footnotes>"}),
       str_cat({"<w:footnotes xmlns:w=\"", kW, "\"> ", n, "</w:footnotes>"})},
      {"empty root with another prefix", str_cat({"<?xml version=\"1.0\"?><f:footnotes xmlns:f=\"", kW, "\" />"}),
       str_cat({"<?xml version=\"1.0\"?><f:footnotes xmlns:f=\"", kW, "\" >", n, "</f:footnotes>"})},
      {"by namespace, not by prefix",
       str_cat({"<f:footnotes xmlns:f=\"", kW, "\" xmlns:w=\"urn:other\"><f:footnote><w:footnote/></f:footnote>"
                "<w:footnote/></f:footnotes>"}),
       str_cat({"<f:footnotes xmlns:f=\"", kW, "\" xmlns:w=\"urn:other\"><f:footnote><w:footnote/></f:footnote>", n,
                "<w:footnote/></f:footnotes>"})},
  };
  for (const Case& c : cases) {
    auto out = insert_notes_into_part_xml(c.part, {n});
    ASSERT_TRUE(out) << c.what << ": " << error_text(out.error());
    EXPECT_EQ(*out, c.expected) << c.what;
  }
  // With no fragments the input comes back without being parsed, so even text that is not XML is
  // accepted.
  EXPECT_EQ(*insert_notes_into_part_xml("not even XML <", {}), "not even XML <");
}

TEST(NotesPartUpdate, Errors) {
  const std::string n = "<w:footnote w:id=\"5\"/>";
  // The root is never closed, so there is no end tag to insert before. A different root, as in the
  // next check, gives the same message, while mismatched tags are reported as invalid XML.
  EXPECT_EQ(error_text(insert_notes_into_part_xml(str_cat({"<w:footnotes xmlns:w=\"", kW, "\"><w:footnote/>"}), {n})
                           .error()),
            "story XML has no closing footnotes root element");
  EXPECT_EQ(error_text(insert_notes_into_part_xml("<w:endnotes/>", {n}).error()),
            "story XML has no closing footnotes root element");
  EXPECT_EQ(error_text(insert_notes_into_part_xml("<a><b></a>", {n}).error()).rfind("invalid footnotes XML: ", 0), 0u);
  EXPECT_EQ(update_notes_part_xml("<a><b></a>", {}).error().kind(), DocumentErrorKind::Oxml);

  // Former bug (found by fuzzing): a note after the root, cut off inside an element,
  // sends the update down the whole-part path, where that element swallows the notes
  // written after it. The save fails rather than drop the added note; a part that
  // still reads names the note.
  const std::string cut = str_cat({"<w:footnotes xmlns:w=\"", kW, "\">", note_xml("1", "one"), "</w:footnotes>",
                                   "<w:footnote w:id=\"5\"><w:p/><w:cut>"});
  std::vector<Note> model = notes_of(cut);
  // The reader also returns the note that stands after the root's end tag, hence two notes and not
  // one.
  ASSERT_EQ(model.size(), 2u);
  model.push_back(new_note(7, "seven"));
  auto lost = update_notes_part_xml(cut, model);
  ASSERT_FALSE(lost);
  EXPECT_EQ(error_text(lost.error()).rfind("footnotes cannot be written into the stored footnotes part: ", 0), 0u)
      << error_text(lost.error());

  // A root that spells the Word namespace with another prefix and binds w elsewhere
  // holds a foreign w:footnote, which the whole-part path (taken for reordered notes)
  // would write under the root's w binding, making it a note. The save refuses rather
  // than add a note nobody made.
  const std::string foreign = str_cat({"<a:footnotes xmlns:a=\"", kW, "\" xmlns:w=\"urn:other\">",
                                       "<a:footnote a:id=\"1\"><a:p/></a:footnote><a:footnote a:id=\"2\"><a:p/></a:footnote>",
                                       "<w:footnote w:id=\"9\"/></a:footnotes>"});
  std::vector<Note> reordered = notes_of(foreign);
  // The element with id 9 is in urn:other and is not read as a note; only ids 1 and 2 are.
  ASSERT_EQ(reordered.size(), 2u);
  // The swap alone forces the whole-part path.
  std::swap(reordered[0], reordered[1]);
  auto gained = update_notes_part_xml(foreign, reordered);
  ASSERT_FALSE(gained);
  // The message names id 9 because reading the rewritten text would give a note that the model
  // does not have.
  EXPECT_EQ(error_text(gained.error()), "footnote 9 cannot be removed from the stored footnotes part");
  EXPECT_EQ(error_text(comments_relationship_error(DocumentError::other("relationship id range is exhausted"))),
            "comments relationship allocation failed: relationship id range is exhausted");
}

TEST(NotesPartUpdate, SerializedNoteStandsAlone) {
  // A separator is no story, yet it is a note the part can receive.
  auto separator = serialize_note_element(new_note(-2, "x", NoteType::Separator));
  ASSERT_TRUE(separator) << error_text(separator.error());
  // Pins the start of the element: type before id, then both namespace declarations.
  EXPECT_EQ(separator->rfind(str_cat({"<w:footnote w:type=\"separator\" w:id=\"-2\" xmlns:r=\"", kR, "\" xmlns:w=\"",
                                      kW, "\">"}),
                             0),
            0u)
      << *separator;
  // A drawing that cannot be written stops the serialization.
  Note with_drawing = new_note(4, "d");
  // The drawing comes after a valid text in the same run, and its empty inline has no picture or
  // chart relationship. The error ends the serialization, so no partial note is returned.
  with_drawing.paragraphs[0].runs[0].content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(oxml::CT_Drawing{oxml::CT_Inline{}, {}})});
  auto failed = serialize_note_element(with_drawing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(error_text(failed.error()),
            "OXML parsing error: invalid value: a Word drawing requires exactly one picture or chart relationship");
}

}  // namespace notes_part_update_test
}  // namespace tavro::document
