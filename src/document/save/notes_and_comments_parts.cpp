// Tested by tests/cpp/document/save/notes_and_comments_parts_test.cpp.
#include "document/save/notes_and_comments_parts.h"

#include <string>
#include <utility>

#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/parts/ensured_parts.h"
#include "document/save/drawing_xml_fill.h"
#include "document/save/notes_part_update.h"
#include "oxml/comments/comments_part_writer.h"
#include "oxml/notes/notes_part_writer.h"

namespace tavro::document {
namespace {

// Turns the in-memory footnote and comment lists into part bytes and puts them into the document's
// package. Each writer first tests its modified flag, then builds the complete bytes, stores them
// and clears the flag, so repeating a successful call with no edit in between writes nothing.
// Footnotes settle their part name and relationship before any bytes are made, while comments
// start from a name the document already holds and are related to the main part last.
constexpr std::string_view kPreferredFootnotesPartName = "/word/footnotes.xml";

Result<void, DocumentError> write_footnotes_part(WordDocument& document) {
  if (!document.footnotes_modified) return Ok{};
  // A part that did not read at open has no list to write: writing one would drop it.
  TAVRO_TRY(check_footnotes_editable(document));
  // A recorded name whose part the package lacks counts as not stored. A stored part with an empty
  // list must go on, since its notes still have to be cut out.
  const bool stored = document.footnotes_part_name &&
                      opc::part_data(document.package, *document.footnotes_part_name).has_value();
  // No stored part and no notes: the package already says what the list says.
  if (!stored && document.footnotes.empty()) return Ok{};
  auto name = ensure_main_related_part(document, document.footnotes_part_name, kPreferredFootnotesPartName,
                                       kFootnotesRelationshipType, kFootnotesContentType);
  if (!name)
    return Err(DocumentError::other(str_cat({"footnotes relationship allocation failed: ", error_text(name.error())})));
  document.footnotes_part_name = *name;
  std::string bytes;
  // The view points into the package, so the new bytes are built completely in `bytes` before
  // put_part replaces what it shows.
  if (const std::optional<std::string_view> part = opc::part_data(document.package, *name)) {
    TAVRO_ASSIGN_OR_RETURN(bytes, update_notes_part_xml(*part, document.footnotes));
  } else {
    // Filled on a copy, so the generated drawing markup reaches the output but not the document's
    // own list.
    std::vector<oxml::Note> notes = document.footnotes;
    for (oxml::Note& note : notes)
      for (oxml::CT_P& paragraph : note.paragraphs) TAVRO_TRY(fill_paragraph_drawing_xml(paragraph));
    auto written = oxml::write_notes_part(notes);
    if (!written) return Err(DocumentError(std::move(written).error()));
    bytes = std::move(*written);
  }
  opc::put_part(document.package, *name, std::move(bytes));
  document.footnotes_modified = false;
  return Ok{};
}

Result<void, DocumentError> write_comments_part(WordDocument& document) {
  if (!document.comments_modified || !document.comments_part_name || !document.comments) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(std::string bytes, serialize_comments_part(*document.comments));
  // Copied out because the relationship call below is given the whole document to change along
  // with this name.
  const std::string name = *document.comments_part_name;
  opc::put_part(document.package, name, std::move(bytes));
  document.comments_modified = false;
  if (auto related = add_main_part_relationship(document, name, kCommentsRelationshipType, kCommentsContentType);
      !related)
    return Err(comments_relationship_error(related.error()));
  return Ok{};
}

}  // namespace

Result<std::string, DocumentError> serialize_comments_part(const oxml::CommentsPartModel& model) {
  // The fill changes paragraphs in place and `model` is const, so it works on a copy.
  oxml::CommentsPartModel comments = model;
  for (oxml::CommentEntry& comment : comments.comments)
    for (oxml::CT_P& paragraph : comment.paragraphs) TAVRO_TRY(fill_paragraph_drawing_xml(paragraph));
  auto written = oxml::write_comments_part(comments);
  if (!written) return Err(DocumentError(std::move(written).error()));
  return std::move(*written);
}

Result<void, DocumentError> write_notes_and_comments_parts(WordDocument& document) {
  TAVRO_TRY(write_footnotes_part(document));
  return write_comments_part(document);
}

}  // namespace tavro::document
