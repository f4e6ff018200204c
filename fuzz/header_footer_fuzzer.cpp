// Drives the header and footer part reader over arbitrary bytes and, when a read
// succeeds, checks the model (a position for every retained child, in order, none past
// the paragraphs; watermark sizes finite and positive, opacity in [0, 1]), then writes
// the part and, when the output is well-formed, reads it: it must read, and the
// writes from then on must give the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_checks.h"
#include "oxml/header_footer/header_footer_part.h"
#include "oxml/header_footer/header_footer_part_writer.h"
#include "xml/well_formedness.h"

namespace header_footer_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

template <typename W>
void check_size(const W& w) {
  check(std::isfinite(w.width_pt) && w.width_pt > 0 && std::isfinite(w.height_pt) && w.height_pt > 0);
  check(std::isfinite(w.rotation_degrees) && w.opacity >= 0 && w.opacity <= 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const VmlWatermark& w : scan_vml_watermarks(bytes)) std::visit([](const auto& v) { check_size(v); }, w);
  auto part = read_header_footer_part(bytes);
  if (!part) return 0;
  check(part->extra_xml.size() == part->extra_xml_positions.size());
  for (size_t i = 0; i < part->extra_xml_positions.size(); ++i) {
    check(part->extra_xml_positions[i] <= part->paragraphs.size());
    check(i == 0 || part->extra_xml_positions[i - 1] <= part->extra_xml_positions[i]);
  }
  for (size_t i = 0; i < part->blocks.size(); ++i) {
    const StoryBlock& t = part->blocks[i];
    check(t.position <= part->paragraphs.size());
    check(i == 0 || part->blocks[i - 1].position <= t.position);
    const size_t at_position = static_cast<size_t>(
        std::count(part->extra_xml_positions.begin(), part->extra_xml_positions.end(), t.position));
    check(t.retained_before <= at_position);
  }
  auto first = write_header_footer_part(*part, "w:hdr");
  if (!first) return 0;  // a paragraph the writer refuses (a forbidden character)
  // An element the input ended inside is kept as far as it went, so the output of a
  // truncated part need not be well-formed; only well-formed output must read back.
  if (!xml::check_xml_well_formed(*first)) return 0;
  // A retained element under a prefix the source left unbound is bound by the written
  // root, so the first output may read otherwise than the source; from there on the
  // part is a fixed point.
  auto again = read_header_footer_part(*first);
  check(again.ok());
  auto second = write_header_footer_part(*again, "w:hdr");
  check(second.ok());
  auto third_model = read_header_footer_part(*second);
  check(third_model.ok());
  auto third = write_header_footer_part(*third_model, "w:hdr");
  check(third.ok() && *third == *second);
  return 0;
}

}  // namespace header_footer_fuzzer
