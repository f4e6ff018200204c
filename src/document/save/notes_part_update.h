// Bringing a stored footnotes part in line with the document's footnote list while
// keeping every byte of it that no edit touched.
// Tested by tests/cpp/document/save/notes_part_update_test.cpp.
//
// Two notes are the same note when id and type are equal. A note of the list that the
// part lacks is written alone, cut out of that output and made self-contained (its
// w:footnote declares the prefixes the writer's root bound), then inserted after the
// part's last note. A note the part holds keeps its bytes when the list holds it
// unchanged, gets its element rewritten in place when the list holds it edited, and
// is cut out when the list no longer holds it. Only when the part's notes cannot be
// matched to their elements, or the list reorders them, is the whole part written
// from the list, with the part's own root declarations, attributes and other
// children.
//
// Each function reads its input once or twice; linear in the part plus the notes
// written. Failures are DocumentError Other with the texts given, unless noted.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string bytes, update_notes_part_xml(stored, document.footnotes));
#ifndef TAVRO_DOCUMENT_SAVE_NOTES_PART_UPDATE_H_
#define TAVRO_DOCUMENT_SAVE_NOTES_PART_UPDATE_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "oxml/notes/notes_part.h"

namespace tavro::document {

// The self-contained w:footnote element of `note`, written alone with its drawings
// given markup. Errors: those of fill_paragraph_drawing_xml; Oxml for the notes
// writer; "serialized footnote has no story owner" when the output holds no note.
[[nodiscard]] Result<std::string, DocumentError> serialize_note_element(const oxml::Note& note);

// The elements of the notes of `model` that `part_notes` lacks, in model order.
// Errors: those of serialize_note_element.
[[nodiscard]] Result<std::vector<std::string>, DocumentError> new_note_xml_fragments(
    const std::vector<oxml::Note>& model, const std::vector<oxml::Note>& part_notes);

// `part` with `notes` inserted after its last direct w:footnote (by namespace, not by
// prefix), or before the root's end tag when it has none; an empty-element root is
// expanded into a start tag, the notes and an end tag with the root's name as written.
// An empty list gives the part unchanged.
// Errors: "story XML has no closing footnotes root element", "invalid footnotes XML:
// {}" (the reader's error), "empty story root opening tag is incomplete".
[[nodiscard]] Result<std::string, DocumentError> insert_notes_into_part_xml(std::string_view part,
                                                                           const std::vector<std::string>& notes);

// The stored part rewritten for `model`, as described above.
// Errors: Oxml when the stored part cannot be read or the whole part cannot be
// written; those of serialize_note_element and insert_notes_into_part_xml. A part
// written whole is read back, since a stored part that is not well-formed can swallow
// what follows it: Other "footnotes cannot be written into the stored footnotes part:
// {}" (it does not read; the reader's text), "footnote {id} cannot be written into the
// stored footnotes part" (a note of the list is missing), "footnote {id} cannot be
// removed from the stored footnotes part" (it holds more notes than the list).
[[nodiscard]] Result<std::string, DocumentError> update_notes_part_xml(std::string_view part,
                                                                      const std::vector<oxml::Note>& model);

// Other "comments relationship allocation failed: {}" with the text of `cause`.
DocumentError comments_relationship_error(const DocumentError& cause);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_NOTES_PART_UPDATE_H_
