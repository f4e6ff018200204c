// Hostile pictures and page content, each painted in a child process limited to 1 GB
// of address space and 2 seconds of CPU time: each must give its pinned outcome (left
// out, or painted correctly) and the child must exit normally. The CPU limit is the
// child's own time, not the wall clock of a shared machine. Sanitizer builds reserve
// far more address space than the limit, so there the cases run without limits.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/image_info.h"
#include "pdf/raster/page_painter.h"
#include "support/image_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAVRO_RASTER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_RASTER_UNDER_ASAN 1
#endif
#endif

namespace tavro::pdf::raster {
namespace hostile_input_test {

using media::testing::ByteVector;

// Runs `body` in a child under the limits; true when the child exited with 0.
bool passes_under_limits(const std::function<bool()>& body) {
#ifdef TAVRO_RASTER_UNDER_ASAN
  return body();
#else
  const pid_t child = fork();
  if (child == 0) {
    const rlimit memory{std::uint64_t{1} << 30, std::uint64_t{1} << 30};
    const rlimit cpu{2, 2};
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CPU, &cpu);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

ByteVector png_claiming(std::uint32_t width, std::uint32_t height, std::size_t inflated_bytes) {
  return media::testing::png_file({{"IHDR", media::testing::png_header_data(width, height, 8, 6)},
                                   {"IDAT", media::testing::zlib_compress(ByteVector(inflated_bytes, 0))},
                                   {"IEND", {}}});
}

// A JPEG frame header of the given kind and precision with a JFIF segment.
ByteVector jpeg_frame(std::uint8_t marker, std::uint8_t precision) {
  return {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0,
          0xFF, marker, 0, 11, precision, 0x40, 0, 0x40, 0, 1, 1, 0x11, 0, 0xFF, 0xD9};
}

// Paints `item` over a black square at (0, 0)–(10, 10) on a 100-point page at 72 dpi
// and tells whether the square survived and what the pixel at (x, y) became.
struct Painted {
  bool square_intact = false;
  std::uint8_t red_at_probe = 0;
};
Painted paint_with(text::PageItem item, std::uint32_t x, std::uint32_t y) {
  std::vector<text::PageItem> items = {text::FilledRect{{0, 0, 10, 10}, {0, 0, 0, 1}}, std::move(item)};
  RasterPage page{items, nullptr, 100, 100};
  std::optional<Canvas> canvas = render_page_pixmap(page, {}, 72, false);
  if (!canvas) return {};
  auto red = [&](std::uint32_t px, std::uint32_t py) { return canvas->pixels[(std::size_t{py} * 100 + px) * 4]; };
  return {red(5, 5) == 0, red(x, y)};
}

text::Image picture(ByteVector data, std::string hint) {
  text::Image image;
  image.data = std::move(data);
  image.format_hint = std::move(hint);
  image.rect = {20, 20, 60, 60};
  return image;
}

TEST(HostileInput, PicturesAndDashesUnderLimits) {
  const ByteVector grey_pixels(9 * 7 * 3, 77);
  const ByteVector baseline = media::testing::encode_test_jpeg(64, 64, 3, ByteVector(64 * 64 * 3, 10));
  // Made here rather than in the limited child: compressing its 131 MB of zeros is the
  // fixture's cost, not the decoder's, and would eat the child's CPU allowance.
  const ByteVector bomb = png_claiming(4096, 4096, (4096 * 4 + 1) * 4096 + (64 << 20));
  struct Case {
    const char* name;
    std::function<bool()> check;
  };
  const std::vector<Case> cases = {
      {"PNG claiming 100,000 x 100,000 pixels",
       [] { return !media::inspect_image(png_claiming(100000, 100000, 1 << 16), "").has_value(); }},
      // Inflates without end: only the 4,096 × 4,096 image's own bytes are taken.
      {"PNG bomb within the pixel limit",
       [&] {
         const Painted p = paint_with(picture(bomb, "image/png"), 50, 50);
         return p.square_intact && p.red_at_probe == 255;  // transparent black over white
       }},
      {"interlaced PNG painted correctly",
       [&] {
         const Painted p = paint_with(picture(media::testing::simple_png(9, 7, 2, grey_pixels, true), ""), 50, 50);
         return p.square_intact && p.red_at_probe == 77;
       }},
      {"12-bit JPEG left out", [] { return !media::inspect_image(jpeg_frame(0xC1, 12), "image/jpeg").has_value(); }},
      {"lossless JPEG left out", [] { return !media::inspect_image(jpeg_frame(0xC3, 8), "image/jpeg").has_value(); }},
      {"truncated JPEG left out of the page",
       [&] {
         const ByteVector cut(baseline.begin(), baseline.begin() + static_cast<std::ptrdiff_t>(baseline.size() * 2 / 3));
         const Painted p = paint_with(picture(cut, "image/jpeg"), 50, 50);
         return p.square_intact && p.red_at_probe == 255;
       }},
      {"truncated PNG left out",
       [&] {
         const ByteVector png = media::testing::simple_png(9, 7, 2, grey_pixels);
         const ByteVector cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 30));
         return !media::inspect_image(cut, "").has_value();
       }},
      {"dash of 0.0001 pt drawn solid",
       [] {
         text::Line line;
         line.from = {-1e7, 50};
         line.to = {1e7, 50};
         line.width = 4;
         line.dash = std::pair{0.0001, 0.0001};
         const Painted p = paint_with(line, 50, 50);
         return p.square_intact && p.red_at_probe == 0;
       }},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(passes_under_limits(c.check)) << c.name;
  }
}

}  // namespace hostile_input_test
}  // namespace tavro::pdf::raster
