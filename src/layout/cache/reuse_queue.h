// ReuseQueue: one generation of a reuse cache of the output engine: its entries oldest
// first, the running total of their estimated costs, and an index from each entry's
// cheap key (a fingerprint or topology hash) to its position, so that a lookup
// compares in full only the entries whose key matches, oldest first.
// Tested by tests/cpp/layout/cache/paragraph_reuse_cache_test.cpp.
//
// The budget is a hard limit: an entry above the largest-entry bound is never kept,
// and appending evicts from the oldest end until both the entry count and the total
// cost fit. Push, evict and lookup are O(1) on average plus the full comparisons of
// the entries that share a key.
#ifndef TAVRO_LAYOUT_CACHE_REUSE_QUEUE_H_
#define TAVRO_LAYOUT_CACHE_REUSE_QUEUE_H_

#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>
#include <utility>

namespace tavro::layout {

// Budgets of a reuse cache: the largest entry kept, the most entries, the total.
struct CacheBudget {
  std::uint64_t largest_entry = 0;
  std::size_t most_entries = 0;
  std::uint64_t total = 0;
};
inline constexpr CacheBudget kParagraphCacheBudget{52428800, 4096, 52428800};
inline constexpr CacheBudget kTableCacheBudget{2097152, 32, 2097152};
inline constexpr CacheBudget kHeaderFooterCacheBudget{4194304, 64, 4194304};

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Entry needs `std::uint64_t key` and `std::uint64_t cost` members.
template <class Entry>
class ReuseQueue {
 public:
  const std::deque<Entry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::uint64_t total() const { return total_; }

  // Appends under `budget`; false when the entry was dropped as too large.
  bool push(Entry entry, const CacheBudget& budget) {
    if (entry.cost > budget.largest_entry) return false;
    while (!entries_.empty() &&
           (entries_.size() >= budget.most_entries || saturating_add(total_, entry.cost) > budget.total)) {
      pop_oldest();
    }
    if (budget.most_entries == 0 || saturating_add(total_, entry.cost) > budget.total) return false;
    total_ = saturating_add(total_, entry.cost);
    index_.emplace(entry.key, first_ + entries_.size());
    entries_.push_back(std::move(entry));
    return true;
  }

  // The oldest entry with `key` that `matches` accepts, or null.
  template <class Matches>
  const Entry* find(std::uint64_t key, Matches&& matches) const {
    auto [begin, end] = index_.equal_range(key);
    const Entry* best = nullptr;
    std::uint64_t best_sequence = std::numeric_limits<std::uint64_t>::max();
    for (auto it = begin; it != end; ++it) {
      if (it->second >= best_sequence) continue;
      const Entry& entry = entries_[it->second - first_];
      if (matches(entry)) {
        best = &entry;
        best_sequence = it->second;
      }
    }
    return best;
  }

  // Moves every entry of `next`, oldest first, in under `budget`.
  void merge(ReuseQueue&& next, const CacheBudget& budget) {
    for (Entry& entry : next.entries_) push(std::move(entry), budget);
    next.clear();
  }

  // Keeps, in order, the entries that `keep` accepts; the total is recomputed.
  template <class Keep>
  void retain(Keep&& keep) {
    std::deque<Entry> kept;
    for (Entry& entry : entries_) {
      if (keep(entry)) kept.push_back(std::move(entry));
    }
    clear();
    for (Entry& entry : kept) {
      total_ = saturating_add(total_, entry.cost);
      index_.emplace(entry.key, first_ + entries_.size());
      entries_.push_back(std::move(entry));
    }
  }

  // Evicts from the oldest end until the total is at most `total` and at most `entries`
  // are left.
  void shrink_to(std::uint64_t total, std::size_t entries = std::numeric_limits<std::size_t>::max()) {
    while (!entries_.empty() && (total_ > total || entries_.size() > entries)) pop_oldest();
  }

  void clear() {
    entries_.clear();
    index_.clear();
    total_ = 0;
    first_ = 0;
  }

 private:
  void pop_oldest() {
    const Entry& oldest = entries_.front();
    auto [begin, end] = index_.equal_range(oldest.key);
    for (auto it = begin; it != end; ++it) {
      if (it->second == first_) {
        index_.erase(it);
        break;
      }
    }
    total_ = oldest.cost > total_ ? 0 : total_ - oldest.cost;
    entries_.pop_front();
    ++first_;
  }

  std::deque<Entry> entries_;
  std::unordered_multimap<std::uint64_t, std::uint64_t> index_;  // key -> sequence number
  std::uint64_t first_ = 0;                                       // sequence of entries_.front()
  std::uint64_t total_ = 0;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_REUSE_QUEUE_H_
