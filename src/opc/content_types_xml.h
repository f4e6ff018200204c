// Reading and writing [Content_Types].xml.
// Tested by tests/cpp/opc/content_types_xml_test.cpp.
//
// The reader takes every Default and Override element of the content-types
// namespace wherever it stands; the writer emits the declaration, the Types root
// with its xmlns, the defaults and then the overrides in byte-wise order of their
// stored keys, each an indented empty tag, no final line break. Linear in the input
// (the writer: n log n for the sort, which the sorted maps already give).
#ifndef TAVRO_OPC_CONTENT_TYPES_XML_H_
#define TAVRO_OPC_CONTENT_TYPES_XML_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "opc/content_types.h"
#include "opc/opc_error.h"

namespace tavro::opc {

inline constexpr std::string_view kContentTypesNamespace =
    "http://schemas.openxmlformats.org/package/2006/content-types";

// Fails with Xml (input the XML reader rejects, a value that does not decode),
// XmlAttr (a repeated or malformed attribute on a Default or Override) and
// InvalidContentTypes (key or ContentType missing; two keys of one kind equal
// ignoring ASCII case).
[[nodiscard]] Result<ContentTypes, OpcError> read_content_types_xml(std::string_view bytes);

// Fails with InvalidContentTypes, writing nothing, when two keys of one map are
// equal ignoring ASCII case.
[[nodiscard]] Result<std::string, OpcError> write_content_types_xml(const ContentTypes& types);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_CONTENT_TYPES_XML_H_
