// Tested by tests/cpp/opc/content_types_xml_test.cpp.
//
// Most content types are of the plain shape of detail/plain_entry_list.h and are read
// there; the namespace-resolving reader takes every other, and gives those the same.
#include "opc/content_types_xml.h"

#include <unordered_set>

#include "core/ascii.h"
#include "opc/detail/named_attributes.h"
#include "opc/detail/plain_entry_list.h"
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

// The entries of both kinds, with the attribute that holds each kind's key.
struct EntryKinds {
  KindState defaults;
  KindState overrides;

  explicit EntryKinds(ContentTypes& types) : defaults{&types.defaults, {}}, overrides{&types.overrides, {}} {}

  // The kind of the element of this local name, nullptr when it is no entry.
  KindState* of(std::string_view local, std::string_view& key_attr) {
    if (local == "Default") {
      key_attr = kExtension;
      return &defaults;
    }
    if (local == "Override") {
      key_attr = kPartName;
      return &overrides;
    }
    return nullptr;
  }

  static constexpr std::string_view kExtension = "Extension";
  static constexpr std::string_view kPartName = "PartName";
};

// Whether `key` matches no key of its kind so far, ignoring ASCII case.
bool key_is_new(KindState& kind, std::string_view key) {
  const auto key_of = [](const ContentTypeMap::value_type& entry) -> std::string_view { return entry.first; };
  return detail::key_is_new(*kind.map, key_of, equals_ignore_ascii_case, ascii_lowercase, kind.lower_keys, key);
}

// One Default or Override element; any other name in the namespace is passed over.
// Returns whether the element was an entry.
Result<bool, OpcError> read_content_type_entry(const xml::Event& tag, std::string_view local, EntryKinds& kinds) {
  std::string_view key_attr;
  KindState* const kind = kinds.of(local, key_attr);
  if (kind == nullptr) return false;
  std::optional<std::string> key, type;
  TAVRO_TRY(detail::read_named_attributes(tag, {{key_attr, &key}, {"ContentType", &type}}));
  if (!key || !type) return Err(OpcError::invalid_content_types());
  if (!key_is_new(*kind, *key)) return Err(OpcError::invalid_content_types());
  kind->map->insert_or_assign(std::move(*key), std::move(*type));
  return true;
}

}  // namespace

Result<ContentTypes, OpcError> detail::read_namespaced_content_types_xml(std::string_view bytes) {
  ContentTypes types;
  EntryKinds kinds(types);
  // Entries' children are skipped; every other element, the root included, is
  // descended into.
  TAVRO_TRY(detail::for_each_entry_element(
      bytes, kContentTypesNamespace,
      [&](const xml::Event& tag, std::string_view local) { return read_content_type_entry(tag, local, kinds); }));
  return types;
}

std::optional<ContentTypes> detail::read_plain_content_types_xml(std::string_view bytes) {
  ContentTypes types;
  EntryKinds kinds(types);
  const auto take = [&](const detail::PlainEntry& entry) {
    std::string_view key_attr;
    KindState* const kind = kinds.of(entry.name, key_attr);
    if (kind == nullptr) return false;
    const std::optional<std::string_view>& key = entry.values[key_attr == EntryKinds::kExtension ? 0 : 1];
    const std::optional<std::string_view>& type = entry.values[2];
    // What the general reader refuses, or passes over, is left to it.
    if (!key || !type || !key_is_new(*kind, *key)) return false;
    kind->map->emplace(std::string(*key), std::string(*type));
    return true;
  };
  if (!detail::for_each_plain_entry(bytes, "Types", kContentTypesNamespace,
                                    {EntryKinds::kExtension, EntryKinds::kPartName, "ContentType"}, take))
    return std::nullopt;
  return types;
}

Result<ContentTypes, OpcError> read_content_types_xml(std::string_view bytes) {
  if (std::optional<ContentTypes> plain = detail::read_plain_content_types_xml(bytes)) return std::move(*plain);
  return detail::read_namespaced_content_types_xml(bytes);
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
