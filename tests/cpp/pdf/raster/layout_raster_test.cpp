// Raster export of laid-out documents: the bundled sample and, when it is there, the
// corpus. Each page we paint is compared with the same page of our PDF as pdftoppm
// renders it (when installed) at the same resolution.
#include "pdf/raster/layout_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/open/load_document.h"
#include "layout/entry/layout_document.h"
#include "media/image_info.h"
#include "media/png_encoder.h"
#include "pdf/layout_pdf.h"
#include "pdf/pdf_test_support.h"
#include "pdf/raster/raster_test_support.h"
#include "support/corpus.h"
#include "support/temp_directory.h"

namespace tavro::pdf::raster {
namespace layout_raster_test {

constexpr double kDpi = 72;
// Mean absolute differences a channel (0..255). The two rasterisers differ at edges:
// poppler draws lines thinner than a pixel a whole pixel wide and snaps glyphs to
// whole pixels, where we cover pixels in proportion. Pages dense with 0.5 pt borders
// differ by up to 11 at 72 dpi for that alone; over all pages the mean stays far lower.
constexpr double kMaxPageMeanDifference = 12.0;
constexpr double kMaxOverallMeanDifference = 1.0;

struct Comparison {
  std::size_t pages = 0;
  double worst_mean = 0;  // per channel, 0..255
  double sum_of_means = 0;
  std::string failures;
};

class LayoutRaster : public tavro::testing::TempDirectoryTest {
 protected:
  // Lays the document out, paints its first pages and compares them with pdftoppm's.
  void compare(const std::string& docx, const std::string& name, Comparison& out) {
    auto document = document::open_document_from_path(docx);
    if (!document) return;
    auto result = layout::layout_document_cached(*document, layout::LayoutCacheMode::Output);
    if (!result) return;
    const layout::LayoutResult& layout = **result;
    const std::string pdf_path = path(name + ".pdf");
    put(pdf_path, write_layout_pdf(layout));
    const std::vector<RasterPage> pages = raster_pages_from_layout(layout);
    for (std::size_t i = 0; i < pages.size() && i < 3; ++i) {
      std::optional<Canvas> ours = render_page_pixmap(pages[i], layout.fonts, kDpi, false);
      if (!ours) {
        out.failures += name + " page " + std::to_string(i) + ": no canvas\n";
        continue;
      }
      const std::string prefix = path(name + "_" + std::to_string(i));
      int status = 0;
      pdf_test_support::run("pdftoppm -r 72 -singlefile -f " + std::to_string(i + 1) + " -l " +
                                std::to_string(i + 1) + " " + pdf_path + " " + prefix,
                            &status);
      const auto theirs = raster_test_support::read_ppm(prefix + ".ppm");
      if (status != 0 || !theirs || theirs->width != ours->width || theirs->height != ours->height) {
        out.failures += name + " page " + std::to_string(i) + ": pdftoppm gave no page of our size\n";
        continue;
      }
      const std::vector<std::uint8_t> rgb = flatten_rgba_onto_white(*ours);
      if (const char* dump = std::getenv("TAVRO_RASTER_DUMP")) {
        // For looking at a disagreement: our page as PNG beside the PDF.
        const auto png = media::encode_png_rgba(unpremultiply(*ours), ours->width, ours->height);
        if (png) put(std::string(dump) + "/" + name + "_" + std::to_string(i) + ".png", std::string(png->begin(), png->end()));
        put(std::string(dump) + "/" + name + ".pdf", get(pdf_path));
        put(std::string(dump) + "/" + name + "_" + std::to_string(i) + ".ppm",
            "P6\n" + std::to_string(ours->width) + " " + std::to_string(ours->height) + "\n255\n" +
                std::string(rgb.begin(), rgb.end()));
      }
      const double mean = raster_test_support::mean_difference(rgb, theirs->rgb);
      ++out.pages;
      out.sum_of_means += mean;
      out.worst_mean = std::max(out.worst_mean, mean);
      if (mean > kMaxPageMeanDifference) {
        out.failures += name + " page " + std::to_string(i) + ": mean difference " + std::to_string(mean) + "\n";
      }
    }
  }
};

TEST_F(LayoutRaster, SampleExports) {
  const std::string sample = std::string(TAVRO_SOURCE_DIR) + "/samples/sample.docx";
  auto document = document::open_document_from_path(sample);
  ASSERT_TRUE(document.ok());
  auto result = layout::layout_document_cached(*document, layout::LayoutCacheMode::Output);
  ASSERT_TRUE(result.ok());
  const layout::LayoutResult& layout = **result;
  ASSERT_GT(layout.pages.size(), 0u);

  Result<std::vector<EncodedPage>, RasterError> all = render_all_layout_pages(layout, 50);
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), layout.pages.size());
  for (const EncodedPage& png : *all) EXPECT_TRUE(media::inspect_image(png, "").has_value());

  RasterOptions tiff;
  tiff.format = RasterFormat::Tiff;
  tiff.dpi = 30;
  Result<std::vector<EncodedPage>, RasterError> one = render_layout_pages(layout, tiff);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one->size(), 1u);
  EXPECT_TRUE(render_layout_page_to_png(layout, 0, 40).has_value());
  EXPECT_FALSE(render_layout_page_to_png(layout, layout.pages.size(), 40).has_value());
}

TEST_F(LayoutRaster, AgreesWithPdftoppm) {
  if (!pdf_test_support::have_tool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  Comparison c;
  compare(std::string(TAVRO_SOURCE_DIR) + "/samples/sample.docx", "sample", c);
  if (const auto corpus = tavro::testing::corpus_dir()) {
    for (const auto& entry : std::filesystem::directory_iterator(*corpus)) {
      if (entry.path().extension() == ".docx") compare(entry.path().string(), entry.path().stem().string(), c);
    }
  }
  std::printf("%zu pages compared at %.0f dpi: mean difference %.3f a channel on average, %.3f at worst\n", c.pages,
              kDpi, c.pages ? c.sum_of_means / static_cast<double>(c.pages) : 0.0, c.worst_mean);
  ASSERT_GT(c.pages, 0u);
  EXPECT_EQ(c.failures, "");
  EXPECT_LT(c.sum_of_means / static_cast<double>(c.pages), kMaxOverallMeanDifference);
}

}  // namespace layout_raster_test
}  // namespace tavro::pdf::raster
