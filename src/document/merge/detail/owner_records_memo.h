// The process's memo of the owner scan (detail/recent_results.h): the records of a
// stored main part by its bytes, of which they are a function.
// Tested by tests/cpp/document/merge/recent_results_test.cpp.
#ifndef TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_RECORDS_MEMO_H_
#define TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_RECORDS_MEMO_H_

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "document/merge/detail/recent_results.h"
#include "document/merge/namespace_owners.h"

namespace tavro::document::detail {

using OwnerRecordsMemo = RecentResults<std::monostate, std::vector<RetainedNamespaceOwner>>;

OwnerRecordsMemo& owner_records_memo();

// About the heap bytes that `owners` hold, with their own size.
size_t owner_record_bytes(const std::vector<RetainedNamespaceOwner>& owners);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_RECORDS_MEMO_H_
