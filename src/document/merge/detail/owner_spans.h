// The owner spans of a part with their scopes held once in a shared table, so that a
// large part with a long root scope does not copy that scope for every run.
// Tested through tests/cpp/document/merge/namespace_owners_test.cpp.
#ifndef TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_SPANS_H_
#define TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_SPANS_H_

#include <cstddef>
#include <optional>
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

// The size of the chunks that a long body is read in by the walks below.
inline constexpr size_t kOwnerChunkBytes = size_t{512} << 10;

// read_modeled_namespace_owner with shared scopes, read in one piece; same errors.
[[nodiscard]] Result<OwnerSpans, MergeError> read_owner_spans_serially(std::string_view part);

// read_owner_spans_serially, with a body that holds more than one chunk of
// `chunk_bytes` read in chunks on `threads` threads of core/parallel_jobs.h (0: as many
// as the pool has): the same spans, scopes and first fault whatever the threads and
// the chunk size, which change only the time taken.
[[nodiscard]] Result<OwnerSpans, MergeError> read_owner_spans(std::string_view part,
                                                              size_t chunk_bytes = kOwnerChunkBytes,
                                                              unsigned threads = 0);

// Whether an owner of `part` declares a namespace, settled without keeping a span, so
// that the spans are read only when they must be. Let F be the first fault in document
// order that read_owner_spans_serially reports, and D the first owner that declares.
// With neither: false. With D before F, or D alone: true. With F before D, or F alone:
// F, or true where F is the fault of a tag whose attribute check was still waiting
// when D was met. So the spans read after a true answer give F where there is one, and
// the answer with them is always F, or the records, or none. Tag checks are shared
// with the pool (core/parallel_jobs.h) a batch of tags at a time.
[[nodiscard]] Result<bool, MergeError> has_declaring_owner_serially(std::string_view part);

// has_declaring_owner_serially, with a body that holds more than one chunk of
// `chunk_bytes` read in chunks on `threads` threads of core/parallel_jobs.h (0: as many
// as the pool has); the same contract, and the answer with the spans read after it
// the same, whatever the threads and the chunk size, which change only the time taken.
[[nodiscard]] Result<bool, MergeError> has_declaring_owner(std::string_view part, size_t chunk_bytes,
                                                           unsigned threads);

// has_declaring_owner for a part that xml::Reader reads whole without error (the body
// reader read these very bytes), without the reader where nothing past the root's
// start tag declares a namespace: then no owner declares, and the answer is the first
// fault of the tags' attribute checks in document order, or false. The tags are cut by
// xml/read_markup_walk.h, in stretches of about `chunk_bytes` on `threads` threads.
// nullopt where it cannot tell so ("xmlns" past the root's start tag, markup the walk
// does not cut, a tag name past ASCII), for has_declaring_owner to answer.
[[nodiscard]] std::optional<Result<bool, MergeError>> has_declaring_owner_in_read_part(std::string_view part,
                                                                                      size_t chunk_bytes,
                                                                                      unsigned threads);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_SPANS_H_
