// Tested through tests/cpp/document/merge/namespace_owners_test.cpp and retained_merge_test.cpp.
#include "document/merge/detail/owner_cache.h"

#include <functional>
#include <utility>

#include "core/parallel_jobs.h"

namespace tavro::document::detail {
uint64_t hash_event_list(const std::vector<std::string>& list) {
  uint64_t h = 1469598103934665603ull;
  for (const std::string& s : list) h = (h ^ std::hash<std::string>{}(s)) * 1099511628211ull;
  return h;
}

HashedEvents hash_events(OwnerEventStrings events) {
  HashedEvents out;
  out.shape_hash = hash_event_list(events.shape);
  out.content_hash = hash_event_list(events.content);
  out.events = std::move(events);
  return out;
}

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
    it->second.events.resize(spans_.spans.size());
    it->second.dependents.resize(spans_.spans.size());
    it->second.shape.of.assign(spans_.spans.size(), kNoClass);
    it->second.content.of.assign(spans_.spans.size(), kNoClass);
  }
  return View(*this, declarations, it->second);
}

void OwnerAnalysisCache::View::analyse_events(size_t i) {
  const OwnerSpanRef& span = cache_.spans_.spans[i];
  auto computed = logical_owner_event_strings(OwnerSpans::bytes_of(cache_.part_, span),
                                              cache_.spans_.scope_of(span), declarations_);
  if (computed)
    slot_.events[i].emplace(hash_events(std::move(*computed)));
  else
    slot_.events[i].emplace(Err(std::move(computed).error()));
}

const Result<HashedEvents, MergeError>& OwnerAnalysisCache::View::events(size_t i) {
  if (!slot_.events[i]) analyse_events(i);
  return *slot_.events[i];
}

const Result<HashedEvents, MergeError>& OwnerAnalysisCache::View::events_ahead(const std::vector<size_t>& order,
                                                                               size_t at) {
  const size_t i = order[at];
  if (!slot_.events[i]) {
    // Each job fills the entry of a span of its own: `order` names none twice.
    std::vector<size_t> batch;
    for (size_t k = at; k < order.size() && batch.size() < kEventsAhead; ++k)
      if (!slot_.events[order[k]]) batch.push_back(order[k]);
    run_parallel_jobs(batch.size(), 0, [&](size_t k) { analyse_events(batch[k]); });
  }
  return *slot_.events[i];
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

size_t OwnerAnalysisCache::View::find_class(uint64_t hash, const std::vector<std::string>& list,
                                            const Classes& classes, bool shape) const {
  auto [from, to] = classes.reps.equal_range(hash);
  for (auto it = from; it != to; ++it) {
    const HashedEvents& rep = **slot_.events[it->second];
    if ((shape ? rep.events.shape : rep.events.content) == list) return it->second;
  }
  return kNoClass;
}

size_t OwnerAnalysisCache::View::class_of(size_t i, Classes& classes, bool shape) {
  if (classes.of[i] != kNoClass) return classes.of[i];
  const HashedEvents& mine = **slot_.events[i];
  const std::vector<std::string>& list = shape ? mine.events.shape : mine.events.content;
  size_t c = find_class(shape ? mine.shape_hash : mine.content_hash, list, classes, shape);
  if (c == kNoClass) {
    c = i;
    classes.reps.emplace(shape ? mine.shape_hash : mine.content_hash, i);
  }
  classes.of[i] = c;
  return c;
}

}  // namespace tavro::document::detail
