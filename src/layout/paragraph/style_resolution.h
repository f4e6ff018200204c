// Style resolution for paragraph layout: the effective paragraph properties of a
// paragraph and the effective run properties of a run, from the document defaults,
// the style chains (w:basedOn), a numbering level and the direct formatting. Every
// property of a result is either set or absent; layout reads nothing else.
// Tested by tests/cpp/layout/paragraph/style_resolution_test.cpp.
//
//   CT_PPr ppr = resolve_paragraph_properties(paragraph, input, nullptr, &registry.styles);
//   CT_RPr rpr = resolve_run_style_properties(ppr_style, run_style, input.styles);
//   oxml::overlay_run_properties(rpr, run_own_properties);
//
// Style ids are compared byte for byte and the first style with an id wins. A chain
// visits each style once, so a basedOn cycle ends. Each resolution is linear in the
// chain length times the number of styles, once per style when a cache is given.
#ifndef TAVRO_LAYOUT_PARAGRAPH_STYLE_RESOLUTION_H_
#define TAVRO_LAYOUT_PARAGRAPH_STYLE_RESOLUTION_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/input/layout_input.h"
#include "layout/paragraph/detail/style_cache.h"
#include "oxml/body/paragraph.h"
#include "oxml/numbering/numbering.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "oxml/styles/styles.h"

namespace tavro::layout {

// The style with `style_id`, then its basedOn parent, and so on; ends at a missing id
// or at a style met before.
std::vector<const oxml::CT_Style*> collect_style_based_on_chain(std::string_view style_id,
                                                               const oxml::CT_Styles& styles);

// The first style of kind paragraph with the default flag, or nullptr.
const oxml::CT_Style* default_paragraph_style(const oxml::CT_Styles& styles);

// Document defaults, then `base` (a table cell's), then the chain of the paragraph
// style (the default paragraph style when `style_id` is absent), root first.
oxml::CT_PPr resolve_style_chain_properties(const std::optional<std::string>& style_id,
                                            const oxml::CT_Styles& styles, const oxml::CT_PPr* base,
                                            detail::StyleCache* cache = nullptr);

// One more level over a resolved set (the numbering level's, then the paragraph's
// own): what `source` sets replaces `target`'s value, lists and records whole. The
// style id, outline level, autospacing switches and mark run properties stay.
void merge_paragraph_properties(oxml::CT_PPr& target, const oxml::CT_PPr& source);

// The run properties that styles give a run: document defaults, the paragraph style's
// chain, then the character style's chain (a paragraph style named as a run style
// goes through its linked character style). The run's own properties come after.
oxml::CT_RPr resolve_run_style_properties(const std::optional<std::string>& paragraph_style_id,
                                          const std::optional<std::string>& character_style_id,
                                          const oxml::CT_Styles& styles, detail::StyleCache* cache = nullptr);

// The same as `cache` keeps them, shared: for a caller that only reads them, without
// a copy. Valid while the cache holds it or the pointer is kept.
std::shared_ptr<const oxml::CT_RPr> shared_run_style_properties(const std::optional<std::string>& paragraph_style_id,
                                                                const std::optional<std::string>& character_style_id,
                                                                const oxml::CT_Styles& styles,
                                                                detail::StyleCache& cache);

// The level of numbering instance `num_id` that a paragraph at `ilvl` uses: the
// instance's override when it carries a level definition, else the abstract
// numbering's level; nullptr when the instance, its abstract numbering or the level
// does not exist.
const oxml::CT_Lvl* effective_numbering_level(const oxml::CT_Numbering& numbering, std::uint32_t num_id,
                                              std::uint32_t ilvl);

// The paragraph's effective properties: the style chain over `base`, then the
// numbering level's paragraph properties (when a numbering part exists and a
// non-zero instance is named, the paragraph's own numPr first), then the paragraph's
// own properties.
oxml::CT_PPr resolve_paragraph_properties(const oxml::CT_P& paragraph, const LayoutInput& input,
                                          const oxml::CT_PPr* base, detail::StyleCache* cache = nullptr);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_STYLE_RESOLUTION_H_
