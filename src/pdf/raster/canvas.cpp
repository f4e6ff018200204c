// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
#include "pdf/raster/canvas.h"

#include <new>

namespace tavro::pdf::raster {

namespace {

// A zero-filled buffer of `size` bytes, or false when memory runs out.
bool allocate(std::vector<std::uint8_t>& buffer, std::uint64_t size) {
  // The assignment both allocates and clears; a bad_alloc becomes false, so the callers can return
  // nothing.
  try {
    buffer.assign(static_cast<std::size_t>(size), 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool canvas_size_allowed(std::uint64_t width, std::uint64_t height) {
  // The sides are tested before the product, which keeps it below 2^46 and clear of 64-bit
  // overflow. 8192 × 8192 is exactly 2^26 pixels and passes; 8193 × 8192 does not.
  return width >= 1 && height >= 1 && width <= kMaxCanvasSide && height <= kMaxCanvasSide &&
         width * height <= kMaxCanvasPixels;
}

std::optional<Canvas> make_canvas(std::uint32_t width, std::uint32_t height) {
  if (!canvas_size_allowed(width, height)) return std::nullopt;
  Canvas canvas;
  if (!allocate(canvas.pixels, std::uint64_t{width} * height * 4)) return std::nullopt;
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

std::optional<CoverageMask> make_mask(std::uint32_t width, std::uint32_t height) {
  if (!canvas_size_allowed(width, height)) return std::nullopt;
  CoverageMask mask;
  // One byte a pixel, so the largest mask takes 64 MiB, a quarter of the largest canvas.
  if (!allocate(mask.coverage, std::uint64_t{width} * height)) return std::nullopt;
  mask.width = width;
  mask.height = height;
  return mask;
}

}  // namespace tavro::pdf::raster
