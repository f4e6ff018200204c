// StyleCache: the style chains a layout run has already resolved, so that the
// paragraphs of one style resolve it once. Entries are merged chains (the root's
// properties first, the style's own last, over an empty set), which compose with the
// defaults and a table's base properties exactly as the chain itself would, since
// laying one set over another is associative. Valid for the styles part it was filled
// from; layout/paragraph/style_resolution.h empties it when handed another.
#ifndef TAVRO_LAYOUT_PARAGRAPH_DETAIL_STYLE_CACHE_H_
#define TAVRO_LAYOUT_PARAGRAPH_DETAIL_STYLE_CACHE_H_

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "oxml/styles/styles.h"

namespace tavro::layout::detail {

struct StyleCache {
  const oxml::CT_Styles* styles = nullptr;  // the part the entries come from
  std::optional<const oxml::CT_Style*> default_paragraph_style;  // looked up once
  std::unordered_map<std::string, std::shared_ptr<const oxml::CT_PPr>> paragraph_chains;
  std::unordered_map<std::string, std::shared_ptr<const oxml::CT_RPr>> paragraph_run_chains;
  std::unordered_map<std::string, std::shared_ptr<const oxml::CT_RPr>> character_chains;  // by run style id
  // Whole style resolutions of runs, by paragraph style and run style.
  std::unordered_map<std::string, std::shared_ptr<const oxml::CT_RPr>> run_styles;

  // Empties the cache unless it was filled from `part`.
  void bind(const oxml::CT_Styles& part) {
    if (styles == &part) return;
    *this = StyleCache{};
    styles = &part;
  }
};

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_PARAGRAPH_DETAIL_STYLE_CACHE_H_
