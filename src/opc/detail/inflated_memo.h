// InflatedMemo: the output of the last DEFLATE streams read from archives in memory,
// by their compressed bytes, so that an entry whose stream equals one of them byte for
// byte (the theme, font table and styles of documents made from one template) is
// copied instead of inflated again.
// Tested by tests/cpp/opc/inflated_memo_test.cpp.
//
// Inflating is a function of the stream alone, so a stream that inflated to its end
// once gives the same bytes again. Only streams that did so are kept, with the size
// and CRC-32 of what they gave, and the reader takes a copy only where inflating would
// have produced all of it (the entry declares that size, within its limit): every check
// after the inflate is still made, on the same bytes. Streams up to kMaxEntryBytes of
// output, at most kEntries and kMaxHeldBytes in all, least recently used replaced:
// bounded memory for the whole process. Looking up costs a comparison of sizes and
// CRC per entry, and of the stream's bytes for one that matches. A thread that finds
// the lock taken does without the memo rather than wait (also the child of a fork()
// made while another thread held it).
//
//   if (auto hit = memo.find(stream, declared_size, declared_crc)) ... hit->output ...
//   memo.remember(stream, output, crc);
#ifndef TAVRO_OPC_DETAIL_INFLATED_MEMO_H_
#define TAVRO_OPC_DETAIL_INFLATED_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::opc::detail {

class InflatedMemo {
 public:
  static constexpr size_t kMaxEntryBytes = size_t{256} << 10;
  static constexpr size_t kMaxHeldBytes = size_t{4} << 20;
  static constexpr size_t kEntries = 32;

  struct Inflated {
    std::string stream;  // the compressed bytes
    std::string output;  // what they inflate to
    uint32_t crc32 = 0;  // of `output`
  };

  // The process's memo, never destroyed (a read on a helper at exit finds it whole).
  static InflatedMemo& shared() {
    static auto* const memo = new InflatedMemo();
    return *memo;
  }

  // What `stream` inflated to, when it is held and gave `size` bytes with CRC `crc32`;
  // else null.
  std::shared_ptr<const Inflated> find(std::string_view stream, uint64_t size, uint32_t crc32) {
    if (size == 0 || size > kMaxEntryBytes) return nullptr;
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return nullptr;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Inflated& e = *entries_[i];
      if (e.output.size() != size || e.crc32 != crc32 || e.stream != stream) continue;
      std::shared_ptr<const Inflated> hit = entries_[i];
      for (size_t j = i; j > 0; --j) entries_[j] = std::move(entries_[j - 1]);
      entries_[0] = hit;
      return hit;
    }
    return nullptr;
  }

  // Keeps what `stream` inflated to, to its end, as the most recent entry.
  void remember(std::string_view stream, std::string_view output, uint32_t crc32) {
    if (output.empty() || output.size() > kMaxEntryBytes) return;
    auto entry = std::make_shared<const Inflated>(Inflated{std::string(stream), std::string(output), crc32});
    std::vector<std::shared_ptr<const Inflated>> dropped;  // released after the lock
    {
      std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
      if (!lock.owns_lock()) return;
      for (const std::shared_ptr<const Inflated>& e : entries_)
        if (e->output.size() == output.size() && e->crc32 == crc32 && e->stream == stream) return;
      held_ += entry->stream.size() + entry->output.size();
      entries_.insert(entries_.begin(), std::move(entry));
      while (entries_.size() > kEntries || held_ > kMaxHeldBytes) {
        held_ -= entries_.back()->stream.size() + entries_.back()->output.size();
        dropped.push_back(std::move(entries_.back()));
        entries_.pop_back();
      }
    }
  }

  // Forgets every entry (for the tests).
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    held_ = 0;
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const Inflated>> entries_;  // most recent first
  size_t held_ = 0;                                       // bytes of streams and outputs
};

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_INFLATED_MEMO_H_
