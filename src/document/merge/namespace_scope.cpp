// Tested by tests/cpp/document/merge/namespace_scope_test.cpp.
#include "document/merge/namespace_scope.h"

#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/unescape.h"
#include "xml/event.h"

namespace tavro::document {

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

std::optional<std::string> lookup_declared_namespace(const NamespaceScope& scope,
                                                     std::string_view prefix) {
  if (prefix == "xml") return std::string(kXmlNamespace);
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    const std::string_view name = it->name;
    if (prefix.empty() ? name == "xmlns"
                       : (name.size() == prefix.size() + 6 && name.starts_with("xmlns:") &&
                          name.substr(6) == prefix))
      return it->value;
  }
  return std::nullopt;
}

Result<void, MergeError> collect_namespace_declarations(std::string_view tag,
                                                        NamespaceScope& scope) {
  // A tag naming an attribute twice is refused even when the repeat is not a
  // declaration: the scope of such a tag has no single meaning.
  xml::Attributes attrs(tag);
  return xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<void, MergeError> {
        if (!is_namespace_declaration_name(a.name)) return Ok{};
        if (auto v = validate_utf8(a.name); !v) return Err(MergeError(xml::OxmlError(v.error())));
        auto value = xml::unescape(a.value);
        if (!value) return Err(MergeError(xml::OxmlError::xml(value.error())));
        std::erase_if(scope, [&](const NamespaceDeclaration& d) { return d.name == a.name; });
        scope.push_back({std::string(a.name), std::move(*value)});
        return Ok{};
      },
      [](xml::Error e) { return MergeError(xml::OxmlError::xml_attr(std::move(e))); });
}

Result<NamespaceScope, MergeError> namespace_declarations_of_start_tag(std::string_view tag) {
  NamespaceScope own;
  TAVRO_TRY(collect_namespace_declarations(tag, own));
  return own;
}

Result<std::string, MergeError> canonical_xml_name(std::string_view qname,
                                                   const NamespaceScope& scope,
                                                   bool is_element) {
  if (auto v = validate_utf8(qname); !v)
    return Err(MergeError::other("invalid logical owner name: " + error_text(v.error())));
  const size_t colon = qname.find(':');
  std::string ns;
  std::string_view local = qname;
  if (colon != std::string_view::npos) {
    const std::string_view prefix = qname.substr(0, colon);
    local = qname.substr(colon + 1);
    if (auto uri = lookup_declared_namespace(scope, prefix))
      ns = std::move(*uri);
    else
      ns = "#prefix:" + std::string(prefix);
  } else if (is_element) {
    ns = lookup_declared_namespace(scope, "").value_or(std::string());
  }
  std::string out;
  out.reserve(ns.size() + local.size() + 2);
  out += '{';
  out += ns;
  out += '}';
  out += local;
  return out;
}

}  // namespace tavro::document
