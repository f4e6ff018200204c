// Drives the main document part reader over arbitrary bytes and, when a read succeeds,
// checks the positions the body model promises: retained run children parallel to
// their positions and in order, paragraph fragments and markers anchored within the
// run list and in order, hyperlink spans inside the run list and not overlapping.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oxml/document_part_reader.h"

namespace {

using namespace tavro;
using namespace tavro::oxml;

constexpr size_t kMaxInput = 1 << 18;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_run(const CT_R& run) {
  check(run.extra_xml.size() == run.extra_xml_positions.size());
  for (size_t i = 1; i < run.extra_xml_positions.size(); ++i)
    check((run.extra_xml_positions[i - 1] & kRunPositionMask) <= (run.extra_xml_positions[i] & kRunPositionMask));
  for (const RunContentAttributes& a : run.content_attributes) check(a.content_index < run.content.size());
}

void check_paragraph(const CT_P& p) {
  const size_t runs = p.runs.size();
  for (const CT_R& r : p.runs) check_run(r);
  for (size_t i = 0; i < p.extra_xml.size(); ++i) {
    check(p.extra_xml[i].run_index <= runs);
    if (i > 0) check(p.extra_xml[i - 1].run_index <= p.extra_xml[i].run_index);
  }
  size_t end = 0;
  for (const HyperlinkSpan& h : p.hyperlinks) {
    check(h.run_start >= end && h.run_start < h.run_end && h.run_end <= runs);
    end = h.run_end;
  }
  for (const CommentRangeMarker& m : p.comment_ranges) check(m.run_index <= runs);
  for (const BookmarkMarker& m : p.bookmark_markers) {
    check(m.run_index <= runs);
    // A bookmark's own source is the fragment at its raw before.
    size_t at = 0;
    for (const ParagraphFragment& f : p.extra_xml) at += f.run_index == m.run_index ? 1 : 0;
    check(m.raw_before < at);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto doc = read_document_part(bytes);
  if (!doc) return 0;
  for (const BodyItem& item : doc->body.items)
    if (const CT_P* p = std::get_if<CT_P>(&item)) check_paragraph(*p);
  return 0;
}
