// Skipping the children of an element in the namespace-resolving reader, for the
// package's XML readers that take an element's attributes and ignore its content.
// Tested through tests/cpp/opc/relationships_xml_test.cpp and content_types_xml_test.cpp.
#ifndef TAVRO_OPC_DETAIL_SKIP_ELEMENT_H_
#define TAVRO_OPC_DETAIL_SKIP_ELEMENT_H_

#include <cstddef>

#include "core/result.h"
#include "opc/opc_error.h"
#include "xml/ns_reader.h"

namespace tavro::opc::detail {

// Reads up to the end tag of the start tag just read (the reader checks the names),
// or to the end of input. Reader errors pass on as Xml (XmlAttr for attributes).
[[nodiscard]] inline Result<void, OpcError> skip_element(xml::NsReader& r) {
  for (size_t depth = 1; depth > 0;) {
    auto ev = r.next();
    if (!ev) return Err(OpcError(std::move(ev).error()));
    if (ev->is_eof()) break;
    if (ev->is_start()) ++depth;
    if (ev->is_end()) --depth;
  }
  return Ok{};
}

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_SKIP_ELEMENT_H_
