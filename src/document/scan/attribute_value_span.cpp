// Tested by tests/cpp/document/scan/attribute_value_span_test.cpp.
#include "document/scan/attribute_value_span.h"

#include "oxml/field/identity_attributes.h"

namespace tavro::document {

// The identity-attribute rewrite of the model layer locates its values by the same
// rule; one implementation serves both.
std::optional<ValueSpan> find_attribute_value_span(std::string_view tag_text, std::string_view qualified_name) {
  const auto range = oxml::locate_attribute_value(tag_text, qualified_name);
  if (!range) return std::nullopt;
  return ValueSpan{range->first, range->second};
}

}  // namespace tavro::document
