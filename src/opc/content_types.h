// ContentTypes: the media types of the parts, by default per extension and by
// override per part name, with the lookups and edits the document layer performs.
// Reading and writing [Content_Types].xml is in opc/content_types_xml.h.
// Tested by tests/cpp/opc/content_types_test.cpp.
//
// Keys are stored as read or set and compared ignoring ASCII case; where several
// stored keys match, the byte-wise smallest wins. Lookups scan the map (linear).
#ifndef TAVRO_OPC_CONTENT_TYPES_H_
#define TAVRO_OPC_CONTENT_TYPES_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "opc/opc_error.h"

namespace tavro::opc {

struct Package;

// Sorted by stored key, byte-wise.
using ContentTypeMap = std::map<std::string, std::string, std::less<>>;

struct ContentTypes {
  ContentTypeMap defaults;   // extension (no dot, as written) -> content type
  ContentTypeMap overrides;  // part name (as written) -> content type
  friend bool operator==(const ContentTypes&, const ContentTypes&) = default;
};

struct ContentTypeEntry {
  std::string_view key;           // the stored key
  std::string_view content_type;  // views into the map: valid until it changes
};

// Fails with InvalidContentTypes when two keys are equal ignoring ASCII case.
[[nodiscard]] Result<void, OpcError> validate_content_type_keys(const ContentTypeMap& map);

// The entry whose key equals `key` ignoring ASCII case (smallest stored key on a tie).
std::optional<ContentTypeEntry> find_content_type_entry_ignore_case(const ContentTypeMap& map,
                                                                    std::string_view key);

// The content type of a part: its override, or else the default of its extension (the
// text after the last "." of the name's last segment); nothing when neither is there.
// Whether the part exists is not checked.
std::optional<ContentTypeEntry> find_part_content_type(const ContentTypes& types, std::string_view part_name);

// Sets the override of `part_name`: the smallest matching stored key keeps its name
// and takes the type, other matching keys go; with no match the name is added as passed.
void set_override_content_type(ContentTypes& types, std::string_view part_name, std::string content_type);

// Removes every override matching `part_name` and returns the type of the smallest.
std::optional<std::string> remove_override_content_type(ContentTypes& types, std::string_view part_name);

// Same size and every key of `a` in `b` (exact bytes) with an equal value.
bool content_type_map_equals(const ContentTypeMap& a, const ContentTypeMap& b);

// Why check_part_content_type failed. The document layer reports the text as the
// message of its "inventory embedded content" failure.
struct ContentTypeCheckError {
  std::string part_name;
  std::string label;                 // the part's role, for the message
  std::string expected;
  std::optional<std::string> found;  // absent: the part has no content type at all
  friend bool operator==(const ContentTypeCheckError&, const ContentTypeCheckError&) = default;
};

// "{part}: {label} has no content type, expected {expected}" or
// "{part}: {label} has content type {found}, expected {expected}".
std::string error_text(const ContentTypeCheckError& e);

// Succeeds when the part's content type (find_part_content_type) is exactly `expected`.
[[nodiscard]] Result<void, ContentTypeCheckError> check_part_content_type(const Package& package,
                                                                          std::string_view part_name,
                                                                          std::string_view expected,
                                                                          std::string_view label);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_CONTENT_TYPES_H_
