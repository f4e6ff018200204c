// Tested by tests/cpp/oxml/word_prefix_scope_test.cpp.
//
// Every operation here walks a tag's declarations the same way (`for_each_declaration`:
// attribute checks on, prefix UTF-8, value unescaped) and differs only in what it does
// with each (prefix, URI) pair.
#include "oxml/word_prefix_scope.h"

#include <algorithm>

#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

// Calls `visit(prefix, uri)` for each namespace declaration of `tag` in attribute
// order; `visit` returns nothing.
template <class Visit>
Result<void, xml::OxmlError> for_each_declaration(std::string_view tag, Visit&& visit) {
  xml::Attributes attributes(tag, 0, /*check_duplicates=*/true);
  // One buffer serves all declarations of the tag, so a visitor has to copy a URI it wants to keep
  // beyond its own call; the visitors below build strings from it.
  std::string scratch;
  for (;;) {
    auto next = attributes.next();
    if (!next) return Err(xml::OxmlError::xml_attr(std::move(next).error()));
    if (!*next) return Ok{};
    const xml::Attribute& a = **next;
    std::string_view prefix;
    // Ordinary attributes are skipped only after they parsed, so a malformed one fails the call
    // even when the declarations are sound.
    if (!xml::is_namespace_declaration(a.name, &prefix)) continue;
    TAVRO_TRY(validate_utf8(prefix));
    auto uri = xml::unescape(a.value, scratch);
    if (!uri) return Err(xml::OxmlError::xml(std::move(uri).error()));
    visit(prefix, *uri);
  }
}

// The prefix of a binding record, or nothing for a Word entry or a broken record.
std::optional<std::string_view> record_prefix(std::string_view entry) {
  if (!is_binding_record(entry)) return std::nullopt;
  // The search starts at 1 to step over the leading NUL. For NUL w NUL urn:x it finds 2 and the
  // prefix is the one character w; for the default namespace it finds 1 and gives an empty prefix,
  // which is not the same as nothing.
  const size_t second = entry.find('\0', 1);
  if (second == std::string_view::npos) return std::nullopt;
  return entry.substr(1, second - 1);
}

// Removes every entry of `prefix`: its Word entry and its binding record.
void remove_prefix(WordPrefixScope& scope, std::string_view prefix) {
  scope.erase(std::remove_if(scope.begin(), scope.end(),
                             [&](const std::string& entry) {
                               // An empty optional equals no prefix, so Word entries are matched
                               // by the first comparison alone, the default namespace's empty
                               // entry included.
                               return entry == prefix || record_prefix(entry) == prefix;
                             }),
              scope.end());
}

}  // namespace

std::string make_binding_record(std::string_view prefix, std::string_view uri) {
  std::string record;
  record.reserve(prefix.size() + uri.size() + 2);
  record.push_back('\0');
  record.append(prefix);
  record.push_back('\0');
  record.append(uri);
  return record;
}

bool is_word_qname(std::string_view qname, std::string_view local_name, const WordPrefixScope& scope) {
  if (qname.empty()) return false;
  const size_t colon = qname.find(':');
  if (colon == std::string_view::npos) {
    // An unprefixed name belongs to the default namespace, which counts as Word's only while the
    // scope holds an empty entry.
    return qname == local_name && std::find(scope.begin(), scope.end(), "") != scope.end();
  }
  if (qname.substr(colon + 1) != local_name) return false;
  const std::string_view prefix = qname.substr(0, colon);
  // Entries beginning with NUL are records and can never equal a prefix.
  return std::find(scope.begin(), scope.end(), prefix) != scope.end();
}

Result<WordPrefixScope, xml::OxmlError> extend_namespace_scope(std::string_view tag,
                                                              const WordPrefixScope& parent) {
  WordPrefixScope scope = parent;
  TAVRO_TRY(for_each_declaration(tag, [&](std::string_view prefix, std::string_view uri) {
    // The old entries go first: if w pointed at the Word namespace and the tag rebinds it to
    // urn:x, a leftover plain w would still make is_word_qname accept w:p. Afterwards a Word
    // prefix has two entries, its record and the plain prefix, and another prefix just the record.
    remove_prefix(scope, prefix);
    scope.push_back(make_binding_record(prefix, uri));
    if (uri == kWordMainNamespace) scope.emplace_back(prefix);
  }));
  return scope;
}

Result<std::vector<NamespaceBinding>, xml::OxmlError> collect_word_namespace_declarations(
    std::string_view tag, const WordPrefixScope& parent) {
  std::vector<NamespaceBinding> changes;
  TAVRO_TRY(for_each_declaration(tag, [&](std::string_view prefix, std::string_view uri) {
    std::optional<std::string_view> current;
    for (const std::string& entry : parent) {
      if (record_prefix(entry) == prefix) {
        current = std::string_view(entry).substr(prefix.size() + 2);
        break;
      }
      if (entry == prefix) {
        // A plain entry may stand without a record, as collect_word_namespace_prefixes adds it,
        // and implies the Word URI.
        current = kWordMainNamespace;
        break;
      }
    }
    // A prefix the parent does not bind leaves `current` empty, which differs from any URI, even
    // an empty one, so it is reported; redeclaring the same URI is not.
    if (current != uri) changes.push_back({std::string(prefix), std::string(uri)});
  }));
  return changes;
}

Result<std::vector<NamespaceBinding>, xml::OxmlError> collect_tag_namespace_declarations(
    std::string_view tag) {
  std::vector<NamespaceBinding> declarations;
  TAVRO_TRY(for_each_declaration(tag, [&](std::string_view prefix, std::string_view uri) {
    declarations.push_back({std::string(prefix), std::string(uri)});
  }));
  return declarations;
}

std::vector<NamespaceBinding> collect_recorded_bindings(const WordPrefixScope& scope) {
  std::vector<NamespaceBinding> bindings;
  for (const std::string& entry : scope) {
    const std::optional<std::string_view> prefix = record_prefix(entry);
    // Word entries are passed over; those that extend_namespace_scope added have a record beside
    // them and are reported through that.
    if (!prefix) continue;
    bindings.push_back({std::string(*prefix), entry.substr(prefix->size() + 2)});
  }
  return bindings;
}

Result<WordPrefixScope, xml::OxmlError> collect_word_namespace_prefixes(std::string_view tag,
                                                                       const WordPrefixScope& parent) {
  WordPrefixScope prefixes = parent;
  TAVRO_TRY(for_each_declaration(tag, [&](std::string_view prefix, std::string_view uri) {
    // Works on plain entries only and adds no record. Erasing first drops a prefix rebound to
    // another URI and keeps a redeclared Word prefix from being listed twice.
    prefixes.erase(std::remove(prefixes.begin(), prefixes.end(), prefix), prefixes.end());
    if (uri == kWordMainNamespace) prefixes.emplace_back(prefix);
  }));
  return prefixes;
}

}  // namespace tavro::oxml
