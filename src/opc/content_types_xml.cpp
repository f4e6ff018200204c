// Tested by tests/cpp/opc/content_types_xml_test.cpp.
#include "opc/content_types_xml.h"

#include <unordered_set>

#include "core/ascii.h"
#include "opc/detail/named_attributes.h"
#include "opc/detail/seen_keys.h"
#include "opc/detail/skip_element.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::opc {

namespace {

struct KindState {
  ContentTypeMap* map;
  std::unordered_set<std::string> lower_keys;  // past detail::kKeysComparedOneByOne keys
};

// One Default or Override element; any other name in the namespace is passed over.
// Returns whether the element was an entry.
Result<bool, OpcError> read_content_type_entry(const xml::Event& tag, std::string_view local,
                                               KindState& defaults, KindState& overrides) {
  std::string_view key_attr;
  KindState* kind = nullptr;
  if (local == "Default") {
    key_attr = "Extension";
    kind = &defaults;
  } else if (local == "Override") {
    key_attr = "PartName";
    kind = &overrides;
  } else {
    return false;
  }
  std::optional<std::string> key, type;
  TAVRO_TRY(detail::read_named_attributes(tag, {{key_attr, &key}, {"ContentType", &type}}));
  if (!key || !type) return Err(OpcError::invalid_content_types());
  const auto key_of = [](const ContentTypeMap::value_type& entry) -> std::string_view { return entry.first; };
  if (!detail::key_is_new(*kind->map, key_of, equals_ignore_ascii_case, ascii_lowercase, kind->lower_keys, *key))
    return Err(OpcError::invalid_content_types());
  kind->map->insert_or_assign(std::move(*key), std::move(*type));
  return true;
}

}  // namespace

Result<ContentTypes, OpcError> read_content_types_xml(std::string_view bytes) {
  ContentTypes types;
  KindState defaults{&types.defaults, {}};
  KindState overrides{&types.overrides, {}};
  // Entries' children are skipped; every other element, the root included, is
  // descended into.
  TAVRO_TRY(detail::for_each_entry_element(
      bytes, kContentTypesNamespace, [&](const xml::Event& tag, std::string_view local) {
        return read_content_type_entry(tag, local, defaults, overrides);
      }));
  return types;
}

Result<std::string, OpcError> write_content_types_xml(const ContentTypes& types) {
  TAVRO_TRY(validate_content_type_keys(types.defaults));
  TAVRO_TRY(validate_content_type_keys(types.overrides));
  std::string out;
  xml::Writer w(out, xml::Indent{' ', 2});
  w.declaration();
  w.start("Types", {{"xmlns", kContentTypesNamespace}});
  // The maps are sorted byte-wise by stored key.
  for (const auto& [ext, type] : types.defaults) w.empty("Default", {{"Extension", ext}, {"ContentType", type}});
  for (const auto& [part, type] : types.overrides) w.empty("Override", {{"PartName", part}, {"ContentType", type}});
  w.end("Types");
  return out;
}

}  // namespace tavro::opc
