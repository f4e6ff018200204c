// Tested by tests/cpp/pdf/page_summary_test.cpp.
//
// Groups are met before their children; whether a group marks content is known only
// once its children are done, so the walk notes each group with a structure id in
// `marked` when it opens and drops the ones that held nothing drawable when it closes.
#include "pdf/detail/page_summary.h"

#include <algorithm>
#include <set>

#include "pdf/detail/graphics_resources.h"
#include "pdf/detail/page_walk.h"

namespace tavro::pdf::detail {
namespace {

bool has_glyph_zero(const std::vector<uint16_t>& glyphs) {
  return std::find(glyphs.begin(), glyphs.end(), 0) != glyphs.end();
}

}  // namespace

PageSummary summarize_page(std::span<const text::PageItem> items, FontUsageMap* usage) {
  PageSummary s;
  std::set<uint32_t> alphas;
  constexpr size_t kNoMark = static_cast<size_t>(-1);
  struct Frame {
    std::span<const text::PageItem> items;
    size_t next;
    size_t mark;    // where the group's id stands in `marked`, kNoMark for none
    bool drawable;  // a drawable leaf lies below
  };
  std::vector<bool> keep;  // beside `marked`: whether the group turned out drawable
  std::vector<Frame> stack;
  stack.push_back({items, 0, kNoMark, false});
  uint32_t leaf = 0;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.items.size()) {
      const Frame done = frame;
      stack.pop_back();
      if (done.drawable) {
        if (done.mark != kNoMark) keep[done.mark] = true;
        if (!stack.empty()) stack.back().drawable = true;
      }
      continue;
    }
    const text::PageItem& item = frame.items[frame.next++];
    if (const auto* g = std::get_if<text::Group>(&item)) {
      size_t mark = kNoMark;
      if (g->structure_element != 0) {
        s.largest_node = std::max(s.largest_node, g->structure_element);
        mark = s.marked.size();
        s.marked.push_back(g->structure_element);
        keep.push_back(false);
      }
      stack.push_back({g->children, 0, mark, false});
      continue;
    }
    if (const auto* tg = std::get_if<text::TransformedGroup>(&item)) {
      add_alpha(tg->opacity, alphas);
      stack.push_back({tg->children, 0, kNoMark, false});
      continue;
    }
    const uint32_t own = leaf++;
    if (usage != nullptr) collect_font_usage(*usage, item);
    const bool drawable = takes_ordinal(item) && !std::holds_alternative<text::Link>(item);
    frame.drawable = frame.drawable || drawable;
    if (const auto* t = std::get_if<text::PlainText>(&item)) {
      s.missing_glyph = s.missing_glyph || has_glyph_zero(t->glyph_ids);
      if (drawable) add_alpha(t->color.a, alphas);
    } else if (const auto* r = std::get_if<text::RichText>(&item)) {
      s.missing_glyph = s.missing_glyph || has_glyph_zero(r->glyph_ids);
      if (drawable) add_alpha(r->color.a, alphas);
    } else if (const auto* line = std::get_if<text::Line>(&item)) {
      add_alpha(line->color.a, alphas);
    } else if (const auto* rect = std::get_if<text::FilledRect>(&item)) {
      add_alpha(rect->color.a, alphas);
    } else if (const auto* shape = std::get_if<text::Shape>(&item)) {
      s.shapes = true;
      const text::PathElement& e = shape->element;
      if (e.fill) {
        if (const auto* solid = std::get_if<text::SolidPaint>(&*e.fill)) add_alpha(solid->color.a, alphas);
      }
      if (e.stroke) {
        if (const auto* solid = std::get_if<text::SolidPaint>(&e.stroke->paint)) add_alpha(solid->color.a, alphas);
      }
    } else if (const auto* picture = std::get_if<text::Image>(&item)) {
      s.pictures = s.pictures || !picture->data.empty();
    } else if (std::holds_alternative<text::Link>(item)) {
      s.links.push_back(own);
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < s.marked.size(); ++i) {
    if (keep[i]) s.marked[kept++] = s.marked[i];
  }
  s.marked.resize(kept);
  s.alphas.assign(alphas.begin(), alphas.end());
  return s;
}

}  // namespace tavro::pdf::detail
