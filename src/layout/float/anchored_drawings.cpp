// Tested by tests/cpp/layout/float/anchored_drawings_test.cpp.
#include "layout/float/anchored_drawings.h"

#include <utility>
#include <variant>

#include "core/unicode.h"
#include "layout/chart/chart_drawing.h"
#include "layout/float/shape_paint.h"
#include "layout/paragraph/inline_items.h"
#include "layout/paragraph/laid_out_paragraph.h"
#include "text/output/color.h"

namespace tavro::layout {
namespace {

// An inch is 914400 EMU and 72 points, so a point is 12700 EMU.
constexpr double kAnchorEmuPerPoint = 12700.0;

// The division is done in double, so parts of a point survive: 6350 EMU gives 0.5.
double anchor_points(std::int64_t emu) { return static_cast<double>(emu) / kAnchorEmuPerPoint; }

// The image table key of a picture relationship, as inline pictures find theirs.
std::uint64_t anchored_image_key(const ObjectLookup& objects, const std::string& rel_id) {
  // A missing table or relationship gives the empty key, as an unknown id does below, so the
  // picture still gets its record and with it its box and wrapping.
  if (objects.image_keys == nullptr || rel_id.empty()) return objects.empty_image_key;
  // Relationship ids are unique within one package part only, so outside the main story the key is
  // built from the story's id as well.
  const std::string key = objects.story_rel_id.empty() ? rel_id : story_image_key(objects.story_rel_id, rel_id);
  const auto it = objects.image_keys->find(key);
  return it == objects.image_keys->end() ? objects.empty_image_key : it->second;
}

// Counts the text box being laid out for as long as it lives.
class TextBoxDepthGuard {
 public:
  explicit TextBoxDepthGuard(std::uint32_t& depth) : depth_(depth) { ++depth_; }
  ~TextBoxDepthGuard() { --depth_; }
  // A copy would lower the counter a second time without having raised it.
  TextBoxDepthGuard(const TextBoxDepthGuard&) = delete;
  TextBoxDepthGuard& operator=(const TextBoxDepthGuard&) = delete;

 private:
  std::uint32_t& depth_;
};

// Lives for one collecting call and borrows everything but `records`, which grows in the order the
// drawings are handed in. It is initialised by position, so a reordered member must be reordered
// there too.
struct AnchorCollector {
  const LayoutInput& input;
  const ObjectLookup& objects;
  text::FontContext& fonts;
  ParagraphLayoutRegistry& registry;
  std::vector<std::string>& diagnostics;
  std::vector<AnchorRecord> records;

  Result<void, document::TextLayoutError> drawing(const oxml::CT_Drawing& d, bool own_content) {
    if (!d.anchor) return Ok();
    const oxml::CT_Anchor& a = *d.anchor;
    AnchorRecord record;
    record.offset_x = anchor_points(a.pos_h_offset);
    record.offset_y = anchor_points(a.pos_v_offset);
    record.width = anchor_points(a.extent_cx);
    record.height = anchor_points(a.extent_cy);
    record.dist_top = anchor_points(a.dist_t);
    record.dist_bottom = anchor_points(a.dist_b);
    record.dist_left = anchor_points(a.dist_l);
    record.dist_right = anchor_points(a.dist_r);
    record.behind_text = a.behind_doc;
    record.wrap = a.wrap;
    record.align_h = a.pos_h_align;
    record.align_v = a.pos_v_align;
    record.relative_h = a.pos_h_relative_from;
    record.relative_v = a.pos_v_relative_from;
    record.described = own_content && a.description && !trim_white_space(*a.description).empty();
    // The first content found wins, in the order chart, picture, shape. The record's width and
    // height must be set by now, since chart items and text boxes are laid out to them.
    if (a.chart_rel_id) {
      // Only the main story's charts are loaded; elsewhere the chart keeps its box, empty.
      text::TransformedGroup group;
      if (objects.story_rel_id.empty()) {
        group.children =
            inline_chart_items(input, *a.chart_rel_id, record.width, record.height, &fonts, &diagnostics);
      }
      record.content = AnchoredGroup{std::move(group)};
    } else if (!a.embed_id.empty()) {
      record.content = AnchoredPicture{anchored_image_key(objects, a.embed_id)};
    } else if (a.shape) {
      AnchoredTextBox box;
      box.kind = shape_kind_of(a.shape->preset);
      if (a.shape->solid_fill) box.fill = text::color_from_hex(*a.shape->solid_fill);
      if (a.shape_properties) shape_paints(*a.shape_properties, box);
      // An error returns before the push below, so a box whose text failed leaves no record.
      TAVRO_TRY(text_box_paragraphs(*a.shape, record.width, box));
      record.content = std::move(box);
    } else {
      return Ok();
    }
    records.push_back(std::move(record));
    return Ok();
  }

