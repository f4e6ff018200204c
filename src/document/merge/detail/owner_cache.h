// Memoised analyses of the owner spans of one part. Comparing an owner with every
// other owner of its name would otherwise re-read each of them once per comparison;
// with the cache each span is analysed once per declaration list, and shapes and
// contents are compared by hash before they are compared entry by entry.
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

struct HashedEvents {
  OwnerEventStrings events;
  uint64_t shape_hash = 0;
  uint64_t content_hash = 0;

  bool same_shape(const HashedEvents& o) const {
    return shape_hash == o.shape_hash && events.shape == o.events.shape;
  }
  bool same_content(const HashedEvents& o) const {
    return content_hash == o.content_hash && events.content == o.events.content;
  }
};

HashedEvents hash_events(OwnerEventStrings events);
uint64_t hash_event_list(const std::vector<std::string>& list);

inline constexpr size_t kNoClass = static_cast<size_t>(-1);

// The spans whose events View::events_ahead analyses at once.
inline constexpr size_t kEventsAhead = 1024;

class OwnerAnalysisCache {
  // Spans with equal shape (or content) lists share a class: the index of the first
  // such span analysed, so that equal lists are compared in full once per span.
  struct Classes {
    std::vector<size_t> of;                          // per span; kUnset until known
    std::unordered_multimap<uint64_t, size_t> reps;  // hash -> representative span
  };
  struct PerDeclarations {
    std::vector<std::optional<Result<HashedEvents, MergeError>>> events;
    std::vector<std::optional<Result<std::vector<PrefixDependent>, MergeError>>> dependents;
    Classes shape;
    Classes content;
  };

 public:
  // `part` and `spans` must outlive the cache.
  OwnerAnalysisCache(std::string_view part, const OwnerSpans& spans) : part_(part), spans_(spans) {}

  // The analyses of every span under one declaration list; valid while the cache lives.
  class View {
   public:
    // logical_owner_event_strings of span `i` under its scope with the declarations extra.
    const Result<HashedEvents, MergeError>& events(size_t i);
    // events(order[at]), where the spans are met in `order` (which names none twice):
    // when those of order[at] are still to be analysed, so are those of the next
    // kEventsAhead spans of `order`, on the threads of core/parallel_jobs.h. The entries are those that events() gives
    // span by span (each analysis reads only its span), so this changes only when they
    // are made; a loop that stops early wastes at most one batch.
    const Result<HashedEvents, MergeError>& events_ahead(const std::vector<size_t>& order, size_t at);
    // collect_prefix_dependents of span `i` in merge mode with the declarations.
    const Result<std::vector<PrefixDependent>, MergeError>& merge_dependents(size_t i);
    // The class of the shape (content) list of span `i`, whose events must have been
    // analysed without error; equal lists give equal classes.
    size_t shape_class(size_t i) { return class_of(i, slot_.shape, true); }
    size_t content_class(size_t i) { return class_of(i, slot_.content, false); }
   private:
    friend class OwnerAnalysisCache;
    void analyse_events(size_t i);
    size_t class_of(size_t i, Classes& classes, bool shape);
    size_t find_class(uint64_t hash, const std::vector<std::string>& list, const Classes& classes,
                      bool shape) const;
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
