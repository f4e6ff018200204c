// Tested by tests/cpp/pdf/graphics_resources_test.cpp.
#include "pdf/detail/graphics_resources.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/str_cat.h"
#include "pdf/detail/page_walk.h"

namespace tavro::pdf::detail {
namespace {

// std::clamp hands a NaN back unchanged, so callers deal with NaN before they call this.
double clamp_unit(double v) { return std::clamp(v, 0.0, 1.0); }

// Turns gradient stops into the form the stitching function needs: at least two stops, offsets
// strictly ascending, the first at 0 and the last at 1. The list must not be empty, since front()
// and back() are read without a check; register_gradient returns early in that case.
std::vector<PatternStop> normalize_stops(const std::vector<text::GradientStop>& stops) {
  std::vector<PatternStop> out;
  out.reserve(stops.size() + 2);
  for (const text::GradientStop& s : stops) {
    // Blends the colour with white by its alpha. A red of 0 at alpha 0.25 becomes 0 * 0.25 + 0.75
    // = 0.75. A non-finite alpha counts as opaque.
    const double a = std::isfinite(s.color.a) ? clamp_unit(s.color.a) : 1.0;
    PatternStop p;
    p.r = s.color.r * a + (1 - a);
    p.g = s.color.g * a + (1 - a);
    p.b = s.color.b * a + (1 - a);
    // A NaN offset would break the ordering the sort relies on, so it becomes 0; infinite offsets
    // clamp to 0 or 1.
    p.offset = std::isnan(s.offset) ? 0.0 : clamp_unit(s.offset);
    out.push_back(p);
  }
  // Stability matters: stops with equal offsets must stay in input order, because the merge below
  // keeps the last of them.
  std::stable_sort(out.begin(), out.end(), [](const PatternStop& x, const PatternStop& y) {
    return x.offset < y.offset;
  });
  std::vector<PatternStop> merged;
  for (const PatternStop& s : out) {
    if (!merged.empty() && merged.back().offset == s.offset) {
      merged.back() = s;
    } else {
      merged.push_back(s);
    }
  }
  // A lone stop becomes two of the same colour, so that there is at least one pair and the
  // gradient paints a flat colour.
  if (merged.size() == 1) {
    PatternStop first = merged[0], last = merged[0];
    first.offset = 0;
    last.offset = 1;
    return {first, last};
  }
  // Repeats the end colours out to 0 and 1. Stops at 0.2 and 0.8 become 0, 0.2, 0.8 and 1, which
  // makes three pairs.
  if (merged.front().offset > 0) {
    PatternStop first = merged.front();
    first.offset = 0;
    merged.insert(merged.begin(), first);
  }
  if (merged.back().offset < 1) {
    PatternStop last = merged.back();
    last.offset = 1;
    merged.push_back(last);
  }
  return merged;
}

// Reserves the name and object numbers of one gradient and indexes it by key; the objects
// themselves are written later by write_gradient_patterns. A paint that is neither linear nor
// radial, or has no stops, registers nothing and uses up no numbers.
void register_gradient(const text::Paint& paint, const text::Transform& matrix, const PatternKey& key,
                       ObjectNumber& next_number, GraphicsResources& resources) {
  const std::vector<text::GradientStop>* stops = nullptr;
  GradientPattern p;
  if (const auto* linear = std::get_if<text::LinearPaint>(&paint)) {
    stops = &linear->stops;
    p.radial = false;
    p.coords = {linear->start.x, linear->start.y, linear->end.x, linear->end.y};
    p.extend[0] = linear->extend.before;
    p.extend[1] = linear->extend.after;
  } else if (const auto* radial = std::get_if<text::RadialPaint>(&paint)) {
    stops = &radial->stops;
    p.radial = true;
    const double r = std::isfinite(radial->radius) && radial->radius >= 0 ? radial->radius : 0.0;
    const text::Point focal = radial->focal.value_or(radial->center);
    // The start circle has radius 0 at the focal point and the end circle is the outline of the
    // gradient, in the order a radial shading lists its Coords.
    p.coords = {focal.x, focal.y, 0.0, radial->center.x, radial->center.y, r};
    p.extend[0] = radial->extend.before;
    p.extend[1] = radial->extend.after;
  }
  if (stops == nullptr || stops->empty()) return;
  p.stops = normalize_stops(*stops);
  // One function per neighbouring pair of stops. With four stops and next_number at 20, the pairs
  // take 20 to 22, the pattern 23, the shading 24 and the stitching function 25.
  for (size_t i = 0; i + 1 < p.stops.size(); ++i) p.pair_functions.push_back(next_number++);
  p.pattern = next_number++;
  p.shading = next_number++;
  p.function = next_number++;
  p.name = str_cat({"P", std::to_string(resources.patterns.size())});
  p.page_index = std::get<0>(key);
  p.matrix = matrix;
  // Must come before the push_back, while the size is still the position of the new pattern.
  resources.pattern_index.emplace(key, resources.patterns.size());
  resources.patterns.push_back(std::move(p));
}

}  // namespace

float normalize_alpha(double alpha) {
  if (!std::isfinite(alpha)) return 1.0f;
  const float f = static_cast<float>(clamp_unit(alpha));
  // Negative zero compares equal to zero but has other bits, so without this it would get a second
  // state, sorted after all the others.
  return f == 0.0f ? 0.0f : f;
}

// For the non-negative floats that normalize_alpha returns, the order of the bits is the order of
// the values (0.25 is 0x3E800000, 0.5 is 0x3F000000), so a set of bits iterates in ascending
// alpha.
uint32_t float_bits(float value) { return std::bit_cast<uint32_t>(value); }

// Null means either that the alpha normalises to 1 and needs no state, or that it was not
// registered. The pointer goes into a vector, so it holds only until another state is added.
const AlphaState* GraphicsResources::alpha_state(double alpha) const {
  const float a = normalize_alpha(alpha);
  if (!(a < 1.0f)) return nullptr;
  const auto it = alpha_index.find(float_bits(a));
  return it == alpha_index.end() ? nullptr : &alpha_states[it->second];
}

const GradientPattern* GraphicsResources::pattern(uint32_t page, uint32_t ordinal, bool stroke) const {
  const auto it = pattern_index.find({page, ordinal, stroke});
  return it == pattern_index.end() ? nullptr : &patterns[it->second];
}

void add_alpha(double alpha, std::set<uint32_t>& set) {
  // The same normalisation as in alpha_state, so that a lookup finds the bits stored here.
  const float a = normalize_alpha(alpha);
  if (a < 1.0f) set.insert(float_bits(a));
}

void assign_alpha_states(const std::set<uint32_t>& alphas, ObjectNumber& next_number,
                         GraphicsResources& resources) {
  for (const uint32_t bits : alphas) {
    AlphaState s;
    s.name = str_cat({"GS", std::to_string(resources.alpha_states.size())});
    s.object = next_number++;
    s.alpha = std::bit_cast<float>(bits);
    resources.alpha_index.emplace(bits, resources.alpha_states.size());
    resources.alpha_states.push_back(std::move(s));
  }
}

void register_gradient_patterns(std::span<const PdfPage> pages, ObjectNumber& next_number,
                                GraphicsResources& resources, std::span<const PageSummary> summaries) {
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page < summaries.size() && !summaries[page].shapes) continue;
    // Flips the y axis, as PDF measures upwards from the bottom of the page: at height 800, y =
    // 100 becomes 700.
    const text::Transform base{1, 0, 0, -1, 0, pages[page].height};
    uint32_t ordinal = 0;
    walk_page_items_with_transform(pages[page].page_items(), text::Transform{},
                                   [&](const text::PageItem& item, const text::Transform& m) {
      if (!takes_ordinal(item)) return;
      // Counted before the type check: every item that takes an ordinal uses one up, shape or not.
      // Whoever looks up a pattern has to count the same way, or the keys no longer match.
      const uint32_t own = ordinal++;
      const auto* shape = std::get_if<text::Shape>(&item);
      if (shape == nullptr) return;
      const text::Transform matrix = text::compose(base, m);
      const auto page_index = static_cast<uint32_t>(page);
      // Fill goes before stroke, which fixes the order of names and object numbers; the flag in
      // the key keeps the two apart under one ordinal.
      if (shape->element.fill) {
        register_gradient(*shape->element.fill, matrix, {page_index, own, false}, next_number, resources);
      }
      if (shape->element.stroke) {
        register_gradient(shape->element.stroke->paint, matrix, {page_index, own, true}, next_number, resources);
      }
    });
  }
}

