// The namespace owners of a serialized main document part, and the retained owner
// records that the save path builds from the part as stored. Tested by
// tests/cpp/document/merge/namespace_owners_test.cpp.
//
// An owner is a paragraph, run, table cell, content control, table or hyperlink of
// the WordprocessingML main namespace inside the body. The writer of the main part
// declares namespaces only on its root, so declarations that the stored part carried
// on owners, and that retained XML inside them relies on, are recorded here and put
// back by merge_retained_part_xml.
//
//   TAVRO_ASSIGN_OR_RETURN(auto owners, collect_retained_namespace_owners(stored));
//   TAVRO_ASSIGN_OR_RETURN(std::string merged, merge_retained_part_xml(fresh, owners));
//
// Reading the spans is linear in the part. Building the records analyses every owner
// that declares a namespace against every other owner of the same name: quadratic in
// the number of such owners in the worst case, linear in the common case of none.
// collect_retained_namespace_owners first reads the part without keeping spans, which
// settles that common case alone; a long body is read in chunks on the threads of
// core/parallel_jobs.h, with the answer and the first fault those of a reading in one
// piece.
#ifndef TAVRO_DOCUMENT_MERGE_NAMESPACE_OWNERS_H_
#define TAVRO_DOCUMENT_MERGE_NAMESPACE_OWNERS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/merge/merge_error.h"
#include "document/merge/namespace_scope.h"
#include "document/merge/owner_event_strings.h"
#include "document/merge/prefix_dependents.h"
#include "opc/package.h"

namespace tavro::document {

// One modelled owner of a serialized part.
struct NamespaceOwnerSpan {
  std::string name;            // local name ("p", "r", ...)
  NamespaceScope declarations; // the element's own declarations
  NamespaceScope scope;        // in force at the element, its own applied
  size_t start = 0;            // offset of the '<' of its start tag
  size_t end = 0;              // offset just after the element
  friend bool operator==(const NamespaceOwnerSpan&, const NamespaceOwnerSpan&) = default;
};

// One owner of the stored part that declares namespaces used by its dependents.
struct RetainedNamespaceOwner {
  std::string name;
  NamespaceScope declarations;  // restricted to prefixes the dependents bind
  std::vector<std::string> shape_events;
  std::vector<std::string> content_events;
  std::vector<PrefixDependent> dependents;  // load mode, all of the owner's declarations
  bool content_twin = false;     // another owner passes the content test
  bool shape_twin = false;       // another owner passes the shape test
  bool exact_shape_twin = false; // ... with dependents matching exactly
  friend bool operator==(const RetainedNamespaceOwner&, const RetainedNamespaceOwner&) = default;
};

// The modelled owners of `part` between the start and end of the WordprocessingML
// body, in document order of their start tags.
// Errors (Other): "invalid nested namespace scope: {}" for a reader error, "invalid
// nested element name: {}" for an owner name that is not UTF-8, "unterminated modeled
// namespace owner" when an owner is still open at the end of input; the declaration
// readers' errors pass through.
[[nodiscard]] Result<std::vector<NamespaceOwnerSpan>, MergeError> read_modeled_namespace_owner(
    std::string_view part);

// The retained owner records of the stored main part; empty when there is none.
// The first error of an owner's own analyses is returned; a failure while analysing
// another owner for a twin flag counts as a match. A part equal to one scanned lately
// without error takes the records kept for it (detail/owner_records_memo.h).
// `read_as_document` says that the body reader read these very bytes whole without
// error, which lets a part without declarations past its root be looked at without the
// XML reader; the records and errors are the same.
[[nodiscard]] Result<std::vector<RetainedNamespaceOwner>, MergeError>
collect_retained_namespace_owners(std::optional<std::string_view> stored_main_part, bool read_as_document = false);

// The same for the part `main_part_name` as held in `package` at save time; empty
// when the package holds no such part. `read_as_document`: the bytes the body reader
// read whole, if known (the part is taken as read when it is those very bytes).
[[nodiscard]] Result<std::vector<RetainedNamespaceOwner>, MergeError>
collect_retained_namespace_owners(const opc::Package& package, std::string_view main_part_name,
                                  std::string_view read_as_document = {});

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MERGE_NAMESPACE_OWNERS_H_
