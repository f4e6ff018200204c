// DeflatePipeline: compresses the entries of one archive, on several threads when there
// is enough to do, and hands the pieces back in archive order.
// Tested through tests/cpp/opc/zip_writer_test.cpp.
//
// An entry up to kWholeEntryLimit bytes is one piece, a whole raw-DEFLATE stream made
// by libdeflate at level 6. A larger one is cut into pieces compressed independently by
// libdeflate at level 6: up to kMaxPieces * kDeflateBlockSize bytes into equal pieces,
// as many as fit kMinDeflateBlock bytes each but at most kMaxPieces, so that a mid-size
// part, which alone would hold up a small package's save, spreads over several threads;
// beyond that into kDeflateBlockSize blocks. Every piece but the last has its final
// flag cleared and ends in an empty stored block (byte aligned, not final), so the
// pieces laid end to end are one valid stream. A piece starts without the 32 KiB
// before it (libdeflate cannot be primed): that costs about 2% of the compressed size
// of a long document body at 1 MiB blocks and about 1% of the corpus's archives at the
// mid-size cuts, against a compressor nearly twice as fast as zlib's. A piece whose
// stream the walk of detail/deflate_walk.h cannot follow is made by zlib instead
// (primed, sync-flushed). Which compressor runs and where the cuts fall depend only on
// the entry's bytes, so with the same two libraries the bytes never depend on the
// thread count or the machine. A whole entry equal to one compressed lately is copied
// from detail/deflated_memo.h instead, which gives the same stream.
//
// Threads: none when the entries hold less than kParallelMinimum bytes or make one
// piece; otherwise up to `threads` (0: as many as the CPUs the process may use), the
// caller's own thread among them, the others from the process-wide pool of
// core/parallel_jobs.h (one thread fewer than those CPUs, which the open shares).
// Helpers are asked for only as many as pieces the size of the largest fill the total.
// Pieces start largest first, so that the longest one is not the last to begin; the
// caller takes pieces from the same schedule while the one it writes next is not done,
// and watches for that one a while (kWatchTime in the source) before it sleeps.
// Compressor states are kept per thread and reused for every piece that thread makes,
// across saves: setting one up costs more than compressing a typical small part.
//
// Memory: each thread that compressed keeps its compressors (about 660 KiB for
// libdeflate's; 260 KiB for zlib's, made only once a block falls back to it). Pieces
// claimed and not yet released cover at most kWindowPerThread blocks' worth of input
// per thread (kMaxWindow blocks in all; one piece beyond that, the one the caller
// writes next, when nothing else is out), and a piece's buffer is freed by release(),
// so a large entry never holds more than that window of compressed blocks beside the
// archive.
#ifndef TAVRO_OPC_DETAIL_DEFLATE_PIPELINE_H_
#define TAVRO_OPC_DETAIL_DEFLATE_PIPELINE_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace tavro::opc::detail {

inline constexpr size_t kDeflateBlockSize = size_t{1024} << 10;
inline constexpr size_t kWholeEntryLimit = size_t{64} << 10;
inline constexpr size_t kMinDeflateBlock = size_t{32} << 10;
inline constexpr size_t kMaxPieces = 8;
inline constexpr size_t kParallelMinimum = size_t{16} << 10;
inline constexpr size_t kWindowPerThread = 2;
inline constexpr size_t kMaxWindow = 16;

struct FreeDeleter {
  void operator()(char* p) const noexcept { std::free(p); }
};

// One piece of compressed output.
struct DeflatePiece {
  std::unique_ptr<char, FreeDeleter> bytes;  // from malloc; null once released
  size_t size = 0;                           // compressed bytes
  size_t input_size = 0;                     // bytes of the entry it covers
  uint32_t crc32 = 0;                        // CRC-32 of those bytes alone
  bool failed = false;                       // a compressor could not get memory
};

// An entry's bytes (a view that must outlive the pipeline), or one the caller refuses,
// which gets no pieces.
struct DeflateInput {
  std::string_view data;
  bool refused = false;
};

class DeflatePipeline {
 public:
  // `entries` in archive order. With `helpers_wait` false a helper that finds only
  // pieces beyond the budget leaves instead of waiting for the caller to release some,
  // so that it never holds a pool thread another pipeline may need. With `eager` a
  // helper is asked for even where the caller alone would do (one piece, or little
  // input): its caller has other work to do before it takes the pieces.
  DeflatePipeline(std::span<const DeflateInput> entries, unsigned threads, bool helpers_wait = true,
                  bool eager = false);
  // The most input that pieces claimed and not yet released cover on `threads`
  // threads (0: as many as the CPUs the process may use).
  static size_t budget(unsigned threads);
  // Waits for pieces being made (they read the entries) before it returns.
  ~DeflatePipeline();
  DeflatePipeline(const DeflatePipeline&) = delete;
  DeflatePipeline& operator=(const DeflatePipeline&) = delete;

  // The pieces of entry `i`: [first_piece(i), first_piece(i + 1)).
  size_t first_piece(size_t entry) const;
  // Waits for piece `k` (working on pieces itself meanwhile) and returns it. Pieces are
  // taken in increasing order.
  DeflatePiece& take(size_t k);
  // Frees piece `k`'s buffer and lets the helpers move on.
  void release(size_t k);

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the pool's helpers, which may outlive this
};

// How an entry of `size` bytes is cut: into deflate_piece_count(size) pieces, piece `i`
// starting at deflate_piece_offset(size, i) (`size` for i = count).
size_t deflate_piece_count(size_t size);
size_t deflate_piece_offset(size_t size, size_t piece);

// CRC-32 of `b` following the CRC `a` of the bytes before it (`b_size` bytes).
uint32_t combine_crc32(uint32_t a, uint32_t b, size_t b_size);

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_DEFLATE_PIPELINE_H_
