// Tested through tests/cpp/oxml/docprops/core_properties_test.cpp and custom_properties_test.cpp.
#include "oxml/common/detail/written_scope.h"

#include <algorithm>

#include "core/quote.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/fragment_namespaces.h"
#include "xml/attribute_lookup.h"
#include "xml/well_formedness.h"

namespace tavro::oxml::detail {
namespace {

// The binding in force for `prefix`, or null when there is none. The search runs from the end
// because a later binding overrides an earlier one. The pointer is into `scope` and lasts only
// until that vector changes.
const NamespaceBinding* last_binding(const std::vector<NamespaceBinding>& scope,
                                     std::string_view prefix) {
  for (auto it = scope.rbegin(); it != scope.rend(); ++it)
    if (it->prefix == prefix) return &*it;
  return nullptr;
}

}  // namespace

Result<void, xml::OxmlError> check_copied_attribute_name(std::string_view name) {
  // What follows "xmlns:" may hold no further colon, so "xmlns:a:b" is refused although "a:b"
  // alone would pass as a qualified name.
  const bool ok = name == "xmlns" || (name.starts_with("xmlns:") ? xml::is_ncname(name.substr(6))
                                                                 : xml::is_qualified_name(name));
  if (ok) return Ok{};
  return Err(xml::OxmlError::invalid_value("invalid attribute name: " + quoted_form(name)));
}

Result<void, xml::OxmlError> apply_tag_declarations(std::string_view tag,
                                                    std::vector<NamespaceBinding>& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> own, collect_tag_namespace_declarations(tag));
  for (NamespaceBinding& b : own) {
    // Erasing before appending leaves one binding for this prefix, the newest, at the end of the
    // list.
    std::erase_if(scope, [&](const NamespaceBinding& e) { return e.prefix == b.prefix; });
    scope.push_back(std::move(b));
  }
  return Ok{};
}

Result<void, xml::OxmlError> keep_root_declarations(
    std::string_view tag, std::vector<std::pair<std::string, std::string>>& root_namespaces,
    std::vector<NamespaceBinding>& source_scope) {
  TAVRO_ASSIGN_OR_RETURN(auto decls, xml::collect_root_namespace_declarations(tag));
  for (auto& d : decls) {
    // A refused name ends the loop with the earlier declarations already in `root_namespaces` and
    // `source_scope` still untouched.
    TAVRO_TRY(check_copied_attribute_name(d.first));
    root_namespaces.push_back(std::move(d));
  }
  return apply_tag_declarations(tag, source_scope);
}

void write_root_start(xml::Writer& writer, std::string_view name,
                      std::span<const std::pair<std::string_view, std::string_view>> fixed,
                      const std::vector<std::pair<std::string, std::string>>& root_namespaces) {
  writer.declaration();
  writer.begin_tag(name);
  // written_root_scope lists the same two sources in the same order; the two must change together,
  // or fragments are compared with a root that is not the one written.
  for (const auto& [attr, uri] : fixed) writer.attribute(attr, uri);
  writer.attributes(root_namespaces);
  writer.finish_start();
}

std::vector<NamespaceBinding> written_root_scope(
    std::span<const std::pair<std::string_view, std::string_view>> fixed,
    const std::vector<std::pair<std::string, std::string>>& root_namespaces) {
  std::vector<NamespaceBinding> scope;
  auto add = [&](std::string_view name, std::string_view value) {
    // "xmlns" has five characters and gives the empty prefix, the default namespace; "xmlns:dc"
    // gives "dc". The form of the name is not checked here.
    const std::string_view prefix = name.size() > 6 ? name.substr(6) : std::string_view();
    scope.push_back({std::string(prefix), std::string(value)});
  };
  for (const auto& [name, value] : fixed) add(name, value);
  for (const auto& [name, value] : root_namespaces) add(name, value);
  return scope;
}

std::vector<NamespaceBinding> bindings_missing_from(const std::vector<NamespaceBinding>& source,
                                                    const std::vector<NamespaceBinding>& written) {
  std::vector<NamespaceBinding> missing;
  for (size_t i = 0; i < source.size(); ++i) {
    const NamespaceBinding& b = source[i];
    // Compared by address, so `b` must stay a reference. With "a" bound to U1 and then to U2, the
    // first entry is skipped and only U2 is held against the written scope.
    if (last_binding(source, b.prefix) != &b) continue;  // a later one replaced it
    const NamespaceBinding* w = last_binding(written, b.prefix);
    if (w == nullptr || w->namespace_uri != b.namespace_uri) missing.push_back(b);
  }
  return missing;
}

Result<void, xml::OxmlError> complete_retained_fragments(
    std::vector<std::string>& fragments, const std::vector<NamespaceBinding>& source_scope,
    std::span<const std::pair<std::string_view, std::string_view>> fixed,
    const std::vector<std::pair<std::string, std::string>>& root_namespaces) {
  // Most parts keep no child of their own (a core properties part as a rule): then
  // there is nothing to compare the two roots' bindings for.
  if (fragments.empty()) return Ok{};
  // Computed once, as all the fragments share the same source scope and written root.
  const std::vector<NamespaceBinding> missing =
      bindings_missing_from(source_scope, written_root_scope(fixed, root_namespaces));
  for (std::string& fragment : fragments) {
    // Each fragment is replaced by its completed text. The first error stops the loop, with the
    // fragments before it already completed.
    TAVRO_ASSIGN_OR_RETURN(fragment, complete_fragment(std::move(fragment), missing));
  }
  return Ok{};
}

}  // namespace tavro::oxml::detail
