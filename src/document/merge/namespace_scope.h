// Namespace scopes of the main document part as ordered declaration lists, and the
// canonical names built from them. Tested by tests/cpp/document/merge/namespace_scope_test.cpp.
//
// This scope is not the WordPrefixScope of the element readers: it keeps every
// declaration as written (attribute name and unescaped value), so the merge can
// compare what a stored part declared with what a re-serialized part declares.
// Lookups search from the end, so a later entry wins. Scopes are short; every
// operation is a linear scan.
//
//   NamespaceScope scope;
//   TAVRO_TRY(collect_namespace_declarations(tag, scope));   // tag: raw start tag
//   auto uri = lookup_declared_namespace(scope, "w");
#ifndef TAVRO_DOCUMENT_MERGE_NAMESPACE_SCOPE_H_
#define TAVRO_DOCUMENT_MERGE_NAMESPACE_SCOPE_H_

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "document/merge/merge_error.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/ns_reader.h"

namespace tavro::document {

// The same URIs as the reader's and the element readers' own constants.
inline constexpr std::string_view kXmlNamespace = xml::kXmlNamespace;
inline constexpr std::string_view kWordMainNamespace = oxml::kWordMainNamespace;

// One declaration: the declaring attribute's name ("xmlns" or "xmlns:" + prefix) and
// its unescaped value, the namespace URI.
struct NamespaceDeclaration {
  std::string name;
  std::string value;
  friend bool operator==(const NamespaceDeclaration&, const NamespaceDeclaration&) = default;
};

using NamespaceScope = std::vector<NamespaceDeclaration>;

// A NamespaceScope held by a share, never changed in place (a new list is assigned): a
// copy of a document shares the lists of its main part's root, and so do documents whose
// main parts begin alike byte for byte (see scan_main_part_root_namespaces). A root
// declares thirty or so namespaces, each a string or two.
class SharedNamespaceScope {
 public:
  SharedNamespaceScope() = default;
  SharedNamespaceScope(NamespaceScope scope);  // implicit: it stands for the list
  SharedNamespaceScope(std::initializer_list<NamespaceDeclaration> declarations)
      : SharedNamespaceScope(NamespaceScope(declarations)) {}

  const NamespaceScope& get() const noexcept { return scope_ != nullptr ? *scope_ : empty_scope(); }
  operator const NamespaceScope&() const noexcept { return get(); }
  bool empty() const noexcept { return get().empty(); }
  size_t size() const noexcept { return get().size(); }
  NamespaceScope::const_iterator begin() const noexcept { return get().begin(); }
  NamespaceScope::const_iterator end() const noexcept { return get().end(); }
  const NamespaceDeclaration& front() const { return get().front(); }
  const NamespaceDeclaration& operator[](size_t i) const { return get()[i]; }

  // Whether the two hold one list, not only equal ones.
  bool shares_list_with(const SharedNamespaceScope& other) const noexcept { return scope_ == other.scope_; }

  friend bool operator==(const SharedNamespaceScope& a, const SharedNamespaceScope& b) {
    return a.scope_ == b.scope_ || a.get() == b.get();
  }

 private:
  static const NamespaceScope& empty_scope() noexcept;
  std::shared_ptr<const NamespaceScope> scope_;  // null: empty
};

// True for "xmlns" and names beginning "xmlns:".
bool is_namespace_declaration_name(std::string_view name);

// The declared prefix: the text after "xmlns:" when the name is longer than five bytes
// and begins with "xmlns:", else the empty prefix.
std::string declared_prefix(std::string_view declaration_name);

// Whether the declared prefix of `declaration_name` is in `prefixes`.
bool declared_prefix_in_set(const std::unordered_set<std::string>& prefixes,
                            std::string_view declaration_name);

// "xml" gives the XML namespace; otherwise the value of the last entry named "xmlns:"
// + prefix ("xmlns" for the empty prefix), or nothing.
std::optional<std::string> lookup_declared_namespace(const NamespaceScope& scope,
                                                     std::string_view prefix);

// `base` with `extra` appended, for lookups that need no copy of the two.
struct JoinedScope {
  const NamespaceScope& base;
  const NamespaceScope& extra;
};

// lookup_declared_namespace without a copy: a view of the scope's entry (or of the XML
// namespace), valid while the scope is unchanged.
std::optional<std::string_view> find_declared_namespace(const NamespaceScope& scope, std::string_view prefix);
std::optional<std::string_view> find_declared_namespace(const JoinedScope& scope, std::string_view prefix);

// Applies the declarations of `tag` (the raw content of a start or empty-element tag)
// to `scope` in attribute order: an entry with the same attribute name is removed and
// the new pair appended. Other attributes are passed over.
// Errors (kind Oxml): XmlAttr for an attribute that cannot be parsed or a name given
// twice in the tag, Utf8 for a declaration name that is not UTF-8, Xml for a value
// that cannot be unescaped. Declarations before the failing attribute stay applied.
[[nodiscard]] Result<void, MergeError> collect_namespace_declarations(std::string_view tag,
                                                                      NamespaceScope& scope);

// The tag's own declarations in attribute order (a repeated name keeps its last value,
// moved to the end). Errors as collect_namespace_declarations.
[[nodiscard]] Result<NamespaceScope, MergeError> namespace_declarations_of_start_tag(
    std::string_view tag);

// "{namespace}local" for a qualified name: prefix "xml" gives the XML namespace, a
// bound prefix its URI, an unbound one "#prefix:" + prefix; no prefix gives the
// default namespace in scope (or nothing) for an element and always nothing for an
// attribute. Errors: Other "invalid logical owner name: {}" when the name is not UTF-8.
[[nodiscard]] Result<std::string, MergeError> canonical_xml_name(std::string_view qname,
                                                                 const NamespaceScope& scope,
                                                                 bool is_element);

// canonical_xml_name appended to `out` (nothing appended on error). Same errors.
[[nodiscard]] Result<void, MergeError> append_canonical_xml_name(std::string& out, std::string_view qname,
                                                                 const JoinedScope& scope, bool is_element);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MERGE_NAMESPACE_SCOPE_H_
