// InflatedMemo: the output of the last DEFLATE streams read from archives in memory,
// by their compressed bytes, so that an entry whose stream equals one of them byte for
// byte (the theme, font table and styles of documents made from one template) is
// copied instead of inflated again.
// Tested by tests/cpp/opc/zip_reader_test.cpp.
//
// Inflating is a function of the stream alone, so a stream that inflated to its end
// once gives the same bytes again. Only streams that did so are kept, with the size
// and CRC-32 of what they gave, and the reader takes a copy only where inflating would
// have produced all of it (the entry declares that size, within its limit): every check
// after the inflate is still made, on the same bytes. Streams up to kMaxEntryBytes of
// output, at most kEntries and kMaxHeldBytes in all, least recently used replaced:
// bounded memory for the whole process. Looking up costs a comparison of sizes and
// CRC per entry, and of the stream's bytes for one that matches. The output is kept as
// SharedBytes: an entry read into SharedBytes is kept by sharing its bytes, with no
// copy (the bytes never change, and the memo counts them as held all the same). The
// entries sit in a RecentMemo (core/recent_memo.h), which says how threads and forks
// share them.
//
//   if (auto hit = memo.find(stream, declared_size, declared_crc)) ... hit->output ...
//   memo.remember(stream, output, crc);
#ifndef TAVRO_OPC_DETAIL_INFLATED_MEMO_H_
#define TAVRO_OPC_DETAIL_INFLATED_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/recent_memo.h"
#include "core/shared_bytes.h"

namespace tavro::opc::detail {

class InflatedMemo {
 public:
  static constexpr size_t kMaxEntryBytes = size_t{256} << 10;
  static constexpr size_t kMaxHeldBytes = size_t{4} << 20;
  static constexpr size_t kEntries = 32;

  struct Inflated {
    std::string stream;  // the compressed bytes
    SharedBytes output;  // what they inflate to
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
    return memo_.find(Same{stream, size, crc32});
  }

  // Keeps what `stream` inflated to, to its end, as the most recent entry (sharing
  // `output`'s bytes).
  void remember(std::string_view stream, SharedBytes output, uint32_t crc32) {
    if (output.empty() || output.size() > kMaxEntryBytes) return;
    const size_t size = output.size();
    auto entry = std::make_shared<const Inflated>(Inflated{std::string(stream), std::move(output), crc32});
    memo_.insert(std::move(entry), stream.size() + size, Same{stream, size, crc32});
  }

  // Forgets every entry (for the tests).
  void clear() { memo_.clear(); }

 private:
  // Whether an entry is that of `stream`, which gave `size` bytes with CRC `crc32`.
  struct Same {
    std::string_view stream;
    uint64_t size;
    uint32_t crc32;
    bool operator()(const Inflated& e) const { return e.output.size() == size && e.crc32 == crc32 && e.stream == stream; }
  };

  RecentMemo<Inflated> memo_{kEntries, kMaxHeldBytes};  // held: bytes of streams and outputs
};

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_INFLATED_MEMO_H_
