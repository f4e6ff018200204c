// Namespace URIs shared by the document-property parts.
#ifndef TAVRO_OXML_DOCPROPS_DOC_PROPS_NAMESPACES_H_
#define TAVRO_OXML_DOCPROPS_DOC_PROPS_NAMESPACES_H_

#include <string_view>

namespace tavro::oxml {

// The value types (vt:lpwstr, vt:vector, ...) of the extended and custom parts.
inline constexpr std::string_view kDocPropsVTypesNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DOCPROPS_DOC_PROPS_NAMESPACES_H_
