// RecentResults: the results of a pure function of a part's bytes (and of a second
// argument compared by value), kept for the parts met last, so that a save over bytes
// equal to those of an earlier one (the same document opened, edited and saved again,
// or documents made from one template) takes the result instead of working it out.
// Tested by tests/cpp/document/merge/recent_results_test.cpp.
//
// The function must give the same value whenever its arguments are equal: a hit is
// decided by comparing the whole bytes and the second argument, never by a digest, so
// the value taken is the one the call would give. Only successful results are kept by
// the callers; a failure is worked out again. Memory is bounded for the whole process:
// parts up to kMaxPartBytes, at most kMaxHeldBytes and kEntries in all, the least
// recently met replaced. The entries sit in a RecentMemo (core/recent_memo.h), which
// says how threads and forks share them; values are copied from a shared entry
// outside its lock.
//
//   static detail::RecentResults<std::monostate, Records> memo;
//   if (auto hit = memo.find(bytes, {})) return hit->value;
//   memo.remember(bytes, {}, records, record_bytes);
#ifndef TAVRO_DOCUMENT_MERGE_DETAIL_RECENT_RESULTS_H_
#define TAVRO_DOCUMENT_MERGE_DETAIL_RECENT_RESULTS_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/recent_memo.h"

namespace tavro::document::detail {

template <class Extra, class Value>
class RecentResults {
 public:
  static constexpr size_t kMaxPartBytes = size_t{256} << 10;
  static constexpr size_t kMaxHeldBytes = size_t{4} << 20;
  static constexpr size_t kEntries = 256;

  struct Entry {
    std::string bytes;
    Extra extra;
    Value value;
    size_t held = 0;  // what the entry counts against kMaxHeldBytes
  };

  // The entry of `bytes` and `extra`, made the most recent; null when none is kept.
  std::shared_ptr<const Entry> find(std::string_view bytes, const Extra& extra) {
    if (bytes.empty() || bytes.size() > kMaxPartBytes) return nullptr;
    return memo_.find(Same{bytes, extra});
  }

  // Keeps `value` as the result for `bytes` and `extra`; `value_bytes` is what the
  // value and `extra` hold beyond their size, counted against the bound.
  void remember(std::string_view bytes, const Extra& extra, const Value& value, size_t value_bytes) {
    if (bytes.empty() || bytes.size() > kMaxPartBytes || value_bytes > kMaxHeldBytes / 4) return;
    auto entry = std::make_shared<const Entry>(Entry{std::string(bytes), extra, value, bytes.size() + value_bytes});
    const size_t held = entry->held;
    memo_.insert(std::move(entry), held, Same{bytes, extra});
  }

  // Forgets every entry (for the tests).
  void clear() { memo_.clear(); }

 private:
  // Whether an entry is that of `bytes` and `extra`.
  struct Same {
    std::string_view bytes;
    const Extra& extra;
    bool operator()(const Entry& e) const { return e.bytes.size() == bytes.size() && e.extra == extra && e.bytes == bytes; }
  };

  RecentMemo<Entry> memo_{kEntries, kMaxHeldBytes};
};

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_MERGE_DETAIL_RECENT_RESULTS_H_
