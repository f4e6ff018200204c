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
// sizes and CRCs, and the bytes of an entry that matches. The entries and sightings sit
// in a RecentMemo (core/recent_memo.h), which says how threads and forks share them.
//
//   if (auto hit = memo.find(bytes, crc)) ... hit->stream ...
//   else if (memo.sight(bytes.size(), crc)) memo.remember(bytes, crc, stream);
#ifndef TAVRO_OPC_DETAIL_DEFLATED_MEMO_H_
#define TAVRO_OPC_DETAIL_DEFLATED_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/recent_memo.h"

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
    return memo_.find(Same{bytes, crc32});
  }

  // Notes bytes of `size` with CRC `crc32`; true when such bytes were sighted before
  // (they are then worth keeping).
  bool sight(size_t size, uint32_t crc32) {
    if (size == 0 || size > kMaxEntryBytes) return false;
    return memo_.sight({size, crc32});
  }

  // Keeps `stream` as the stream of `bytes` (CRC `crc32`), as the most recent entry.
  void remember(std::string_view bytes, uint32_t crc32, std::string_view stream) {
    if (bytes.empty() || bytes.size() > kMaxEntryBytes) return;
    auto entry = std::make_shared<const Deflated>(Deflated{std::string(bytes), std::string(stream), crc32});
    memo_.insert(std::move(entry), bytes.size() + stream.size(), Same{bytes, crc32});
  }

  // Forgets every entry and sighting (for the tests).
  void clear() { memo_.clear(); }

 private:
  // Whether an entry is that of `bytes`, whose CRC-32 is `crc32`.
  struct Same {
    std::string_view bytes;
    uint32_t crc32;
    bool operator()(const Deflated& e) const { return e.crc32 == crc32 && e.bytes.size() == bytes.size() && e.bytes == bytes; }
  };

  // Held: bytes of entries and streams; sightings: the size and CRC of bytes met.
  RecentMemo<Deflated, std::pair<size_t, uint32_t>> memo_{kEntries, kMaxHeldBytes, kSightings};
};

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_DEFLATED_MEMO_H_
