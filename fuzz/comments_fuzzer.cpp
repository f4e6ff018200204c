// Drives the comments and commentsExtended part readers over the same bytes and, when
// a read succeeds, checks the model (retained children in order, none placed past the
// items they count; one paragraph id per paragraph), then requires writing to settle:
// well-formed output reads back, and the writes from then on give the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settling_round_trip.h"
#include "oxml/comments/comments_extended_part.h"
#include "oxml/comments/comments_extended_part_writer.h"
#include "oxml/comments/comments_part.h"
#include "oxml/comments/comments_part_writer.h"

namespace {

using namespace tavro;
using namespace tavro::oxml;
using fuzzing::check;

void check_positions(const std::vector<std::string>& xml, const std::vector<size_t>& positions, size_t items) {
  check(xml.size() == positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    check(positions[i] <= items);
    check(i == 0 || positions[i - 1] <= positions[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::check_settling_round_trip(
      bytes, [](std::string_view b) { return read_comments_part(b); },
      [](const CommentsPartModel& m) { return write_comments_part(m); },
      [](const CommentsPartModel& m) {
        check_positions(m.extra_xml, m.extra_xml_positions, m.comments.size());
        for (const CommentEntry& c : m.comments) {
          check(c.paragraph_ids.size() == c.paragraphs.size());
          check_positions(c.extra_xml, c.extra_xml_positions, c.paragraphs.size());
        }
      });
  fuzzing::check_settling_round_trip(
      bytes, [](std::string_view b) { return read_comments_extended_part(b); },
      [](const CommentsExtendedPartModel& m) -> Result<std::string, xml::OxmlError> {
        return write_comments_extended_part(m);
      },
      [](const CommentsExtendedPartModel& m) { check_positions(m.extra_xml, m.extra_xml_positions, m.entries.size()); });
  return 0;
}
