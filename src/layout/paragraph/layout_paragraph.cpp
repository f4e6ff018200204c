// Tested by tests/cpp/layout/paragraph/layout_paragraph_test.cpp.
#include "layout/paragraph/layout_paragraph.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "layout/fields/pageref_anchors.h"
#include "layout/float/anchored_drawings.h"
#include "layout/paragraph/detail/linked_item.h"
#include "layout/paragraph/detail/run_items.h"
#include "layout/paragraph/detail/units.h"
#include "layout/math/paragraph_math.h"
#include "layout/paragraph/inline_items.h"
#include "layout/paragraph/line_building.h"
#include "layout/paragraph/multilingual_shaping.h"
#include "layout/paragraph/numbering_label.h"
#include "layout/paragraph/paragraph_geometry.h"
#include "layout/paragraph/run_formatting.h"
#include "layout/paragraph/style_resolution.h"
#include "layout/paragraph/tracked_changes.h"
#include "layout/structure/structure_index.h"
#include "oxml/properties/run_property_overlay.h"

namespace tavro::layout {

namespace {

using document::TextLayoutError;

using detail::points;

bool is_run_text(const text::RichTextItem& item) {
  const text::RichTextItem* current = &detail::linked_item(item);
  const auto* t = std::get_if<text::rich_item::Text>(current);
  return (t != nullptr && !t->run.note_reference) || std::holds_alternative<text::rich_item::LanguageText>(*current);
}

// The link target of each of the paragraph's run indexes, from its external hyperlinks.
std::vector<const std::string*> hyperlink_targets(const oxml::CT_P& p, const LayoutInput& input) {
  std::vector<const std::string*> targets;
  for (const oxml::HyperlinkSpan& span : p.hyperlinks) {
    if (!span.rel_id) continue;
    const std::string* target = input.hyperlink_target(*span.rel_id);
    if (target == nullptr) continue;
    const std::size_t end = std::min(span.run_end, p.runs.size());
    if (targets.size() < end) targets.resize(end, nullptr);
    for (std::size_t i = span.run_start; i < end; ++i) targets[i] = target;
  }
  return targets;
}

// The empty run that gives a paragraph without content its one line: the paragraph
// mark's face, size and colour.
Result<text::ShapedRun, TextLayoutError> paragraph_mark_run(const oxml::CT_P& p, const LayoutInput& input,
                                                               text::FontContext& fonts,
                                                               ParagraphLayoutRegistry& registry) {
  const oxml::CT_PPr* own = p.properties ? &*p.properties : nullptr;
  oxml::CT_RPr rpr =
      resolve_run_style_properties(own != nullptr ? own->style_id : std::nullopt, std::nullopt, input.styles,
                                   &registry.styles);
  if (own != nullptr && own->rpr) oxml::overlay_run_properties(rpr, *own->rpr);
  RunFormat format = run_format(rpr, input);
  format.size = format.base_size;  // the mark is never raised or lowered
  format.baseline_shift = 0;
  TAVRO_ASSIGN_OR_RETURN(const text::FontId id,
                         fonts.resolve_font_family(requested_family(format), format.bold, format.italic, true));
  TAVRO_ASSIGN_OR_RETURN(const text::FontMetrics metrics, fonts.font_metrics_at_size(id, format.size));
  return styled_run(format, id, metrics);
}

// A stored field display's runs resolved as the paragraph's own runs are: the
// paragraph's style, the run's character style, then the run's properties.
class StoredDisplayFormatter final : public detail::SegmentFormatter {
 public:
  StoredDisplayFormatter(const std::optional<std::string>& paragraph_style, const LayoutInput& input,
                         ParagraphLayoutRegistry& registry, bool inserted, bool deleted)
      : paragraph_style_(paragraph_style), input_(input), registry_(registry), inserted_(inserted), deleted_(deleted) {}

  RunFormat format(const oxml::CT_RPr* properties) const override {
    const std::optional<std::string> none;
    const std::shared_ptr<const oxml::CT_RPr> styled = shared_run_style_properties(
        paragraph_style_, properties ? properties->style_id : none, input_.styles, registry_.styles);
    // A run without properties of its own reads the styles' set as it is kept.
    if (!properties) return run_format(*styled, input_, inserted_, deleted_);
    oxml::CT_RPr rpr = *styled;
    oxml::overlay_run_properties(rpr, *properties);
    return run_format(rpr, input_, inserted_, deleted_);
  }

