// DeflatedMemo: the DEFLATE streams made lately for whole entries, by the bytes they
// compress, so that an entry equal byte for byte to one of them (the theme, font table,
// settings and styles of documents made from one template, saved one after another) is
// copied instead of compressed again.
// Tested by tests/cpp/opc/deflated_memo_test.cpp.
//
// A whole entry's stream is a function of its bytes alone (one compressor at one level),
// so the copy is the stream compressing would make and the archive does not change.
// Bytes are first only sighted, by their size and CRC-32; they are kept, with their
// stream, when a sighting of that size and CRC comes again, so that entries that never
// repeat cost a look-up and no copies. Entries up to kMaxEntryBytes, at most kEntries
// and kMaxHeldBytes of bytes and streams in all, and kSightings sightings, the least
// recently met replaced: bounded memory for the whole process. Looking up compares
// sizes and CRCs, and the bytes of an entry that matches. A thread that finds the lock
// taken does without the memo rather than wait (also the child of a fork() made while
// another thread held it).
//
//   if (auto hit = memo.find(bytes, crc)) ... hit->stream ...
//   else if (memo.sight(bytes.size(), crc)) memo.remember(bytes, crc, stream);
#ifndef TAVRO_OPC_DETAIL_DEFLATED_MEMO_H_
#define TAVRO_OPC_DETAIL_DEFLATED_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::opc::detail {

class DeflatedMemo {
 public:
  static constexpr size_t kMaxEntryBytes = size_t{64} << 10;
  static constexpr size_t kMaxHeldBytes = size_t{4} << 20;
  static constexpr size_t kEntries = 128;
  static constexpr size_t kSightings = 1024;

  struct Deflated {
    std::string bytes;   // what was compressed
    std::string stream;  // the raw DEFLATE stream made of them
    uint32_t crc32 = 0;  // of `bytes`
  };

  // The process's memo, never destroyed (a save on a helper at exit finds it whole).
  static DeflatedMemo& shared() {
    static auto* const memo = new DeflatedMemo();
    return *memo;
  }

  // The stream kept for `bytes`, whose CRC-32 is `crc32`, made the most recent; else null.
  std::shared_ptr<const Deflated> find(std::string_view bytes, uint32_t crc32) {
    if (bytes.empty() || bytes.size() > kMaxEntryBytes) return nullptr;
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return nullptr;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Deflated& e = *entries_[i];
      if (e.crc32 != crc32 || e.bytes.size() != bytes.size() || e.bytes != bytes) continue;
      std::shared_ptr<const Deflated> hit = entries_[i];
      for (size_t j = i; j > 0; --j) entries_[j] = std::move(entries_[j - 1]);
      entries_[0] = hit;
      return hit;
    }
    return nullptr;
  }

  // Notes bytes of `size` with CRC `crc32`; true when such bytes were sighted before
  // (they are then worth keeping).
  bool sight(size_t size, uint32_t crc32) {
    if (size == 0 || size > kMaxEntryBytes) return false;
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    const std::pair<size_t, uint32_t> key(size, crc32);
    for (size_t i = 0; i < sightings_.size(); ++i) {
      if (sightings_[i] != key) continue;
      for (size_t j = i; j > 0; --j) sightings_[j] = sightings_[j - 1];
      sightings_[0] = key;
      return true;
    }
    if (sightings_.size() == kSightings) sightings_.pop_back();
    sightings_.insert(sightings_.begin(), key);
    return false;
  }

  // Keeps `stream` as the stream of `bytes` (CRC `crc32`), as the most recent entry.
  void remember(std::string_view bytes, uint32_t crc32, std::string_view stream) {
    if (bytes.empty() || bytes.size() > kMaxEntryBytes) return;
    auto entry = std::make_shared<const Deflated>(Deflated{std::string(bytes), std::string(stream), crc32});
    std::vector<std::shared_ptr<const Deflated>> dropped;  // released after the lock
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (const std::shared_ptr<const Deflated>& e : entries_)
      if (e->crc32 == crc32 && e->bytes == bytes) return;
    held_ += entry->bytes.size() + entry->stream.size();
    entries_.insert(entries_.begin(), std::move(entry));
    while (entries_.size() > kEntries || held_ > kMaxHeldBytes) {
      held_ -= entries_.back()->bytes.size() + entries_.back()->stream.size();
      dropped.push_back(std::move(entries_.back()));
      entries_.pop_back();
    }
    lock.unlock();
  }

  // Forgets every entry and sighting (for the tests).
  void clear() {
    std::vector<std::shared_ptr<const Deflated>> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(entries_);
    sightings_.clear();
    held_ = 0;
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const Deflated>> entries_;  // most recent first
  std::vector<std::pair<size_t, uint32_t>> sightings_;    // most recent first
  size_t held_ = 0;                                       // bytes of entries and streams
};

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_DEFLATED_MEMO_H_
