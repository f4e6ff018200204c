// Puts namespace declarations of retained content back on the main document part
// after it was written anew from the model. Tested by
// tests/cpp/document/merge/retained_merge_test.cpp.
//
// For every retained owner (built from the stored part by
// collect_retained_namespace_owners) the merge finds the element of the new
// serialization that corresponds to it, by name, shape, content and dependents, and
// appends the declarations it lacks to that element's start tag. An owner that no
// element can be chosen for leaves its declarations to the tags that need them: a tag
// of the new serialization naming a prefix that nothing binds where it stands gets the
// declaration that unplaced owners made of it. Every other byte of the input passes
// through unchanged; with no owners, or nothing to add, the output equals the input.
//
// No index: each retained owner re-analyses every new owner of its name, so the cost
// is the number of retained owners times the size of the same-named new owners; the
// common case, a part without nested declarations, costs one copy. With an unplaced
// owner the copy also reads the declarations and names of every tag: linear in the
// part times the depth of its declarations.
#ifndef TAVRO_DOCUMENT_MERGE_RETAINED_MERGE_H_
#define TAVRO_DOCUMENT_MERGE_RETAINED_MERGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/merge/merge_error.h"
#include "document/merge/namespace_owners.h"

namespace tavro::document {

// Errors (Other): "cannot identify retained `{}` nested namespace owner after mutation"
// (a tag uses an unbound prefix that two owners without a chosen element bound to
// different URIs; the local name of the first of them), "cannot replay conflicting `{}`
// namespace after mutation" (the chosen element declares the prefix with another URI),
// "cannot align retained nested namespace declarations after mutation" (a patch was
// never applied, e.g. two owners chose one element), "invalid serialized namespace
// scope: {}" (the input cannot be read while rewriting); the errors of the owner
// analyses pass through unchanged.
[[nodiscard]] Result<std::string, MergeError> merge_retained_part_xml(
    std::string_view part, const std::vector<RetainedNamespaceOwner>& owners);
// merge_retained_part_xml over a part the caller gives up: with no owners it comes
// back as it is, moved rather than copied. Same results and errors.
[[nodiscard]] Result<std::string, MergeError> merge_retained_owned_part_xml(
    std::string part, const std::vector<RetainedNamespaceOwner>& owners);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MERGE_RETAINED_MERGE_H_
