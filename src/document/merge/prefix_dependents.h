// Prefix dependents of a namespace owner: the elements inside a paragraph, run, cell,
// content control, table or hyperlink that rely on the owner's own namespace
// declarations, and the pairing of two such lists. Tested by
// tests/cpp/document/merge/prefix_dependents_test.cpp.
//
// The writer of the main part re-creates the owners and the Word elements it models,
// and copies retained XML verbatim. A dependent is an element that needs an owner's
// declaration for its own name or attribute names and that the writer does not
// re-create in the WordprocessingML namespace. Each is identified by its marker: a
// canonical rendering of its whole XML (dependent_marker), so that the same element
// re-created by the writer, with other whitespace between its children, an empty tag
// for a start and end tag, other attribute order or prefixes, or declarations moved,
// still pairs with the one the stored part held.
//
// Load mode (the stored part): the owner's own use of a prefix it declares does not
// count, and a nested element that re-declares a prefix is self-sufficient for it.
// Merge mode (the re-serialized part): both count; the extra dependents this gives are
// dropped by align_retained_namespace_owners.
//
// Each analysis re-reads one owner's XML once, checking every prefix use against the
// owner's declarations: O(size x declarations), and reads each dependent's XML once
// more for its marker, so nested dependents (a row and the paragraphs in it) add a
// factor of their nesting depth. Comparing two lists searches one for
// each dependent of the other: quadratic in their length. Owners nest and each is
// analysed over its whole XML, so a part with many owners costs up to quadratic in its
// size (see namespace_owners.h); the fuzz target caps its input for this reason.
#ifndef TAVRO_DOCUMENT_MERGE_PREFIX_DEPENDENTS_H_
#define TAVRO_DOCUMENT_MERGE_PREFIX_DEPENDENTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "document/merge/merge_error.h"
#include "document/merge/namespace_scope.h"

namespace tavro::document {

struct PrefixBinding {
  std::string prefix;                        // empty for the default namespace
  std::optional<std::string> namespace_uri;  // absent when the prefix resolves to nothing
  friend bool operator==(const PrefixBinding&, const PrefixBinding&) = default;
};

struct PrefixDependent {
  std::string marker;                   // dependent_marker of the element's XML
  std::vector<PrefixBinding> bindings;  // never empty
  friend bool operator==(const PrefixDependent&, const PrefixDependent&) = default;
};

// True for exactly "p", "r", "tc", "sdt", "tbl" and "hyperlink".
bool is_namespace_owner_element(std::string_view local_name);

// Whether the writer re-creates `child` directly under `parent` (local names, any
// prefix dropped).
bool is_modeled_child(std::string_view parent, std::string_view child);

// The prefixes declared on `tag` ("" for "xmlns"); unreadable attributes and names that
// are not UTF-8 are passed over.
std::unordered_set<std::string> prefixes_declared_on_start_tag(std::string_view tag);

// The prefixes of `tag` (its own, then those of prefixed attributes) that depend on
// one of `owner_declarations`, each once, in that order.
std::vector<std::string> element_prefix_uses(std::string_view tag,
                                             const NamespaceScope& owner_declarations,
                                             const NamespaceScope& element_scope,
                                             std::optional<std::string_view> parent_local_name,
                                             const std::unordered_set<std::string>& shadowed,
                                             bool merge_mode);

// The dependents of one owner element (`xml`: its start tag through its end tag):
// empty-element dependents first, then closed elements, each in the order produced.
// `scope` is the scope in force at the owner (its own declarations included).
// Errors (Other): "invalid namespace owner marker: {}" for a reader error; the errors
// of dependent_marker and of the declaration readers pass through.
[[nodiscard]] Result<std::vector<PrefixDependent>, MergeError> collect_prefix_dependents(
    std::string_view xml, const NamespaceScope& owner_declarations, const NamespaceScope& scope,
    bool merge_mode);

// The marker of one element (`xml`: its start tag through its end tag, or an empty
// tag) read under `scope`: the content list of logical_owner_event_strings, each entry
// preceded by its length and ':', so that no two lists give the same text. Namespace
// declarations, blank text between elements, attribute order, prefix choice and the
// spelling of an empty element do not count; names, attribute values and other
// content do.
// Errors: those of logical_owner_event_strings.
[[nodiscard]] Result<std::string, MergeError> dependent_marker(std::string_view xml, const NamespaceScope& scope);

// The merge-mode dependents of `xml` that pair, by equal marker, with a distinct
// dependent of `retained`, in their order; the others are dropped.
[[nodiscard]] Result<std::vector<PrefixDependent>, MergeError> align_retained_namespace_owners(
    std::string_view xml, const NamespaceScope& declarations, const NamespaceScope& scope,
    const std::vector<PrefixDependent>& retained);

// The dependents of `found` that pair, by equal marker, with a distinct dependent of
// `retained`, in their order (the pairing step of align_retained_namespace_owners).
std::vector<PrefixDependent> pair_with_retained_dependents(const std::vector<PrefixDependent>& found,
                                                           const std::vector<PrefixDependent>& retained);

// What align_retained_namespace_owners followed by namespace_owner_lists_match gives,
// without building the aligned list: whether the dependents of `found` that pair with
// `retained` match it by marker, and whether they match it exactly.
struct AlignedMatch {
  bool by_marker = false;
  bool exact = false;
};
AlignedMatch match_aligned_dependents(const std::vector<PrefixDependent>& found,
                                      const std::vector<PrefixDependent>& retained);

// Multiset equality of markers (with `exact`, of markers and bindings).
bool namespace_owner_lists_match(const std::vector<PrefixDependent>& retained,
                                 const std::vector<PrefixDependent>& other, bool exact);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MERGE_PREFIX_DEPENDENTS_H_
