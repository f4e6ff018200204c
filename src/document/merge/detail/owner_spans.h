// The owner spans of a part with their scopes held once in a shared table, so that a
// large part with a long root scope does not copy that scope for every run.
// Tested through tests/cpp/document/merge/namespace_owners_test.cpp.
#ifndef TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_SPANS_H_
#define TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_SPANS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/merge/merge_error.h"
#include "document/merge/namespace_scope.h"

namespace tavro::document::detail {

struct OwnerSpanRef {
  std::string name;
  NamespaceScope declarations;
  size_t scope_index = 0;  // into OwnerSpans::scopes
  size_t start = 0;
  size_t end = 0;
};

struct OwnerSpans {
  std::vector<OwnerSpanRef> spans;
  std::vector<NamespaceScope> scopes;  // scopes[0] is the empty scope

  const NamespaceScope& scope_of(const OwnerSpanRef& s) const { return scopes[s.scope_index]; }
  static std::string_view bytes_of(std::string_view part, const OwnerSpanRef& s) {
    return part.substr(s.start, s.end - s.start);
  }
};

// read_modeled_namespace_owner with shared scopes; same errors.
[[nodiscard]] Result<OwnerSpans, MergeError> read_owner_spans(std::string_view part);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_SPANS_H_
