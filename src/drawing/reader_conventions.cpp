// Tested by tests/cpp/drawing/reader_conventions_test.cpp.
#include "drawing/reader_conventions.h"

#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/unescape.h"

namespace tavro::drawing {

Result<void, xml::OxmlError> check_fixed_drawingml_prefix(std::string_view raw_tag) {
  xml::Attributes attrs(raw_tag, 0, /*check_duplicates=*/false);
  return xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<void, xml::OxmlError> {
        if (a.name != "xmlns:a") return Ok{};
        TAVRO_TRY(validate_utf8(a.value));
        auto value = xml::normalize_attribute_value(a.value);
        if (!value) return Err(xml::OxmlError::xml(std::move(value).error()));
        if (*value != kDrawingMlNamespace)
          return Err(xml::OxmlError::invalid_value(std::string(kConflictingDrawingMlPrefix)));
        return Ok{};
      },
      xml::OxmlError::xml_attr);
}

std::string element_local_name(std::string_view qname) { return utf8_lossy(xml::local_name(qname)); }

}  // namespace tavro::drawing
