// Tested by tests/cpp/document/save/notes_part_update_test.cpp.
//
// The stored part is mapped once: the byte span of every direct w:footnote child of
// the root, found by namespace with the namespace-resolving reader. The notes reader
// reports the same notes in the same order, so the k-th span holds the k-th note read;
// when the two counts differ (a note outside the root, an endnote element in the
// part) the spans cannot be trusted and the whole part is written instead.
//
// Notes of the list are matched to notes of the part by (id, type), the n-th list
// note of a pair to the n-th part note of that pair, so repeated pairs stay apart.
// Spans are then rewritten front to back in one pass, and the new notes inserted
// after the last note, so that every byte outside a changed note stays as stored. The
// result is read back once: it must hold exactly the notes expected, in order, or the
// whole part is written after all.
#include "document/save/notes_part_update.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "core/str_cat.h"
#include "document/save/drawing_xml_fill.h"
#include "document/scan/story_element_xml.h"
#include "oxml/common/namespaces.h"
#include "oxml/notes/notes_part_writer.h"
#include "xml/ns_reader.h"

namespace tavro::document {
namespace {

using ByteSpan = std::pair<size_t, size_t>;  // begin, end

struct FootnotesLayout {
  std::vector<ByteSpan> notes;      // direct w:footnote children of the root
  size_t root_close = 0;            // where the root's end tag begins
  bool empty_root = false;          // the root is an empty-element tag
  size_t root_end = 0;              // just after the root's empty-element tag
  std::string_view root_name;       // the root's name as written
};

using NoteKey = std::pair<int32_t, oxml::NoteType>;

NoteKey key_of(const oxml::Note& note) { return {note.id, note.note_type}; }

Result<FootnotesLayout, DocumentError> scan_footnotes_layout(std::string_view part) {
  FootnotesLayout layout;
  xml::NsReader reader(part);
  bool in_root = false;
  size_t depth = 0;
  size_t open_note = std::string_view::npos;  // begin of the direct note being read, if any
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other(str_cat({"invalid footnotes XML: ", ev.error().to_string()})));
    if (ev->is_eof()) return Err(DocumentError::other("story XML has no closing footnotes root element"));
    const auto is_word = [&](std::string_view local) {
      const xml::ResolvedName name = reader.resolve_element(ev->name);
      return name.ns.is(oxml::kWordMainNamespace) && name.local == local;
    };
    if (!in_root) {
      if (!ev->is_tag() || !is_word("footnotes")) continue;
      if (ev->is_empty()) {
        layout.empty_root = true;
        layout.root_end = ev->end;
        layout.root_name = ev->name;
        return layout;
      }
      in_root = true;
      depth = 1;
      continue;
    }
    if (ev->is_start()) {
      if (depth == 1 && is_word("footnote")) open_note = ev->begin;
      ++depth;
    } else if (ev->is_empty()) {
      if (depth == 1 && is_word("footnote")) layout.notes.emplace_back(ev->begin, ev->end);
    } else if (ev->is_end()) {
      if (depth == 1 && is_word("footnotes")) {
        layout.root_close = ev->begin;
        return layout;
      }
      if (depth == 2 && open_note != std::string_view::npos) {
        layout.notes.emplace_back(open_note, ev->end);
        open_note = std::string_view::npos;
      }
      if (depth > 0) --depth;
    }
  }
}

// A copy of `note` whose drawings all have markup.
Result<oxml::Note, DocumentError> note_with_drawing_markup(const oxml::Note& note) {
  oxml::Note filled = note;
  for (oxml::CT_P& paragraph : filled.paragraphs) TAVRO_TRY(fill_paragraph_drawing_xml(paragraph));
  return filled;
}

std::string_view span_text(std::string_view text, ByteSpan span) {
  return text.substr(span.first, span.second - span.first);
}

// The part written whole from the list, keeping what the stored root held.
Result<std::string, DocumentError> write_whole_notes_part(oxml::NotesPart stored,
                                                         const std::vector<oxml::Note>& model) {
  stored.notes.clear();
  for (const oxml::Note& note : model) {
    TAVRO_ASSIGN_OR_RETURN(oxml::Note filled, note_with_drawing_markup(note));
    stored.notes.push_back(std::move(filled));
  }
  auto written = oxml::write_notes_part(stored);
  if (!written) return Err(DocumentError(std::move(written).error()));
  // A stored part that is not well-formed (an element the input ended inside, kept as
  // far as it went) can swallow what is written after it. Then a note of the list is
  // not in the result, and the save must say so rather than drop it.
  auto reread = oxml::read_notes_part(*written);
  if (!reread)
    return Err(DocumentError::other(
        str_cat({"footnotes cannot be written into the stored footnotes part: ", reread.error().to_string()})));
  for (size_t k = 0; k < model.size(); ++k) {
    if (k < reread->notes.size() && key_of(reread->notes[k]) == key_of(model[k])) continue;
    return Err(DocumentError::other(
        str_cat({"footnote ", std::to_string(model[k].id), " cannot be written into the stored footnotes part"})));
  }
  if (reread->notes.size() > model.size())
    return Err(DocumentError::other(str_cat({"footnote ", std::to_string(reread->notes[model.size()].id),
                                             " cannot be removed from the stored footnotes part"})));
  return std::move(*written);
}

}  // namespace

