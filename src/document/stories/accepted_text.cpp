// Tested by tests/cpp/document/stories/accepted_text_test.cpp.
//
// A paragraph keeps its inline content controls and tracked changes beside its runs,
// each at the run boundary where it stands; groups at one boundary are put in source
// order by the index of their source among the paragraph's retained fragments there.
// A change inside a hyperlink has no such index: it stands after whatever precedes the
// hyperlink at its first run, and before whatever follows it at its end.
#include "document/stories/accepted_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>
#include <variant>
#include <vector>

#include "oxml/body/revision.h"
#include "oxml/content_control/content_control.h"
#include "oxml/field/field.h"

namespace tavro::document {
namespace {

void append_paragraph(const oxml::CT_P& paragraph, std::string& out);

void append_revision(const oxml::CT_Revision& revision, std::string& out) {
  if (revision.kind != oxml::RevisionKind::Insertion && revision.kind != oxml::RevisionKind::MoveTo) return;
  // The content read as a paragraph models fields and the rest; the runs view is the
  // fallback for content that did not frame as one.
  if (revision.content_paragraph) {
    append_paragraph(**revision.content_paragraph, out);
    return;
  }
  const auto* runs = std::get_if<oxml::RevisionRuns>(&revision.content);
  const size_t count = runs != nullptr ? runs->runs->size() : 0;
  size_t nested = 0;
  for (size_t j = 0; j <= count; ++j) {
    while (nested < revision.nested_revisions.size() &&
           (revision.nested_revisions[nested].run_index <= j || j == count)) {
      append_revision(revision.nested_revisions[nested++].revision, out);
    }
    if (j < count) out += accepted_run_text((*runs->runs)[j].content);
  }
}

void append_control(const oxml::CT_Sdt& control, std::string& out) {
  size_t revision = 0;
  for (size_t j = 0; j < control.content.size(); ++j) {
    while (revision < control.revisions.size() && control.revisions[revision].first < j) ++revision;
    if (revision < control.revisions.size() && control.revisions[revision].first == j) {
      append_revision(control.revisions[revision].second, out);
      continue;
    }
    const oxml::ControlContent& item = control.content[j];
    if (const auto* run = std::get_if<oxml::CT_R>(&item)) {
      out += accepted_run_text(run->content);
    } else if (const auto* inner = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
      append_control(**inner, out);
    }
  }
}

// A group standing at a run boundary, with its place among the groups there.
struct Group {
  size_t boundary = 0;
  int tier = 1;  // 0: inside a hyperlink that began earlier; 1: by fragment index; 2: after
  size_t index = 0;
  const oxml::CT_Sdt* control = nullptr;
  const oxml::CT_Revision* revision = nullptr;
};

Group revision_group(const oxml::CT_P& paragraph, const oxml::ParagraphRevision& r) {
  Group g;
  g.boundary = std::min(r.run_index, paragraph.runs.size());
  g.revision = &r.revision;
  if ((r.owner & oxml::kHyperlinkRevisionOwner) == 0) {
    g.index = static_cast<size_t>(r.owner);
    return g;
  }
  const uint64_t h = r.owner & ~oxml::kHyperlinkRevisionOwner;
  g.tier = 2;
  if (h >= paragraph.hyperlinks.size()) return g;
  const oxml::HyperlinkSpan& span = paragraph.hyperlinks[h];
  if (span.run_start < g.boundary) {
    g.tier = 0;
  } else if (span.run_start == span.run_end && span.preserved_raw_before) {
    g.tier = 1;
    g.index = *span.preserved_raw_before;
  }
  return g;
}

void append_paragraph(const oxml::CT_P& paragraph, std::string& out) {
  const size_t runs = paragraph.runs.size();
  if (paragraph.content_controls.empty() && paragraph.revisions.empty()) {
    for (const oxml::CT_R& run : paragraph.runs) out += accepted_run_text(run.content);
    return;
  }
  std::vector<Group> groups;
  groups.reserve(paragraph.content_controls.size() + paragraph.revisions.size());
  for (const oxml::ParagraphContentControl& c : paragraph.content_controls) {
    groups.push_back({std::min(c.run_index, runs), 1, c.raw_before, &*c.control, nullptr});
  }
  for (const oxml::ParagraphRevision& r : paragraph.revisions) groups.push_back(revision_group(paragraph, r));
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return std::tie(a.boundary, a.tier, a.index) < std::tie(b.boundary, b.tier, b.index);
  });
  size_t next = 0;
  for (size_t b = 0; b <= runs; ++b) {
    for (; next < groups.size() && groups[next].boundary == b; ++next) {
      if (groups[next].control != nullptr) {
        append_control(*groups[next].control, out);
      } else {
        append_revision(*groups[next].revision, out);
      }
    }
    if (b < runs) out += accepted_run_text(paragraph.runs[b].content);
  }
}

}  // namespace

std::string accepted_run_text(const oxml::RunContentList& content) {
  std::string text;
  for (const oxml::RunContent& item : content) {
    if (const auto* run_text = std::get_if<oxml::RunText>(&item)) {
      text += run_text->value.text;
    } else if (std::holds_alternative<oxml::RunTab>(item)) {
      text += '\t';
    } else if (std::holds_alternative<oxml::RunBreak>(item)) {
      text += '\n';
    } else if (const auto* field = std::get_if<Box<oxml::Field>>(&item)) {
      // A field read from the document shows its stored result, simple or complex; one
      // made in memory has none yet.
      if (std::holds_alternative<oxml::ParsedFieldSource>((*field)->source)) text += (*field)->cached_result;
    }
  }
  return text;
}

std::string accepted_paragraph_text(const oxml::CT_P& paragraph) {
  std::string text;
  append_paragraph(paragraph, text);
  return text;
}

}  // namespace tavro::document
