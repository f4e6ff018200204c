// Walking the flat entry lists of the package's XML parts ([Content_Types].xml, the
// relationships parts) in the namespace-resolving reader: the readers take an entry's
// attributes and ignore its content.
// Tested through tests/cpp/opc/relationships_xml_test.cpp and content_types_xml_test.cpp.
#ifndef TAVRO_OPC_DETAIL_SKIP_ELEMENT_H_
#define TAVRO_OPC_DETAIL_SKIP_ELEMENT_H_

#include <cstddef>
#include <string_view>
#include <utility>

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

// Offers every start or empty-element tag of `bytes` whose element is in `ns` to
// `on_element(tag, local_name)`, which returns Result<bool, OpcError>: true for an
// entry, whose children are then skipped; any other element, the root included, is
// descended into. Other elements and events are passed over.
// Errors: those of `on_element`; reader errors as Xml (XmlAttr for a malformed
// attribute, which the reader finds while applying namespace declarations).
template <typename OnElement>
[[nodiscard]] Result<void, OpcError> for_each_entry_element(std::string_view bytes, std::string_view ns,
                                                            OnElement&& on_element) {
  xml::NsReader r(bytes);
  for (;;) {
    auto ev = r.next();
    if (!ev) return Err(OpcError(std::move(ev).error()));
    if (ev->is_eof()) return Ok{};
    if (!ev->is_tag()) continue;
    const xml::ResolvedName name = r.resolve_element(ev->name);
    if (!name.ns.is(ns)) continue;
    TAVRO_ASSIGN_OR_RETURN(const bool entry, on_element(*ev, name.local));
    if (entry && ev->is_start()) TAVRO_TRY(skip_element(r));
  }
}

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_SKIP_ELEMENT_H_
