// Tested by tests/cpp/document/compare/comparison_snapshot_test.cpp.
#include "document/compare/comparison_snapshot.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "document/compare/detail/signature_text.h"
#include "document/compare/item_signature.h"
#include "document/compare/comparison_unit.h"
#include "document/compare/paragraph_property_marks.h"
#include "document/compare/run_marks.h"
#include "document/compare/story_kinds.h"

namespace tavro::document {
namespace {

void snapshot_quoted_list(std::string& out, const std::vector<std::string>& texts) {
  detail::render_list(out, texts, [](std::string& o, const std::string& t) { detail::render_quoted(o, t); });
}

// The comparable properties of one paragraph as the comparison writer writes them,
// then its section break's properties when it ends a section.
void snapshot_paragraph_properties(std::string& out, const oxml::CT_P& paragraph) {
  const oxml::CT_PPr* own = paragraph.properties ? &*paragraph.properties : nullptr;
  std::optional<oxml::CT_PPr> comparable = comparable_paragraph_properties(own);
  out += "|";
  if (comparable) {
    // The paragraph mark's formatting is compared as a run's is. Empty properties,
    // such as resolving revision marks may leave, show as none.
    if (comparable->rpr) {
      oxml::CT_R mark;
      mark.properties = *comparable->rpr;
      std::optional<oxml::CT_RPr> rpr = comparable_run_properties(mark);
      comparable->rpr.reset();
      if (rpr && *rpr != oxml::CT_RPr{}) comparable->rpr = std::move(*rpr);
    }
    if (*comparable != oxml::CT_PPr{}) {
      auto text = write_paragraph_properties_text(*comparable);
      detail::render_quoted(out, text ? *text : std::string("unwritable properties"));
    }
  }
  if (own != nullptr && own->sect_pr) {
    // A section break that went missing on resolution loses a whole section's layout.
    oxml::CT_PPr section;
    section.sect_pr = *own->sect_pr;
    section.sect_pr->change.reset();
    section.sect_pr->attributes.clear();
    auto text = write_paragraph_properties_text(section);
    out += "|s";
    detail::render_quoted(out, text ? *text : std::string("unwritable section"));
  }
}

// A stretch of content shown with the same run formatting, and how much content it
// covers (bytes of text, one for any other item).
struct FormattingStretch {
  std::string properties;
  size_t weight = 0;
};

// The run formatting along `runs`, appended to `stretches`: each unit that comparison
// looks at under the options adds its weight to the last stretch when its comparable
// properties are the same, else starts one. Where the runs are cut does not count,
// only what content is shown how; content that is left out under the options is left
// out here too.
void snapshot_run_formatting(std::vector<FormattingStretch>& stretches, std::span<const oxml::CT_R> runs,
                             const ComparisonOptions& options) {
  for (const ComparisonUnit& unit : build_comparison_units(runs, options)) {
    if (unit.ignorable || unit.content.empty()) continue;
    size_t weight = 1;
    if (const auto* t = std::get_if<oxml::RunText>(&unit.content[0])) weight = t->value.text.size();
    if (const auto* t = std::get_if<oxml::RunDeletedText>(&unit.content[0])) weight = t->value.text.size();
    if (weight == 0) continue;
    oxml::CT_R as_run;
    as_run.properties = unit.properties;
    BoxedOptional<oxml::CT_RPr> comparable;
    // An empty w:rPr, such as resolving a change record may leave, shows as none.
    std::optional<oxml::CT_RPr> c = comparable_run_properties(as_run);
    if (c && *c != oxml::CT_RPr{}) comparable = std::move(*c);
    std::string properties;
    detail::render_run_properties(properties, comparable);
    if (!stretches.empty() && stretches.back().properties == properties) {
      stretches.back().weight += weight;
    } else {
      stretches.push_back({std::move(properties), weight});
    }
  }
}

void snapshot_render_stretches(std::string& out, const std::vector<FormattingStretch>& stretches) {
  detail::render_list(out, stretches, [](std::string& o, const FormattingStretch& s) {
    o += '(';
    detail::render_number(o, s.weight);
    o += ", ";
    detail::render_nested(o, s.properties);
    o += ')';
  });
}

}  // namespace

std::string snapshot_item_formatting(const oxml::BodyItem& item, const ComparisonOptions& options) {
  std::string out;
  if (options.ignore_formatting) return out;
  out += "#";
  // Walked with an explicit stack: nesting is bounded by the readers, but this walk
  // does not depend on it.
  struct Work {
    const oxml::CT_P* paragraph = nullptr;
    const oxml::CT_Tbl* table = nullptr;
    const oxml::CT_Sdt* control = nullptr;
  };
  std::vector<Work> stack;
  if (const auto* p = std::get_if<oxml::CT_P>(&item)) stack.push_back({.paragraph = p});
  if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) stack.push_back({.table = t});
  if (const auto* c = oxml::body_item_control(item)) stack.push_back({.control = c});
  std::vector<Work> children;
  std::vector<FormattingStretch> stretches;
  const auto push_reversed = [&] {
    for (size_t i = children.size(); i > 0; --i) stack.push_back(children[i - 1]);
    children.clear();
  };
  const auto cell_children = [&](const oxml::CT_Tc& cell) {
    for (const oxml::CellItem& ci : cell.content) {
      if (const auto* p = std::get_if<oxml::CT_P>(&ci)) children.push_back({.paragraph = p});
      if (const auto* t = std::get_if<oxml::CT_Tbl>(&ci)) children.push_back({.table = t});
      if (const auto* c = std::get_if<Box<oxml::CT_Sdt>>(&ci)) children.push_back({.control = &**c});
    }
  };
  while (!stack.empty()) {
    const Work w = stack.back();
    stack.pop_back();
    if (w.paragraph) {
      snapshot_paragraph_properties(out, *w.paragraph);
      stretches.clear();
      snapshot_run_formatting(stretches, w.paragraph->runs, options);
      snapshot_render_stretches(out, stretches);
      for (const oxml::ParagraphContentControl& c : w.paragraph->content_controls) children.push_back({.control = &*c.control});
    } else if (w.table) {
      for (const oxml::CT_Row& row : w.table->rows) {
        for (const oxml::CT_Tc& cell : row.cells) cell_children(cell);
      }
      for (const oxml::TableContentControl& c : w.table->content_controls) children.push_back({.control = &*c.control});
    } else if (w.control) {
      stretches.clear();
      for (const oxml::ControlContent& cc : w.control->content) {
        if (const auto* p = std::get_if<oxml::CT_P>(&cc)) children.push_back({.paragraph = p});
        if (const auto* t = std::get_if<oxml::CT_Tbl>(&cc)) children.push_back({.table = t});
        if (const auto* r = std::get_if<oxml::CT_Row>(&cc)) {
          for (const oxml::CT_Tc& cell : r->cells) cell_children(cell);
        }
        if (const auto* cell = std::get_if<oxml::CT_Tc>(&cc)) cell_children(*cell);
        if (const auto* n = std::get_if<Box<oxml::CT_Sdt>>(&cc)) children.push_back({.control = &**n});
        if (const auto* run = std::get_if<oxml::CT_R>(&cc)) snapshot_run_formatting(stretches, std::span(run, 1), options);
      }
      if (!stretches.empty()) {
        out += "|c";
        snapshot_render_stretches(out, stretches);
      }
    }
    push_reversed();
  }
  return out;
}

