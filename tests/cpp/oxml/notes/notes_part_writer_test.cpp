// Tests of src/oxml/notes/notes_part_writer.cpp.
#include "oxml/notes/notes_part_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace notes_part_writer_test {

// The start of a part written from a plain list of notes, which comes out as footnotes with the w
// and r prefixes declared.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// Notes built in code have no source attributes to repeat, so the writer makes them: w:type first,
// left out for Normal, then w:id.
TEST(WriteNotesPart, NewNotes) {
  Note separator;
  separator.id = -1;
  separator.note_type = NoteType::Separator;
  Note normal;
  normal.id = 2;
  normal.paragraphs = {CT_P{}};
  Note zero;  // Normal with id 0: no w:type, so it reads back as a separator
  auto out = write_notes_part(std::vector<Note>{separator, normal, zero});
  ASSERT_TRUE(out);
  // A note without paragraphs still gets separate start and end tags, on lines of their own.
  EXPECT_EQ(*out, std::string(kHead) +
                      "\n  <w:footnote w:type=\"separator\" w:id=\"-1\">\n  </w:footnote>"
                      "\n  <w:footnote w:id=\"2\">\n    <w:p/>\n  </w:footnote>"
                      "\n  <w:footnote w:id=\"0\">\n  </w:footnote>\n</w:footnotes>");
  auto back = read_notes_part(*out);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->notes.size(), 3u);
  // The note was written as Normal with id 0, and the reader takes an untyped id of 0 for a
  // separator.
  EXPECT_EQ(back->notes[2].note_type, NoteType::Separator);
  EXPECT_EQ(back->notes[1].paragraphs.size(), 1u);
  EXPECT_EQ(*write_notes_part(std::vector<Note>{}), std::string(kHead) + "\n</w:footnotes>");
}

TEST(WriteNotesPart, ReadNotesKeepTheirAttributesUntilEdited) {
  // Note 0 has no w:type, and note 4 spells out the default type after its id. Both would look
  // different if written as new notes.
  const std::string source =
      "<w:endnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:mc=\"urn:mc\" "
      "mc:Ignorable=\"w14\"><w:endnote w:id=\"0\" x=\"1\"><w:p/></w:endnote>"
      "<w:endnote w:id=\"4\" w:type=\"normal\" y=\"2\"><w:tbl/><w:p/></w:endnote></w:endnotes>";
  auto part = read_notes_part(source);
  ASSERT_TRUE(part);
  auto out = write_notes_part(*part);
  ASSERT_TRUE(out);
  // Unedited notes keep their attributes and order, so note 0 gains no w:type and note 4 keeps
  // w:type="normal". The root gains xmlns:r ahead of its own extra attributes. The kept table
  // follows the start tag directly, while paragraphs get indented lines.
  EXPECT_EQ(*out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<w:endnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:mc=\"urn:mc\" "
            "mc:Ignorable=\"w14\">\n  <w:endnote w:id=\"0\" x=\"1\">\n    <w:p/>\n  </w:endnote>"
            "\n  <w:endnote w:id=\"4\" w:type=\"normal\" y=\"2\"><w:tbl/>\n    <w:p/>\n  </w:endnote>\n</w:endnotes>");
  // After an edit, w:type and w:id are written anew in the writer's order, and the unmodelled
  // y="2" survives behind them.
  part->notes[1].id = 5;
  part->notes[1].note_type = NoteType::ContinuationNotice;
  auto edited = write_notes_part(*part);
  ASSERT_TRUE(edited);
  EXPECT_NE(edited->find("<w:endnote w:type=\"continuationNotice\" w:id=\"5\" y=\"2\">"), std::string::npos) << *edited;
}

}  // namespace notes_part_writer_test
}  // namespace tavro::oxml
