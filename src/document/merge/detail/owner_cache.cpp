// Tested through tests/cpp/document/merge/namespace_owners_test.cpp and retained_merge_test.cpp.
#include "document/merge/detail/owner_cache.h"

#include <utility>

#include "core/parallel_jobs.h"

namespace tavro::document::detail {

OwnerAnalysisCache::View OwnerAnalysisCache::with(const NamespaceScope& declarations) {
  std::string key;
  for (const NamespaceDeclaration& d : declarations) {
    key += d.name;
    key += '\0';
    key += d.value;
    key += '\0';
  }
  auto [it, inserted] = by_declarations_.try_emplace(std::move(key));
  if (inserted) {
    it->second.digests.resize(spans_.spans.size());
    it->second.lists.resize(spans_.spans.size());
    it->second.dependents.resize(spans_.spans.size());
  }
  return View(*this, declarations, it->second);
}

void OwnerAnalysisCache::View::read_digests(size_t i) {
  const OwnerSpanRef& span = cache_.spans_.spans[i];
  slot_.digests[i].emplace(logical_owner_event_digests(OwnerSpans::bytes_of(cache_.part_, span),
                                                       cache_.spans_.scope_of(span), declarations_));
}

const Result<OwnerEventDigests, MergeError>& OwnerAnalysisCache::View::digests(size_t i) {
  if (!slot_.digests[i]) read_digests(i);
  return *slot_.digests[i];
}

const Result<OwnerEventDigests, MergeError>& OwnerAnalysisCache::View::digests_ahead(const std::vector<size_t>& order,
                                                                                    size_t at) {
  const size_t i = order[at];
  if (!slot_.digests[i]) {
    // Each job fills the entry of a span of its own: `order` names none twice.
    std::vector<size_t> batch;
    for (size_t k = at; k < order.size() && batch.size() < kEventsAhead; ++k)
      if (!slot_.digests[order[k]]) batch.push_back(order[k]);
    run_parallel_jobs(batch.size(), 0, [&](size_t k) { read_digests(batch[k]); });
  }
  return *slot_.digests[i];
}

const Result<OwnerEventStrings, MergeError>& OwnerAnalysisCache::View::lists(size_t i) {
  auto& entry = slot_.lists[i];
  if (!entry) {
    const OwnerSpanRef& span = cache_.spans_.spans[i];
    entry.emplace(logical_owner_event_strings(OwnerSpans::bytes_of(cache_.part_, span),
                                              cache_.spans_.scope_of(span), declarations_));
    if (!slot_.digests[i]) {
      if (*entry)
        slot_.digests[i].emplace(OwnerEventDigests{hash_event_list((*entry)->shape), hash_event_list((*entry)->content)});
      else
        slot_.digests[i].emplace(Err(entry->error()));
    }
  }
  return *entry;
}

// The lists are built by the same reading that gave the digests, so they are there
// whenever the digests are; the check keeps a reading that failed anyway from being
// taken for a match.
bool OwnerAnalysisCache::View::shape_is(size_t i, uint64_t hash, const std::vector<std::string>& list) {
  if ((*slot_.digests[i])->shape_hash != hash) return false;
  const auto& mine = lists(i);
  return mine && mine->shape == list;
}

bool OwnerAnalysisCache::View::content_is(size_t i, uint64_t hash, const std::vector<std::string>& list) {
  if ((*slot_.digests[i])->content_hash != hash) return false;
  const auto& mine = lists(i);
  return mine && mine->content == list;
}

const Result<std::vector<PrefixDependent>, MergeError>& OwnerAnalysisCache::View::merge_dependents(
    size_t i) {
  auto& entry = slot_.dependents[i];
  if (!entry) {
    const OwnerSpanRef& span = cache_.spans_.spans[i];
    entry.emplace(collect_prefix_dependents(OwnerSpans::bytes_of(cache_.part_, span), declarations_,
                                            cache_.spans_.scope_of(span), /*merge_mode=*/true));
  }
  return *entry;
}

}  // namespace tavro::document::detail
