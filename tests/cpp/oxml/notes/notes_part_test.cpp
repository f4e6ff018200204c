// Tests of src/oxml/notes/notes_part.cpp.
#include "oxml/notes/notes_part.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace notes_part_test {

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string footnotes(std::string_view content) {
  return "<w:footnotes " + std::string(kW) + ">" + std::string(content) + "</w:footnotes>";
}

// An explicit w:type decides the type. Without one the id does: above 0 is Normal, 0 or below is
// Separator.
TEST(ReadNotesPart, IdsAndTypes) {
  struct Case {
    const char* what;
    std::string note;
    int32_t id;
    NoteType type;
  };
  // An id that is missing, has a trailing blank or overflows 32 bits reads as 0 and not as an
  // error. With no attributes at all the note therefore becomes separator 0.
  const Case cases[] = {
      {"normal", "<w:footnote w:id=\"3\"/>", 3, NoteType::Normal},
      {"plus sign", "<w:footnote w:id=\"+7\"/>", 7, NoteType::Normal},
      {"negative: a separator", "<w:footnote w:id=\"-2\"/>", -2, NoteType::Separator},
      {"no attributes: separator 0", "<w:footnote/>", 0, NoteType::Separator},
      {"bad ids read as 0", "<w:footnote w:id=\"1 \" w:type=\"continuationNotice\"/>", 0, NoteType::ContinuationNotice},
      {"overflow", "<w:footnote w:id=\"99999999999\" w:type=\"separator\"/>", 0, NoteType::Separator},
      {"tokens are case-sensitive", "<w:footnote w:id=\"4\" w:type=\"Separator\"/>", 4, NoteType::Normal},
      {"continuation separator", "<w:footnote w:type=\"continuationSeparator\" w:id=\"1\"/>", 1,
       NoteType::ContinuationSeparator},
  };
  for (const Case& c : cases) {
    auto part = read_notes_part(footnotes(c.note));
    ASSERT_TRUE(part) << c.what;
    // Fatal, because the lines below index notes[0].
    ASSERT_EQ(part->notes.size(), 1u) << c.what;
    EXPECT_EQ(part->notes[0].id, c.id) << c.what;
    EXPECT_EQ(part->notes[0].note_type, c.type) << c.what;
  }
}

// Paragraphs are modelled; other elements are kept as raw text with a position beside them, and
// blank text between them is dropped.
TEST(ReadNotesPart, ContentAndContainers) {
  auto part = read_notes_part(footnotes(
      "<w:footnote w:id=\"1\"><w:p/><w:tbl><w:tr/></w:tbl>\n<w:p><w:r><w:t>a</w:t></w:r></w:p></w:footnote>"
      "<x:footnote xmlns:x=\"urn:other\" w:id=\"5\"/>"));
  ASSERT_TRUE(part) << part.error().to_string();
  EXPECT_EQ(part->kind, NotesKind::Footnotes);
  ASSERT_EQ(part->notes.size(), 1u);
  EXPECT_EQ(part->notes[0].paragraphs.size(), 2u);
  EXPECT_EQ(part->notes[0].extra_xml, (std::vector<std::string>{"<w:tbl><w:tr/></w:tbl>"}));
  // The position counts the paragraphs before the kept element: one w:p precedes the table, so it
  // is 1.
  EXPECT_EQ(part->notes[0].extra_xml_positions, (std::vector<size_t>{1}));
  // A note in another namespace is kept whole among the notes.
  EXPECT_EQ(part->extra_xml, (std::vector<std::string>{"<x:footnote xmlns:x=\"urn:other\" w:id=\"5\"/>"}));
  // Here the position counts notes instead: the foreign element follows one note.
  EXPECT_EQ(part->extra_xml_positions, (std::vector<size_t>{1}));

  // The root element's name decides the kind.
  auto endnotes = read_notes_part("<w:endnotes " + std::string(kW) + "><w:endnote w:id=\"2\"><w:p/></w:endnote></w:endnotes>");
  ASSERT_TRUE(endnotes);
  EXPECT_EQ(endnotes->kind, NotesKind::Endnotes);
  ASSERT_EQ(endnotes->notes.size(), 1u);
  EXPECT_EQ(endnotes->notes[0].id, 2);

  // A note declaring its own Word prefix; a container not in the Word namespace.
  auto own = read_notes_part("<n:footnote xmlns:n=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                             "n:id=\"9\"><n:p/></n:footnote>");
  // The note stands alone without a container and is still read, its prefix n matched by
  // namespace.
  ASSERT_TRUE(own);
  ASSERT_EQ(own->notes.size(), 1u);
  EXPECT_EQ(own->notes[0].id, 9);
  // The prefix is w but the namespace isn't Word's, so reading succeeds with no notes.
  auto foreign = read_notes_part("<w:footnotes xmlns:w=\"urn:x\"><w:footnote w:id=\"1\"/></w:footnotes>");
  ASSERT_TRUE(foreign);
  EXPECT_TRUE(foreign->notes.empty());
}

// Unlike an unreadable id, a mismatched end tag or a repeated attribute fails the whole read.
TEST(ReadNotesPart, Errors) {
  EXPECT_FALSE(read_notes_part(footnotes("<w:footnote w:id=\"1\"><w:tbl></w:footnote>")));
  EXPECT_FALSE(read_notes_part(footnotes("<w:footnote w:id=\"1\" w:id=\"2\"/>")));
}

}  // namespace notes_part_test
}  // namespace tavro::oxml
