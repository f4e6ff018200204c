// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
// The walk keeps one frame per open group: the items still to paint, the transform,
// the clip and the buffer the children paint into. A group with opacity or shadows
// paints into a layer of its own, which is composited (with its shadows) onto the
// buffer below when its frame is done.
#include "pdf/raster/page_painter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/overloaded.h"
#include "pdf/raster/detail/picture_cache.h"
#include "pdf/raster/detail/raster_path.h"
#include "pdf/raster/detail/surface.h"
#include "pdf/raster/glyph_painter.h"
#include "pdf/raster/paint_shader.h"
#include "text/font/glyph_run_rules.h"
#include "text/output/rect_path.h"

namespace tavro::pdf::raster {

namespace {

using detail::RasterPath;
using detail::Surface;

// Turns a page into pixels: render_page_pixmap sizes and fills the canvas, paints the background
// and hands the items to paint_page_items, which visits them in order. Leaf items become a path or
// a glyph run in their own coordinates and are drawn under the transform and clip of the current
// frame. The box of painted pixels kept for a layer lets finish_layer blend, blur and clear just
// that part of it. Buffer bytes are added when a frame is pushed and taken off when it is popped,
// so both sums must come out the same.
agg::trans_affine to_agg(const text::Transform& t) { return agg::trans_affine(t.a, t.b, t.c, t.d, t.e, t.f); }

// Linear search in which the first font with the id wins. The pointer refers into the caller's
// list, and null tells the text painters to leave the item out.
const text::LayoutFont* find_font(std::span<const text::LayoutFont> fonts, text::FontId id) {
  for (const text::LayoutFont& font : fonts) {
    if (font.id == id) return &font;
  }
  return nullptr;
}

// A dash pattern of positive finite period, every entry ≥ 0, or empty for solid.
std::vector<float> dash_list(std::span<const float> entries) {
  // Entries come in pairs, so an odd count means solid, as does a lone entry.
  if (entries.size() < 2 || entries.size() % 2 != 0) return {};
  float sum = 0;
  for (float e : entries) {
    // Written as a negated comparison so that NaN is rejected along with negative lengths.
    if (!(e >= 0)) return {};
    sum += e;
  }
  // {3, 2} has period 5 and is kept; {0, 0} has period 0 and gives a solid line. An infinite entry
  // is caught here through the sum.
  if (!(sum > 0) || !std::isfinite(sum)) return {};
  return {entries.begin(), entries.end()};
}

// The extend flags of a gradient; other paints have none to apply.
GradientExtend paint_extend(const text::Paint& paint) {
  if (const auto* linear = std::get_if<text::LinearPaint>(&paint)) return linear->extend;
  if (const auto* radial = std::get_if<text::RadialPaint>(&paint)) return radial->extend;
  return GradientExtend{};
}

// The surface is taken by value, so swapping its clip below does not reach the caller.
void fill_with_paint(Surface surface, const RasterPath& path, const agg::trans_affine& m, const text::Paint& paint) {
  std::optional<detail::Shader> shader = paint_to_shader(paint);
  if (!shader) return;
  // The mask starts from the current clip, so it can replace that clip without losing it. It has
  // to stay alive until fill_path returns, because the surface holds just a pointer to it.
  std::optional<CoverageMask> extend =
      gradient_extend_mask(paint, paint_extend(paint), surface.canvas.width, surface.canvas.height, m, surface.clip);
  if (extend) surface.clip = &*extend;
  agg::path_storage device;
  detail::flatten_path(path, m, detail::kFlatteningTolerance, device);
  detail::fill_path(surface, device, path.fill_rule, *shader, m, true);
}

void paint_path_element(Surface surface, const text::PathElement& element, const agg::trans_affine& m) {
  std::optional<RasterPath> path = detail::build_raster_path(element.path);
  // Checked once for both fill and stroke, before any coordinate reaches the rasterizer.
  if (!path || !detail::bounds_finite_under(*path, m)) return;
  // The fill goes first so that the stroke lies over it. It gets its own copy of the surface, so
  // the stroke starts again from the original clip rather than the fill's gradient mask.
  if (element.fill) fill_with_paint(surface, *path, m, *element.fill);
  if (!element.stroke) return;
  const text::Stroke& stroke = *element.stroke;
  std::optional<detail::Shader> shader = paint_to_shader(stroke.paint);
  if (!shader) return;
  std::optional<CoverageMask> extend =
      gradient_extend_mask(stroke.paint, paint_extend(stroke.paint), surface.canvas.width, surface.canvas.height, m, surface.clip);
  if (extend) surface.clip = &*extend;
  detail::StrokeStyle style;
  style.width = static_cast<float>(stroke.width);
  style.join = stroke.join;
  style.cap = stroke.cap;
  if (stroke.dash) {
    std::vector<float> entries;
    entries.reserve(stroke.dash->size());
    for (const double v : *stroke.dash) entries.push_back(static_cast<float>(v));
    // An unusable pattern comes back empty and the stroke is drawn solid instead of being dropped.
    style.dash = dash_list(entries);
  }
  detail::stroke_path(surface, *path, m, style, *shader);
}

void paint_line(Surface surface, const text::Line& line, const agg::trans_affine& m) {
  detail::RasterPathBuilder builder;
  builder.move_to(static_cast<float>(line.from.x), static_cast<float>(line.from.y));
  builder.line_to(static_cast<float>(line.to.x), static_cast<float>(line.to.y));
  std::optional<RasterPath> path = std::move(builder).build(text::FillRule::NonZero);
  if (!path || !detail::bounds_finite_under(*path, m)) return;
  detail::StrokeStyle style;
  style.width = static_cast<float>(line.width);
  if (line.dash) {
    // The pair becomes a two-entry pattern and passes the same checks as a path's dash, so (0, 0)
    // draws a solid line.
    const float entries[2] = {static_cast<float>(line.dash->first), static_cast<float>(line.dash->second)};
    style.dash = dash_list(entries);
  }
  detail::stroke_path(surface, *path, m, style, detail::SolidShader{color_bytes(line.color)});
}

void paint_rect(Surface surface, const text::FilledRect& item, const agg::trans_affine& m) {
  const auto left = static_cast<float>(item.rect.x), top = static_cast<float>(item.rect.y);
  const auto w = static_cast<float>(item.rect.width), h = static_cast<float>(item.rect.height);
  const float right = left + w, bottom = top + h;
  // The far edges are tested as well as the near ones, since a sum of two finite floats can still
  // overflow to infinity.
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return;
  // A negative width or height puts the far edge before the near one, and the rectangle is left
  // out rather than flipped.
  if (right < left || bottom < top) return;
  detail::RasterPathBuilder builder;
  builder.move_to(left, top);
  builder.line_to(right, top);
  builder.line_to(right, bottom);
  builder.line_to(left, bottom);
  builder.close();
  std::optional<RasterPath> path = std::move(builder).build(text::FillRule::NonZero);
  if (!path || !detail::bounds_finite_under(*path, m)) return;
  agg::path_storage device;
  detail::flatten_path(*path, m, detail::kFlatteningTolerance, device);
  detail::fill_path(surface, device, text::FillRule::NonZero, detail::SolidShader{color_bytes(item.color)}, m, false);
}

void draw_picture_item(Surface surface, const text::Image& item, const agg::trans_affine& m,
                       detail::PictureCache& pictures) {
  // The cache belongs to the paint_page_items call, so its pictures are shared by the items of
  // that walk. Null means there is no picture to draw.
  const detail::PreparedPicture* picture = pictures.get(item.data, item.format_hint);
  if (picture == nullptr) return;
  const double pw = picture->width, ph = picture->height;
  // Maps picture pixels to page points, then to the canvas: scale first, then move to the
  // rectangle's corner, then apply the item's transform. A picture 200 pixels wide in a rectangle
  // 100 points wide is scaled by 0.5.
  agg::trans_affine placement = agg::trans_affine_scaling(item.rect.width / pw, item.rect.height / ph);
  placement.multiply(agg::trans_affine_translation(item.rect.x, item.rect.y));
  placement.multiply(m);
  placement = detail::single_precision(placement);
  // The matrix is inverted just below, so one that is nearly singular, such as that of a rectangle
  // with no width, has to be turned away first.
  if (!detail::transform_is_finite(placement) || std::fabs(placement.determinant()) < 1e-300) return;
  detail::ImageShader shader{picture->rgba.data(), picture->width, picture->height, placement};
  // The shader looks up a source position for a canvas position, so it needs the opposite
  // direction to the path, which keeps using placement.
  shader.device_to_image.invert();
  // The outline is in picture pixels, not points, because placement already contains the scaling
  // to the item's rectangle.
  detail::RasterPathBuilder builder;
  builder.move_to(0, 0);
  builder.line_to(static_cast<float>(pw), 0);
  builder.line_to(static_cast<float>(pw), static_cast<float>(ph));
  builder.line_to(0, static_cast<float>(ph));
  builder.close();
  std::optional<RasterPath> path = std::move(builder).build(text::FillRule::NonZero);
  if (!path || !detail::bounds_finite_under(*path, placement)) return;
  agg::path_storage device;
  detail::flatten_path(*path, placement, detail::kFlatteningTolerance, device);
  detail::fill_path(surface, device, text::FillRule::NonZero, shader, placement, true);
}

void paint_plain_text(Surface surface, std::span<const text::LayoutFont> fonts, const text::PlainText& item,
                      const agg::trans_affine& m) {
  const text::LayoutFont* font = find_font(fonts, item.font);
  if (font == nullptr) return;
  // Plain text has no offsets and no vertical advances; the empty spans stand for their absence.
  GlyphRunView run{item.glyph_ids, item.advances, {}, {}, {}, item.x, item.baseline, item.size, item.color};
  paint_glyphs(surface, run, *font, m);
}

void paint_rich_text(Surface surface, std::span<const text::LayoutFont> fonts, const text::RichText& item,
                     const agg::trans_affine& m) {
  // Checked before the parallel arrays are wrapped as views, so an inconsistent run does not reach
  // paint_glyphs.
  if (!text::glyph_run_is_consistent(item)) return;
  const text::LayoutFont* font = find_font(fonts, item.font);
  if (font == nullptr) return;
  GlyphRunView run{item.glyph_ids, item.x_advances, item.x_offsets, item.y_offsets, item.y_advances,
                   item.x,         item.baseline,   item.size,      item.color};
  paint_glyphs(surface, run, *font, m);
}

// Shadows of a layer: each a blurred, coloured copy of the layer's alpha, moved by its
// offset, drawn under the layer.
// Returns the box of shadow canvas pixels the shadows covered.
detail::PixelBox paint_shadows(const Canvas& layer, const detail::PixelBox& painted,
                               const std::vector<text::OuterShadow>& shadows, const agg::trans_affine& m,
                               const CoverageMask* clip, Canvas& shadow_canvas) {
  detail::PixelBox drawn;
  const std::uint32_t w = layer.width, h = layer.height;
  // The box starts inside out, so the first pixel found sets its four sides. If no pixel has alpha
  // it stays inside out, which the test after the loop detects.
  std::uint32_t min_x = w, min_y = h, max_x = 0, max_y = 0;
  // The painted box has inclusive ends and must not be empty; finish_layer checks that before
  // calling. The scan narrows it to pixels whose alpha is not 0, which keeps the blur buffers
  // small.
  for (auto y = static_cast<std::uint32_t>(painted.y0); y <= painted.y1; ++y) {
    for (auto x = static_cast<std::uint32_t>(painted.x0); x <= painted.x1; ++x) {
      if (layer.pixels[(std::size_t{y} * w + x) * 4 + 3] == 0) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  if (min_x > max_x || min_y > max_y) return drawn;
  const std::uint32_t box_w = max_x - min_x + 1, box_h = max_y - min_y + 1;
  // The average of two axis lengths of the matrix turns the blur from points into pixels. With a
  // plain scale of 2 it is (2 + 2) / 2 = 2, so a blur of 3 points gives a radius of 6. A NaN ends
  // up as 0 because of the argument order of max.
  const auto k = std::max(0.0f, static_cast<float>((std::sqrt(m.sx * m.sx + m.shx * m.shx) +
                                                    std::sqrt(m.shy * m.shy + m.sy * m.sy)) / 2));
  for (const text::OuterShadow& shadow : shadows) {
    const double blur = std::max(static_cast<double>(k) * shadow.blur, 0.0);
    const std::uint32_t limit = std::max(w, h);
    // The radius is held to the longer canvas side, which bounds the buffers. A blur that is not
    // finite counts as none, and the shadow is still drawn with sharp edges.
    const auto r = static_cast<std::uint32_t>(std::isfinite(blur) ? std::min<double>(std::ceil(blur), limit) : 0);
    // The radius is added on both sides to leave room for the blur to spread: a box 10 wide with
    // radius 6 needs 22. The sums are 64-bit so that they cannot wrap before the size check.
    const std::uint64_t bw = std::uint64_t{box_w} + 2 * r, bh = std::uint64_t{box_h} + 2 * r;
    // A shadow that is too large, or whose buffers cannot be allocated, is skipped alone; the
    // others and the layer are still drawn.
    if (!canvas_size_allowed(bw, bh)) continue;
    std::vector<std::uint32_t> alpha, scratch;
    try {
      alpha.assign(bw * bh, 0);
      scratch.assign(bw * bh, 0);
    } catch (const std::bad_alloc&) {
      continue;
    }
    for (std::uint32_t y = 0; y < box_h; ++y) {
      for (std::uint32_t x = 0; x < box_w; ++x) {
        // The layer's alpha goes to the middle of the padded buffer, at r, r, with zeros around
        // it.
        alpha[(y + r) * bw + x + r] = layer.pixels[((std::size_t{min_y} + y) * w + min_x + x) * 4 + 3];
      }
    }
    if (r > 0) {
      // Box blur with running sums: rows into scratch, then columns back.
      const std::uint64_t window = 2 * std::uint64_t{r} + 1;
      auto blur_line = [&](const std::uint32_t* in, std::uint32_t* out, std::uint64_t n, std::uint64_t stride) {
        std::uint64_t sum = 0;
        // Loads the first r cells, those ahead of the window's last cell when i is 0; the loop
        // adds that last cell itself.
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(r, n); ++i) sum += in[i * stride];
        for (std::uint64_t i = 0; i < n; ++i) {
          if (i + r < n) sum += in[(i + r) * stride];
          out[i * stride] = static_cast<std::uint32_t>(sum / window);
          if (i >= r) sum -= in[(i - r) * stride];
        }
      };
      for (std::uint64_t y = 0; y < bh; ++y) blur_line(&alpha[y * bw], &scratch[y * bw], bw, 1);
      // Reads the row results and writes back to alpha, so alpha holds the finished blur whether
      // or not this block ran.
      for (std::uint64_t x = 0; x < bw; ++x) blur_line(&scratch[x], &alpha[x], bh, bw);
    }
    const double cr = std::isnan(shadow.color.r) ? 0 : std::clamp(shadow.color.r, 0.0, 1.0);
    const double cg = std::isnan(shadow.color.g) ? 0 : std::clamp(shadow.color.g, 0.0, 1.0);
    const double cb = std::isnan(shadow.color.b) ? 0 : std::clamp(shadow.color.b, 0.0, 1.0);
    const double ca = std::isnan(shadow.color.a) ? 0 : std::clamp(shadow.color.a, 0.0, 1.0);
    std::vector<std::uint8_t> image;
    try {
      image.assign(bw * bh * 4, 0);
    } catch (const std::bad_alloc&) {
      continue;
    }
    for (std::size_t i = 0; i < alpha.size(); ++i) {
      // Colour is stored premultiplied, scaled by the rounded alpha so that no channel exceeds it.
      // A coverage of 200 with shadow alpha 0.5 gives 100, and a red of 0.5 is then stored as 50.
      const double a = std::min(std::round(alpha[i] * ca), 255.0);
      image[i * 4] = static_cast<std::uint8_t>(std::min(std::round(cr * a), 255.0));
      image[i * 4 + 1] = static_cast<std::uint8_t>(std::min(std::round(cg * a), 255.0));
      image[i * 4 + 2] = static_cast<std::uint8_t>(std::min(std::round(cb * a), 255.0));
      image[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    // The offset is a direction, so it goes through the linear part of the matrix without the
    // translation.
    const double ox = shadow.dx * m.sx + shadow.dy * m.shx, oy = shadow.dx * m.shy + shadow.dy * m.sy;
    // Limits the offset before the casts below, since converting an out-of-range double to an
    // integer is undefined.
    if (!std::isfinite(ox) || !std::isfinite(oy) || std::fabs(ox) > 1e15 || std::fabs(oy) > 1e15) continue;
    // Subtracting r puts the padding outside the original box, so a shadow with no offset is
    // centred on its source.
    const std::int64_t at_x = std::int64_t{min_x} - r + static_cast<std::int64_t>(std::round(ox));
    const std::int64_t at_y = std::int64_t{min_y} - r + static_cast<std::int64_t>(std::round(oy));
    drawn.add(detail::draw_buffer(shadow_canvas, image.data(), static_cast<std::uint32_t>(bw),
                                  static_cast<std::uint32_t>(bh), at_x, at_y, 1.0f, clip));
  }
  return drawn;
}

// One open group, or the page itself at the bottom of the stack. The raw pointers refer to buffers
// held by this frame or by frames below it, or to the caller's objects. Owned buffers sit behind
// unique_ptr so that their addresses survive when frames are moved or the stack grows.
struct Frame {
  std::span<const text::PageItem> items;
  std::size_t next = 0;
  agg::trans_affine transform;
  const CoverageMask* clip = nullptr;
  Canvas* target = nullptr;                // where the items paint
  detail::PixelBox* painted = nullptr;     // what they painted, when `target` is a layer
  std::unique_ptr<CoverageMask> own_clip;  // the group's clip, when it has one
  // Set for a group that paints into a layer of its own.
  std::unique_ptr<Canvas> layer;
  std::unique_ptr<detail::PixelBox> layer_painted;
  // Set together with the layer and null otherwise; read it when layer is set.
  const text::TransformedGroup* group = nullptr;
  Canvas* parent_target = nullptr;
  detail::PixelBox* parent_painted = nullptr;
  // The clip outside the group, used for its shadows so that the group's own clip does not cut
  // them off.
  const CoverageMask* parent_clip = nullptr;
  float opacity = 1;
};

// Layers and shadow canvases are handed back cleared where they were painted and used
// again, so that a group costs what it paints rather than a new canvas.
class LayerPool {
 public:
  // A reused canvas is returned without looking at the size, so one pool must serve a single page
  // size. Null means that a new canvas could not be made.
  std::unique_ptr<Canvas> take(std::uint32_t width, std::uint32_t height) {
    if (!free_.empty()) {
      std::unique_ptr<Canvas> canvas = std::move(free_.back());
      free_.pop_back();
      return canvas;
    }
    std::optional<Canvas> canvas = make_canvas(width, height);
    if (!canvas) return nullptr;
    return std::make_unique<Canvas>(std::move(*canvas));
  }
  // The box must cover each pixel drawn since take, since what lies outside it is not cleared and
  // would show up in the next group.
  void give(std::unique_ptr<Canvas> canvas, const detail::PixelBox& painted) {
    if (!painted.empty()) {
      for (std::int64_t y = painted.y0; y <= painted.y1; ++y) {
        std::uint8_t* row = canvas->pixels.data() + static_cast<std::size_t>(y) * canvas->width * 4;
        // The box is inclusive, hence the + 1: columns 2 to 4 clear bytes 8 to 19 of the row.
        std::fill(row + painted.x0 * 4, row + (painted.x1 + 1) * 4, 0);
      }
    }
    free_.push_back(std::move(canvas));
  }

 private:
  std::vector<std::unique_ptr<Canvas>> free_;  // all of the page's size, all transparent
};

// The bytes of the masks and layers that open groups may hold at once: as much as 16
// canvases, at most 1 GiB. Each costs a canvas-size buffer, so nesting alone could ask
// for any amount of memory: beyond this, a group that needs a layer paints straight
// onto its target (without its opacity and shadows) and a group with a clip is left
// out.
constexpr std::uint64_t kMaxGroupBufferBytes = std::uint64_t{1} << 30;
constexpr std::uint64_t kMaxGroupBufferCanvases = 16;

std::uint64_t group_buffer_budget(const Canvas& canvas) {
  // A canvas of 1000 × 1000 pixels has 4,000,000 bytes, so its groups may hold 64,000,000.
  // Canvases above 64 MiB meet the fixed limit instead.
  return std::min(kMaxGroupBufferBytes, kMaxGroupBufferCanvases * canvas.pixels.size());
}

std::uint64_t buffer_bytes(const Frame& frame) {
  std::uint64_t bytes = 0;
  if (frame.own_clip) bytes += frame.own_clip->coverage.size();
  // Shadows count double because finish_layer takes a second canvas to compose them. The result
  // must be the same at push and at pop, so call this while the frame still owns its layer.
  if (frame.layer) bytes += frame.layer->pixels.size() * (frame.group->shadows.empty() ? 1 : 2);
  return bytes;
}

// Closes a group that painted into a layer: shadows, then the layer, onto the parent.
void finish_layer(Frame& frame, LayerPool& pool) {
  Canvas& parent = *frame.parent_target;
  const detail::PixelBox painted = *frame.layer_painted;
  detail::PixelBox covered;
  if (!painted.empty() && frame.group->shadows.empty()) {
    // No clip is passed because the children were already clipped while painting into the layer;
    // applying it twice would thin the partly covered edge pixels.
    covered = detail::draw_buffer(parent, frame.layer->pixels.data(), frame.layer->width, frame.layer->height, 0, 0,
                                  frame.opacity, nullptr, &painted);
  } else if (!painted.empty()) {
    // Shadows and layer are first joined at full strength and then blended once with the group's
    // opacity. Blending them separately would let the shadow show through a half-transparent
    // group.
    std::unique_ptr<Canvas> shadow_canvas = pool.take(parent.width, parent.height);
    if (shadow_canvas) {
      detail::PixelBox shadowed =
          paint_shadows(*frame.layer, painted, frame.group->shadows, frame.transform, frame.parent_clip, *shadow_canvas);
      shadowed.add(detail::draw_buffer(*shadow_canvas, frame.layer->pixels.data(), frame.layer->width,
                                       frame.layer->height, 0, 0, 1.0f, nullptr, &painted));
      covered = detail::draw_buffer(parent, shadow_canvas->pixels.data(), parent.width, parent.height, 0, 0,
                                    frame.opacity, nullptr, &shadowed);
      pool.give(std::move(shadow_canvas), shadowed);
    }
  }
  // What reached the parent is added to its own box, so an enclosing layer later blends and clears
  // these pixels too. The pointer is null when the parent paints straight onto the page canvas.
  if (frame.parent_painted != nullptr) frame.parent_painted->add(covered);
  // Handing the layer back clears it, so this has to follow the drawing above.
  pool.give(std::move(frame.layer), painted);
}

// Opens a frame for a transformed group, or nothing when the group paints nothing.
std::optional<Frame> open_group(const text::TransformedGroup& group, const Frame& parent,
                                std::uint64_t buffers_in_use, LayerPool& pool) {
  Frame frame;
  frame.items = group.children;
  // The group's matrix applies first and the parent's after it, so children are placed in the
  // group's coordinates.
  frame.transform = detail::single_precision(agg::trans_affine(to_agg(group.transform)).multiply(parent.transform));
  if (!detail::transform_is_finite(frame.transform)) return std::nullopt;
  // By default the children use the parent's clip, target and box; a clip or a layer below
  // replaces them.
  frame.clip = parent.clip;
  frame.target = parent.target;
  frame.painted = parent.painted;
  const Canvas& canvas = *parent.target;
  const std::uint64_t canvas_pixels = std::uint64_t{canvas.width} * canvas.height;
  if (group.clip) {
    // A mask is counted as one byte per pixel, a quarter of a layer.
    if (buffers_in_use + canvas_pixels > group_buffer_budget(canvas)) return std::nullopt;
    buffers_in_use += canvas_pixels;
    std::optional<RasterPath> path = detail::build_raster_path(*group.clip);
    // An unusable clip drops the whole group, since painting it without the clip would show
    // content meant to be hidden.
    if (!path || !detail::bounds_finite_under(*path, frame.transform)) return std::nullopt;
    std::optional<CoverageMask> mask;
    if (parent.clip != nullptr) {
      try {
        // Starting from a copy of the parent's mask means that a nested clip can narrow the
        // visible area but not widen it, and leaves the parent's mask intact for its later items.
        mask = *parent.clip;
      } catch (const std::bad_alloc&) {
        return std::nullopt;
      }
    } else {
      mask = make_mask(canvas.width, canvas.height);
      if (!mask) return std::nullopt;
      // With no outer clip the mask starts fully open, and the intersection then cuts it to the
      // path.
      std::fill(mask->coverage.begin(), mask->coverage.end(), 255);
    }
    agg::path_storage device;
    detail::flatten_path(*path, frame.transform, detail::kFlatteningTolerance, device);
    detail::intersect_mask(*mask, device, path->fill_rule);
    frame.own_clip = std::make_unique<CoverageMask>(std::move(*mask));
    frame.clip = frame.own_clip.get();
  }
  float opacity = 1;
  // An opacity that is not finite leaves the group opaque; values outside 0 to 1 are clamped.
  if (std::isfinite(group.opacity)) opacity = static_cast<float>(std::clamp(group.opacity, 0.0, 1.0));
  if (opacity == 0) return std::nullopt;
  // An opaque group without shadows looks the same painted directly, so it needs no layer.
  if (opacity == 1 && group.shadows.empty()) return frame;
  const std::uint64_t layer_bytes = canvas_pixels * 4 * (group.shadows.empty() ? 1 : 2);
  // The sum already includes this group's own mask, added to the local count above. The frame
  // returned here keeps its clip.
  if (buffers_in_use + layer_bytes > group_buffer_budget(canvas)) return frame;
  frame.layer = pool.take(canvas.width, canvas.height);
  if (!frame.layer) return std::nullopt;
  frame.layer_painted = std::make_unique<detail::PixelBox>();
  // From here the children paint into the layer and record their pixels in its box, while the
  // parent's pointers are kept for finish_layer.
  frame.target = frame.layer.get();
  frame.painted = frame.layer_painted.get();
  frame.group = &group;
  frame.parent_target = parent.target;
  frame.parent_painted = parent.painted;
  frame.parent_clip = parent.clip;
  frame.opacity = opacity;
  return frame;
}

}  // namespace

std::uint32_t page_pixels(double points, double dpi) {
  // The scale is rounded before the multiplication, and ceil can turn that tiny excess into a
  // whole pixel: 792 points at 150 dpi come out just above 1650 and give 1651.
  const double scale = dpi / 72;
  const double pixels = std::ceil(points * scale);
  if (!(pixels > 0)) return 0;
  // Saturates before the cast, which would be undefined for a value that does not fit.
  if (pixels >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(pixels);
}

void paint_page_items(Canvas& canvas, std::span<const text::LayoutFont> fonts, std::span<const text::PageItem> items,
                      const agg::trans_affine& transform, const CoverageMask* clip) {
  detail::PictureCache pictures;
  LayerPool pool;
  std::vector<Frame> stack;
  // The root frame has no painted box because its target is the caller's canvas, which is neither
  // blended nor cleared here.
  Frame root;
  root.items = items;
  root.transform = transform;
  root.clip = clip;
  root.target = &canvas;
  stack.push_back(std::move(root));
  std::uint64_t buffers_in_use = 0;  // buffer_bytes of the frames on the stack
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // A finished frame is closed before its parent goes on, so the group's layer lands between the
    // parent's earlier and later items.
    if (frame.next == frame.items.size()) {
      // Must come before finish_layer, which moves the layer away and would make the frame count
      // for less than was added.
      buffers_in_use -= buffer_bytes(frame);
      if (frame.layer) finish_layer(frame, pool);
      stack.pop_back();
      continue;
    }
    // Advanced before the item is painted, so that when a group's frame is popped the parent
    // resumes after the group.
    const text::PageItem& item = frame.items[frame.next++];
    Surface surface{*frame.target, frame.clip, frame.painted};
    const agg::trans_affine& m = frame.transform;
    // Groups merely fill this in; the push waits until the visit is over because frame and m refer
    // into the stack, which may reallocate.
    std::optional<Frame> child;
    std::visit(Overloaded{
                   [&](const text::PlainText& t) { paint_plain_text(surface, fonts, t, m); },
                   [&](const text::RichText& t) { paint_rich_text(surface, fonts, t, m); },
                   [&](const text::Line& l) { paint_line(surface, l, m); },
                   [&](const text::FilledRect& r) { paint_rect(surface, r, m); },
                   [&](const text::Image& i) {
                     if (!i.data.empty()) draw_picture_item(surface, i, m, pictures);
                   },
                   [&](const text::Link&) {},
                   [&](const text::Shape& s) { paint_path_element(surface, s.element, m); },
                   [&](const text::TransformedGroup& g) { child = open_group(g, frame, buffers_in_use, pool); },
                   [&](const text::Group& g) {
                     // A plain group just shares its parent's state. It owns no buffers and adds 0
                     // to the count.
                     Frame inner;
                     inner.items = g.children;
                     inner.transform = frame.transform;
                     inner.clip = frame.clip;
                     inner.target = frame.target;
                     inner.painted = frame.painted;
                     child = std::move(inner);
                   },
               },
               item.variant());
    if (child) {
      buffers_in_use += buffer_bytes(*child);
      stack.push_back(std::move(*child));  // `frame` may dangle from here on
    }
  }
}

std::optional<Canvas> render_page_pixmap(const RasterPage& page, std::span<const text::LayoutFont> fonts, double dpi,
                                         bool transparent) {
  const std::uint32_t width = page_pixels(page.width, dpi), height = page_pixels(page.height, dpi);
  std::optional<Canvas> canvas = make_canvas(width, height);
  if (!canvas) return std::nullopt;
  // Sets the alpha bytes along with the colours, giving opaque white.
  if (!transparent) std::fill(canvas->pixels.begin(), canvas->pixels.end(), 255);
  const auto scale = static_cast<float>(dpi / 72);
  const agg::trans_affine page_transform(scale, 0, 0, scale, 0, 0);
  // Painted as an ordinary filled path before the items, so a gradient background uses page points
  // like any other paint.
  if (page.background != nullptr) {
    text::PathElement background;
    background.path = text::rect_to_path({0, 0, page.width, page.height});
    background.fill = *page.background;
    paint_path_element(Surface{*canvas, nullptr}, background, page_transform);
  }
  paint_page_items(*canvas, fonts, page.items, page_transform, nullptr);
  return canvas;
}

}  // namespace tavro::pdf::raster
