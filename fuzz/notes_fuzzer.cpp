// Drives the footnotes and endnotes part reader over arbitrary bytes and, when a read
// succeeds, checks the model (positions parallel to the retained children, in order,
// none past the items they count; a note read with id 0 or less is never Normal), then
// writes the part and, when the output is well-formed, reads it: it must read, and the
// writes from then on must give the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "oxml/notes/notes_part.h"
#include "oxml/notes/notes_part_writer.h"
#include "settling_round_trip.h"
#include "xml/well_formedness.h"

namespace notes_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;
using tavro::fuzzing::check_fragment_positions;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto part = read_notes_part(bytes);
  if (!part) return 0;
  check_fragment_positions(part->extra_xml, part->extra_xml_positions, part->notes.size());
  for (const Note& n : part->notes) {
    check_fragment_positions(n.extra_xml, n.extra_xml_positions, n.paragraphs.size());
    check(n.id > 0 || n.note_type != NoteType::Normal);
  }
  auto first = write_notes_part(*part);
  if (!first) return 0;  // a paragraph the writer refuses (a forbidden character)
  // An element the input ended inside is kept as far as it went, so the output of a
  // truncated part need not be well-formed; only well-formed output must read back.
  if (!xml::check_xml_well_formed(*first)) return 0;
  // A retained element under a prefix the source left unbound is bound by the written
  // root, so the first output may read otherwise than the source; from there on the
  // part is a fixed point.
  auto again = read_notes_part(*first);
  check(again.ok());
  auto second = write_notes_part(*again);
  check(second.ok());
  auto third_model = read_notes_part(*second);
  check(third_model.ok());
  auto third = write_notes_part(*third_model);
  check(third.ok() && *third == *second);
  return 0;
}

}  // namespace notes_fuzzer
