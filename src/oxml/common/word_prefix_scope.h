// The namespace scope that WordprocessingML readers carry down the tree, and the
// operations that extend it with a start tag's declarations and read it back.
// Tested by tests/cpp/oxml/common/word_prefix_scope_test.cpp.
//
// Readers never trust a prefix as written: a name is Word's only when its prefix is
// bound, at that point, to the WordprocessingML main namespace (compared byte for
// byte; the other WordprocessingML URIs do not count).
//
// A `WordPrefixScope` is an ordered list of entries of two kinds:
// - a Word prefix entry: a prefix bound to the main namespace here; the empty entry
//   stands for the default namespace (unprefixed element names are Word names);
// - a binding record: "\0" prefix "\0" URI (URI unescaped), one per declaration seen
//   on the way down, replaced when the prefix is declared again.
// Prefixes and URIs never hold a NUL byte, so a record is told by its first byte. The
// parent's surviving entries keep their order and new entries follow in declaration
// order, each declaration's record before its Word prefix entry. A "Word prefix list"
// is a scope without records (built by `collect_word_namespace_prefixes`); the name
// test treats both alike. A reader may start from a scope such as {"w"} that holds a
// Word prefix entry without a record.
//
//   WordPrefixScope scope{"w"};
//   TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(tag, scope));
//   if (is_word_qname("w:jc", "jc", child)) { ... }
//
// Scopes are short; every operation is a linear scan (no hashing) over the scope and
// the tag, and copies the parent once.
#ifndef TAVRO_OXML_COMMON_WORD_PREFIX_SCOPE_H_
#define TAVRO_OXML_COMMON_WORD_PREFIX_SCOPE_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The only namespace whose prefixes are Word prefixes.
inline constexpr std::string_view kWordMainNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The base of the prefixes declared in retained XML when no Word prefix is usable:
// "tavroWord", then "tavroWord1", "tavroWord2", ...
inline constexpr std::string_view kFreshWordPrefixBase = "tavroWord";

using WordPrefixScope = std::vector<std::string>;

// One namespace binding. The URI field is not called `namespace`, which C++ reserves.
struct NamespaceBinding {
  std::string prefix;         // empty for the default namespace
  std::string namespace_uri;  // unescaped
  friend bool operator==(const NamespaceBinding&, const NamespaceBinding&) = default;
};

// The binding record entry for (prefix, uri): "\0" prefix "\0" uri.
std::string make_binding_record(std::string_view prefix, std::string_view uri);

// True for a binding record (an entry whose first byte is NUL).
inline bool is_binding_record(std::string_view entry) {
  return !entry.empty() && entry.front() == '\0';
}

// True when `prefix` is one of the Word prefixes of `scope`; a binding record never
// matches, as it starts with NUL. Linear in the scope.
inline bool has_word_entry(const WordPrefixScope& scope, std::string_view prefix) {
  for (const std::string& e : scope)
    if (!is_binding_record(e) && e == prefix) return true;
  return false;
}

// The Word name test. True when `qname` contains ':', the text after its first ':'
// equals `local_name` and the text before it equals a Word prefix entry of `scope`; or
// when `qname` has no ':', equals `local_name` and `scope` holds the empty entry. An
// empty name gives false; binding records never match.
bool is_word_qname(std::string_view qname, std::string_view local_name,
                   const WordPrefixScope& scope);

// The scope of an element: `parent` with the declarations of `tag` (the raw content of
// a start or empty-element tag, name and attributes) applied in attribute order. For
// each declaration, every entry of its prefix (Word entry or record) is removed, its
// record appended and, when the URI is the main namespace, its Word entry after it.
// Errors: XmlAttr for a malformed or repeated attribute; Utf8 for a declared prefix
// that is not UTF-8; Xml (the reader's escape error) for a value that cannot be
// unescaped.
[[nodiscard]] Result<WordPrefixScope, xml::OxmlError> extend_namespace_scope(
    std::string_view tag, const WordPrefixScope& parent);

// The declarations of `tag` that change `parent`, in attribute order: a declaration is
// left out when the first entry of `parent` that concerns its prefix already gives it
// the same URI (a record of the prefix gives the record's URI; a Word entry equal to
// the prefix gives the main namespace). Errors as for `extend_namespace_scope`.
[[nodiscard]] Result<std::vector<NamespaceBinding>, xml::OxmlError>
collect_word_namespace_declarations(std::string_view tag, const WordPrefixScope& parent);

// Every declaration of `tag`, in attribute order, redundant or not. Errors as for
// `extend_namespace_scope`.
[[nodiscard]] Result<std::vector<NamespaceBinding>, xml::OxmlError>
collect_tag_namespace_declarations(std::string_view tag);

// The (prefix, URI) pairs of the binding records of `scope`, in list order; Word
// prefix entries are not reported, nor a record without its second NUL.
std::vector<NamespaceBinding> collect_recorded_bindings(const WordPrefixScope& scope);

// The Word prefix list of a child: `parent` (a list without records) with, for each
// declaration of `tag` in attribute order, every entry equal to its prefix removed and
// the prefix appended when the URI is the main namespace. No records are written.
// Errors as for `extend_namespace_scope`.
[[nodiscard]] Result<WordPrefixScope, xml::OxmlError> collect_word_namespace_prefixes(
    std::string_view tag, const WordPrefixScope& parent);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_WORD_PREFIX_SCOPE_H_
