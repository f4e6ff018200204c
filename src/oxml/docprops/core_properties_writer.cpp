// Tested by tests/cpp/oxml/docprops/core_properties_test.cpp.
//
// Replays `child_order`, then appends the values that had no place.
#include "oxml/docprops/core_properties_writer.h"

#include <bitset>

#include "oxml/common/detail/written_scope.h"
#include "oxml/docprops/detail/core_property_fields.h"

namespace tavro::oxml {

using detail::CoreFieldInfo;
using detail::kCoreFields;
using detail::kCoreRootNamespaces;

void write_core_text_element(xml::Writer& writer, std::string_view name,
                             const std::optional<std::string>& text) {
  if (!text) return;
  writer.start(name);
  writer.text(*text);
  writer.end(name);
}

void write_core_date_element(xml::Writer& writer, std::string_view name,
                             const std::optional<std::string>& text) {
  if (!text) return;
  writer.start(name, {{"xsi:type", "dcterms:W3CDTF"}});
  writer.text(*text);
  writer.end(name);
}

std::string write_core_properties_part(const CoreProperties& props) {
  // A writer of its own string gathers the part in its buffer and hands it over whole:
  // one allocation, where a caller's string grew by doubling at each call.
  xml::Writer w(xml::Indent{' ', 2});
  detail::write_root_start(w, "cp:coreProperties", kCoreRootNamespaces, props.root_namespaces);

  std::bitset<kCorePropertyFieldCount> written;
  auto write_field = [&](CorePropertyField f, bool from_source) {
    const CoreFieldInfo& info = kCoreFields[static_cast<size_t>(f)];
    const std::optional<std::string>& v = props.value(f);
    // An element that stood in the source without a value is written back empty, so
    // that reading the result gives the same record and the element is not lost.
    static const std::optional<std::string> kEmpty = std::string();
    const std::optional<std::string>& text = v || !from_source ? v : kEmpty;
    if (info.is_date)
      write_core_date_element(w, info.written, text);
    else
      write_core_text_element(w, info.written, text);
  };
  for (const CoreChildEntry& entry : props.child_order) {
    if (entry.kind == CoreChildEntry::Kind::Retained) {
      if (entry.retained_index < props.retained_children.size()) {
        w.new_line();
        w.append_raw(props.retained_children[entry.retained_index]);
      }
      continue;
    }
    const size_t n = static_cast<size_t>(entry.field);
    if (n >= kCorePropertyFieldCount || written[n]) continue;
    written[n] = true;
    write_field(entry.field, /*from_source=*/true);
  }
  for (size_t n = 0; n < kCorePropertyFieldCount; ++n)
    if (!written[n]) write_field(static_cast<CorePropertyField>(n), /*from_source=*/false);
  w.end("cp:coreProperties");
  return w.take();
}

}  // namespace tavro::oxml
