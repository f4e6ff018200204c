// Note and NotesPart, the model of a footnotes or endnotes part, and its reader.
// Tested by tests/cpp/oxml/notes/notes_part_test.cpp.
//
// A note is its paragraphs with its w:id and w:type. What else a note holds (tables,
// content controls, anything but paragraphs) is kept whole with the number of
// paragraphs before it, and so are the attributes of the note element, so that a save
// loses nothing; the part keeps its kind (footnotes or endnotes) and its root's
// declarations and attributes.
//
// Reading is lenient where a note's attributes are concerned: an id that does not parse
// is 0, an unknown type is Normal, and a Normal note whose id is 0 or negative is a
// Separator (applications write their separators so).
//
// Plain values: copyable, compared field by field. One pass over the part.
//
//   TAVRO_ASSIGN_OR_RETURN(NotesPart notes, read_notes_part(bytes));
#ifndef TAVRO_OXML_NOTES_NOTES_PART_H_
#define TAVRO_OXML_NOTES_NOTES_PART_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/root_attributes.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

enum class NoteType {
  Normal,                 // no w:type
  Separator,              // "separator"
  ContinuationSeparator,  // "continuationSeparator"
  ContinuationNotice,     // "continuationNotice"
};

// The w:type token of a type; empty for Normal.
std::string_view note_type_token(NoteType type);

// What a note element looked like when read, so that an unchanged note keeps it.
struct NoteSource {
  int32_t id = 0;                            // the id as read
  NoteType note_type = NoteType::Normal;     // the type as read
  std::vector<ExtraAttribute> attributes;    // every attribute of the element, in order
  friend bool operator==(const NoteSource&, const NoteSource&) = default;
};

struct Note {
  std::vector<CT_P> paragraphs;             // in document order
  int32_t id = 0;                           // w:id
  NoteType note_type = NoteType::Normal;    // w:type
  std::vector<std::string> extra_xml;       // other children, whole, in order
  std::vector<size_t> extra_xml_positions;  // parallel: paragraphs before each
  std::optional<NoteSource> source;         // absent for a new note
  friend bool operator==(const Note&, const Note&) = default;
};

enum class NotesKind {
  Footnotes,  // w:footnotes of w:footnote
  Endnotes,   // w:endnotes of w:endnote
};

struct NotesPart {
  NotesKind kind = NotesKind::Footnotes;
  std::vector<Note> notes;                  // in document order
  RootAttributeList extra_namespaces;       // declarations of the container but w and r
  RootAttributeList root_attributes;        // its other attributes (mc:Ignorable, ...)
  std::vector<std::string> extra_xml;       // other children of the container, whole
  std::vector<size_t> extra_xml_positions;  // parallel: notes before each
  friend bool operator==(const NotesPart&, const NotesPart&) = default;
};

// Reads a footnotes or endnotes part. A root that is not a Word container yields no
// notes (a Word note at the top level is read as one).
// Errors: Xml (malformed XML, skipped subtrees included), XmlAttr and Utf8 (the
// declarations or attributes of a start tag), the errors of the paragraph reader.
[[nodiscard]] Result<NotesPart, xml::OxmlError> read_notes_part(std::string_view bytes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NOTES_NOTES_PART_H_
