// RecentMemo: the entries a process met last, most recent first, shared by its threads
// and bounded, for the memos that copy a result instead of working it out again. What
// an entry is, when two match and when one is worth keeping stay with each memo; this
// holds them, finds them, and drops the least recently met.
// Tested by tests/cpp/core/recent_memo_test.cpp.
//
// Entries are held as shared_ptr<const Entry>: a hit hands out a share, so the caller
// copies from it outside the lock, and an entry dropped while a caller holds it lives
// until that caller is done. Memory is bounded for the whole process: at most
// `max_entries` entries and `max_held_bytes` of what their inserts said they hold, the
// least recently met dropped first (so an entry larger than the bound on its own is
// dropped at once), and at most `max_sightings` keys for a memo that sights keys before
// it keeps entries for them. Every call but clear() takes the lock with try_lock, and
// one that finds it taken does without the memo (finds nothing, keeps nothing, sights
// nothing) rather than wait: the calls of other threads never hold a caller up, and the
// child of a fork() made while another thread held the lock works everything out itself
// instead of hanging. Dropped entries are released after the lock, so freeing a large
// one holds no other thread off. A look-up is linear in the entries, calling the match on
// each until one says yes; making one the most recent moves those before it down by
// one. A sighting is a hash look-up of its key (keys hash with RecentKeyHash), constant
// time.
//
//   RecentMemo<Kept> memo(/*max_entries=*/32, /*max_held_bytes=*/size_t{4} << 20);
//   auto same = [&](const Kept& e) { return e.key == key; };
//   if (auto hit = memo.find(same)) ... hit->value ...
//   else memo.insert(std::make_shared<const Kept>(Kept{key, value}), key.size() + value.size(), same);
#ifndef TAVRO_CORE_RECENT_MEMO_H_
#define TAVRO_CORE_RECENT_MEMO_H_

#include <algorithm>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavro {

// The key type of a RecentMemo that sights nothing.
struct NoSightings {
  bool operator==(const NoSightings&) const = default;
};

// The hash of a sighted key: std::hash, a pair of hashable halves, or none at all.
struct RecentKeyHash {
  size_t operator()(const NoSightings&) const { return 0; }
  template <class T>
  size_t operator()(const T& key) const {
    return std::hash<T>{}(key);
  }
  template <class A, class B>
  size_t operator()(const std::pair<A, B>& key) const {
    return (*this)(key.first) * size_t{0x9E3779B97F4A7C15ull} ^ (*this)(key.second);
  }
};

template <class Entry, class Key = NoSightings>
class RecentMemo {
 public:
  RecentMemo(size_t max_entries, size_t max_held_bytes, size_t max_sightings = 0)
      : max_entries_(max_entries), max_held_bytes_(max_held_bytes), max_sightings_(max_sightings) {}
  RecentMemo(const RecentMemo&) = delete;
  RecentMemo& operator=(const RecentMemo&) = delete;

  // The first entry for which `matches(entry)` is true, made the most recent; null when
  // none matches or the lock is taken.
  template <class Match>
  std::shared_ptr<const Entry> find(const Match& matches) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return nullptr;
    const auto hit = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return matches(*s.entry); });
    if (hit == slots_.end()) return nullptr;
    to_front(slots_, static_cast<size_t>(hit - slots_.begin()));
    return slots_[0].entry;
  }

  // Keeps `entry`, counted as `held` bytes, as the most recent, then drops the least
  // recent while a bound is passed. Nothing is kept when an entry already held matches
  // (that one is left where it is) or the lock is taken.
  template <class Match>
  void insert(std::shared_ptr<const Entry> entry, size_t held, const Match& matches) {
    Dropped dropped;  // released after the lock
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (const Slot& s : slots_)
      if (matches(*s.entry)) return;
    held_ += held;
    slots_.insert(slots_.begin(), Slot{std::move(entry), held});
    trim(dropped);
    lock.unlock();
  }

  // Puts `entry`, counted as `held` bytes, in the place of the first entry that
  // matches, without making it the most recent; nothing when none matches or the lock
  // is taken.
  template <class Match>
  void replace(const Match& matches, std::shared_ptr<const Entry> entry, size_t held) {
    Dropped dropped;  // released after the lock
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (Slot& s : slots_) {
      if (!matches(*s.entry)) continue;
      dropped.add(std::move(s.entry));
      held_ = held_ - s.held + held;
      s = Slot{std::move(entry), held};
      trim(dropped);
      break;
    }
    lock.unlock();
  }

  // Notes `key` as the most recent sighting; true when it was sighted before (and is
  // still among the last `max_sightings`), false when it was not or the lock is taken.
  bool sight(const Key& key) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    if (const auto seen = sighted_.find(key); seen != sighted_.end()) {
      sightings_.splice(sightings_.begin(), sightings_, seen->second);
      return true;
    }
    if (max_sightings_ == 0) return false;
    if (sightings_.size() == max_sightings_) {
      sighted_.erase(sightings_.back());
      sightings_.pop_back();
    }
    sightings_.push_front(key);
    try {
      sighted_.emplace(key, sightings_.begin());
    } catch (...) {
      sightings_.pop_front();  // the list and its index stay one
      throw;
    }
    return false;
  }

  // Forgets every entry and sighting, waiting for the lock (for the tests).
  void clear() {
    std::vector<Slot> dropped;  // released after the lock
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(slots_);
    sighted_.clear();
    sightings_.clear();
    held_ = 0;
  }

 private:
  struct Slot {
    std::shared_ptr<const Entry> entry;
    size_t held = 0;  // what the entry counts against max_held_bytes_
  };

  // Moves `items[i]` to the front, those before it down by one: one move each, where a
  // general rotate would swap each.
  template <class T>
  static void to_front(std::vector<T>& items, size_t i) {
    T item = std::move(items[i]);
    for (size_t j = i; j > 0; --j) items[j] = std::move(items[j - 1]);
    items[0] = std::move(item);
  }

  // The entries a call drops, held until it has given the lock back; one, the usual
  // case, without an allocation.
  struct Dropped {
    void add(std::shared_ptr<const Entry> entry) {
      if (first == nullptr) first = std::move(entry);
      else more.push_back(std::move(entry));
    }
    std::shared_ptr<const Entry> first;
    std::vector<std::shared_ptr<const Entry>> more;
  };

  void trim(Dropped& dropped) {
    while (slots_.size() > max_entries_ || held_ > max_held_bytes_) {
      held_ -= slots_.back().held;
      dropped.add(std::move(slots_.back().entry));
      slots_.pop_back();
    }
  }

  const size_t max_entries_;
  const size_t max_held_bytes_;
  const size_t max_sightings_;
  std::mutex mutex_;
  std::vector<Slot> slots_;      // most recent first
  // Sighted on every entry a save compresses: kept in order by a list with an index,
  // so that a sighting costs no walk of the keys nor a move of those before it.
  std::list<Key> sightings_;     // most recent first
  std::unordered_map<Key, typename std::list<Key>::iterator, RecentKeyHash> sighted_;  // into sightings_
  size_t held_ = 0;              // the sum of the slots' `held`
};

}  // namespace tavro

#endif  // TAVRO_CORE_RECENT_MEMO_H_
