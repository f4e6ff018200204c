// The field table and the written root of the core properties part, shared by its
// reader (core_properties.cpp) and writer (core_properties_writer.cpp). Internal to
// src/oxml; tested through tests/cpp/oxml/docprops/core_properties_test.cpp.
#ifndef TAVRO_OXML_DOCPROPS_DETAIL_CORE_PROPERTY_FIELDS_H_
#define TAVRO_OXML_DOCPROPS_DETAIL_CORE_PROPERTY_FIELDS_H_

#include <array>
#include <string_view>
#include <utility>

#include "oxml/docprops/core_properties.h"

namespace tavro::oxml::detail {

struct CoreFieldInfo {
  std::string_view local;    // the local name the reader looks for
  std::string_view written;  // the qualified name the writer uses
  bool is_date;
};

inline constexpr std::array<CoreFieldInfo, kCorePropertyFieldCount> kCoreFields = {{
    {"title", "dc:title", false},
    {"subject", "dc:subject", false},
    {"creator", "dc:creator", false},
    {"keywords", "cp:keywords", false},
    {"description", "dc:description", false},
    {"lastModifiedBy", "cp:lastModifiedBy", false},
    {"created", "dcterms:created", true},
    {"modified", "dcterms:modified", true},
}};

// The root declarations the writer always writes, in order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCoreRootNamespaces = {{
    {"xmlns:cp", kCorePropertiesNamespace},
    {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
    {"xmlns:dcterms", "http://purl.org/dc/terms/"},
    {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
    {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
}};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_DOCPROPS_DETAIL_CORE_PROPERTY_FIELDS_H_
