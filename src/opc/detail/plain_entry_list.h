// The plain shape of the package's entry lists ([Content_Types].xml, the relationship
// parts), read without the namespace-resolving reader. Nearly every producer writes
// them one way: an XML declaration of a usual form or none, the root with the list's
// namespace as its only attribute, and then empty-element tags whose attribute values
// need no decoding, with whitespace between. Such bytes are read here in one pass over
// them; any byte outside that shape ends the pass, and the caller then reads the whole
// part with the general reader, which gives these bytes the same result. So the plain
// reading never fails: every error is the general reader's.
// Internal to src/opc; tested by tests/cpp/opc/plain_entry_list_test.cpp.
#ifndef TAVRO_OPC_DETAIL_PLAIN_ENTRY_LIST_H_
#define TAVRO_OPC_DETAIL_PLAIN_ENTRY_LIST_H_

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "opc/content_types.h"
#include "opc/opc_error.h"
#include "opc/relationship_set.h"

namespace tavro::opc::detail {

// The attributes an entry tag may hold in the plain shape: those the list's reader
// takes, each at most once.
inline constexpr size_t kMaxPlainAttributes = 4;

// One entry tag of the plain shape. Views into the bytes read.
struct PlainEntry {
  std::string_view name;  // the element's name: ASCII letters
  // The values as written, which in the plain shape are their decoded values too, by
  // the index of their name in the names the list allows.
  std::array<std::optional<std::string_view>, kMaxPlainAttributes> values;
};

// The reading of the plain shape over the bytes of one part.
class PlainEntryScan {
 public:
  explicit PlainEntryScan(std::string_view bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  // The declaration (when there is one), the root start tag `root` with the one
  // attribute xmlns="`ns`"; false when they are not plain. `empty` is set when the root
  // tag is an empty-element tag and so the list has no entries.
  bool read_root(std::string_view root, std::string_view ns, bool& empty);

  // The next entry tag into `entry`, whose attributes may have the `names` (at most
  // kMaxPlainAttributes); std::nullopt when the bytes are not plain from here on, false
  // when the root's end tag (and whitespace only) ends them.
  std::optional<bool> next(std::string_view root, std::initializer_list<std::string_view> names, PlainEntry& entry);

 private:
  const char* at_;  // the next byte to read
  const char* end_;
};

// Offers each entry tag of `bytes` (of the list whose root is `root` in namespace `ns`,
// whose entries' attributes may have the `names`) to `on_entry(const PlainEntry&)`,
// which returns false for an entry the general reader is to decide. Returns whether all
// of `bytes` is plain and every entry was taken; when not, what the entries offered so
// far made is to be dropped.
template <class OnEntry>
[[nodiscard]] bool for_each_plain_entry(std::string_view bytes, std::string_view root, std::string_view ns,
                                        std::initializer_list<std::string_view> names, OnEntry&& on_entry) {
  PlainEntryScan scan(bytes);
  bool empty = false;
  if (!scan.read_root(root, ns, empty)) return false;
  PlainEntry entry;
  while (!empty) {
    const std::optional<bool> more = scan.next(root, names, entry);
    if (!more) return false;
    if (!*more) return true;
    if (!on_entry(static_cast<const PlainEntry&>(entry))) return false;
  }
  return true;
}

// The plain reading of a relationship part or of the content types: what the general
// reader gives, or std::nullopt when the bytes are not of the plain shape.
std::optional<RelationshipSet> read_plain_relationships_xml(std::string_view bytes);
std::optional<ContentTypes> read_plain_content_types_xml(std::string_view bytes);

// The general readers alone, which read_relationships_xml and read_content_types_xml
// use for the bytes the plain reading leaves; tests hold the two readings to the same
// results.
[[nodiscard]] Result<RelationshipSet, OpcError> read_namespaced_relationships_xml(std::string_view bytes);
[[nodiscard]] Result<ContentTypes, OpcError> read_namespaced_content_types_xml(std::string_view bytes);

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_PLAIN_ENTRY_LIST_H_
