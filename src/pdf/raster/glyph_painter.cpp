// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
// HarfBuzz reads TrueType (composite glyphs included), CFF and CFF2 outlines at the
// face's default instance and reports them in font units, y up, through draw
// callbacks; they feed a path builder with the same rules as every other path.
#include "pdf/raster/glyph_painter.h"

#include <hb.h>

#include <cmath>
#include <memory>

#include "pdf/detail/outline_draw.h"
#include "pdf/raster/detail/raster_path.h"
#include "pdf/raster/paint_shader.h"

namespace tavro::pdf::raster {

namespace {

using detail::RasterPathBuilder;

struct BlobDeleter {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceDeleter {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct FontDeleter {
  void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};

double entry(std::span<const double> list, std::size_t i) { return i < list.size() ? list[i] : 0.0; }

}  // namespace

void paint_glyphs(detail::Surface surface, const GlyphRunView& run, const text::LayoutFont& font,
                  const agg::trans_affine& transform) {
  const std::string_view bytes = font.data;
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return;
  std::unique_ptr<hb_blob_t, BlobDeleter> blob(
      hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  std::unique_ptr<hb_face_t, FaceDeleter> face(hb_face_create(blob.get(), font.face_index));
  const unsigned glyph_count = hb_face_get_glyph_count(face.get());
  const unsigned upem = hb_face_get_upem(face.get());
  if (glyph_count == 0 || upem == 0) return;
  std::unique_ptr<hb_font_t, FontDeleter> hb_font(hb_font_create(face.get()));

  const detail::Shader shader = detail::SolidShader{color_bytes(run.color)};
  const auto s = static_cast<float>(run.size / upem);
  double pen_x = run.x, pen_y = run.baseline;
  for (std::size_t i = 0; i < run.glyph_ids.size(); ++i) {
    const std::uint16_t glyph = run.glyph_ids[i];
    if (glyph < glyph_count) {
      RasterPathBuilder builder;
      hb_font_get_glyph_shape(hb_font.get(), glyph, pdf::detail::outline_draw_funcs<RasterPathBuilder>(), &builder);
      std::optional<detail::RasterPath> path = std::move(builder).build(text::FillRule::NonZero);
      if (path) {
        agg::trans_affine glyph_transform(s, 0, 0, -s, static_cast<float>(pen_x + entry(run.x_offsets, i)),
                                          static_cast<float>(pen_y - entry(run.y_offsets, i)));
        glyph_transform = detail::single_precision(glyph_transform.multiply(transform));
        if (detail::bounds_finite_under(*path, glyph_transform)) {
          agg::path_storage device;
          detail::flatten_path(*path, glyph_transform, detail::kFlatteningTolerance, device);
          detail::fill_path(surface, device, text::FillRule::NonZero, shader, glyph_transform, true);
        }
      }
    }
    pen_x += entry(run.x_advances, i);
    pen_y -= entry(run.y_advances, i);
  }
}

}  // namespace tavro::pdf::raster