Result<std::string, DocumentError> serialize_note_element(const oxml::Note& note) {
  TAVRO_ASSIGN_OR_RETURN(oxml::Note filled, note_with_drawing_markup(note));
  auto written = oxml::write_notes_part(std::vector<oxml::Note>{std::move(filled)});
  if (!written) return Err(DocumentError(std::move(written).error()));
  const std::string& text = *written;
  auto layout = scan_footnotes_layout(text);
  if (!layout || layout->notes.empty()) return Err(DocumentError::other("serialized footnote has no story owner"));
  const ByteSpan span = layout->notes.front();
  TAVRO_ASSIGN_OR_RETURN(NamespaceBindings scope, story_item_namespace_scope(text, span.first));
  return complete_fragment_namespaces(span_text(text, span), scope);
}

Result<std::vector<std::string>, DocumentError> new_note_xml_fragments(const std::vector<oxml::Note>& model,
                                                                       const std::vector<oxml::Note>& part_notes) {
  std::set<NoteKey> held;
  for (const oxml::Note& note : part_notes) held.insert(key_of(note));
  std::vector<std::string> fragments;
  for (const oxml::Note& note : model) {
    if (held.contains(key_of(note))) continue;
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, serialize_note_element(note));
    fragments.push_back(std::move(fragment));
  }
  return fragments;
}

Result<std::string, DocumentError> insert_notes_into_part_xml(std::string_view part,
                                                            const std::vector<std::string>& notes) {
  if (notes.empty()) return std::string(part);
  TAVRO_ASSIGN_OR_RETURN(FootnotesLayout layout, scan_footnotes_layout(part));
  std::string joined;
  for (const std::string& note : notes) joined += note;
  if (layout.empty_root) {
    if (layout.root_end < 2) return Err(DocumentError::other("empty story root opening tag is incomplete"));
    return str_cat({part.substr(0, layout.root_end - 2), ">", joined, "</", layout.root_name, ">",
                    part.substr(layout.root_end)});
  }
  const size_t at = layout.notes.empty() ? layout.root_close : layout.notes.back().second;
  return str_cat({part.substr(0, at), joined, part.substr(at)});
}

Result<std::string, DocumentError> update_notes_part_xml(std::string_view part, const std::vector<oxml::Note>& model) {
  auto read = oxml::read_notes_part(part);
  if (!read) return Err(DocumentError(std::move(read).error()));
  const std::vector<oxml::Note>& stored = read->notes;
  TAVRO_ASSIGN_OR_RETURN(FootnotesLayout layout, scan_footnotes_layout(part));
  if (layout.notes.size() != stored.size()) return write_whole_notes_part(std::move(*read), model);

  std::map<NoteKey, std::deque<size_t>> unmatched;  // stored notes by pair, in order
  for (size_t j = 0; j < stored.size(); ++j) unmatched[key_of(stored[j])].push_back(j);
  std::vector<std::optional<size_t>> list_of_stored(stored.size());  // list note held by each
  std::vector<size_t> added;                                          // list notes the part lacks
  std::optional<size_t> previous;
  for (size_t i = 0; i < model.size(); ++i) {
    std::deque<size_t>& candidates = unmatched[key_of(model[i])];
    if (candidates.empty()) {
      added.push_back(i);
      continue;
    }
    const size_t j = candidates.front();
    candidates.pop_front();
    // Spans are rewritten in place, so the held notes must keep their stored order.
    if (previous && j < *previous) return write_whole_notes_part(std::move(*read), model);
    previous = j;
    list_of_stored[j] = i;
  }

  std::string out;
  size_t copied = 0;
  for (size_t j = 0; j < stored.size(); ++j) {
    const ByteSpan span = layout.notes[j];
    out.append(part.substr(copied, span.first - copied));
    copied = span.second;
    if (!list_of_stored[j]) continue;  // removed from the list: cut out
    const oxml::Note& note = model[*list_of_stored[j]];
    if (note == stored[j]) {
      out.append(span_text(part, span));
    } else {
      TAVRO_ASSIGN_OR_RETURN(std::string rewritten, serialize_note_element(note));
      out += rewritten;
    }
  }
  out.append(part.substr(copied));

  std::vector<std::string> fragments;
  for (size_t i : added) {
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, serialize_note_element(model[i]));
    fragments.push_back(std::move(fragment));
  }
  TAVRO_ASSIGN_OR_RETURN(std::string updated, insert_notes_into_part_xml(out, fragments));

  // The notes the result must read as: the held ones in stored order, then the added.
  std::vector<NoteKey> expected;
  for (const std::optional<size_t>& i : list_of_stored)
    if (i) expected.push_back(key_of(model[*i]));
  for (size_t i : added) expected.push_back(key_of(model[i]));
  // A part whose note elements the two scans see differently (a note under a default
  // namespace, one outside the root) could map a span to the wrong note; reading the
  // result back catches that, and the whole part is written instead.
  if (auto reread = oxml::read_notes_part(updated); reread && reread->notes.size() == expected.size()) {
    bool same = true;
    for (size_t k = 0; k < expected.size() && same; ++k) same = key_of(reread->notes[k]) == expected[k];
    if (same) return updated;
  }
  return write_whole_notes_part(std::move(*read), model);
}

DocumentError comments_relationship_error(const DocumentError& cause) {
  return DocumentError::other(str_cat({"comments relationship allocation failed: ", error_text(cause)}));
}

}  // namespace tavro::document
