// Tested by tests/cpp/layout/header/vml_watermark_test.cpp.
//
// The box (w, h) has its unrotated top-left corner at X0 = left + (W - left - right -
// w) / 2, Y0 = top + (H - top - bottom - h) / 2; the group maps the box's coordinates
// by (cos t, sin t, -sin t, cos t, X0 + ox, Y0 + oy), where (ox, oy) moves the rotated
// box back so that its centre stays where the unrotated one's was.
#include "layout/header/vml_watermark.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/ascii.h"
#include "layout/input/layout_input.h"
#include "text/font/font_fallback.h"
#include "text/font/shaping_cache.h"
#include "text/output/color.h"

namespace tavro::layout {
namespace {

// Turns one header watermark into a transformed group with a single child, shaped text or an
// image, laid out in box coordinates that start at (0, 0); only the group's matrix depends on the
// page. Both kinds share that matrix, so a change to it moves text and pictures alike. A colour or
// image that cannot be resolved appends a diagnostic and yields no group, while a font failure is
// returned as an error.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kCharacterWidthEm = 0.62;  // of the size, per character
constexpr double kLineHeightShare = 0.62;   // of the box's height
constexpr double kMinimumSize = 1.0;        // points
constexpr std::string_view kDefaultFamily = "Calibri";

// Names are in lower case because the lookup lowers its input first. The count must equal the
// rows: with a larger one the spare rows would have empty names, which an empty colour would
// match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kNamedColours = {{
    {"black", "000000"}, {"white", "ffffff"},   {"red", "ff0000"},     {"lime", "00ff00"},  {"blue", "0000ff"},
    {"yellow", "ffff00"}, {"aqua", "00ffff"},   {"cyan", "00ffff"},    {"fuchsia", "ff00ff"},
    {"magenta", "ff00ff"}, {"gray", "808080"},  {"grey", "808080"},    {"silver", "c0c0c0"},
    {"maroon", "800000"}, {"olive", "808000"},  {"green", "008000"},   {"purple", "800080"},
    {"teal", "008080"},   {"navy", "000080"},
}};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The Unicode scalar values of UTF-8 text: its bytes that do not continue a sequence.
std::size_t scalar_count(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx and are left out, so "é", stored as C3 A9, counts
  // once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The matrix turns the box about its own corner, which swings the centre away; ox and oy bring it
// back. A 100 by 40 box at 90 degrees gets ox = 20 + 50 = 70 and oy = 20 - 50 = -30, so its centre
// (50, 20) maps to (-20 + 70, 50 - 30), again (50, 20).
text::Transform box_transform(double w, double h, double degrees, const PageGeometry& g) {
  const double theta = degrees * kDegreesToRadians;
  const double sin_t = std::sin(theta);
  const double cos_t = std::cos(theta);
  // A box wider than the text area leaves a negative remainder and overhangs both margins equally.
  const double x0 = g.left + (g.width - g.left - g.right - w) * 0.5;
  const double y0 = g.top + (g.height - g.top - g.bottom - h) * 0.5;
  const double ox = (h * 0.5) * sin_t + (w * 0.5 - w * 0.5 * cos_t);
  const double oy = h * 0.5 - (w * 0.5) * sin_t - (h * 0.5) * cos_t;
  return text::Transform{cos_t, sin_t, -sin_t, cos_t, x0 + ox, y0 + oy};
}

Result<std::optional<text::TransformedGroup>, document::TextLayoutError> text_watermark(
    const oxml::VmlTextWatermark& mark, const PageGeometry& geometry, text::FontContext& fonts,
    std::vector<std::string>& diagnostics) {
  std::optional<std::string> hex = watermark_colour_hex(mark.color);
  if (!hex) {
    diagnostics.push_back("VML watermark colour " + mark.color + " is unsupported");
    return std::optional<text::TransformedGroup>();
  }
  const std::string_view family = mark.font_family ? std::string_view(*mark.font_family) : kDefaultFamily;
  // Empty text counts as one character, which keeps the divisor of the size above zero.
  const double characters = static_cast<double>(std::max<std::size_t>(scalar_count(mark.text), 1));
  TAVRO_ASSIGN_OR_RETURN(text::FontId id, text::resolve_font_for_text(fonts, family, false, false, mark.text));
  const double w = mark.width_pt;
  const double h = mark.height_pt;
  // The tighter of height and estimated width decides. In a 400 by 100 box, 5 characters give
  // min(62, 400 / 3.1 = 129) = 62, and 12 give min(62, 400 / 7.44 = 53.8) = 53.8.
  const double size = std::max(std::min(kLineHeightShare * h, w / (kCharacterWidthEm * characters)), kMinimumSize);
  TAVRO_ASSIGN_OR_RETURN(text::ShapedGlyphs glyphs, text::shape_text_run(fonts, id, mark.text, size));
  const text::LoadedFont* face = fonts.find_loaded(id);
  if (!face) return Err(document::TextLayoutError{document::TextLayoutErrorKind::FontNotFound,
                                                    "FontId(" + std::to_string(id) + ") not loaded"});
  text::PlainText item;
  item.glyph_ids = std::move(glyphs.glyph_ids);
  item.advances = std::move(glyphs.advances);
  item.text = mark.text;
  // Centring uses the shaped width, not the estimate behind the size, so x can be negative: text
  // 430 wide in a box of 400 starts at -15.
  item.x = (w - glyphs.width) * 0.5;
  // Centres the span from ascender to descender, the descender being negative below the baseline.
  // For h = 100, size 62 and metrics 750 and -250 of 1000, the baseline is (100 + 31) / 2 = 65.5,
  // which leaves 19 above and 19 below.
  item.baseline = (h + (face->ascender + face->descender) * size / face->units_per_em) * 0.5;
  item.size = size;
  item.color = text::color_from_hex(*hex);
  item.font = id;
  text::TransformedGroup group;
  group.transform = box_transform(w, h, mark.rotation_degrees, geometry);
  group.opacity = mark.opacity;
  group.children.push_back(std::move(item));
  return std::optional<text::TransformedGroup>(std::move(group));
}

std::optional<text::TransformedGroup> image_watermark(const oxml::VmlImageWatermark& mark,
                                                      std::string_view header_rel_id, const PageGeometry& geometry,
                                                      const ImageTable& images,
                                                      std::vector<std::string>& diagnostics) {
  // Relationship ids are unique only within one part, so two headers may use the same id for
  // different pictures; the header's id keeps them apart.
  const std::string key = story_image_key(header_rel_id, mark.relationship_id);
  const auto found = images.keys_by_relationship.find(key);
  if (found == images.keys_by_relationship.end()) {
    diagnostics.push_back("VML watermark image relationship " + mark.relationship_id + " in header " +
                          std::string(header_rel_id) + " was not resolved");
    return std::nullopt;
  }
  const ImageTableEntry& entry = images.entry(found->second);
  const std::string_view bytes = entry.data.view();
  text::TransformedGroup group;
  group.transform = box_transform(mark.width_pt, mark.height_pt, mark.rotation_degrees, geometry);
  group.opacity = mark.opacity;
  group.children.push_back(text::Image{std::vector<unsigned char>(bytes.begin(), bytes.end()), entry.format_hint,
                                       {0, 0, mark.width_pt, mark.height_pt}, found->second});
  return group;
}

}  // namespace

