// Tested by tests/cpp/oxml/notes/notes_part_test.cpp.
//
// The container level and a note's content are walked with one event loop each; every
// child below a note is consumed whole (a paragraph by the paragraph reader, anything
// else by capture), so the first end tag a note's loop meets is the note's own.
#include "oxml/notes/notes_part.h"

#include <utility>

#include "core/parse_int.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Turns the bytes of a notes part into a NotesPart in one forward pass. NotesReader::run handles
// the container and its children and hands each note's start tag to read_note; both draw from the
// same reader, so a child has to be consumed whole before the next event is taken. Namespace
// scopes are passed down from container to note to child, because names are matched by what their
// prefixes are bound to. The first error ends the read and the partly filled part is dropped.
NoteType note_type_from_token(std::string_view token) {
  if (token == "separator") return NoteType::Separator;
  if (token == "continuationSeparator") return NoteType::ContinuationSeparator;
  if (token == "continuationNotice") return NoteType::ContinuationNotice;
  return NoteType::Normal;
}

class NotesReader {
 public:
  explicit NotesReader(std::string_view bytes) : reader_(bytes) {}

  Result<NotesPart, xml::OxmlError> run() {
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      if (ev.kind == xml::EventKind::Eof) return std::move(part_);
      if (ev.kind != xml::EventKind::Start && ev.kind != xml::EventKind::Empty) continue;
      const bool empty = ev.kind == xml::EventKind::Empty;
      // The element's own declarations are added before its name is tested, since a tag may itself
      // declare the prefix it uses.
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, scope_));
      const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, scope); };
      if (!container_seen_ && (is("footnotes") || is("endnotes"))) {
        part_.kind = is("endnotes") ? NotesKind::Endnotes : NotesKind::Footnotes;
        TAVRO_ASSIGN_OR_RETURN(part_.extra_namespaces, collect_root_declarations(ev.content, {"w", "r"}));
        TAVRO_ASSIGN_OR_RETURN(part_.root_attributes, collect_root_attributes(ev.content));
        container_seen_ = true;
        // Leaving the children unread makes the same loop meet them next, now in the container's
        // scope; an empty container has none, so its scope is not installed.
        if (!empty) scope_ = std::move(scope);
        continue;
      }
      if (is("footnote") || is("endnote")) {
        TAVRO_ASSIGN_OR_RETURN(Note note, read_note(ev, scope));
        part_.notes.push_back(std::move(note));
        continue;
      }
      std::string raw;
      if (empty) {
        raw = xml::serialize_empty_element(ev.content);
      } else {
        TAVRO_ASSIGN_OR_RETURN(raw, xml::capture_element_as_raw_xml(reader_, ev));
      }
      part_.extra_xml.push_back(std::move(raw));
      // A count of the notes so far: an element after the second note records 2 and so belongs
      // between the second and the third.
      part_.extra_xml_positions.push_back(part_.notes.size());
    }
  }

 private:
  Result<Note, xml::OxmlError> read_note(const xml::Event& start, const WordPrefixScope& scope) {
    Note note;
    NoteSource source;
    TAVRO_ASSIGN_OR_RETURN(source.attributes, collect_start_tag_attributes(start.content, scope, {}));
    for (const ExtraAttribute& a : source.attributes) {
      // A declaration such as xmlns:id would otherwise pass for the note's id by its local name.
      if (is_namespace_declaration(a.name)) continue;
      const std::string_view local = xml::local_name(a.name);
      if (local == "id") {
        auto id = parse_int<int32_t>(a.value);
        note.id = id ? *id : 0;
      } else if (local == "type") {
        note.note_type = note_type_from_token(a.value);
      }
    }
    if (note.id <= 0 && note.note_type == NoteType::Normal) note.note_type = NoteType::Separator;
    // Recorded after the separator rule above: a note read with id -1 and no type has Separator in
    // both places, so the writer sees it as unchanged and keeps its attributes without adding
    // w:type.
    source.id = note.id;
    source.note_type = note.note_type;
    note.source = std::move(source);
    // An empty element has no end tag of its own; entering the loop would take the notes that
    // follow for its content.
    if (start.kind == xml::EventKind::Empty) return note;
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      switch (ev.kind) {
        case xml::EventKind::Eof:
        case xml::EventKind::End:
          return note;
        case xml::EventKind::Start:
        case xml::EventKind::Empty: {
          TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
          if (is_word_qname(ev.name, "p", child)) {
            TAVRO_ASSIGN_OR_RETURN(CT_P p, read_paragraph_element(reader_, ev, child, {}));
            note.paragraphs.push_back(std::move(p));
            break;
          }
          std::string raw;
          if (ev.kind == xml::EventKind::Empty) {
            raw = xml::serialize_empty_element(ev.content);
          } else {
            TAVRO_ASSIGN_OR_RETURN(raw, xml::capture_element_as_raw_xml(reader_, ev));
          }
          note.extra_xml.push_back(std::move(raw));
          note.extra_xml_positions.push_back(note.paragraphs.size());
          break;
        }
        default:
          break;  // text between the children, comments
      }
    }
  }

  xml::Reader reader_;
  WordPrefixScope scope_;  // empty above the container, the container's inside it
  bool container_seen_ = false;
  NotesPart part_;
};

}  // namespace

std::string_view note_type_token(NoteType type) {
  switch (type) {
    case NoteType::Normal:
      // Stands for an absent w:type, not an empty one, so write_note tests for Normal before
      // asking for a token.
      return "";
    case NoteType::Separator:
      return "separator";
    case NoteType::ContinuationSeparator:
      return "continuationSeparator";
    case NoteType::ContinuationNotice:
      return "continuationNotice";
  }
  return "";
}

Result<NotesPart, xml::OxmlError> read_notes_part(std::string_view bytes) { return NotesReader(bytes).run(); }

}  // namespace tavro::oxml
