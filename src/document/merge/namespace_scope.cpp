// Tested by tests/cpp/document/merge/namespace_scope_test.cpp.
#include "document/merge/namespace_scope.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/unescape.h"
#include "xml/event.h"

namespace tavro::document {

SharedNamespaceScope::SharedNamespaceScope(NamespaceScope scope)
    : scope_(scope.empty() ? nullptr : std::make_shared<const NamespaceScope>(std::move(scope))) {}

const NamespaceScope& SharedNamespaceScope::empty_scope() noexcept {
  static const NamespaceScope kEmpty;
  return kEmpty;
}

bool is_namespace_declaration_name(std::string_view name) {
  return name == "xmlns" || name.starts_with("xmlns:");
}

std::string declared_prefix(std::string_view declaration_name) {
  if (declaration_name.size() > 5 && declaration_name.starts_with("xmlns:"))
    return std::string(declaration_name.substr(6));
  return {};
}

bool declared_prefix_in_set(const std::unordered_set<std::string>& prefixes,
                            std::string_view declaration_name) {
  if (prefixes.empty()) return false;
  return prefixes.count(declared_prefix(declaration_name)) != 0;
}

namespace {

// Asked for every name the owner analyses put in canonical form, over a root's thirty or
// so declarations: a length that differs passes over an entry at once, and the prefix
// is compared before the "xmlns:" that nearly every entry shares.
const NamespaceDeclaration* last_declaring(const NamespaceScope& scope, std::string_view prefix) {
  if (prefix.empty()) {
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
      if (it->name == "xmlns") return &*it;
    return nullptr;
  }
  constexpr std::string_view kPrefixed = "xmlns:";
  const size_t length = kPrefixed.size() + prefix.size();
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    const std::string& name = it->name;
    if (name.size() != length || name.back() != prefix.back()) continue;
    if (std::memcmp(name.data() + kPrefixed.size(), prefix.data(), prefix.size()) == 0 &&
        std::memcmp(name.data(), kPrefixed.data(), kPrefixed.size()) == 0)
      return &*it;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string_view> find_declared_namespace(const NamespaceScope& scope, std::string_view prefix) {
  if (prefix == "xml") return kXmlNamespace;
  if (const NamespaceDeclaration* d = last_declaring(scope, prefix)) return std::string_view(d->value);
  return std::nullopt;
}

std::optional<std::string_view> find_declared_namespace(const JoinedScope& scope, std::string_view prefix) {
  if (prefix == "xml") return kXmlNamespace;
  const NamespaceDeclaration* d = last_declaring(scope.extra, prefix);
  if (d == nullptr) d = last_declaring(scope.base, prefix);
  if (d != nullptr) return std::string_view(d->value);
  return std::nullopt;
}

std::optional<std::string> lookup_declared_namespace(const NamespaceScope& scope,
                                                     std::string_view prefix) {
  if (auto uri = find_declared_namespace(scope, prefix)) return std::string(*uri);
  return std::nullopt;
}

Result<void, MergeError> collect_namespace_declarations(std::string_view tag,
                                                        NamespaceScope& scope) {
  // A tag naming an attribute twice is refused even when the repeat is not a
  // declaration: the scope of such a tag has no single meaning. So a declaration can
  // only replace one of the entries the scope held before the tag, and only those are
  // searched (none for a tag's own scope; a root declares thirty or so).
  xml::Attributes attrs(tag);
  size_t inherited = scope.size();
  return xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<void, MergeError> {
        if (!is_namespace_declaration_name(a.name)) return Ok{};
        if (auto v = validate_utf8(a.name); !v) return Err(MergeError(xml::OxmlError(v.error())));
        auto value = xml::unescape(a.value);
        if (!value) return Err(MergeError(xml::OxmlError::xml(value.error())));
        if (inherited != 0) {
          const auto end = scope.begin() + static_cast<std::ptrdiff_t>(inherited);
          const auto kept =
              std::remove_if(scope.begin(), end, [&](const NamespaceDeclaration& d) { return d.name == a.name; });
          inherited -= static_cast<size_t>(end - kept);
          scope.erase(kept, end);
        }
        scope.push_back({std::string(a.name), std::move(*value)});
        return Ok{};
      },
      [](xml::Error e) { return MergeError(xml::OxmlError::xml_attr(std::move(e))); });
}

Result<NamespaceScope, MergeError> namespace_declarations_of_start_tag(std::string_view tag) {
  NamespaceScope own;
  // Room for every "xmlns" the tag holds, at least its declarations: a list grown one
  // by one to a root's thirty or so entries was moved five times.
  size_t room = 0;
  for (size_t at = tag.find("xmlns"); at != std::string_view::npos; at = tag.find("xmlns", at + 5)) ++room;
  own.reserve(room);
  TAVRO_TRY(collect_namespace_declarations(tag, own));
  return own;
}

Result<void, MergeError> append_canonical_xml_name(std::string& out, std::string_view qname,
                                                   const JoinedScope& scope, bool is_element) {
  if (auto v = validate_utf8(qname); !v)
    return Err(MergeError::other("invalid logical owner name: " + error_text(v.error())));
  const size_t colon = qname.find(':');
  out += '{';
  std::string_view local = qname;
  if (colon != std::string_view::npos) {
    const std::string_view prefix = qname.substr(0, colon);
    local = qname.substr(colon + 1);
    if (auto uri = find_declared_namespace(scope, prefix)) {
      out += *uri;
    } else {
      out += "#prefix:";
      out += prefix;
    }
  } else if (is_element) {
    if (auto uri = find_declared_namespace(scope, "")) out += *uri;
  }
  out += '}';
  out += local;
  return Ok{};
}

Result<std::string, MergeError> canonical_xml_name(std::string_view qname, const NamespaceScope& scope,
                                                   bool is_element) {
  static const NamespaceScope kNone;
  std::string out;
  TAVRO_TRY(append_canonical_xml_name(out, qname, JoinedScope{scope, kNone}, is_element));
  return out;
}

}  // namespace tavro::document
