// Memoised analyses of the owner spans of one part. Comparing an owner with every
// other owner of its name would otherwise re-read each of them once per comparison;
// with the cache each span is analysed once per declaration list. Its lists are read
// as digests first, and built only for a span whose digests equal those it is
// compared with: most namesakes differ, and then no entry string is made.
// Tested through tests/cpp/document/merge/namespace_owners_test.cpp and retained_merge_test.cpp.
#ifndef TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_CACHE_H_
#define TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "document/merge/detail/owner_spans.h"
#include "document/merge/merge_error.h"
#include "document/merge/owner_event_strings.h"
#include "document/merge/prefix_dependents.h"

namespace tavro::document::detail {

// The spans whose digests View::digests_ahead reads at once.
inline constexpr size_t kEventsAhead = 1024;

class OwnerAnalysisCache {
  // Per span a digest pair and a state, dense; the rest only for the spans that need
  // it, since most namesakes need no more than their digests.
  struct PerDeclarations {
    std::vector<OwnerEventDigests> digests;
    std::vector<uint8_t> state;  // kUnread, kRead or kFailed
    std::unordered_map<size_t, MergeError> failures;
    std::unordered_map<size_t, Result<OwnerEventStrings, MergeError>> lists;
    std::unordered_map<size_t, Result<std::vector<PrefixDependent>, MergeError>> dependents;
  };
  static constexpr uint8_t kUnread = 0;
  static constexpr uint8_t kRead = 1;
  static constexpr uint8_t kFailed = 2;

 public:
  // `part` and `spans` must outlive the cache.
  OwnerAnalysisCache(std::string_view part, const OwnerSpans& spans) : part_(part), spans_(spans) {}

  // The analyses of every span under one declaration list; valid while the cache lives.
  class View {
   public:
    // logical_owner_event_digests of span `i` under its scope with the declarations extra.
    Result<OwnerEventDigests, MergeError> digests(size_t i);
    // digests(order[at]), where the spans are met in `order` (which names none twice):
    // when those of order[at] are still to be read, so are those of the next
    // kEventsAhead spans of `order`, on the threads of core/parallel_jobs.h. The entries
    // are those that digests() gives span by span (each reading sees only its span), so
    // this changes only when they are made; a loop that stops early wastes at most one
    // batch.
    Result<OwnerEventDigests, MergeError> digests_ahead(const std::vector<size_t>& order, size_t at);
    // logical_owner_event_strings of span `i`, the same reading as digests(i).
    const Result<OwnerEventStrings, MergeError>& lists(size_t i);
    // Whether the shape (content) list of span `i`, whose digests must have been read
    // without error, is `list` of digest `hash`; the list itself is built only when
    // the digests agree.
    bool shape_is(size_t i, uint64_t hash, const std::vector<std::string>& list);
    bool content_is(size_t i, uint64_t hash, const std::vector<std::string>& list);
    // collect_prefix_dependents of span `i` in merge mode with the declarations.
    const Result<std::vector<PrefixDependent>, MergeError>& merge_dependents(size_t i);

   private:
    friend class OwnerAnalysisCache;
    Result<OwnerEventDigests, MergeError> read_digests(size_t i) const;
    void keep_digests(size_t i, Result<OwnerEventDigests, MergeError> read);
    View(OwnerAnalysisCache& cache, const NamespaceScope& declarations, PerDeclarations& slot)
        : cache_(cache), declarations_(declarations), slot_(slot) {}
    OwnerAnalysisCache& cache_;
    const NamespaceScope& declarations_;
    PerDeclarations& slot_;
  };

  // `declarations` must outlive the view.
  View with(const NamespaceScope& declarations);

 private:
  std::string_view part_;
  const OwnerSpans& spans_;
  std::map<std::string, PerDeclarations> by_declarations_;  // key: the list, serialised
};

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_MERGE_DETAIL_OWNER_CACHE_H_
