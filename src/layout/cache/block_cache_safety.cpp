// Tested by tests/cpp/layout/cache/block_cache_safety_test.cpp.
#include "layout/cache/block_cache_safety.h"

#include <string_view>
#include <variant>

namespace tavro::layout {
namespace {

constexpr std::uint64_t kCacheFnvBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kCacheFnvPrime = 0x100000001b3ULL;

struct CacheFnv {
  std::uint64_t state = kCacheFnvBasis;
  void byte(std::uint8_t b) {
    state ^= b;
    state *= kCacheFnvPrime;
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void text(std::string_view s) {
    for (char c : s) byte(static_cast<std::uint8_t>(c));
  }
};

bool safety_run_properties_carry_changes(const oxml::CT_RPr& properties) {
  return !properties.revision_markers.empty() || properties.change || !properties.revision_xml.empty() ||
         !properties.revision_xml_positions.empty();
}

bool safety_paragraph_properties_block_caching(const oxml::CT_PPr& properties) {
  return properties.num_id || properties.num_id_raw || properties.sect_pr || properties.numbering_revision ||
         !properties.numbering_revision_xml.empty() || properties.change || !properties.revision_xml.empty() ||
         (properties.rpr && safety_run_properties_carry_changes(*properties.rpr));
}

bool safety_run_is_cache_safe(const oxml::CT_R& run) {
  if (!run.extra_xml.empty() || !run.extra_xml_positions.empty() || !run.alt_drawings.empty()) return false;
  if (run.properties && safety_run_properties_carry_changes(*run.properties)) return false;
  for (const oxml::RunContent& content : run.content) {
    if (!std::holds_alternative<oxml::RunText>(content) && !std::holds_alternative<oxml::RunTab>(content) &&
        !std::holds_alternative<oxml::RunBreak>(content)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool paragraph_is_cache_safe(const oxml::CT_P& paragraph) {
  if (!paragraph.extra_xml.empty() || !paragraph.hyperlinks.empty() || !paragraph.comment_ranges.empty() ||
      !paragraph.bookmark_markers.empty() || !paragraph.revisions.empty() || !paragraph.equations.empty() ||
      !paragraph.content_controls.empty()) {
    return false;
  }
  if (paragraph.properties && safety_paragraph_properties_block_caching(*paragraph.properties)) return false;
  for (const oxml::CT_R& run : paragraph.runs) {
    if (!safety_run_is_cache_safe(run)) return false;
  }
  return true;
}

bool laid_out_paragraph_is_cache_safe(const LaidOutParagraph& laid) {
  return !laid.numbered && laid.anchored.empty() && !laid.changed;
}

std::uint64_t paragraph_content_fingerprint(const oxml::CT_P& paragraph) {
  CacheFnv h;
  h.u64(paragraph.runs.size());
  h.byte(paragraph.properties ? 1 : 0);
  for (const oxml::CT_R& run : paragraph.runs) {
    h.byte(run.properties ? 1 : 0);
    h.u64(run.content.size());
    for (const oxml::RunContent& content : run.content) {
      if (const auto* text = std::get_if<oxml::RunText>(&content)) {
        h.byte(0);
        h.text(text->value.text);
        h.byte(text->value.preserve_space ? 1 : 0);
      } else if (const auto* deleted = std::get_if<oxml::RunDeletedText>(&content)) {
        h.byte(1);
        h.text(deleted->value.text);
        h.byte(deleted->value.preserve_space ? 1 : 0);
      } else if (std::holds_alternative<oxml::RunTab>(content)) {
        h.byte(2);
      } else if (const auto* brk = std::get_if<oxml::RunBreak>(&content)) {
        h.byte(3);
        h.byte(static_cast<std::uint8_t>(brk->type));
      } else {
        h.byte(4);
      }
    }
  }
  return h.state;
}

}  // namespace tavro::layout
