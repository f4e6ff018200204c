// Tested by tests/cpp/drawing/colour_resolution_test.cpp.
//
// The colour is held as gamma-encoded sRGB doubles r, g, b and alpha a in 0..1. Tint,
// shade, inversion and the channel modifiers work in linear light; the hue,
// saturation and lightness modifiers in HSL computed from the encoded values.
#include "drawing/colour_resolution.h"

#include <algorithm>
#include <cmath>

namespace tavro::drawing {
namespace {

// Turns a ColourChoice into 8-bit red, green, blue and alpha. resolve_colour finds a base triple,
// either in the colour itself or by name in a palette such as theme_palette builds, and passes it
// to apply_colour_modifiers. That applies the modifiers in list order to doubles and rounds to
// bytes after the last one, so rounding errors do not build up between steps. This tolerance
// decides when two channels count as equal, which keeps near-greys out of the divisions by their
// difference.
constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52

// The sRGB transfer curve, with encode as its inverse. Inputs at or below the threshold, negative
// ones included, take the linear branch and never reach pow.
double linearise(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encode(double x) { return x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 0.4166666666666667) - 0.055; }
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double wrap_hue(double h) {
  // fmod keeps the sign of its argument, so -0.25 stays -0.25 and needs the added turn to become
  // 0.75.
  double w = std::fmod(h, 1.0);
  if (w < 0) w += 1.0;
  return w;
}

struct Hsl {
  double h = 0, s = 0, l = 0;
};

Hsl rgb_to_hsl(double r, double g, double b) {
  const double M = std::max({r, g, b});
  const double m = std::min({r, g, b});
  Hsl out;
  out.l = (M + m) / 2;
  // A grey has no hue, so hue and saturation stay 0. Raising the saturation of a grey therefore
  // yields a red: 0.5 grey with satOff 50000 becomes (0.75, 0.25, 0.25).
  if (M - m <= kEpsilon) return out;
  const double d = M - m;
  out.s = out.l > 0.5 ? d / (2 - M - m) : d / (M + m);
  double h = 0;
  if (std::fabs(M - r) <= kEpsilon) {
    // Hue is counted in sixths of a turn. (1, 0.5, 0) gives 0.5, which is 30 degrees; (1, 0, 0.5)
    // gives -0.5, and the added 6 makes it 5.5, or 330 degrees.
    h = (g - b) / d + (g < b ? 6 : 0);
  } else if (std::fabs(M - g) <= kEpsilon) {
    h = (b - r) / d + 2;
  } else {
    h = (r - g) / d + 4;
  }
  out.h = h / 6;
  return out;
}

// One channel along the hue circle: it rises from p to q in the first sixth, holds q up to one
// half, falls back by two thirds and then stays at p.
double hue_channel(double p, double q, double t) {
  t = wrap_hue(t);
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

uint8_t quantise(double v) {
  // The small addend lifts products that floating-point error left just below a half; 0.5 gives
  // 127.5 and so 128.
  const double scaled = std::round(v * 255 + 0.000000001);  // halves away from zero
  return static_cast<uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

// Returns the first entry of that name, as a pointer into the palette that is valid only while the
// palette is unchanged.
const Rgb* find(const ThemePalette& palette, std::string_view name) {
  for (const auto& [n, rgb] : palette)
    if (n == name) return &rgb;
  return nullptr;
}

}  // namespace

// Inverse of rgb_to_hsl. For h = 1/12, s = 1, l = 0.5, q is 1 and p is 0, and the channels come
// out as (1, 0.5, 0).
std::array<double, 3> hsl_to_rgb(double h, double s, double l) {
  if (s <= kEpsilon) return {l, l, l};
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  return {hue_channel(p, q, h + 1.0 / 3), hue_channel(p, q, h), hue_channel(p, q, h - 1.0 / 3)};
}

ThemePalette theme_palette(const ColourScheme& scheme) {
  ThemePalette out;
  for (size_t i = 0; i < kColourSlotCount; ++i) {
    const auto& value = scheme.slots[i].colour.value;
    if (const auto* s = std::get_if<SrgbColour>(&value)) {
      out.emplace_back(std::string(kColourSlotNames[i]), s->rgb);
    } else if (const auto* sys = std::get_if<SystemColour>(&value); sys && sys->last_colour) {
      out.emplace_back(std::string(kColourSlotNames[i]), *sys->last_colour);
    }
  }
  return out;
}

Result<ResolvedColour, ColourError> resolve_colour(const ColourChoice& colour, const ColourMap& map,
                                                   const ThemePalette& palette) {
  Rgb base{};
  if (const auto* s = std::get_if<SrgbColour>(&colour.value)) {
    base = s->rgb;
  } else if (const auto* scheme = std::get_if<SchemeColour>(&colour.value)) {
    std::string_view name = scheme->val;
    for (size_t i = 0; i < kColourMapNames.size(); ++i)
      if (kColourMapNames[i] == name) name = kColourSlotNames[map[i] % kColourSlotCount];
    const Rgb* found = find(palette, name);
    if (found == nullptr) return Err(ColourError::no_concrete_colour(std::string(name)));
    base = *found;
  } else if (const auto* sys = std::get_if<SystemColour>(&colour.value)) {
    // A palette entry named after the system colour takes precedence over the colour stored in the
    // document.
    if (const Rgb* found = find(palette, sys->val)) {
      base = *found;
    } else if (sys->last_colour) {
      base = *sys->last_colour;
    } else {
      return Err(ColourError::no_concrete_colour(sys->val));
    }
  } else {
    const auto& preset = std::get<PresetColour>(colour.value);
    // theme_palette adds slot names only, so a preset name resolves when the caller has put it
    // into the palette.
    const Rgb* found = find(palette, preset.val);
    if (found == nullptr) return Err(ColourError::no_concrete_colour(preset.val));
    base = *found;
  }
  return apply_colour_modifiers(base, colour.modifiers);
}

ResolvedColour apply_colour_modifiers(const Rgb& base, std::span<const ColourModifier> modifiers) {
  // Without modifiers the bytes pass through exactly, with full alpha.
  if (modifiers.empty()) return {base[0], base[1], base[2], 255};
  double r = base[0] / 255.0, g = base[1] / 255.0, b = base[2] / 255.0, a = 1.0;
  for (const ColourModifier& m : modifiers) {
    const double n = m.value.value_or(0);
    // Values are in thousandths of a percent, so 50000 is 0.5; the Hue and HueOff cases use n
    // instead, in 60000ths of a degree, so 7200000 is 120 degrees.
    const double v = n / 100000.0;
    const auto each = [&](auto f) {
      r = f(r);
      g = f(g);
      b = f(b);
    };
    const auto in_hsl = [&](auto f) {
      Hsl hsl = rgb_to_hsl(r, g, b);
      f(hsl);
      // An offset or factor can leave the range that hsl_to_rgb expects. Hue needs no clamp
      // because the hue cases wrap it.
      hsl.s = clamp01(hsl.s);
      hsl.l = clamp01(hsl.l);
      const auto rgb = hsl_to_rgb(hsl.h, hsl.s, hsl.l);
      r = rgb[0];
      g = rgb[1];
      b = rgb[2];
    };
    switch (m.kind) {
      // Mixes with white in linear light: 100000 leaves the channel alone and 0 gives white.
      case ColourModifierKind::Tint: each([&](double c) { return encode(linearise(c) * v + 1 - v); }); break;
      case ColourModifierKind::Shade: each([&](double c) { return encode(linearise(c) * v); }); break;
      case ColourModifierKind::Comp:
        in_hsl([](Hsl& h) { h.h = wrap_hue(h.h + 0.5); });
        break;
      case ColourModifierKind::Inv: each([](double c) { return encode(1 - linearise(c)); }); break;
      case ColourModifierKind::Gray: {
        const double y = (0.2126 * r + 0.7152 * g) + 0.0722 * b;
        r = g = b = y;
        break;
      }
      case ColourModifierKind::Alpha: a = v; break;
      case ColourModifierKind::AlphaOff: a = a + v; break;
      case ColourModifierKind::AlphaMod: a = a * v; break;
      case ColourModifierKind::Hue: in_hsl([&](Hsl& h) { h.h = wrap_hue(n / 60000 / 360); }); break;
      case ColourModifierKind::HueOff: in_hsl([&](Hsl& h) { h.h = wrap_hue(h.h + n / 60000 / 360); }); break;
      case ColourModifierKind::HueMod: in_hsl([&](Hsl& h) { h.h = wrap_hue(h.h * v); }); break;
      case ColourModifierKind::Sat: in_hsl([&](Hsl& h) { h.s = v; }); break;
      case ColourModifierKind::SatOff: in_hsl([&](Hsl& h) { h.s += v; }); break;
      case ColourModifierKind::SatMod: in_hsl([&](Hsl& h) { h.s *= v; }); break;
      case ColourModifierKind::Lum: in_hsl([&](Hsl& h) { h.l = v; }); break;
      case ColourModifierKind::LumOff: in_hsl([&](Hsl& h) { h.l += v; }); break;
      // Order matters: on black, lumMod 50000 then lumOff 50000 gives lightness 0.5, while the
      // reverse order gives 0.25.
      case ColourModifierKind::LumMod: in_hsl([&](Hsl& h) { h.l *= v; }); break;
      // The channel value is given in linear light and must be encoded before it is stored: 50000
      // becomes about 0.735, or byte 188.
      case ColourModifierKind::Red: r = encode(v); break;
      case ColourModifierKind::RedOff: r = encode(linearise(r) + v); break;
      case ColourModifierKind::RedMod: r = encode(linearise(r) * v); break;
      case ColourModifierKind::Green: g = encode(v); break;
      case ColourModifierKind::GreenOff: g = encode(linearise(g) + v); break;
      case ColourModifierKind::GreenMod: g = encode(linearise(g) * v); break;
      case ColourModifierKind::Blue: b = encode(v); break;
      case ColourModifierKind::BlueOff: b = encode(linearise(b) + v); break;
      case ColourModifierKind::BlueMod: b = encode(linearise(b) * v); break;
      case ColourModifierKind::Gamma: each(encode); break;
      case ColourModifierKind::InvGamma: each(linearise); break;
    }
    // Clamped before the next modifier reads them, so pow never sees a negative base
    // and no value grows without bound.
    r = clamp01(r);
    g = clamp01(g);
    b = clamp01(b);
    a = clamp01(a);
  }
  const uint8_t a8 = quantise(a);
  // Returning here also keeps a zero alpha away from the division by a8 below.
  if (a8 == 0) return {0, 0, 0, 0};
  const uint8_t r8 = quantise(r), g8 = quantise(g), b8 = quantise(b);
  if (a8 == 255) return {r8, g8, b8, 255};
  const auto premultiplied = [&](uint8_t c) {
    // Multiplies by alpha and divides it out again in integers, so the result is not premultiplied
    // but carries the rounding of that trip: 200 at alpha 128 becomes 100, then 199.
    const unsigned pm = (static_cast<unsigned>(c) * a8 + 127) / 255;
    return static_cast<uint8_t>((255 * pm + a8 / 2) / a8);
  };
  return {premultiplied(r8), premultiplied(g8), premultiplied(b8), a8};
}

}  // namespace tavro::drawing