  void shape_paints(const drawing::ShapeProperties& properties, AnchoredTextBox& box) {
    const drawing::ThemePalette palette = drawing::theme_palette(input.theme.elements.colour_scheme);
    if (properties.fill) box.gradient = shape_gradient(*properties.fill, input.colour_map, palette);
    if (properties.line) box.outline = shape_outline(*properties.line, input.colour_map, palette);
  }

  Result<void, document::TextLayoutError> text_box_paragraphs(const oxml::CT_Shape& shape, double width,
                                                             AnchoredTextBox& box) {
    if (shape.text.empty()) return Ok();
    // Tested before the guard raises the counter: boxes entered at depths 0 to 3 get their text,
    // while the fifth level finds 4 and keeps its shape alone. Returning Ok lets the rest of the
    // paragraph go on.
    if (registry.text_box_depth >= kMaxTextBoxDepth) {
      diagnostics.push_back(text_box_depth_diagnostic());
      return Ok();
    }
    // Released on each way out, the error return in the loop included, so that a sibling box
    // starts from the same depth.
    const TextBoxDepthGuard guard(registry.text_box_depth);
    for (const Box<oxml::CT_P>& p : shape.text) {
      // layout_paragraph collects this paragraph's own drawings with the same registry, which is
      // how a nested box sees the raised depth.
      auto laid = layout_paragraph(*p, input, objects, fonts, registry, diagnostics, width, 0, nullptr, nullptr);
      if (!laid) return Err(std::move(laid.error()));
      box.paragraphs.emplace_back(std::move(*laid));
    }
    return Ok();
  }
};

}  // namespace

// A name outside these three, such as "ellipse", becomes OtherShape, for which
// draw_anchored_text_box adds no background, just the text.
ShapeKind shape_kind_of(const std::optional<std::string>& preset) {
  if (!preset) return ShapeKind::OtherShape;
  if (*preset == "rect") return ShapeKind::Rectangle;
  if (*preset == "line" || *preset == "straightConnector1") return ShapeKind::StraightLine;
  return ShapeKind::OtherShape;
}

std::string text_box_depth_diagnostic() {
  return "Word text box nested more than " + std::to_string(kMaxTextBoxDepth) + " deep: its text is not laid out";
}

// Lists the runs with the input's revision markup, because `hidden` is matched to that listing by
// index.
Result<std::vector<AnchorRecord>, document::TextLayoutError> collect_anchored_drawings(
    const oxml::CT_P& paragraph, const LayoutInput& input, const ObjectLookup& objects, text::FontContext& fonts,
    ParagraphLayoutRegistry& registry, std::vector<std::string>& diagnostics, const std::vector<bool>& hidden) {
  return collect_anchored_drawings(collect_paragraph_inline_items(paragraph, input.revision_markup), input, objects,
                                   fonts, registry, diagnostics, hidden);
}

Result<std::vector<AnchorRecord>, document::TextLayoutError> collect_anchored_drawings(
    std::span<const InlineRunItem> listing, const LayoutInput& input, const ObjectLookup& objects,
    text::FontContext& fonts, ParagraphLayoutRegistry& registry, std::vector<std::string>& diagnostics,
    const std::vector<bool>& hidden) {
  AnchorCollector collector{input, objects, fonts, registry, diagnostics, {}};
  for (std::size_t i = 0; i < listing.size(); ++i) {
    // The bounds test lets `hidden` be shorter than the listing: with two flags {false, true} and
    // three runs, the second is skipped and the third is kept.
    if (i < hidden.size() && hidden[i]) continue;
    const oxml::CT_R& run = *listing[i].run;
    for (const oxml::RunContent& content : run.content) {
      if (const auto* d = std::get_if<oxml::Drawing>(&content)) TAVRO_TRY(collector.drawing(*d->value, true));
    }
    for (const oxml::CT_Drawing& d : run.alt_drawings) TAVRO_TRY(collector.drawing(d, false));
  }
  // A member of a local object is not moved implicitly on return; without std::move the records
  // would be copied.
  return std::move(collector.records);
}

}  // namespace tavro::layout
