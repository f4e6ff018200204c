// Tested by tests/cpp/oxml/notes/notes_part_writer_test.cpp.
#include "oxml/notes/notes_part_writer.h"

#include <string_view>

#include "core/str_cat.h"
#include "oxml/common/detail/body_writing.h"
#include "oxml/common/detail/positioned_fragments.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/header_footer/header_footer_part_writer.h"
#include "oxml/section/page_setup.h"
#include "xml/event.h"
#include "oxml/common/detail/oxml_errors.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// Serializes a NotesPart into a string: write_notes_part opens the root chosen by the part's kind,
// has write_note write each note with the retained fragments set at their positions, closes the
// root and then checks for forbidden characters. An error from a note or from that check is
// returned in place of the text.
Result<void, xml::OxmlError> write_note(xml::Writer& writer, const Note& note, std::string_view name) {
  writer.begin_tag(name);
  // The source holds what was read, so a note whose id was edited from 3 to 5 fails this test and
  // has its id and type written afresh; a new note has no source and goes the same way.
  if (note.source && note.source->id == note.id && note.source->note_type == note.note_type) {
    write_start_tag_attributes(writer, note.source->attributes);
  } else {
    if (note.note_type != NoteType::Normal) writer.attribute("w:type", note_type_token(note.note_type));
    writer.attribute("w:id", std::to_string(note.id));
    if (note.source) {
      std::vector<ExtraAttribute> others;
      for (const ExtraAttribute& a : note.source->attributes) {
        const std::string_view local = xml::local_name(a.name);
        // The old id and type are dropped because the current values were dealt with above and XML
        // forbids a repeated attribute; a declaration stays even if its local name is id or type.
        if (is_namespace_declaration(a.name) || (local != "id" && local != "type")) others.push_back(a);
      }
      write_start_tag_attributes(writer, others);
    }
  }
  writer.finish_start();
  TAVRO_TRY(write_story_paragraphs(writer, note.paragraphs, note.extra_xml, note.extra_xml_positions));
  writer.end(name);
  return Ok{};
}

}  // namespace

Result<std::string, xml::OxmlError> write_notes_part(const NotesPart& part) {
  const bool endnotes = part.kind == NotesKind::Endnotes;
  const std::string_view root = endnotes ? "w:endnotes" : "w:footnotes";
  const std::string_view element = endnotes ? "w:endnote" : "w:footnote";
  std::string out;
  xml::Writer writer(out, xml::Indent{' ', 2});
  detail::begin_word_part_root(writer, root);
  write_root_attributes(writer, part.extra_namespaces, part.root_attributes, {"w", "r"});
  writer.finish_start();
  TAVRO_TRY(detail::write_with_positioned_fragments(
      writer, part.notes.size(), part.extra_xml, part.extra_xml_positions,
      [&](size_t i) { return write_note(writer, part.notes[i], element); }));
  writer.end(root);
  TAVRO_TRY(detail::refuse_forbidden_character(writer));
  return out;
}

Result<std::string, xml::OxmlError> write_notes_part(const std::vector<Note>& notes) {
  // The default kind is Footnotes, so these notes come out as w:footnote elements.
  NotesPart part;
  part.notes = notes;
  return write_notes_part(part);
}

}  // namespace tavro::oxml
