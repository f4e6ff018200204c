// outline_draw_funcs: the font engine's draw callbacks feeding an outline sink, shared
// by the rasteriser's glyph painter and the CFF subsetter's redrawn accented glyphs.
// Tested through tests/cpp/pdf/raster/page_painter_test.cpp and
// tests/cpp/pdf/cff_charstring_test.cpp.
//
// A Sink has move_to(x, y), line_to(x, y), quad_to(cx, cy, x, y),
// cubic_to(c1x, c1y, c2x, c2y, x, y) and close(); coordinates are font units, y up.
//
//   hb_font_get_glyph_shape(font, glyph, outline_draw_funcs<MySink>(), &sink);
#ifndef TAVRO_PDF_DETAIL_OUTLINE_DRAW_H_
#define TAVRO_PDF_DETAIL_OUTLINE_DRAW_H_

#include <hb.h>

namespace tavro::pdf::detail {

// One immutable set of callbacks per sink type for every thread; the engine's objects
// are reference counted and thread-safe once immutable.
template <class Sink>
hb_draw_funcs_t* outline_draw_funcs() {
  static hb_draw_funcs_t* const funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
          static_cast<Sink*>(data)->move_to(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
          static_cast<Sink*>(data)->line_to(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
          static_cast<Sink*>(data)->quad_to(cx, cy, x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
              float y, void*) { static_cast<Sink*>(data)->cubic_to(c1x, c1y, c2x, c2y, x, y); },
        nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) { static_cast<Sink*>(data)->close(); }, nullptr,
        nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_OUTLINE_DRAW_H_
