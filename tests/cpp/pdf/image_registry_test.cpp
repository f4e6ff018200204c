/*
 * Follows pictures from page items to image objects in a written PDF. Test pictures are made in
 * memory, placed on pages of 100 by 100 points and written as a whole document, whose objects are
 * then looked up by number. The tests cover sharing between placements, the split of colour and
 * transparency, JPEG data kept as it is, and the naming of pictures on a page. Where outside PDF
 * tools are installed, the file is also checked or rendered with them.
 */
#include "pdf/detail/image_registry.h"

#include <gtest/gtest.h>

#include <regex>

#include "pdf/document_writer.h"
#include "pdf_test_support.h"
#include "support/image_files.h"

namespace image_registry_test {

using namespace tavro;
using namespace pdf_test_support;
namespace mt = tavro::media::testing;

// Places the data in a 20 by 20 box whose top is at y = 10; tests vary just x and the format hint.
text::Image picture(const mt::ByteVector& data, double x, const char* hint = "image/png") {
  text::Image image;
  image.data.assign(data.begin(), data.end());
  image.format_hint = hint;
  image.rect = {x, 10, 20, 20};
  return image;
}

mt::ByteVector rgba_png() {
  // PNG colour type 6 is RGBA: one half-transparent red pixel (alpha 128), then an opaque blue
  // one.
  return mt::simple_png(2, 1, 6, {255, 0, 0, 128, 0, 0, 255, 255});
}

std::string write(std::vector<std::vector<text::PageItem>>& pages) {
  pdf::PdfInput input;
  for (auto& items : pages) input.pages.push_back({items, 100, 100});
  return pdf::write_document_pdf(input);
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches would count too.
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Former fault: every placement was decoded and embedded again.
TEST(ImageRegistry, IdenticalPicturesShareOneObject) {
  const mt::ByteVector png = rgba_png();
  // Three placements on two pages share the same bytes. Each placement still gets a resource name
  // of its own, but all of them refer to object 9.
  std::vector<std::vector<text::PageItem>> pages = {{picture(png, 0), picture(png, 30)}, {picture(png, 0)}};
  const std::string file = write(pages);
  EXPECT_EQ(count(file, "/Subtype /Image"), 2u);  // the image and its soft mask, once
  // 5, 6 pages; 7, 8 contents; image 9 and mask 10.
  EXPECT_NE(object_text(file, 5).find("/XObject <<\n      /Im0_0 9 0 R\n      /Im0_1 9 0 R\n    >>"),
            std::string::npos)
      << object_text(file, 5);
  EXPECT_NE(object_text(file, 6).find("/Im1_0 9 0 R"), std::string::npos);
  const std::string image = object_text(file, 9);
  EXPECT_NE(image.find("/Filter /FlateDecode\n  /Width 2\n  /Height 1\n  /ColorSpace /DeviceRGB\n"
                       "  /BitsPerComponent 8\n  /SMask 10 0 R"),
            std::string::npos)
      << image;
  // Colour and alpha are stored apart: six RGB bytes here, and the alphas 128 and 255 as 80 FF in
  // the mask. The explicit lengths keep the zero bytes in the expected strings.
  EXPECT_EQ(stream_data(image), std::string("\xFF\x00\x00\x00\x00\xFF", 6));
  EXPECT_EQ(stream_data(object_text(file, 10)), std::string("\x80\xFF", 2));
  EXPECT_NE(object_text(file, 10).find("/ColorSpace /DeviceGray"), std::string::npos);
  const std::string stream = stream_data(object_text(file, 7));
  // An image fills the unit square with its y axis pointing up, while the page's runs down. The
  // matrix therefore starts at the bottom edge, 10 + 20 = 30, and scales y by -20.
  EXPECT_NE(stream.find("q\n20 0 0 -20 30 30 cm\n/Im0_1 Do\nQ"), std::string::npos) << stream;
  if (have_tool("qpdf")) {
    int status = 0;
    const std::string out = run("qpdf --check " + write_temp(file, "images.pdf"), &status);
    EXPECT_EQ(status, 0) << out;
  }
}

TEST(ImageRegistry, JpegPassesThrough) {
  mt::ByteVector pixels(4 * 4 * 3, 200);
  const mt::ByteVector jpeg = mt::encode_test_jpeg(4, 4, 3, pixels);
  std::vector<std::vector<text::PageItem>> pages = {{picture(jpeg, 0, "image/jpeg")}};
  const std::string file = write(pages);
  const std::string image = object_text(file, 7);
  EXPECT_NE(image.find("/Filter /DCTDecode"), std::string::npos);
  EXPECT_EQ(image.find("/SMask"), std::string::npos);
  // The stored bytes must equal the input, so they are read without inflating.
  EXPECT_EQ(stream_data(image, false), std::string(jpeg.begin(), jpeg.end()));
}

TEST(ImageRegistry, OrdinalsSurviveSkippedItems) {
  const mt::ByteVector png = mt::simple_png(1, 1, 2, {0, 255, 0});
  // An undecodable picture keeps its ordinal; empty text takes none.
  std::vector<std::vector<text::PageItem>> pages = {
      {text::PlainText{}, picture({1, 2, 3}, 0), text::RichText{}, picture(png, 30)}};
  const std::string file = write(pages);
  // The broken picture uses up ordinal 0 but no object number, so the good one is Im0_1 and yet
  // object 7, right after the page and its contents.
  EXPECT_NE(object_text(file, 5).find("/Im0_1 7 0 R"), std::string::npos) << object_text(file, 5);
  EXPECT_EQ(object_text(file, 5).find("/Im0_0"), std::string::npos);
  EXPECT_EQ(object_text(file, 7).find("/SMask"), std::string::npos);  // opaque: no mask
  if (have_tool("pdftoppm")) {
    // The picture shows: its green pixel is stretched over 20 points at (30, 10).
    const std::string path = write_temp(file, "ordinals.pdf");
    // At 72 dpi one pixel is one point, and (40, 20) is the middle of the picture's box.
    const std::string out = run("pdftoppm -r 72 -x 40 -y 20 -W 1 -H 1 " + path);
    // The PPM header ends with the maximum value 255 and a line break; the pixel's three bytes
    // follow directly.
    const size_t header = out.find("255\n");
    ASSERT_NE(header, std::string::npos) << out;
    EXPECT_EQ(out.substr(header + 4, 3), std::string("\x00\xFF\x00", 3));
  }
}

}  // namespace image_registry_test
