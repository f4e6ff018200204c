// The namespace declarations of the main document part's root and of its body, and
// the plain "does this XML read to its end" check of the story inventory.
// Tested by tests/cpp/document/scan/root_namespaces_test.cpp.
//
// The open step records where the stored main part declares its namespaces, so that
// the part can be written back under the same bindings; the save path scans again
// before it updates the part. Both scans are one forward pass over bytes in memory
// and stop at the body's start tag, so the body's content is never read here.
//
//   TAVRO_ASSIGN_OR_RETURN(MainPartRootNamespaces ns, scan_main_part_root_namespaces(bytes));
//   if (ns.body_declarations.empty()) ...
#ifndef TAVRO_DOCUMENT_SCAN_ROOT_NAMESPACES_H_
#define TAVRO_DOCUMENT_SCAN_ROOT_NAMESPACES_H_

#include <string_view>

#include "core/result.h"
#include "document/merge/merge_error.h"
#include "document/merge/namespace_scope.h"

namespace tavro::document {

struct MainPartRootNamespaces {
  SharedNamespaceScope root_declarations;  // written on the root's start tag, in order
  SharedNamespaceScope body_declarations;  // written on w:body's start tag; empty without a body
  SharedNamespaceScope body_scope;         // in force at w:body, its own applied; empty without a body
  friend bool operator==(const MainPartRootNamespaces&, const MainPartRootNamespaces&) = default;
};

// Scans `part` up to the first element named body in the WordprocessingML main
// namespace, whatever its prefix. Without such an element the body lists are empty.
// The lists are shared with the process's last scans of parts that begin alike up to
// there (or, without a body, of equal parts): a few, each of up to 64 KiB of bytes.
// Errors (kind Oxml): the reader's error (XmlAttr for an attribute, else Xml) and the
// errors of collect_namespace_declarations.
[[nodiscard]] Result<MainPartRootNamespaces, MergeError> scan_main_part_root_namespaces(
    std::string_view part);

// True when every event of `xml` reads, with its namespace declarations applied,
// up to the end of the input; false at the first error. Elements still open at the
// end do not count as an error, as for the part readers.
bool xml_reads_to_end(std::string_view xml);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SCAN_ROOT_NAMESPACES_H_
