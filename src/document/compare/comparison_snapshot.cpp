// Tested by tests/cpp/document/compare/comparison_snapshot_test.cpp.
#include "document/compare/comparison_snapshot.h"

#include <variant>

#include "document/compare/detail/signature_text.h"
#include "document/compare/item_signature.h"
#include "document/compare/paragraph_property_marks.h"
#include "document/compare/story_kinds.h"

namespace tavro::document {
namespace {

void snapshot_quoted_list(std::string& out, const std::vector<std::string>& texts) {
  detail::render_list(out, texts, [](std::string& o, const std::string& t) { detail::render_quoted(o, t); });
}

// The comparable properties of one paragraph as the comparison writer writes them.
void snapshot_paragraph_properties(std::string& out, const oxml::CT_P& paragraph) {
  const std::optional<oxml::CT_PPr> comparable =
      comparable_paragraph_properties(paragraph.properties ? &*paragraph.properties : nullptr);
  out += "|";
  if (!comparable) return;
  auto text = write_paragraph_properties_text(*comparable);
  detail::render_quoted(out, text ? *text : std::string("unwritable properties"));
}

}  // namespace

std::string snapshot_item_signature(const oxml::BodyItem& item) {
  std::string out = exact_item_signature(item);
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
  if (const auto* c = std::get_if<oxml::CT_Sdt>(&item)) stack.push_back({.control = c});
  std::vector<Work> children;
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
      for (const oxml::ParagraphContentControl& c : w.paragraph->content_controls) children.push_back({.control = &*c.control});
    } else if (w.table) {
      for (const oxml::CT_Row& row : w.table->rows) {
        for (const oxml::CT_Tc& cell : row.cells) cell_children(cell);
      }
      for (const oxml::TableContentControl& c : w.table->content_controls) children.push_back({.control = &*c.control});
    } else if (w.control) {
      for (const oxml::ControlContent& cc : w.control->content) {
        if (const auto* p = std::get_if<oxml::CT_P>(&cc)) children.push_back({.paragraph = p});
        if (const auto* t = std::get_if<oxml::CT_Tbl>(&cc)) children.push_back({.table = t});
        if (const auto* r = std::get_if<oxml::CT_Row>(&cc)) {
          for (const oxml::CT_Tc& cell : r->cells) cell_children(cell);
        }
        if (const auto* cell = std::get_if<oxml::CT_Tc>(&cc)) cell_children(*cell);
        if (const auto* n = std::get_if<Box<oxml::CT_Sdt>>(&cc)) children.push_back({.control = &**n});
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

}  // namespace tavro::document
