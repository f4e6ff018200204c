// The document-property writers declare their own namespaces on the root and copy
// retained fragments verbatim. A fragment that relied on a declaration of the source
// which the written root does not give the same way (a default namespace or a
// canonical prefix bound elsewhere, a declaration on a custom property element) gets
// that declaration on its own root tag, so the written part means what the source
// meant. In ordinary parts nothing differs and the fragments stay as read.
// Tested through tests/cpp/oxml/docprops/core_properties_test.cpp and custom_properties_test.cpp.
#ifndef TAVRO_OXML_COMMON_DETAIL_WRITTEN_SCOPE_H_
#define TAVRO_OXML_COMMON_DETAIL_WRITTEN_SCOPE_H_

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml::detail {

// The names the writers copy from the source (namespace declarations of a root,
// attributes of a custom property) must be XML names, or the written part would not
// be well-formed: "xmlns", "xmlns:" + an NCName, or a qualified name.
// Errors: InvalidValue "invalid attribute name: {}" with the quoted form of the name.
[[nodiscard]] Result<void, xml::OxmlError> check_copied_attribute_name(std::string_view name);

// `scope` with the declarations of `tag` applied: an earlier binding of the same
// prefix is replaced. Errors as collect_tag_namespace_declarations.
[[nodiscard]] Result<void, xml::OxmlError> apply_tag_declarations(std::string_view tag,
                                                                  std::vector<NamespaceBinding>& scope);

// Keeps the namespace declarations of a source root (`tag`, its raw content) for the
// writer: each of `xml::collect_root_namespace_declarations` is checked and appended to
// `root_namespaces`, and `source_scope` gets the root's declarations applied.
// Errors: those of `xml::collect_root_namespace_declarations`, of
// `check_copied_attribute_name` and of `apply_tag_declarations`.
[[nodiscard]] Result<void, xml::OxmlError> keep_root_declarations(
    std::string_view tag, std::vector<std::pair<std::string, std::string>>& root_namespaces,
    std::vector<NamespaceBinding>& source_scope);

// Writes the XML declaration and the start tag of the root `name` with the writer's
// fixed declarations followed by `root_namespaces`, as attributes in that order.
void write_root_start(xml::Writer& writer, std::string_view name,
                      std::span<const std::pair<std::string_view, std::string_view>> fixed,
                      const std::vector<std::pair<std::string, std::string>>& root_namespaces);

// The written scope: the writer's fixed declarations followed by `root_namespaces`
// ("xmlns" or "xmlns:" + prefix, value).
std::vector<NamespaceBinding> written_root_scope(
    std::span<const std::pair<std::string_view, std::string_view>> fixed,
    const std::vector<std::pair<std::string, std::string>>& root_namespaces);

// The bindings of `source` (the last one per prefix) that `written` lacks or binds to
// another URI.
std::vector<NamespaceBinding> bindings_missing_from(const std::vector<NamespaceBinding>& source,
                                                    const std::vector<NamespaceBinding>& written);

// Completes each of `fragments`, read under `source_scope`, with the bindings that the
// written root (`fixed`, then `root_namespaces`) lacks or binds to another URI: what
// a part reader does to its retained children once the root is known.
// Errors: those of complete_fragment.
[[nodiscard]] Result<void, xml::OxmlError> complete_retained_fragments(
    std::vector<std::string>& fragments, const std::vector<NamespaceBinding>& source_scope,
    std::span<const std::pair<std::string_view, std::string_view>> fixed,
    const std::vector<std::pair<std::string, std::string>>& root_namespaces);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_WRITTEN_SCOPE_H_
