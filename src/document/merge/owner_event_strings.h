// A canonical, prefix-independent rendering of one element as two lists of event
// strings, used to recognise the same element in two serializations of a part.
// Tested by tests/cpp/document/merge/owner_event_strings_test.cpp.
//
// `shape` records the element structure, canonical element and attribute names, and
// which kinds of character content occur; `content` adds attribute values and the
// character content. Neither depends on which prefixes were used or where namespaces
// were declared. Entries are built without quoting, so a ',' or ']' inside a value is
// not told apart from the separators.
//
//   start:{http://schemas.openxmlformats.org/wordprocessingml/2006/main}p:[]
//   end:{http://schemas.openxmlformats.org/wordprocessingml/2006/main}p
//
// Linear in the element's size, plus sorting each tag's attributes.
#ifndef TAVRO_DOCUMENT_MERGE_OWNER_EVENT_STRINGS_H_
#define TAVRO_DOCUMENT_MERGE_OWNER_EVENT_STRINGS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/merge/merge_error.h"
#include "document/merge/namespace_scope.h"

namespace tavro::document {

struct OwnerEventStrings {
  std::vector<std::string> shape;    // one entry per significant event
  std::vector<std::string> content;  // same length as shape
  friend bool operator==(const OwnerEventStrings&, const OwnerEventStrings&) = default;
};

// The event strings of `xml` (one element with its subtree), read under `scope` with
// `extra` appended to it (the later entry wins on lookup).
// Errors (Other): "invalid logical owner XML: {}" for a reader error, "invalid logical
// owner attribute: {}" for an attribute that cannot be read or unescaped, "invalid
// logical owner name: {}" for a name that is not UTF-8; the declaration readers'
// errors pass through.
[[nodiscard]] Result<OwnerEventStrings, MergeError> logical_owner_event_strings(
    std::string_view xml, const NamespaceScope& scope, const NamespaceScope& extra);

// Digests of the two lists of logical_owner_event_strings, as hash_event_list gives
// them, read without building a list: equal lists give equal digests, so unequal
// digests settle that two lists differ, and equal ones call for the lists themselves.
struct OwnerEventDigests {
  uint64_t shape_hash;
  uint64_t content_hash;
};

inline constexpr uint64_t kEmptyEventListHash = 1469598103934665603ull;

// One entry folded into the digest of the entries before it.
inline uint64_t fold_event_hash(uint64_t h, std::string_view entry) {
  return (h ^ std::hash<std::string_view>{}(entry)) * 1099511628211ull;
}

// The digest of one list.
uint64_t hash_event_list(const std::vector<std::string>& list);

// The digests of logical_owner_event_strings(xml, scope, extra). Same errors.
[[nodiscard]] Result<OwnerEventDigests, MergeError> logical_owner_event_digests(std::string_view xml,
                                                                               const NamespaceScope& scope,
                                                                               const NamespaceScope& extra);

// The `content` list of logical_owner_event_strings(xml, scope, {}), each entry
// written as its byte count, ':' and the entry, one after another: the marker of a
// prefix dependent. The shape list is not built. Same errors.
[[nodiscard]] Result<std::string, MergeError> logical_owner_content_marker(std::string_view xml,
                                                                          const NamespaceScope& scope);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MERGE_OWNER_EVENT_STRINGS_H_
