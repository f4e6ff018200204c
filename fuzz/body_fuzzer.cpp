// Drives the main document part reader over arbitrary bytes and, when a read succeeds,
// checks the positions the body model promises: retained run children parallel to
// their positions and in order, paragraph fragments and markers anchored within the
// run list and in order, hyperlink spans inside the run list and not overlapping, and
// tracked changes anchored at their own fragment or span, with their content and
// nested changes as the revision model promises (content paragraphs checked as
// paragraphs in turn). The read is compared with one that takes none of the reader's
// shortcuts: the same model, or the same error.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_checks.h"
#include "oxml/body/bookmark_projection.h"
#include "oxml/body/detail/property_interning.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/body/document_part.h"
#include "oxml/common/detail/quick_tag_scan.h"
#include "oxml/common/detail/tag_attribute_memo.h"

namespace body_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

constexpr size_t kMaxInput = 1 << 18;

using tavro::fuzzing::check;

void check_run(const CT_R& run) {
  check(run.extra_xml.size() == run.extra_xml_positions.size());
  for (size_t i = 1; i < run.extra_xml_positions.size(); ++i)
    check((run.extra_xml_positions[i - 1] & kRunPositionMask) <= (run.extra_xml_positions[i] & kRunPositionMask));
  for (const RunContentAttributes& a : run.content_attributes) check(a.content_index < run.content.size());
}

// Paragraphs still to check: the body's and the content paragraphs of their changes.
using Pending = std::vector<const CT_P*>;

size_t fragments_at(const CT_P& p, size_t run_index) {
  size_t at = 0;
  for (const ParagraphFragment& f : p.extra_xml) at += f.run_index == run_index ? 1 : 0;
  return at;
}

void check_revision(const CT_Revision& top, Pending& pending) {
  std::vector<const CT_Revision*> todo{&top};
  while (!todo.empty()) {
    const CT_Revision& r = *todo.back();
    todo.pop_back();
    check(!r.raw_xml.empty());
    size_t runs = 0;
    if (const auto* rr = std::get_if<RevisionRuns>(&r.content)) {
      runs = rr->runs->size();
      check(runs > 0);
      for (const CT_R& run : *rr->runs) check_run(run);
    }
    const bool insertion = r.kind == RevisionKind::Insertion || r.kind == RevisionKind::MoveTo;
    check(!std::holds_alternative<PriorRunProperties>(r.content) || r.kind == RevisionKind::RunPropertyChange);
    check(!std::holds_alternative<PriorParagraphProperties>(r.content) ||
          r.kind == RevisionKind::ParagraphPropertyChange);
    check(!std::holds_alternative<PriorTableProperties>(r.content) || r.kind == RevisionKind::TablePropertyChange);
    check(!std::holds_alternative<PriorSectionProperties>(r.content) ||
          r.kind == RevisionKind::SectionPropertyChange);
    check(!r.content_paragraph || insertion);
    if (r.content_paragraph) pending.push_back(&**r.content_paragraph);
    size_t last = 0;
    for (const NestedRevision& n : r.nested_revisions) {
      check(n.run_index <= runs && n.run_index >= last);
      last = n.run_index;
      todo.push_back(&n.revision);
    }
  }
}

void check_paragraph(const CT_P& p, Pending& pending) {
  const size_t runs = p.runs.size();
  for (const CT_R& r : p.runs) check_run(r);
  for (size_t i = 0; i < p.extra_xml.size(); ++i) {
    check(p.extra_xml[i].run_index <= runs);
    if (i > 0) check(p.extra_xml[i - 1].run_index <= p.extra_xml[i].run_index);
  }
  size_t end = 0;
  for (const HyperlinkSpan& h : p.hyperlinks) {
    // A span without runs (tracked changes only) keeps its element as a fragment.
    check(h.run_start >= end && h.run_end <= runs);
    check(h.preserved_raw_before ? h.run_start == h.run_end && *h.preserved_raw_before < fragments_at(p, h.run_start)
                                 : h.run_start < h.run_end);
    end = h.run_end;
  }
  size_t last = 0;
  for (const ParagraphRevision& r : p.revisions) {
    check(r.run_index <= runs && r.run_index >= last);
    last = r.run_index;
    if (r.owner & kHyperlinkRevisionOwner) {
      const uint64_t span = r.owner & ~kHyperlinkRevisionOwner;
      check(span < p.hyperlinks.size());
      check(r.run_index >= p.hyperlinks[span].run_start && r.run_index <= p.hyperlinks[span].run_end);
    } else {
      // Its own source is the fragment at its owner index.
      size_t k = 0;
      bool found = false;
      for (const ParagraphFragment& f : p.extra_xml)
        if (f.run_index == r.run_index && k++ == r.owner) found = f.xml == r.revision.raw_xml;
      check(found);
    }
    check_revision(r.revision, pending);
  }
  for (const CommentRangeMarker& m : p.comment_ranges) check(m.run_index <= runs);
  // Markers include those inside tracked changes, hyperlinks and content controls, whose
  // run index and raw before are those of the structure they stand in; their places in
  // the run sequences lie within them.
  const size_t projected = paragraph_projected_runs(p).size();
  const size_t tracked = paragraph_tracked_runs(p).size();
  for (const BookmarkMarker& m : p.bookmark_markers) {
    check(m.projected_run_index <= projected);
    check(m.tracked_run_index <= tracked);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto doc = read_document_part(bytes);
  {
    // The reader's shortcuts (property elements read once and shared, runs and property
    // containers read straight from the part instead of from their copies, a start
    // tag's attributes remembered between its passes and handed from the first to the
    // second, the quick scan of a tag that declares nothing) must read as the plain
    // reading does: the same model, or the same first failure.
    tavro::oxml::detail::PropertyInterningOff no_interning;
    tavro::oxml::detail::ReadAsCapturedOff read_from_copies;
    tavro::oxml::detail::TagAttributeMemo::Off no_memo;
    tavro::oxml::detail::QuickTagScanOff no_quick_scan;
    tavro::oxml::detail::StartTagReading::Off no_read_once;
    auto plain = read_document_part(bytes);
    check(doc.ok() == plain.ok());
    if (doc && plain) check(*doc == *plain);
    if (!doc && !plain) check(error_text(doc.error()) == error_text(plain.error()));
  }
  if (!doc) return 0;
  Pending pending;
  for (const BodyItem& item : doc->body.items)
    if (const CT_P* p = std::get_if<CT_P>(&item)) pending.push_back(p);
  while (!pending.empty()) {
    const CT_P* p = pending.back();
    pending.pop_back();
    check_paragraph(*p, pending);
  }
  return 0;
}

}  // namespace body_fuzzer