std::optional<std::string> watermark_colour_hex(std::string_view colour) {
  while (!colour.empty() && is_space(colour.front())) colour.remove_prefix(1);
  while (!colour.empty() && is_space(colour.back())) colour.remove_suffix(1);
  std::string lower(colour);
  for (char& c : lower) c = ascii_lower(c);
  for (const auto& [name, value] : kNamedColours) {
    if (lower == name) return std::string(value);
  }
  // "#" is stripped only after the names were tried, so "#red" matches no name and then fails the
  // length check, while "##C0C0C0" gives "c0c0c0".
  std::string_view digits = lower;
  while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), is_ascii_hex_digit)) return std::nullopt;
  return std::string(digits);
}

Result<std::optional<text::TransformedGroup>, document::TextLayoutError> draw_vml_watermark(
    const oxml::VmlWatermark& watermark, std::string_view header_rel_id, const PageGeometry& geometry,
    text::FontContext& fonts, const ImageTable& images, std::vector<std::string>& diagnostics) {
  if (const auto* mark = std::get_if<oxml::VmlTextWatermark>(&watermark)) {
    return text_watermark(*mark, geometry, fonts, diagnostics);
  }
  // std::get throws for any other alternative, so a new watermark kind needs its own branch before
  // this line.
  return image_watermark(std::get<oxml::VmlImageWatermark>(watermark), header_rel_id, geometry, images, diagnostics);
}

}  // namespace tavro::layout
