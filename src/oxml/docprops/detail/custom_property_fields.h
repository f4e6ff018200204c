// The written root of the custom properties part, shared by its reader
// (custom_properties.cpp, which completes retained values against it) and writer
// (custom_properties_writer.cpp). Internal to src/oxml; tested through
// tests/cpp/oxml/docprops/custom_properties_test.cpp.
#ifndef TAVRO_OXML_DOCPROPS_DETAIL_CUSTOM_PROPERTY_FIELDS_H_
#define TAVRO_OXML_DOCPROPS_DETAIL_CUSTOM_PROPERTY_FIELDS_H_

#include <array>
#include <string_view>
#include <utility>

#include "oxml/docprops/custom_properties.h"
#include "oxml/docprops/doc_props_namespaces.h"

namespace tavro::oxml::detail {

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kCustomWrittenRoot = {{
    {"xmlns", kCustomPropertiesNamespace},
    {"xmlns:vt", kDocPropsVTypesNamespace},
}};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_DOCPROPS_DETAIL_CUSTOM_PROPERTY_FIELDS_H_