std::string render_comparison_snapshot(const ComparisonSnapshot& snapshot) {
  std::string out = "(";
  snapshot_quoted_list(out, snapshot.main);
  out += ", ";
  detail::render_list(out, snapshot.related, [](std::string& o, const StorySnapshot& story) {
    o += '(';
    o += story_kind_variant_name(story.kind);
    o += ", ";
    detail::render_quoted(o, story.part_name);
    o += ", ";
    snapshot_quoted_list(o, story.signatures);
    o += ')';
  });
  out += ')';
  return out;
}

namespace {

std::optional<size_t> snapshot_first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t k = 0; k < common; ++k)
    if (a[k] != b[k]) return k;
  if (a.size() != b.size()) return common;
  return std::nullopt;
}

}  // namespace

std::string comparison_snapshot_difference(const ComparisonSnapshot& got, const ComparisonSnapshot& expected) {
  if (const std::optional<size_t> at = snapshot_first_difference(got.main, expected.main))
    return "the main story, item " + std::to_string(*at);
  if (got.related.size() != expected.related.size()) return "the related-story list";
  for (size_t k = 0; k < got.related.size(); ++k) {
    const StorySnapshot& a = got.related[k];
    const StorySnapshot& b = expected.related[k];
    if (a.part_name != b.part_name || a.kind != b.kind) return "the related-story list";
    if (const std::optional<size_t> at = snapshot_first_difference(a.signatures, b.signatures))
      return a.part_name + ", item " + std::to_string(*at);
  }
  return std::string();
}

}  // namespace tavro::document
