// The writer of a footnotes or endnotes part from its NotesPart.
// Tested by tests/cpp/oxml/notes/notes_part_writer_test.cpp.
//
// Each note comes out as exactly one w:footnote (w:endnote) element, in list order, so
// that save can cut a new note out of the output and append it to an existing part. A
// note that keeps the id and type it was read with is written with its attributes as
// read; otherwise w:type (unless Normal) and w:id come first, then its other attributes.
// Retained children go back at their recorded places. Indented by two spaces per level.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string xml, write_notes_part(notes));
#ifndef TAVRO_OXML_NOTES_NOTES_PART_WRITER_H_
#define TAVRO_OXML_NOTES_NOTES_PART_WRITER_H_

#include <string>
#include <vector>

#include "core/result.h"
#include "oxml/notes/notes_part.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The complete part, declaration included. Errors: those of write_paragraph.
[[nodiscard]] Result<std::string, xml::OxmlError> write_notes_part(const NotesPart& part);

// A footnotes part holding `notes` and nothing else.
[[nodiscard]] Result<std::string, xml::OxmlError> write_notes_part(const std::vector<Note>& notes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NOTES_NOTES_PART_WRITER_H_
