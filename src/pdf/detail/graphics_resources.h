// The shared graphics resources of a document: one ExtGState per distinct alpha below
// 1 (named "GS{}" in ascending alpha), and one shading pattern per gradient fill or
// stroke of a path (named "P{}" in registration order) with its axial or radial
// shading and a stitching function of one exponential function per pair of stops.
// Gradient colours are flattened onto white, so no soft mask is needed.
// Tested by tests/cpp/pdf/graphics_resources_test.cpp.
//
// A gradient's Extend entries are its extend flags; a radial one starts at its focal
// point, or at its centre when it has none.
#ifndef TAVRO_PDF_DETAIL_GRAPHICS_RESOURCES_H_
#define TAVRO_PDF_DETAIL_GRAPHICS_RESOURCES_H_

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "pdf/detail/object_writer.h"
#include "pdf/detail/page_summary.h"
#include "pdf/pdf_input.h"
#include "text/page_item.h"

namespace tavro::pdf::detail {

// A non-finite alpha counts as 1; others are clamped to [0, 1]; negative zero is zero.
float normalize_alpha(double alpha);
uint32_t float_bits(float value);

struct AlphaState {
  std::string name;
  ObjectNumber object = 0;
  float alpha = 0;
};

struct PatternStop {
  double r = 0, g = 0, b = 0;   // composited onto white
  double offset = 0;
};

struct GradientPattern {
  std::string name;
  std::vector<ObjectNumber> pair_functions;
  std::vector<PatternStop> stops;
  uint32_t page_index = 0;
  text::Transform matrix;
  bool radial = false;
  std::vector<double> coords;   // 4 (axial) or 6 (radial)
  ObjectNumber pattern = 0, shading = 0, function = 0;
  bool extend[2] = {true, true};
};

// (page index, item ordinal, is-stroke)
using PatternKey = std::tuple<uint32_t, uint32_t, bool>;

struct GraphicsResources {
  std::vector<AlphaState> alpha_states;          // ascending alpha
  std::map<uint32_t, size_t> alpha_index;        // float bits -> position
  std::vector<GradientPattern> patterns;         // registration order
  std::map<PatternKey, size_t> pattern_index;

  // The state of an alpha (normalised here), when one is registered.
  const AlphaState* alpha_state(double alpha) const;
  const GradientPattern* pattern(uint32_t page, uint32_t ordinal, bool stroke) const;
};

// Adds the alpha's float bits to the set when it normalises below 1. The alphas of a
// page (PageSummary) are those of text colours (non-empty text only), line and
// rectangle colours, the solid fill and stroke of paths, the opacity of transformed
// groups.
void add_alpha(double alpha, std::set<uint32_t>& set);

// One state per alpha of the set, in ascending order, numbered from `next_number`.
void assign_alpha_states(const std::set<uint32_t>& alphas, ObjectNumber& next_number,
                         GraphicsResources& resources);

// The gradient paints of every page's paths, pages in order, keyed by item ordinal.
// With `summaries` (one per page), the pages whose summary shows no shape are not walked.
void register_gradient_patterns(std::span<const PdfPage> pages, ObjectNumber& next_number,
                                GraphicsResources& resources, std::span<const PageSummary> summaries = {});

void write_alpha_states(ObjectWriter& w, const GraphicsResources& resources);
void write_gradient_patterns(ObjectWriter& w, const GraphicsResources& resources);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_GRAPHICS_RESOURCES_H_
