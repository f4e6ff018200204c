// Drives the comments and commentsExtended part readers over the same bytes and, when
// a read succeeds, checks the model (retained children in order, none placed past the
// items they count; one paragraph id per paragraph), then requires writing to settle:
// well-formed output reads back, and the writes from then on give the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "oxml/comments/comments_extended_part.h"
#include "oxml/comments/comments_extended_part_writer.h"
#include "oxml/comments/comments_part.h"
#include "oxml/comments/comments_part_writer.h"
#include "settling_round_trip.h"

namespace comments_fuzzer {

using namespace tavro;
using namespace tavro::oxml;
using fuzzing::check;
using fuzzing::check_fragment_positions;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::check_settling_round_trip(
      bytes, [](std::string_view b) { return read_comments_part(b); },
      [](const CommentsPartModel& m) { return write_comments_part(m); },
      [](const CommentsPartModel& m) {
        check_fragment_positions(m.extra_xml, m.extra_xml_positions, m.comments.size());
        for (const CommentEntry& c : m.comments) {
          check(c.paragraph_ids.size() == c.paragraphs.size());
          check_fragment_positions(c.extra_xml, c.extra_xml_positions, c.paragraphs.size());
        }
      });
  fuzzing::check_settling_round_trip(
      bytes, [](std::string_view b) { return read_comments_extended_part(b); },
      [](const CommentsExtendedPartModel& m) -> Result<std::string, xml::OxmlError> {
        return write_comments_extended_part(m);
      },
      [](const CommentsExtendedPartModel& m) { check_fragment_positions(m.extra_xml, m.extra_xml_positions, m.entries.size()); });
  return 0;
}

}  // namespace comments_fuzzer
