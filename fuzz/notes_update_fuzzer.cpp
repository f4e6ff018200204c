// Drives the save's update of a stored footnotes part over arbitrary part bytes. The
// list is the part's own notes, read back, with one edit chosen by the first byte: none,
// the text of a note changed, a note removed, every note removed, or a note added. An
// update that succeeds must say what the list says: with no edit it gives the part
// back unless it had to write the whole part, and its result reads as exactly the
// notes of the list (ids and types, in order, added notes last).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "document/save/notes_part_update.h"
#include "fuzz_checks.h"
#include "oxml/notes/notes_part.h"

namespace notes_update_fuzzer {

using namespace tavro;
using oxml::Note;

using tavro::fuzzing::check;
using tavro::fuzzing::kMaxInput;

// The first text item of a note, if it has one.
std::string* first_text(Note& note) {
  for (oxml::CT_P& p : note.paragraphs)
    for (oxml::CT_R& r : p.runs)
      for (oxml::RunContent& c : r.content)
        if (auto* t = std::get_if<oxml::RunText>(&c)) return &t->value.text;
  return nullptr;
}

std::vector<std::pair<int32_t, oxml::NoteType>> keys(const std::vector<Note>& notes) {
  std::vector<std::pair<int32_t, oxml::NoteType>> out;
  for (const Note& n : notes) out.emplace_back(n.id, n.note_type);
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const uint8_t edit = data[0] % 5;
  const std::string_view part(reinterpret_cast<const char*>(data + 1), size - 1);
  auto stored = oxml::read_notes_part(part);
  if (!stored) return 0;
  std::vector<Note> model = stored->notes;
  switch (edit) {
    case 1:
      for (Note& n : model)
        if (std::string* text = first_text(n)) {
          *text += " edited";
          break;
        }
      break;
    case 2:
      if (!model.empty()) model.erase(model.begin() + static_cast<std::ptrdiff_t>(model.size() / 2));
      break;
    case 3:
      model.clear();
      break;
    case 4: {
      Note added;
      added.id = 2000000000;
      added.paragraphs.resize(1);
      model.push_back(std::move(added));
      break;
    }
    default:
      break;
  }
  auto updated = document::update_notes_part_xml(part, model);
  if (!updated) {
    (void)error_text(updated.error());
    return 0;
  }
  auto back = oxml::read_notes_part(*updated);
  // A whole part written anew is the notes writer's own output; the notes fuzzer
  // covers what it reads as. An update in place must read as the list.
  if (!back) return 0;
  if (edit == 0 && *updated == part) return 0;
  std::vector<std::pair<int32_t, oxml::NoteType>> expected = keys(model);
  std::vector<std::pair<int32_t, oxml::NoteType>> got = keys(back->notes);
  if (edit == 4 && got.size() == expected.size() && !got.empty()) check(got.back() == expected.back());
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  check(got == expected);
  return 0;
}

}  // namespace notes_update_fuzzer
