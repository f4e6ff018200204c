// Tested by tests/cpp/oxml/docprops/app_properties_test.cpp.
//
// Replays `child_order`, then appends the fields that had no place.
#include "oxml/docprops/app_properties_writer.h"

#include <bitset>

#include "oxml/common/detail/written_scope.h"
#include "oxml/docprops/detail/app_property_fields.h"

namespace tavro::oxml {

using detail::app_field_info;
using detail::AppFieldType;
using detail::bool_field;
using detail::integer_field;
using detail::kAppWrittenRoot;
using detail::text_field;

// The spelling is normalized: a value read as "1" goes out as "true".
void write_app_bool_element(xml::Writer& writer, std::string_view name, std::optional<bool> value) {
  if (!value) return;
  writer.start(name);
  writer.text(*value ? "true" : "false");
  writer.end(name);
}

// Presence decides, not the value: zero pages are written as "0", and an empty text still gives a
// start and an end tag.
void write_app_property_element(xml::Writer& writer, const AppProperties& props,
                                AppPropertyField field) {
  const AppProperties& p = props;
  const std::string_view name = app_field_info(field).element;
  switch (app_field_info(field).type) {
    case AppFieldType::Text:
      if (const auto& v = *text_field(p, field)) {
        writer.start(name);
        writer.text(*v);
        writer.end(name);
      }
      return;
    case AppFieldType::Integer:
      if (const auto& v = *integer_field(p, field)) {
        writer.start(name);
        writer.text(std::to_string(*v));
        writer.end(name);
      }
      return;
    case AppFieldType::Boolean:
      write_app_bool_element(writer, name, *bool_field(p, field));
      return;
  }
}

std::string write_app_properties_part(const AppProperties& props) {
  // A writer of its own string gathers the part in its buffer and hands it over whole:
  // one allocation, where a caller's string grew by doubling at each call.
  xml::Writer w(xml::Indent{});
  detail::write_root_start(w, "Properties", kAppWrittenRoot, props.root_namespaces);

  // Shared by the replay and the final loop, so that a field is written in one of them only.
  std::bitset<kAppPropertyFieldCount> written;
  for (const AppChildEntry& entry : props.child_order) {
    if (entry.kind == AppChildEntry::Kind::Retained) {
      // The order and the fragments are separate public vectors that a caller can change
      // independently, so the index is checked before use.
      if (entry.retained_index < props.retained_children.size())
        w.append_raw(props.retained_children[entry.retained_index]);
      continue;
    }
    const size_t n = static_cast<size_t>(entry.field);
    // The range test must come first, as indexing a bitset past its size is undefined.
    if (n >= kAppPropertyFieldCount || written[n]) continue;
    // Marked even if the field is now empty; write_app_property_element then writes nothing.
    written[n] = true;
    write_app_property_element(w, props, entry.field);
  }
  // Picks up fields set after reading: with Pages and Template replayed and a manager added,
  // Manager follows them although its number is lower than that of Pages.
  for (size_t n = 0; n < kAppPropertyFieldCount; ++n)
    if (!written[n]) write_app_property_element(w, props, static_cast<AppPropertyField>(n));
  w.end("Properties");
  return w.take();
}

}  // namespace tavro::oxml