void write_alpha_states(ObjectWriter& w, const GraphicsResources& resources) {
  for (const AlphaState& s : resources.alpha_states) {
    w.begin_object(s.object);
    w.begin_dict();
    w.key("Type"); w.name("ExtGState");
    // CA applies to strokes and ca to fills; both are set, so one state serves either use.
    w.key("CA"); w.real(s.alpha);
    w.key("ca"); w.real(s.alpha);
    w.end_dict();
    w.end_object();
  }
}

// Writes each pattern as a chain of references: pattern to shading, shading to stitching function,
// and that to its pair functions. The numbers were fixed at registration, so the pair functions
// can be written last although theirs are the lowest.
void write_gradient_patterns(ObjectWriter& w, const GraphicsResources& resources) {
  for (const GradientPattern& p : resources.patterns) {
    w.begin_object(p.pattern);
    w.begin_dict();
    w.key("Type"); w.name("Pattern");
    w.key("PatternType"); w.integer(2);
    w.key("Shading"); w.ref(p.shading);
    w.key("Matrix");
    w.begin_array();
    for (const double v : {p.matrix.a, p.matrix.b, p.matrix.c, p.matrix.d, p.matrix.e, p.matrix.f}) w.real(v);
    w.end_array();
    w.end_dict();
    w.end_object();

    w.begin_object(p.shading);
    w.begin_dict();
    // The type has to agree with the length of Coords: six numbers for radial (3), four for axial
    // (2).
    w.key("ShadingType"); w.integer(p.radial ? 3 : 2);
    w.key("Coords");
    w.begin_array();
    for (const double v : p.coords) w.real(v);
    w.end_array();
    w.key("ColorSpace"); w.name("DeviceRGB");
    w.key("Domain"); w.begin_array(); w.integer(0); w.integer(1); w.end_array();
    w.key("Extend"); w.begin_array(); w.boolean(p.extend[0]); w.boolean(p.extend[1]); w.end_array();
    w.key("Function"); w.ref(p.function);
    w.end_dict();
    w.end_object();

    w.begin_object(p.function);
    w.begin_dict();
    w.key("FunctionType"); w.integer(3);
    w.key("Domain"); w.begin_array(); w.integer(0); w.integer(1); w.end_array();
    w.key("Functions");
    w.begin_array();
    for (const ObjectNumber f : p.pair_functions) w.ref(f);
    w.end_array();
    w.key("Bounds");
    w.begin_array();
    // Only the inner stops are bounds, one fewer than the functions: stops at 0, 0.2, 0.8 and 1
    // give 0.2 and 0.8.
    for (size_t i = 1; i + 1 < p.stops.size(); ++i) w.real(p.stops[i].offset);
    w.end_array();
    w.key("Encode");
    w.begin_array();
    // Each interval between bounds is mapped onto the full 0 to 1 input of its own pair function.
    for (size_t i = 0; i < p.pair_functions.size(); ++i) {
      w.integer(0);
      w.integer(1);
    }
    w.end_array();
    w.end_dict();
    w.end_object();

    for (size_t i = 0; i < p.pair_functions.size(); ++i) {
      const PatternStop& a = p.stops[i];
      const PatternStop& b = p.stops[i + 1];
      w.begin_object(p.pair_functions[i]);
      w.begin_dict();
      w.key("FunctionType"); w.integer(2);
      w.key("Domain"); w.begin_array(); w.integer(0); w.integer(1); w.end_array();
      w.key("C0"); w.begin_array(); w.real(a.r); w.real(a.g); w.real(a.b); w.end_array();
      w.key("C1"); w.begin_array(); w.real(b.r); w.real(b.g); w.real(b.b); w.end_array();
      // An exponent of 1 makes the blend from C0 to C1 linear.
      w.key("N"); w.integer(1);
      w.end_dict();
      w.end_object();
    }
  }
}

}  // namespace tavro::pdf::detail
