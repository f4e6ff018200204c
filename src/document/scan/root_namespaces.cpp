// Tested by tests/cpp/document/scan/root_namespaces_test.cpp.
//
// The scope stack holds indices into a table of scopes: an element that declares
// nothing shares its parent's entry, so a deep prefix before the body costs one index
// per level rather than a copy of the scope.
#include "document/scan/root_namespaces.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "xml/event.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"

namespace tavro::document {

Result<MainPartRootNamespaces, MergeError> scan_main_part_root_namespaces(std::string_view part) {
  MainPartRootNamespaces out;
  std::vector<NamespaceScope> scopes(1);  // scopes[0]: nothing in force
  std::vector<size_t> open;               // scope index of each open element
  bool seen_root = false;

  xml::Reader reader(part);
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(MergeError(std::move(next.error())));
    const xml::Event& ev = *next;
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (!ev.is_tag()) continue;

    TAVRO_ASSIGN_OR_RETURN(NamespaceScope own, namespace_declarations_of_start_tag(ev.content));
    const size_t parent = open.empty() ? 0 : open.back();
    size_t index = parent;
    if (!own.empty()) {
      NamespaceScope scope = scopes[parent];
      if (scope.empty()) {
        scope = own;  // what collecting the tag into nothing gave just now (the root, as a rule)
      } else {
        TAVRO_TRY(collect_namespace_declarations(ev.content, scope));
      }
      scopes.push_back(std::move(scope));
      index = scopes.size() - 1;
    }
    const auto uri = lookup_declared_namespace(scopes[index], xml::name_prefix(ev.name));
    const bool body = uri && *uri == kWordMainNamespace && xml::local_name(ev.name) == "body";
    // A root's thirty or so declarations are moved where they are kept, not copied.
    if (!seen_root) {
      out.root_declarations = body ? own : std::move(own);
      seen_root = true;
    }
    if (body) {
      out.body_declarations = std::move(own);
      out.body_scope = std::move(scopes[index]);
      return out;
    }
    if (ev.is_start()) open.push_back(index);
  }
  return out;
}

bool xml_reads_to_end(std::string_view xml) {
  xml::NsReader reader(xml);
  for (;;) {
    auto next = reader.next();
    if (!next) return false;
    if (next->is_eof()) return true;
  }
}

}  // namespace tavro::document
