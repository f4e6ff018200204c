// Tested by tests/cpp/document/field/sequence_field_test.cpp.
#include "document/field/detail/effective_paragraph_properties.h"

#include <optional>
#include <string>

#include "document/edit/block_navigation.h"
#include "oxml/body/paragraph_helpers.h"

namespace tavro::document::detail {

// Builds the result in two layers: the properties resolved for the paragraph's style, or for no
// style id when it has none, come first, and its own are copied over them, so direct settings win
// over the style.
oxml::CT_PPr effective_paragraph_properties(const oxml::CT_P& paragraph, const oxml::CT_Styles& styles) {
  const oxml::CT_PPr* own = paragraph.properties ? &*paragraph.properties : nullptr;
  oxml::CT_PPr effective = resolve_style_paragraph_properties(
      own != nullptr ? own->style_id : std::optional<std::string>{}, styles);
  if (own != nullptr) oxml::copy_modeled_paragraph_properties(effective, *own);
  return effective;
}

}  // namespace tavro::document::detail