 private:
  const std::optional<std::string>& paragraph_style_;
  const LayoutInput& input_;
  ParagraphLayoutRegistry& registry_;
  bool inserted_;
  bool deleted_;
};

}  // namespace

Result<LaidOutParagraph, TextLayoutError> layout_paragraph(const oxml::CT_P& paragraph, const LayoutInput& input,
                                                           const ObjectLookup& objects, text::FontContext& fonts,
                                                           ParagraphLayoutRegistry& registry,
                                                           std::vector<std::string>& diagnostics,
                                                           double available_width, std::uint32_t source_id,
                                                           const oxml::CT_PPr* base, std::uint8_t* direction,
                                                           text::LinePieces pieces) {
  LaidOutParagraph out;

  // 1. Properties.
  const oxml::CT_PPr ppr = resolve_paragraph_properties(paragraph, input, base, &registry.styles);
  const oxml::CT_PPr* own = paragraph.properties ? &*paragraph.properties : nullptr;
  const std::optional<std::string> paragraph_style = own != nullptr ? own->style_id : std::nullopt;

  // 2. Spacing and flags.
  out.space_before = points(ppr.space_before);
  out.space_after = points(ppr.space_after);
  out.keep_next = ppr.keep_next.value_or(false);
  out.keep_lines = ppr.keep_lines.value_or(false);
  out.page_break_before = ppr.page_break_before.value_or(false);
  out.widow_control = ppr.widow_control.value_or(true);
  if (const auto shading = paragraph_shading(ppr)) {
    out.has_shading = true;
    out.shading = *shading;
  }
  if (ppr.borders) out.borders = *ppr.borders;

  // 3. Bookmark sources.
  register_bookmark_sources(paragraph, source_id, registry);

  // 4. Numbering label. Instance 0 is how a paragraph switches off the numbering its
  // style gives.
  out.numbered = ppr.num_id.value_or(0) != 0;
  out.num_id = ppr.num_id.value_or(0);
  out.ilvl = static_cast<std::uint8_t>(std::min<std::uint32_t>(ppr.num_ilvl.value_or(0), kDeepestListLevel));
  std::vector<text::RichTextItem> items;
  bool label_tab = false;  // the label ends with a tab
  if (out.numbered && input.numbering) {
    if (!registry.numbering || &registry.numbering->numbering() != &*input.numbering) {
      registry.numbering.emplace(*input.numbering);
    }
    if (std::optional<NumberingLabel> label =
            number_paragraph(*registry.numbering, out.num_id, ppr.num_ilvl.value_or(0), registry.list_counters)) {
      record_list_context(*label, paragraph, source_id, registry);
      TAVRO_TRY(append_label_items(*label, paragraph, input, fonts, &registry.styles, items));
      label_tab = label->level->suffix.value_or(oxml::LevelSuffix::Tab) == oxml::LevelSuffix::Tab;
    }
  }

  // 5. Hyperlink targets.
  const std::vector<const std::string*> targets = hyperlink_targets(paragraph, input);

  // 6. Inline content.
  const bool hyphenate = input.auto_hyphenation && !ppr.suppress_auto_hyphens.value_or(false);
  bool run_direction_set = false;
  std::uint64_t offset = 0;
  // Equations stand between the runs: those before a run go out first, the rest last.
  const std::span<const oxml::ParagraphEquation> equations(paragraph.equations.data(), paragraph.equations.size());
  std::size_t math_cursor = 0;
  MathRequest math{0, available_width, {}, &fonts, input.math_properties ? &*input.math_properties : nullptr};
  const FieldLayoutContext fields{registry.fields, &registry, &diagnostics, source_id};
  const std::vector<InlineRunItem> listing = collect_paragraph_inline_items(paragraph, input.revision_markup);
  std::vector<bool> hidden_runs;  // by listing position, for the anchored drawings
  std::vector<std::optional<RunScriptFacts>> script_facts;  // by item, for the multilingual path
  for (std::size_t position = 0; position <= listing.size(); ++position) {
    // Where the bookmarks that page references name start, before the run there; a
    // bookmark after the last run is marked too.
    if (registry.fields != nullptr && !paragraph.bookmark_markers.empty()) {
      TAVRO_TRY(append_pageref_target_anchors(paragraph.bookmark_markers, position, input.revision_markup,
                                              *registry.fields, fonts, items));
    }
    if (position == listing.size()) break;
    const InlineRunItem& item = listing[position];
    const oxml::CT_R& run = *item.run;
    // A field's stored display resolves its runs' formats the way this run's is.
    const StoredDisplayFormatter segments{paragraph_style, input, registry, item.inserted, item.deleted};
    const RunFormat format = segments.format(run.properties ? &*run.properties : nullptr);
    math.font_size = format.size;
    math.color = format.color;
    TAVRO_TRY(lay_out_paragraph_math(
        equations, math_cursor, MathPosition{item.run_boundary, static_cast<std::uint8_t>(item.mode), item.limit},
        items, math, diagnostics));
    if (format.hidden) {
      hidden_runs.resize(listing.size());
      hidden_runs[position] = true;
      offset += detail::run_character_count(run);
      continue;
    }
    const std::string* target = nullptr;
    if (item.run_index && *item.run_index < targets.size()) target = targets[*item.run_index];
    const detail::RunItemContext context{input, objects, fonts, source_id, hyphenate,
                                         target, fields, &segments, &diagnostics};
    const std::size_t first = items.size();
    TAVRO_TRY(detail::append_run_items(run, format, context, offset, items));
    // A direction counts when the run made text (its own or a field's).
    if (format.rtl && std::any_of(items.begin() + static_cast<std::ptrdiff_t>(first), items.end(), is_run_text)) {
      run_direction_set = true;
    }
    script_facts.resize(items.size());
    for (std::size_t k = first; k < items.size(); ++k) {
      if (is_run_text(items[k])) {
        script_facts[k] = RunScriptFacts{format.language, format.language_east_asia, format.language_bidi,
                                         format.character_spacing};
      }
    }
  }

  TAVRO_TRY(lay_out_paragraph_math(equations, math_cursor, kAfterLastRun, items, math, diagnostics));

  // 7. Geometry.
  const text::BaseDirection paragraph_dir = paragraph_direction(ppr, items);
  if (direction != nullptr) *direction = static_cast<std::uint8_t>(paragraph_dir);
  LineLayoutSettings settings = line_layout_settings(ppr, paragraph_dir, available_width);
  out.left_indent = settings.lines.left_indent;
  out.right_indent = settings.lines.right_indent;
  out.alignment = settings.alignment;
  // The label hangs in the indent and its tab takes the text to where the later lines
  // start, as lists are drawn.
  if (label_tab) add_label_tab_stop(settings.lines.tab_stops, settings.lines.hanging_indent);

  // 8. A paragraph without items gets one line in its mark's font.
  ParagraphLineInput line_input{std::move(settings), std::move(items), paragraph_dir, std::nullopt, false};
  if (line_input.items.empty()) {
    TAVRO_ASSIGN_OR_RETURN(text::ShapedRun mark, paragraph_mark_run(paragraph, input, fonts, registry));
    line_input.empty_line = EmptyLineMetrics{mark.ascent, mark.descent, mark.line_gap};
    line_input.items.push_back(text::rich_item::Text{std::move(mark)});
  }

  // 9. Lines, in visual order on the multilingual path (line_building.h). A line that
  // holds nothing with a height (between two breaks, after a page break at the
  // paragraph's end) is as high as the paragraph mark, not the breaker's 12 points.
  line_input.bidi_lines =
      takes_multilingual_path(LinePathFacts{ppr.bidi.has_value(), run_direction_set}, line_input.items);
  if (line_input.bidi_lines) {
    script_facts.resize(line_input.items.size());
    TAVRO_TRY(shape_multilingual_items(line_input.items, script_facts, line_input.direction, fonts));
    if (ppr.line_spacing && ppr.line_rule == "exact") use_exact_rule_ascents(line_input.items);
  }
  TAVRO_ASSIGN_OR_RETURN(out.lines, build_paragraph_lines(line_input.items, line_input.settings, fonts,
                                                          line_input.direction, line_input.bidi_lines, pieces));
  if (!line_input.empty_line && std::any_of(out.lines.begin(), out.lines.end(), is_empty_line)) {
    TAVRO_ASSIGN_OR_RETURN(const text::ShapedRun mark, paragraph_mark_run(paragraph, input, fonts, registry));
    line_input.empty_line = EmptyLineMetrics{mark.ascent, mark.descent, mark.line_gap};
  }
  finish_paragraph_lines(out.lines, line_input);

  // 10. Changed flag, under revision markup only.
  out.changed = input.revision_markup && paragraph_has_tracked_changes(paragraph);

  // 11. Anchored drawings, laid out for the paginator to place (layout/float/).
  TAVRO_ASSIGN_OR_RETURN(out.anchored, collect_anchored_drawings(listing, input, objects, fonts, registry,
                                                                 diagnostics, hidden_runs));

  // 12. Assembly.
  out.line_settings = Box<ParagraphLineInput>(std::move(line_input));
  stamp_paragraph_structure(out, registry.structure, source_id);
  return out;
}

void register_bookmark_sources(const oxml::CT_P& paragraph, std::uint32_t source_id,
                               ParagraphLayoutRegistry& registry) {
  if (source_id == 0) return;
  for (const oxml::BookmarkMarker& marker : paragraph.bookmark_markers) {
    if (marker.start && marker.name) registry.bookmark_sources[*marker.name] = source_id;
  }
}

}  // namespace tavro::layout
