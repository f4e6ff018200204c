// Canvas and CoverageMask: the pixel buffers of raster output. A canvas holds
// premultiplied RGBA (each colour byte at most its alpha byte), rows top to bottom;
// a mask holds one coverage byte a pixel (0 outside, 255 inside) for clipping.
// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
//   std::optional<Canvas> canvas = make_canvas(1275, 1651);  // transparent black
#ifndef TAVRO_PDF_RASTER_CANVAS_H_
#define TAVRO_PDF_RASTER_CANVAS_H_

#include <cstdint>
#include <optional>
#include <vector>

namespace tavro::pdf::raster {

// The longest side of a canvas, either side. The scan converter holds coordinates in
// 32-bit fixed point with 8 fractional bits, so a pixel column or row beyond 2^23 would
// overflow it; the pixel budget below alone would allow a strip 67 million pixels long.
inline constexpr std::uint32_t kMaxCanvasSide = (1u << 23) - 1;

// The most pixels a canvas (and so each layer, mask and shadow buffer of its page) may
// have: 64 Mi pixels, 256 MiB of RGBA, which a letter page reaches at about 830 dpi.
// A side limit alone would let a long strip ask for any amount of memory; above the
// budget the canvas is refused (InvalidDimensions for the export).
inline constexpr std::uint64_t kMaxCanvasPixels = std::uint64_t{1} << 26;

struct Canvas {
  std::vector<std::uint8_t> pixels;  // width × height × 4: R, G, B, A premultiplied
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct CoverageMask {
  std::vector<std::uint8_t> coverage;  // width × height
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Whether a canvas of that size may be made: both sides from 1 to kMaxCanvasSide and
// the pixels at most kMaxCanvasPixels.
bool canvas_size_allowed(std::uint64_t width, std::uint64_t height);

// A zero-filled canvas, or nothing when the size is not allowed or the memory cannot
// be had (an allocation failure is refused, not fatal).
std::optional<Canvas> make_canvas(std::uint32_t width, std::uint32_t height);

// A zero-filled mask; nothing as for make_canvas.
std::optional<CoverageMask> make_mask(std::uint32_t width, std::uint32_t height);

}  // namespace tavro::pdf::raster

#endif  // TAVRO_PDF_RASTER_CANVAS_H_
