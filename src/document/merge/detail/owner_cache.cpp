// Tested through tests/cpp/document/merge/namespace_owners_test.cpp and retained_merge_test.cpp.
#include "document/merge/detail/owner_cache.h"

#include <optional>
#include <utility>

#include "core/parallel_jobs.h"

namespace tavro::document::detail {

// The key writes a NUL after every name and every value, so a name "a" with value "bc" and a name
// "ab" with value "c" give different keys. The order of the declarations counts: the same ones in
// another order get a slot of their own.
OwnerAnalysisCache::View OwnerAnalysisCache::with(const NamespaceScope& declarations) {
  std::string key;
  for (const NamespaceDeclaration& d : declarations) {
    key += d.name;
    key += '\0';
    key += d.value;
    key += '\0';
  }
  // A list seen before finds its old slot with all its results. The view keeps a reference to the
  // slot, which later insertions leave valid because a std::map does not move its entries.
  auto [it, inserted] = by_declarations_.try_emplace(std::move(key));
  if (inserted) {
    it->second.digests.resize(spans_.spans.size());
    it->second.state.resize(spans_.spans.size(), kUnread);
  }
  return View(*this, declarations, it->second);
}

// Writes nothing to the slot, so several jobs of digests_ahead can run it at once; keep_digests
// stores the result afterwards.
Result<OwnerEventDigests, MergeError> OwnerAnalysisCache::View::read_digests(size_t i) const {
  const OwnerSpanRef& span = cache_.spans_.spans[i];
  return logical_owner_event_digests(OwnerSpans::bytes_of(cache_.part_, span), cache_.spans_.scope_of(span),
                                     declarations_);
}

void OwnerAnalysisCache::View::keep_digests(size_t i, Result<OwnerEventDigests, MergeError> read) {
  if (read) {
    slot_.digests[i] = *read;
    slot_.state[i] = kRead;
  } else {
    // The digest entry keeps its initial value here, so the state has to be looked at before the
    // digests are used.
    slot_.failures.insert_or_assign(i, std::move(read).error());
    slot_.state[i] = kFailed;
  }
}

// A failure is remembered like a success: later calls return a copy of the same error without
// reading the span again.
Result<OwnerEventDigests, MergeError> OwnerAnalysisCache::View::digests(size_t i) {
  if (slot_.state[i] == kUnread) keep_digests(i, read_digests(i));
  if (slot_.state[i] == kFailed) return Err(slot_.failures.at(i));
  return slot_.digests[i];
}

Result<OwnerEventDigests, MergeError> OwnerAnalysisCache::View::digests_ahead(const std::vector<size_t>& order,
                                                                             size_t at) {
  if (slot_.state[order[at]] == kUnread) {
    std::vector<size_t> batch;
    // Spans already read are skipped and do not count towards the limit. With order {4, 7, 2, 9},
    // at = 1 and span 2 already read, the batch is {7, 9}.
    for (size_t k = at; k < order.size() && batch.size() < kEventsAhead; ++k)
      if (slot_.state[order[k]] == kUnread) batch.push_back(order[k]);
    // The jobs read into entries of their own, kept here in order afterwards.
    std::vector<std::optional<Result<OwnerEventDigests, MergeError>>> read(batch.size());
    run_parallel_jobs(batch.size(), 0, [&](size_t k) { read[k].emplace(read_digests(batch[k])); });
    for (size_t k = 0; k < batch.size(); ++k) keep_digests(batch[k], std::move(*read[k]));
  }
  return digests(order[at]);
}

// The reference returned stays valid while other spans are added, since an unordered_map keeps its
// elements in place when it rehashes.
const Result<OwnerEventStrings, MergeError>& OwnerAnalysisCache::View::lists(size_t i) {
  auto found = slot_.lists.find(i);
  if (found == slot_.lists.end()) {
    const OwnerSpanRef& span = cache_.spans_.spans[i];
    found = slot_.lists
                .emplace(i, logical_owner_event_strings(OwnerSpans::bytes_of(cache_.part_, span),
                                                        cache_.spans_.scope_of(span), declarations_))
                .first;
    const Result<OwnerEventStrings, MergeError>& made = found->second;
    // Hashing the lists just built spares a second reading of the span. A state already set is
    // left alone.
    if (slot_.state[i] == kUnread) {
      if (made)
        keep_digests(i, OwnerEventDigests{hash_event_list(made->shape), hash_event_list(made->content)});
      else
        keep_digests(i, Err(made.error()));
    }
  }
  return found->second;
}

// The lists are built by the same reading that gave the digests, so they are there
// whenever the digests are; the check keeps a reading that failed anyway from being
// taken for a match.
bool OwnerAnalysisCache::View::shape_is(size_t i, uint64_t hash, const std::vector<std::string>& list) {
  // Unequal hashes settle the answer without building a list; equal ones may still be a collision,
  // so the lists themselves are compared.
  if (slot_.digests[i].shape_hash != hash) return false;
  const auto& mine = lists(i);
  return mine && mine->shape == list;
}

bool OwnerAnalysisCache::View::content_is(size_t i, uint64_t hash, const std::vector<std::string>& list) {
  if (slot_.digests[i].content_hash != hash) return false;
  const auto& mine = lists(i);
  return mine && mine->content == list;
}

// Kept apart from the digests and their state, errors included. The declarations go before the
// scope in this call, the reverse of the digest and list calls.
const Result<std::vector<PrefixDependent>, MergeError>& OwnerAnalysisCache::View::merge_dependents(
    size_t i) {
  auto found = slot_.dependents.find(i);
  if (found == slot_.dependents.end()) {
    const OwnerSpanRef& span = cache_.spans_.spans[i];
    found = slot_.dependents
                .emplace(i, collect_prefix_dependents(OwnerSpans::bytes_of(cache_.part_, span), declarations_,
                                                      cache_.spans_.scope_of(span), /*merge_mode=*/true))
                .first;
  }
  return found->second;
}

}  // namespace tavro::document::detail
