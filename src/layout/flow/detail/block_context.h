// What laying out one block of a pass needs: the input, the image lookup, the fonts,
// the run's paragraph registry, its diagnostics and its source numbering.
#ifndef TAVRO_LAYOUT_FLOW_DETAIL_BLOCK_CONTEXT_H_
#define TAVRO_LAYOUT_FLOW_DETAIL_BLOCK_CONTEXT_H_

#include <string>
#include <vector>

#include "layout/flow/source_table.h"
#include "layout/input/layout_input.h"
#include "layout/paragraph/layout_paragraph.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "text/font/font_context.h"

namespace tavro::layout::detail {

struct BlockContext {
  const LayoutInput& input;
  const ObjectLookup& objects;
  text::FontContext& fonts;
  ParagraphLayoutRegistry& registry;
  std::vector<std::string>& diagnostics;
  const SourceTable& sources;
};

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_FLOW_DETAIL_BLOCK_CONTEXT_H_
