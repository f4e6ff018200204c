#include "pdf/raster/page_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pdf/pdf_test_support.h"
#include "pdf/raster/paint_shader.h"
#include "support/image_files.h"
#include "text/output/rect_path.h"

namespace tavro::pdf::raster {
namespace page_painter_test {

using text::PageItem;

struct Pixel {
  int r, g, b, a;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Pixel at(const Canvas& c, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &c.pixels[(std::size_t{y} * c.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kClear{0, 0, 0, 0};

// A page of `items` 100 × 100 points painted at 72 dpi: one pixel a point.
Canvas paint(std::vector<PageItem> items, bool transparent = false, double width = 100, double height = 100) {
  RasterPage page{items, nullptr, width, height};
  const auto fonts = pdf_test_support::font_context().collect_loaded_font_handles();
  std::optional<Canvas> canvas = render_page_pixmap(page, fonts, 72, transparent);
  EXPECT_TRUE(canvas.has_value());
  return canvas ? std::move(*canvas) : Canvas{};
}

text::FilledRect rect(double x, double y, double w, double h, text::Color color = {0, 0, 0, 1}) {
  return text::FilledRect{{x, y, w, h}, color};
}

text::Line line(text::Point from, text::Point to, double width, std::optional<std::pair<double, double>> dash = {}) {
  text::Line l;
  l.from = from;
  l.to = to;
  l.width = width;
  l.dash = dash;
  return l;
}

text::Shape shape(text::Path path, std::optional<text::Paint> fill, std::optional<text::Stroke> stroke = {}) {
  return text::Shape{text::PathElement{std::move(path), std::move(fill), std::move(stroke)}};
}

TEST(RenderPagePixmap, CanvasSizes) {
  struct Case {
    double width, height, dpi;
    std::uint32_t px_w, px_h;
  };
  // The scale is divided first: 792 × (150 / 72) lies just above 1650.
  const std::vector<Case> cases = {
      {612, 792, 150, 1275, 1651}, {612, 792, 100, 850, 1100}, {595.3, 10, 100, 827, 14}, {1, 1, 72, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(page_pixels(c.width, c.dpi), c.px_w) << c.width << " at " << c.dpi;
    EXPECT_EQ(page_pixels(c.height, c.dpi), c.px_h) << c.height << " at " << c.dpi;
  }
  EXPECT_EQ(page_pixels(-5, 72), 0u);
  EXPECT_EQ(page_pixels(std::nan(""), 72), 0u);
  EXPECT_EQ(page_pixels(1e300, 72), 4294967295u);

  EXPECT_FALSE(canvas_size_allowed(0, 10));
  EXPECT_FALSE(canvas_size_allowed(536870912, 1));
  EXPECT_FALSE(canvas_size_allowed(8388608, 1));    // beyond the scan converter's range
  EXPECT_FALSE(canvas_size_allowed(1, 8388608));
  EXPECT_TRUE(canvas_size_allowed(8388607, 8));
  EXPECT_FALSE(canvas_size_allowed(8388607, 9));    // both sides within limits, the budget not
  EXPECT_FALSE(canvas_size_allowed(100000, 100000));
  EXPECT_TRUE(canvas_size_allowed(66667, 667));     // 1000 × 10 pt at 4800 dpi

  RasterPage empty{{}, nullptr, 0, 100};
  EXPECT_FALSE(render_page_pixmap(empty, {}, 72, false).has_value());
  RasterPage huge{{}, nullptr, 1e6, 1e6};  // 10^12 pixels: refused before allocating
  EXPECT_FALSE(render_page_pixmap(huge, {}, 72, false).has_value());
}

TEST(RenderPagePixmap, EmptyPages) {
  const Canvas white = paint({});
  EXPECT_EQ(white.width, 100u);
  EXPECT_TRUE(std::all_of(white.pixels.begin(), white.pixels.end(), [](std::uint8_t b) { return b == 255; }));
  const Canvas clear = paint({}, true);
  EXPECT_TRUE(std::all_of(clear.pixels.begin(), clear.pixels.end(), [](std::uint8_t b) { return b == 0; }));

  const text::Paint background = text::SolidPaint{{0, 0, 1, 1}};
  RasterPage page{{}, &background, 10, 10};
  std::optional<Canvas> blue = render_page_pixmap(page, {}, 72, true);
  ASSERT_TRUE(blue.has_value());
  EXPECT_EQ(at(*blue, 5, 5), (Pixel{0, 0, 255, 255}));
}

TEST(RenderPagePixmap, FilledRectangles) {
  // Grey 0.5 truncates to 127; edges are hard.
  const Canvas c = paint({rect(10, 10, 20, 10, {0.5, 0.5, 0.5, 1}), rect(50, 50, -5, 10), rect(60, 60, NAN, 10),
                          rect(70, 70, 10, INFINITY)});
  EXPECT_EQ(at(c, 10, 10), (Pixel{127, 127, 127, 255}));
  EXPECT_EQ(at(c, 29, 19), (Pixel{127, 127, 127, 255}));
  EXPECT_EQ(at(c, 9, 15), kWhite);
  EXPECT_EQ(at(c, 30, 15), kWhite);
  EXPECT_EQ(at(c, 20, 20), kWhite);
  EXPECT_EQ(at(c, 47, 55), kWhite);
  EXPECT_EQ(at(c, 65, 65), kWhite);
  EXPECT_EQ(at(c, 75, 75), kWhite);
  // Half-transparent black over white.
  const Canvas half = paint({rect(0, 0, 10, 10, {0, 0, 0, 0.5})});
  EXPECT_EQ(at(half, 5, 5), (Pixel{128, 128, 128, 255}));
}

TEST(RenderPagePixmap, LinesAndDashes) {
  struct Case {
    const char* name;
    std::optional<std::pair<double, double>> dash;
    bool gap_at_15;  // the pixel 15 points along lies in a gap
  };
  const std::vector<Case> cases = {
      {"solid", std::nullopt, false},
      {"dash 10 10", std::pair{10.0, 10.0}, true},
      {"negative off length: solid", std::pair{3.0, -1.0}, false},
      {"zero period: solid", std::pair{0.0, 0.0}, false},
      {"0.0001 pt: below a pixel, solid", std::pair{0.0001, 0.0001}, false},
      {"infinite: solid", std::pair{INFINITY, 1.0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Canvas canvas = paint({line({0, 50}, {100, 50}, 4, c.dash)});
    EXPECT_EQ(at(canvas, 5, 50), kBlack);
    EXPECT_EQ(at(canvas, 15, 50), c.gap_at_15 ? kWhite : kBlack);
    EXPECT_EQ(at(canvas, 25, 50), kBlack);
    EXPECT_EQ(at(canvas, 15, 47), kWhite);
    EXPECT_EQ(at(canvas, 15, 53), kWhite);
  }
}

TEST(RenderPagePixmap, HostileDashesStayCheap) {
  // A path a billion points long with a 0.0001 pt dash, and one with a dash of a
  // pixel along a path so long it would take 10^12 dashes: both drawn solid at once.
  text::Path long_path{{text::MoveTo{{-1e9, 50}}, text::LineTo{{1e9, 50}}}};
  text::Stroke tiny;
  tiny.width = 2;
  tiny.dash = std::vector<double>{0.0001, 0.0001};
  text::Stroke many = tiny;
  many.dash = std::vector<double>{1.0, 1.0};
  const Canvas c = paint({shape(long_path, std::nullopt, tiny), shape(text::Path{{text::MoveTo{{-1e12, 20}}, text::LineTo{{1e12, 20}}}}, std::nullopt, many)});
  for (std::uint32_t x : {0u, 13u, 50u, 99u}) {
    EXPECT_EQ(at(c, x, 50), kBlack) << x;
    EXPECT_EQ(at(c, x, 20), kBlack) << x;
  }
}

TEST(RenderPagePixmap, PathsAndPaints) {
  const text::Path square = text::rect_to_path({10, 10, 30, 30});
  text::Stroke red_stroke;
  red_stroke.paint = text::SolidPaint{{1, 0, 0, 1}};
  red_stroke.width = 4;
  // Stops at one offset keep the last: solid blue.
  const text::Paint same_offset = text::LinearPaint{{10, 0}, {40, 0}, {{0.5, {1, 0, 0, 1}}, {0.5, {0, 0, 1, 1}}}};
  const Canvas c = paint({shape(square, same_offset),
                          shape(text::rect_to_path({60, 10, 30, 30}), text::TilePaint{}, red_stroke)});
  EXPECT_EQ(at(c, 25, 25), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(at(c, 75, 25), kWhite);                   // the tile fill paints nothing
  EXPECT_EQ(at(c, 60, 25), (Pixel{255, 0, 0, 255}));  // its stroke is painted

  // A gradient from black at x = 0 to white at x = 100 along a full-page rectangle.
  const text::Paint ramp = text::LinearPaint{{0, 0}, {100, 0}, {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}};
  const Canvas g = paint({shape(text::rect_to_path({0, 0, 100, 100}), ramp)});
  EXPECT_LE(at(g, 1, 50).r, 8);
  EXPECT_NEAR(at(g, 50, 50).r, 128, 4);
  EXPECT_GE(at(g, 98, 50).r, 247);

  // A radial gradient, red at the centre.
  const text::Paint radial = text::RadialPaint{{50, 50}, 40, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}};
  const Canvas r = paint({shape(text::rect_to_path({0, 0, 100, 100}), radial)});
  EXPECT_GE(at(r, 50, 50).r, 250);
  EXPECT_GE(at(r, 95, 50).b, 250);  // padded beyond the circle

  // Even-odd leaves the inner square of two nested ones empty.
  text::Path nested = text::rect_to_path({10, 10, 80, 80});
  for (const auto& command : text::rect_to_path({30, 30, 40, 40}).commands) nested.commands.push_back(command);
  nested.fill_rule = text::FillRule::EvenOdd;
  const Canvas e = paint({shape(nested, text::SolidPaint{{0, 0, 0, 1}})});
  EXPECT_EQ(at(e, 20, 20), kBlack);
  EXPECT_EQ(at(e, 50, 50), kWhite);
  nested.fill_rule = text::FillRule::NonZero;
  EXPECT_EQ(at(paint({shape(nested, text::SolidPaint{{0, 0, 0, 1}})}), 50, 50), kBlack);
}

// A gradient paints only as far as its own extend flags say, and a radial one grows
// from its focal point.
TEST(RenderPagePixmap, GradientsTakeTheirExtendAndFocalPoint) {
  const std::vector<text::GradientStop> red_to_blue = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  const text::Path page = text::rect_to_path({0, 0, 100, 100});
  const Canvas band = paint({shape(page, text::LinearPaint{{20, 0}, {60, 0}, red_to_blue, {false, false}})});
  EXPECT_EQ(at(band, 10, 50), kWhite);
  EXPECT_GE(at(band, 21, 50).r, 240);
  EXPECT_EQ(at(band, 80, 50), kWhite);
  const Canvas after = paint({shape(page, text::LinearPaint{{20, 0}, {60, 0}, red_to_blue, {false, true}})});
  EXPECT_EQ(at(after, 10, 50), kWhite);
  EXPECT_GE(at(after, 80, 50).b, 250);

  // Red at the focal point (30, 50), not at the centre (50, 50).
  const text::Paint focal = text::RadialPaint{{50, 50}, 40, red_to_blue, {}, text::Point{30, 50}};
  const Canvas f = paint({shape(page, focal)});
  EXPECT_GE(at(f, 30, 50).r, 240);
  EXPECT_LT(at(f, 50, 50).r, 200);
  // A focal point on the centre is the plain gradient.
  const text::Paint centred = text::RadialPaint{{50, 50}, 40, red_to_blue, {}, text::Point{50, 50}};
  const text::Paint plain = text::RadialPaint{{50, 50}, 40, red_to_blue};
  const Canvas a = paint({shape(page, centred)}), b = paint({shape(page, plain)});
  for (const std::uint32_t x : {5u, 30u, 50u, 70u, 95u}) EXPECT_EQ(at(a, x, 50), at(b, x, 50)) << x;
}

TEST(GradientStops, Conversion) {
  const std::vector<RasterStop> stops = convert_gradient_stops(
      {{1.5, {1, 0, 0, 1}}, {NAN, {0, 1, 0, 1}}, {0.5, {0, 0, 1, 1}}, {0.5, {1, 1, 1, 1}}, {0.2, {NAN, 0, 0, 1}}});
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[0].offset, 0.0f);  // NaN became 0
  EXPECT_EQ(stops[0].g, 1.0f);
  EXPECT_EQ(stops[1].offset, 0.2f);
  EXPECT_EQ(stops[1].a, 0.0f);       // a NaN channel: transparent black
  EXPECT_EQ(stops[2].offset, 0.5f);
  EXPECT_EQ(stops[2].r, 1.0f);       // the later of the two at 0.5
  EXPECT_EQ(stops[3].offset, 1.0f);
}

TEST(GradientExtendMask, LinearBandAndRadialDisc) {
  const agg::trans_affine identity;
  const text::Paint linear = text::LinearPaint{{20, 0}, {60, 0}, {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}};
  EXPECT_FALSE(gradient_extend_mask(linear, {true, true}, 100, 100, identity, nullptr).has_value());
  std::optional<CoverageMask> band = gradient_extend_mask(linear, {false, false}, 100, 100, identity, nullptr);
  ASSERT_TRUE(band.has_value());
  EXPECT_EQ(band->coverage[50 * 100 + 10], 0);
  EXPECT_EQ(band->coverage[50 * 100 + 40], 255);
  EXPECT_EQ(band->coverage[50 * 100 + 70], 0);
  std::optional<CoverageMask> open_end = gradient_extend_mask(linear, {false, true}, 100, 100, identity, nullptr);
  ASSERT_TRUE(open_end.has_value());
  EXPECT_EQ(open_end->coverage[50 * 100 + 10], 0);
  EXPECT_EQ(open_end->coverage[50 * 100 + 90], 255);

  const text::Paint radial = text::RadialPaint{{50, 50}, 20, {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}};
  EXPECT_FALSE(gradient_extend_mask(radial, {true, true}, 100, 100, identity, nullptr).has_value());
  std::optional<CoverageMask> disc = gradient_extend_mask(radial, {true, false}, 100, 100, identity, nullptr);
  ASSERT_TRUE(disc.has_value());
  EXPECT_EQ(disc->coverage[50 * 100 + 50], 255);
  EXPECT_EQ(disc->coverage[50 * 100 + 75], 0);
}

text::TransformedGroup group(std::vector<PageItem> children, double opacity = 1) {
  text::TransformedGroup g;
  g.children = std::move(children);
  g.opacity = opacity;
  return g;
}

TEST(RenderPagePixmap, Groups) {
  // The group's transform applies first: a child at (0, 0) lands at 2 × 0 + 40.
  text::TransformedGroup moved = group({rect(0, 0, 10, 10)});
  moved.transform = {2, 0, 0, 2, 40, 40};
  Canvas c = paint({moved});
  EXPECT_EQ(at(c, 45, 45), kBlack);
  EXPECT_EQ(at(c, 59, 59), kBlack);
  EXPECT_EQ(at(c, 61, 61), kWhite);

  text::TransformedGroup shadowed = group({rect(10, 10, 10, 10)}, 0);
  shadowed.shadows.push_back({5, 5, 0, {0, 0, 0, 1}});
  c = paint({shadowed, group({rect(50, 50, 10, 10)}, NAN), group({rect(80, 80, 10, 10)}, 0.5)});
  EXPECT_EQ(at(c, 15, 15), kWhite);   // opacity 0 paints nothing, shadows included
  EXPECT_EQ(at(c, 55, 55), kBlack);   // NaN opacity is full opacity
  EXPECT_NEAR(at(c, 85, 85).r, 128, 1);

  // A clip of one point excludes the whole group; a rectangle clip cuts it.
  text::TransformedGroup point_clip = group({rect(0, 0, 100, 100)});
  point_clip.clip = text::Path{{text::MoveTo{{5, 5}}}};
  text::TransformedGroup half_clip = group({rect(0, 0, 100, 100, {1, 0, 0, 1})});
  half_clip.clip = text::rect_to_path({0, 0, 50, 100});
  c = paint({point_clip, half_clip});
  EXPECT_EQ(at(c, 25, 50), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(at(c, 75, 50), kWhite);

  // A hard shadow: the content's alpha in the shadow colour, moved by the offset.
  text::TransformedGroup with_shadow = group({rect(10, 10, 10, 10)});
  with_shadow.shadows.push_back({30, 40, 0, {0, 0, 1, 1}});
  c = paint({with_shadow});
  EXPECT_EQ(at(c, 15, 15), kBlack);
  EXPECT_EQ(at(c, 45, 55), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(at(c, 39, 55), kWhite);
  EXPECT_EQ(at(c, 45, 49), kWhite);

  // A blurred shadow spreads past the content's edge and fades.
  with_shadow.shadows[0].blur = 4;
  c = paint({with_shadow});
  EXPECT_LT(at(c, 40, 50).r, 255);  // blue over white lowers red and green only
  EXPECT_GT(at(c, 40, 50).r, 0);
  EXPECT_LT(at(c, 38, 55).r, 255);  // reaches two pixels beyond the box
  EXPECT_EQ(at(c, 45, 55), (Pixel{0, 0, 255, 255}));
}

// The page model itself copies and destroys nested items recursively, so the depth
// here stays within what that recursion takes on a sanitizer's larger frames.
constexpr int kDepth = 2000;

std::vector<PageItem> only(PageItem item) {
  std::vector<PageItem> items;
  items.push_back(std::move(item));
  return items;
}

// Layers and shadow canvases are used again by later groups: what one group painted
// must not show through the next.
TEST(RenderPagePixmap, ReusedLayersStartClear) {
  text::TransformedGroup first = group({rect(10, 10, 10, 10)}, 0.5);
  first.shadows.push_back({30, 0, 0, {0, 0, 1, 1}});
  // Its two thin bars stretch its painted box over the whole page.
  text::TransformedGroup second = group({rect(10, 60, 10, 10), rect(0, 0, 100, 1), rect(0, 99, 100, 1)}, 0.5);
  second.shadows.push_back({30, 0, 0, {0, 0, 1, 1}});
  std::vector<PageItem> items = {first, second, group({rect(80, 80, 10, 10)}, 0.5)};
  // Many siblings: each costs what it paints, not a canvas.
  for (int i = 0; i < 2000; ++i) items.push_back(group({rect(90, 0, 1, 1)}, 0.001));
  const Canvas c = paint(items);
  EXPECT_NEAR(at(c, 15, 15).r, 128, 1);
  EXPECT_NEAR(at(c, 15, 65).r, 128, 1);
  EXPECT_NEAR(at(c, 45, 15).r, 128, 1);  // the shadows, blue at half opacity
  EXPECT_EQ(at(c, 45, 15).b, 255);
  EXPECT_NEAR(at(c, 45, 65).r, 128, 1);
  EXPECT_NEAR(at(c, 85, 85).r, 128, 1);
}

TEST(RenderPagePixmap, DeepNestingUsesNoCallStack) {
  PageItem item = rect(40, 40, 20, 20);
  for (int i = 0; i < kDepth; ++i) {
    text::Group g;
    g.children.push_back(std::move(item));
    item = std::move(g);
  }
  const Canvas c = paint(only(std::move(item)));
  EXPECT_EQ(at(c, 50, 50), kBlack);

  // Nested transparent groups take a layer each only while the budget of 16 canvases
  // lasts; deeper ones paint straight through, so their content still shows.
  PageItem faded = rect(40, 40, 20, 20);
  for (int i = 0; i < kDepth; ++i) {
    text::TransformedGroup g = group({}, 0.9999);
    g.children.push_back(std::move(faded));
    faded = std::move(g);
  }
  EXPECT_LT(at(paint(only(std::move(faded))), 50, 50).r, 128);

  // Nested clips beyond the budget leave their content out rather than unclipped.
  PageItem clipped = rect(0, 0, 100, 100);
  for (int i = 0; i < 100; ++i) {
    text::TransformedGroup g = group({});
    g.children.push_back(std::move(clipped));
    g.clip = text::rect_to_path({0, 0, 50, 100});
    clipped = std::move(g);
  }
  const Canvas cut = paint(only(std::move(clipped)));
  EXPECT_EQ(at(cut, 75, 50), kWhite);
}

text::Image picture(std::vector<std::uint8_t> data, std::string hint, text::Rect rect) {
  text::Image image;
  image.data = std::move(data);
  image.format_hint = std::move(hint);
  image.rect = rect;
  return image;
}

TEST(RenderPagePixmap, Pictures) {
  // A semi-transparent PNG pixel is premultiplied before blending.
  const auto png = media::testing::simple_png(1, 1, 6, {255, 0, 0, 128});
  Canvas c = paint({picture(png, "image/png", {0, 0, 10, 10})}, true);
  EXPECT_EQ(at(c, 5, 5), (Pixel{128, 0, 0, 128}));
  EXPECT_EQ(at(c, 15, 5), kClear);

  // A 2 × 1 picture stretched over 40 × 20 points: left half red, right half green.
  const auto two = media::testing::simple_png(2, 1, 2, {255, 0, 0, 0, 255, 0});
  c = paint({picture(two, "", {10, 10, 40, 20})});
  EXPECT_EQ(at(c, 12, 20), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(at(c, 48, 20), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(at(c, 5, 20), kWhite);

  const auto jpeg = media::testing::encode_test_jpeg(8, 8, 3, std::vector<std::uint8_t>(8 * 8 * 3, 40));
  c = paint({picture(jpeg, "image/jpeg", {0, 0, 50, 50})});
  EXPECT_NEAR(at(c, 25, 25).r, 40, 3);

  // Pictures that cannot be painted leave the rest of the page painted: a PNG that
  // claims 100,000 × 100,000 pixels, an interlaced one (painted), a cut JPEG.
  media::testing::ByteVector huge = media::testing::png_file(
      {{"IHDR", media::testing::png_header_data(100000, 100000, 8, 6)},
       {"IDAT", media::testing::zlib_compress(std::vector<std::uint8_t>(1000, 0))},
       {"IEND", {}}});
  const auto interlaced = media::testing::simple_png(9, 9, 2, std::vector<std::uint8_t>(9 * 9 * 3, 200), true);
  const std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
  c = paint({picture(huge, "", {0, 0, 100, 100}), picture(cut, "image/jpeg", {0, 0, 100, 100}),
             picture(interlaced, "", {50, 50, 50, 50}), rect(0, 0, 10, 10)});
  EXPECT_EQ(at(c, 30, 30), kWhite);
  EXPECT_EQ(at(c, 75, 75), (Pixel{200, 200, 200, 255}));
  EXPECT_EQ(at(c, 5, 5), kBlack);
}

// A picture repeated on a page is decoded once: a thousand items of a PNG that
// inflates to 64 MiB paint as fast as one would.
TEST(RenderPagePixmap, RepeatedPicturesDecodeOnce) {
  const media::testing::ByteVector bomb = media::testing::png_file(
      {{"IHDR", media::testing::png_header_data(4096, 4096, 8, 2)},
       {"IDAT", media::testing::zlib_compress(std::vector<std::uint8_t>((4096 * 3 + 1) * 4096, 0))},
       {"IEND", {}}});
  std::vector<PageItem> items;
  for (int i = 0; i < 1000; ++i) items.push_back(picture(bomb, "image/png", {double(i % 10) * 10, 0, 10, 10}));
  items.push_back(rect(0, 50, 10, 10));
  const Canvas c = paint(items);
  EXPECT_EQ(at(c, 5, 5), kBlack);  // the picture is black
  EXPECT_EQ(at(c, 5, 55), kBlack);
  EXPECT_EQ(at(c, 5, 30), kWhite);
}

// A path of a hundred thousand curves far off the page flattens within a bounded
// number of points and leaves the rest of the page painted.
TEST(RenderPagePixmap, ManyLargeCurvesStayBounded) {
  text::Path path{{text::MoveTo{{0, 0}}}};
  for (int i = 0; i < 100000; ++i) {
    const double s = (i % 2 ? 1 : -1) * 1e9;
    path.commands.push_back(text::CurveTo{{s, s}, {-s, s}, {0, 0}});
  }
  const Canvas c = paint({shape(path, text::SolidPaint{{1, 0, 0, 1}}), rect(0, 0, 10, 10)});
  EXPECT_EQ(at(c, 5, 5), kBlack);
}

// The fraction of dark pixels in a box.
double ink(const Canvas& c, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  int dark = 0, total = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      dark += at(c, x, y).r < 128;
      ++total;
    }
  }
  return static_cast<double>(dark) / total;
}

TEST(RenderPagePixmap, Text) {
  const text::FontId carlito = pdf_test_support::font("Carlito");
  // "I" at 40 points: a stem from the baseline up to the cap height (about 0.63 em).
  text::PlainText stem = pdf_test_support::plain_text(carlito, "I", 20, 60, 40);
  ASSERT_EQ(stem.glyph_ids.size(), 1u);
  Canvas c = paint({stem});
  EXPECT_GT(ink(c, 20, 40, 35, 58), 0.2);
  EXPECT_EQ(ink(c, 20, 62, 40, 80), 0);  // nothing below the baseline
  EXPECT_EQ(ink(c, 50, 0, 100, 100), 0);

  // The same glyph raised by a y offset of 10 and a run of several glyphs.
  text::RichText raised = pdf_test_support::rich_text(carlito, "I", 20, 60, 40);
  raised.y_offsets[0] = 10;
  c = paint({raised});
  EXPECT_GT(ink(c, 20, 30, 35, 48), 0.2);
  EXPECT_EQ(ink(c, 20, 52, 40, 80), 0);

  // A run whose lists disagree paints nothing; so does one whose font bytes are not
  // a font, or whose font is not in the list. The items after them still paint.
  text::RichText broken = pdf_test_support::rich_text(carlito, "II", 20, 60, 40);
  broken.x_advances.pop_back();
  text::PlainText missing = stem;
  missing.font = 9999;
  c = paint({broken, missing, rect(80, 80, 10, 10)});
  EXPECT_EQ(ink(c, 0, 0, 70, 100), 0);
  EXPECT_EQ(at(c, 85, 85), kBlack);

  std::vector<text::LayoutFont> fonts = {text::LayoutFont{"Broken", SharedBytes(std::string("not a font")), 0, 0}};
  std::vector<PageItem> items = {stem, rect(80, 80, 10, 10)};
  std::get<text::PlainText>(items[0]).font = 0;
  RasterPage page{items, nullptr, 100, 100};
  std::optional<Canvas> broken_font = render_page_pixmap(page, fonts, 72, false);
  ASSERT_TRUE(broken_font.has_value());
  EXPECT_EQ(ink(*broken_font, 0, 0, 70, 100), 0);
  EXPECT_EQ(at(*broken_font, 85, 85), kBlack);
}

TEST(RenderPagePixmap, HostileGeometryIsSkipped) {
  text::TransformedGroup nan_transform = group({rect(0, 0, 100, 100)});
  nan_transform.transform = {NAN, 0, 0, 1, 0, 0};
  text::TransformedGroup huge_transform = group({rect(0, 0, 100, 100)});
  huge_transform.transform = {1e300, 0, 0, 1e300, 0, 0};
  text::Path overflowing{{text::MoveTo{{0, 0}}, text::CurveTo{{3e38, 3e38}, {-3e38, 3e38}, {100, 100}}}};
  text::Path far_curve{{text::MoveTo{{-1e30, 0}}, text::CurveTo{{1e30, 1e30}, {-1e30, -1e30}, {1e30, 10}}}};
  text::Stroke stroke;
  stroke.width = 1;
  text::Stroke huge_stroke;
  huge_stroke.width = 3e38;
  huge_stroke.paint = text::SolidPaint{{0, 1, 0, 1}};
  text::TransformedGroup scaled = group({shape(text::Path{{text::MoveTo{{0, 1}}, text::LineTo{{1, 1}}}}, std::nullopt,
                                               huge_stroke)});
  scaled.transform = {1e30, 0, 0, 1e30, 0, 0};
  const Canvas c = paint({nan_transform, huge_transform, shape(overflowing, text::SolidPaint{}),
                          shape(far_curve, std::nullopt, stroke), scaled, rect(0, 0, 10, 10)});
  EXPECT_EQ(at(c, 5, 5), kBlack);
}

}  // namespace page_painter_test
}  // namespace tavro::pdf::raster
