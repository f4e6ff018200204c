// Our raster of a page against the same page written by our PDF writer and rendered by
// pdftoppm (poppler), when it is installed: a cross-check of the two output paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "media/png_encoder.h"
#include "pdf/document_writer.h"
#include "pdf/pdf_test_support.h"
#include "pdf/raster/page_painter.h"
#include "pdf/raster/raster_export.h"
#include "pdf/raster/raster_test_support.h"
#include "support/temp_directory.h"
#include "text/output/rect_path.h"

namespace tavro::pdf::raster {
namespace pdf_agreement_test {

using raster_test_support::Ppm;
using raster_test_support::read_ppm;

// A page with the painter's main kinds of item: rectangles, a stroked and dashed
// path, a gradient, a half-transparent group and a text run.
std::vector<text::PageItem> sample_items() {
  std::vector<text::PageItem> items;
  items.push_back(text::FilledRect{{20, 20, 120, 60}, {0.8, 0.1, 0.1, 1}});
  text::Stroke stroke;
  stroke.paint = text::SolidPaint{{0, 0, 0.6, 1}};
  stroke.width = 3;
  text::Path zigzag{{text::MoveTo{{20, 120}}, text::LineTo{{80, 160}}, text::LineTo{{140, 120}},
                     text::CurveTo{{180, 100}, {200, 180}, {260, 140}}}};
  items.push_back(text::Shape{{zigzag, std::nullopt, stroke}});
  stroke.dash = std::vector<double>{6.0, 4.0, 1.0, 4.0};
  items.push_back(text::Shape{{text::Path{{text::MoveTo{{20, 200}}, text::LineTo{{280, 200}}}}, std::nullopt, stroke}});
  const text::Paint ramp = text::LinearPaint{{160, 0}, {280, 0}, {{0, {1, 1, 0, 1}}, {1, {0, 0.5, 0, 1}}}};
  items.push_back(text::Shape{{text::rect_to_path({160, 20, 120, 60}), ramp, std::nullopt}});
  text::TransformedGroup half;
  half.opacity = 0.5;
  half.children.push_back(text::FilledRect{{100, 40, 100, 100}, {0, 0, 1, 1}});
  items.push_back(half);
  items.push_back(pdf_test_support::plain_text(pdf_test_support::font("Carlito"), "Raster and PDF agree", 120, 270, 18));
  return items;
}

class PdfAgreement : public tavro::testing::TempDirectoryTest {};

TEST_F(PdfAgreement, OurRasterMatchesPdftoppm) {
  if (!pdf_test_support::have_tool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  const std::vector<text::PageItem> items = sample_items();
  PdfInput input;
  input.pages.push_back({items, 300, 320});
  input.fonts = pdf_test_support::font_context().collect_loaded_font_handles();
  const std::string pdf = write_document_pdf(input);

  const std::string pdf_path = path("page.pdf");
  put(pdf_path, pdf);
  const std::string prefix = path("poppler");
  int status = 0;
  pdf_test_support::run("pdftoppm -r 144 -singlefile " + pdf_path + " " + prefix, &status);
  ASSERT_EQ(status, 0);
  const std::optional<Ppm> theirs = read_ppm(prefix + ".ppm");
  ASSERT_TRUE(theirs.has_value());

  const RasterPage page{items, nullptr, 300, 320};
  std::optional<Canvas> ours = render_page_pixmap(page, input.fonts, 144, false);
  ASSERT_TRUE(ours.has_value());
  ASSERT_EQ(ours->width, theirs->width);
  ASSERT_EQ(ours->height, theirs->height);
  const std::vector<std::uint8_t> rgb = flatten_rgba_onto_white(*ours);
  double total = 0;
  std::size_t far_off = 0;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const int d = std::abs(static_cast<int>(rgb[i]) - static_cast<int>(theirs->rgb[i]));
    total += d;
    far_off += d > 64;
  }
  if (const char* dump = std::getenv("TAVRO_RASTER_DUMP")) {
    // For looking at a disagreement: our picture as PNG beside the PDF.
    const auto png = media::encode_png_rgba(unpremultiply(*ours), ours->width, ours->height);
    if (png) put(std::string(dump) + "/ours.png", std::string(png->begin(), png->end()));
    put(std::string(dump) + "/theirs.pdf", pdf);
  }
  const double mean = total / static_cast<double>(rgb.size());
  std::printf("mean absolute difference %.3f per channel, %.3f%% of channels off by more than 64\n", mean,
              100.0 * static_cast<double>(far_off) / static_cast<double>(rgb.size()));
  // Anti-aliasing and gradient interpolation differ at edges only.
  EXPECT_LT(mean, 1.0);
  EXPECT_LT(static_cast<double>(far_off) / static_cast<double>(rgb.size()), 0.001);
}

}  // namespace pdf_agreement_test
}  // namespace tavro::pdf::raster
