// The pipeline's jobs are claimed from one schedule (largest first), by the pool's
// helpers and by the caller while it waits, as long as the input of the pieces claimed
// and not yet released stays within the budget; the caller may always claim the piece
// it writes next, which is what lets the budget free up. The state they share is
// reference counted: a helper that starts after the pipeline is gone finds it stopped
// and leaves. The per-thread compressors live in thread_local storage, so the caller's
// and the pool threads' stay from one save to the next.
#include "opc/detail/deflate_pipeline.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "core/parallel_jobs.h"
#include "opc/detail/deflate_walk.h"
#include "opc/detail/deflated_memo.h"

namespace tavro::opc::detail {

namespace {

constexpr int kLevel = 6;
constexpr int kMemLevel = 8;
constexpr size_t kDictionarySize = size_t{32} << 10;
// A sync flush ends a block with at most an empty stored block and a few bits.
constexpr size_t kFlushSlack = 16;
// How long the caller watches for a piece a helper is making before it sleeps: about
// the time of a whole mid-size piece.
constexpr std::chrono::microseconds kWatchTime{300};

struct ThreadCompressors {
  ThreadCompressors() { std::memset(&z, 0, sizeof z); }
  ~ThreadCompressors() {
    if (whole != nullptr) libdeflate_free_compressor(whole);
    if (z_ready) deflateEnd(&z);
  }
  ThreadCompressors(const ThreadCompressors&) = delete;
  ThreadCompressors& operator=(const ThreadCompressors&) = delete;

  libdeflate_compressor* libdeflate() {
    if (whole == nullptr) whole = libdeflate_alloc_compressor(kLevel);
    return whole;
  }
  z_stream* zlib() {
    if (!z_ready) {
      z_ready = deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
      return z_ready ? &z : nullptr;
    }
    return deflateReset(&z) == Z_OK ? &z : nullptr;
  }

  libdeflate_compressor* whole = nullptr;
  z_stream z;
  bool z_ready = false;
};

ThreadCompressors& thread_compressors() {
  thread_local ThreadCompressors compressors;
  return compressors;
}

char* allocate(size_t n) { return static_cast<char*>(std::malloc(std::max<size_t>(n, 1))); }

// `slack` spare bytes after the bound, for the joint of a block.
void compress_whole(std::string_view in, DeflatePiece& piece, size_t slack = 0) {
  libdeflate_compressor* c = thread_compressors().libdeflate();
  if (c == nullptr) {
    piece.failed = true;
    return;
  }
  const size_t bound = libdeflate_deflate_compress_bound(c, in.size());
  piece.bytes.reset(allocate(bound + slack));
  if (!piece.bytes) {
    piece.failed = true;
    return;
  }
  piece.size = libdeflate_deflate_compress(c, in.data(), in.size(), piece.bytes.get(), bound);
  piece.failed = piece.size == 0;  // cannot happen within the bound
}

// The fallback for a block whose libdeflate stream the walk does not vouch for: zlib,
// primed with the 32 KiB before the block, ending in a sync flush unless last.
void compress_block_with_zlib(std::string_view entry, size_t offset, size_t size, DeflatePiece& piece) {
  z_stream* z = thread_compressors().zlib();
  if (z == nullptr) {
    piece.failed = true;
    return;
  }
  const bool last = offset + size == entry.size();
  if (offset > 0) {
    const size_t dictionary = std::min(offset, kDictionarySize);
    if (deflateSetDictionary(z, reinterpret_cast<const Bytef*>(entry.data() + offset - dictionary),
                             static_cast<uInt>(dictionary)) != Z_OK) {
      piece.failed = true;
      return;
    }
  }
  size_t capacity = deflateBound(z, static_cast<uLong>(size)) + kFlushSlack;
  piece.bytes.reset(allocate(capacity));
  if (!piece.bytes) {
    piece.failed = true;
    return;
  }
  z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.data() + offset));
  z->avail_in = static_cast<uInt>(size);
  size_t produced = 0;
  for (;;) {
    z->next_out = reinterpret_cast<Bytef*>(piece.bytes.get() + produced);
    z->avail_out = static_cast<uInt>(capacity - produced);
    const int rc = deflate(z, last ? Z_FINISH : Z_SYNC_FLUSH);
    produced = capacity - z->avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      piece.failed = true;
      return;
    }
    if (!last && z->avail_in == 0 && z->avail_out != 0) break;  // flushed
    // Out of room (the bound makes this unexpected): grow and go on.
    char* bigger = static_cast<char*>(std::realloc(piece.bytes.get(), capacity * 2));
    if (bigger == nullptr) {
      piece.failed = true;
      return;
    }
    piece.bytes.release();
    piece.bytes.reset(bigger);
    capacity *= 2;
  }
  piece.size = produced;
}

// A block of a split entry: libdeflate's stream of the block alone. Every block but the
// last becomes non-final (its final block's flag cleared) and ends in an empty stored
// block, which brings the stream to a byte boundary where the next block's stream
// starts. Where the walk cannot find the final block, zlib makes the block instead;
// which of the two runs, and their bytes, depend on the entry's bytes alone.
void compress_block(std::string_view entry, size_t offset, size_t size, DeflatePiece& piece) {
  const std::string_view in = entry.substr(offset, size);
  compress_whole(in, piece, kJoinSlack);
  if (piece.failed || offset + size == entry.size()) return;
  const std::optional<DeflateLayout> layout =
      walk_deflate(std::string_view(piece.bytes.get(), piece.size), size);
  if (!layout || layout->output_size != size) {
    piece.bytes.reset();
    piece.size = 0;
    compress_block_with_zlib(entry, offset, size, piece);
    return;
  }
  piece.size = make_joinable(reinterpret_cast<unsigned char*>(piece.bytes.get()), *layout);
}

// Whether `done` turned true within kWatchTime.
bool watch_until_done(const std::atomic<bool>& done) {
  const auto until = std::chrono::steady_clock::now() + kWatchTime;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done.load(std::memory_order_acquire)) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

}  // namespace

struct DeflatePipeline::State {
  struct Job {
    std::string_view entry;  // the whole entry
    size_t offset;           // of the piece within it
    size_t size;
    bool split;              // one block of several
  };

  void run(size_t k);
  void help();
  // The next job of the schedule that may start now, or jobs.size(); with mutex held.
  size_t next_scheduled();
  void claim(size_t k) {  // with mutex held
    claimed[k] = 1;
    ++claimed_count;
    outstanding += jobs[k].size;
  }
  bool all_claimed() const { return claimed_count == jobs.size(); }

  std::vector<Job> jobs;
  std::vector<size_t> entry_first;
  std::vector<DeflatePiece> pieces;
  // Job indices, largest first (archive order among equals): a small package's time is
  // that of its largest piece when that piece starts first, and its small entries fill
  // the other threads around it.
  std::vector<uint32_t> schedule;
  std::vector<char> claimed;  // per piece, under mutex
  // Per piece, written under mutex; the caller may also watch one without it.
  std::unique_ptr<std::atomic<bool>[]> done;
  size_t schedule_at = 0;     // schedule entries before it are claimed; under mutex
  size_t claimed_count = 0;   // under mutex
  size_t outstanding = 0;     // input bytes of pieces claimed and not yet released; under mutex
  size_t budget = 0;          // the most `outstanding` may reach through the schedule
  size_t running = 0;         // pieces being made by helpers; under mutex
  bool parallel = false;
  bool helpers_wait = true;
  bool stop = false;          // under mutex
  std::mutex mutex;
  std::condition_variable changed;
};

uint32_t combine_crc32(uint32_t a, uint32_t b, size_t b_size) {
  return static_cast<uint32_t>(crc32_combine64(a, b, static_cast<z_off64_t>(b_size)));
}

size_t deflate_piece_count(size_t size) {
  if (size <= kWholeEntryLimit) return 1;
  if (size > kMaxPieces * kDeflateBlockSize) return (size + kDeflateBlockSize - 1) / kDeflateBlockSize;
  return std::min(kMaxPieces, size / kMinDeflateBlock);
}

size_t deflate_piece_offset(size_t size, size_t piece) {
  const size_t count = deflate_piece_count(size);
  if (piece >= count) return size;
  if (size > kMaxPieces * kDeflateBlockSize) return piece * kDeflateBlockSize;
  // Equal pieces (the later ones a byte longer), so that none holds the others up.
  return static_cast<size_t>(static_cast<uint64_t>(size) * piece / count);
}

size_t DeflatePipeline::budget(unsigned threads) {
  if (threads == 0) threads = usable_cpus();
  const size_t helpers = std::min<size_t>(threads - 1, tavro::detail::pool_helper_count());
  return std::min(kWindowPerThread * (helpers + 1), kMaxWindow) * kDeflateBlockSize;
}

DeflatePipeline::DeflatePipeline(std::span<const DeflateInput> entries, unsigned threads, bool helpers_wait,
                                 bool eager)
    : state_(std::make_shared<State>()) {
  State& st = *state_;
  st.helpers_wait = helpers_wait;
  size_t total = 0;
  st.entry_first.reserve(entries.size() + 1);
  st.jobs.reserve(entries.size());
  for (const DeflateInput& input : entries) {
    st.entry_first.push_back(st.jobs.size());
    if (input.refused) continue;
    const std::string_view e = input.data;
    total += e.size();
    const size_t count = deflate_piece_count(e.size());
    if (count == 1) {
      st.jobs.push_back(State::Job{e, 0, e.size(), false});
      continue;
    }
    for (size_t i = 0; i < count; ++i) {
      const size_t at = deflate_piece_offset(e.size(), i);
      st.jobs.push_back(State::Job{e, at, deflate_piece_offset(e.size(), i + 1) - at, true});
    }
  }
  st.entry_first.push_back(st.jobs.size());
  st.pieces.resize(st.jobs.size());
  st.claimed.assign(st.jobs.size(), 0);
  st.done.reset(new std::atomic<bool>[st.jobs.size()]());

  if (threads == 0) threads = usable_cpus();
  // An eager pipeline's caller is busy elsewhere: each piece may have a helper of its own.
  threads = static_cast<unsigned>(std::min<size_t>(threads, st.jobs.size() + (eager ? 1 : 0)));
  if (total == 0 || (!eager && total < kParallelMinimum) || threads < 2) return;
  // About as many helpers as pieces the size of the largest fill the total: more would
  // finish no sooner, and each costs a wake-up.
  size_t largest = 0;
  for (const State::Job& job : st.jobs) largest = std::max(largest, job.size);
  const size_t useful = (total + largest - 1) / largest;
  const unsigned helpers =
      static_cast<unsigned>(std::min<size_t>({threads - size_t{1}, tavro::detail::pool_helper_count(), useful}));
  if (helpers == 0) return;
  st.parallel = true;
  st.budget = std::min(kWindowPerThread * (helpers + 1), kMaxWindow) * kDeflateBlockSize;
  st.schedule.resize(st.jobs.size());
  for (size_t k = 0; k < st.jobs.size(); ++k) st.schedule[k] = static_cast<uint32_t>(k);
  std::stable_sort(st.schedule.begin(), st.schedule.end(),
                   [&](uint32_t a, uint32_t b) { return st.jobs[a].size > st.jobs[b].size; });
  std::shared_ptr<State> shared = state_;
  tavro::detail::submit_to_pool([shared] { shared->help(); }, helpers);
}

DeflatePipeline::~DeflatePipeline() {
  State& st = *state_;
  std::unique_lock lock(st.mutex);
  st.stop = true;
  st.changed.notify_all();
  // Helpers still compressing read the caller's entries: wait for them.
  st.changed.wait(lock, [&] { return st.running == 0; });
}

size_t DeflatePipeline::first_piece(size_t entry) const { return state_->entry_first[entry]; }

void DeflatePipeline::State::run(size_t k) {
  const Job& job = jobs[k];
  DeflatePiece& piece = pieces[k];
  const std::string_view in = job.entry.substr(job.offset, job.size);
  piece.input_size = in.size();
  piece.crc32 = static_cast<uint32_t>(libdeflate_crc32(0, in.data(), in.size()));
  if (job.split) {
    compress_block(job.entry, job.offset, job.size, piece);
    return;
  }
  // A whole entry's stream depends on its bytes alone: one met lately is copied.
  DeflatedMemo& memo = DeflatedMemo::shared();
  if (const std::shared_ptr<const DeflatedMemo::Deflated> kept = memo.find(in, piece.crc32)) {
    piece.bytes.reset(allocate(kept->stream.size()));
    if (piece.bytes) {
      std::memcpy(piece.bytes.get(), kept->stream.data(), kept->stream.size());
      piece.size = kept->stream.size();
      return;
    }
  }
  compress_whole(in, piece);
  if (!piece.failed && memo.sight(in.size(), piece.crc32))
    memo.remember(in, piece.crc32, std::string_view(piece.bytes.get(), piece.size));
}

size_t DeflatePipeline::State::next_scheduled() {
  while (schedule_at < schedule.size() && claimed[schedule[schedule_at]]) ++schedule_at;
  if (stop || schedule_at == schedule.size()) return jobs.size();
  const size_t k = schedule[schedule_at];
  // Nothing outstanding: a piece larger than the budget still starts.
  if (outstanding != 0 && outstanding + jobs[k].size > budget) return jobs.size();
  return k;
}

void DeflatePipeline::State::help() {
  std::unique_lock lock(mutex);
  for (;;) {
    size_t k = jobs.size();
    const auto ready = [&] { return stop || all_claimed() || (k = next_scheduled()) < jobs.size(); };
    if (helpers_wait) {
      changed.wait(lock, ready);
    } else {
      ready();
    }
    if (k == jobs.size()) return;
    claim(k);
    ++running;
    lock.unlock();
    run(k);
    lock.lock();
    done[k].store(true, std::memory_order_release);
    --running;
    changed.notify_all();
  }
}

DeflatePiece& DeflatePipeline::take(size_t k) {
  State& st = *state_;
  std::unique_lock lock(st.mutex);
  while (!st.done[k].load(std::memory_order_relaxed)) {
    // The schedule first; the piece wanted next whenever the schedule has nothing the
    // budget allows, which the outstanding pieces' release needs.
    size_t j = st.parallel ? st.next_scheduled() : st.jobs.size();
    if (j == st.jobs.size()) {
      if (st.claimed[k]) {
        // A helper is making it: watch for it a while before sleeping, since a thread
        // that slept is woken late (on a virtual machine, one idle for long the latest),
        // and the pieces of a small package take less than that wake-up.
        lock.unlock();
        const bool finished = watch_until_done(st.done[k]);
        lock.lock();
        if (!finished && !st.done[k].load(std::memory_order_relaxed)) st.changed.wait(lock);
        continue;
      }
      j = k;
    }
    st.claim(j);
    lock.unlock();
    st.run(j);
    lock.lock();
    st.done[j].store(true, std::memory_order_release);
    if (st.parallel) st.changed.notify_all();
  }
  return st.pieces[k];
}

void DeflatePipeline::release(size_t k) {
  State& st = *state_;
  {
    std::lock_guard lock(st.mutex);
    st.pieces[k].bytes.reset();
    st.outstanding -= st.jobs[k].size;
  }
  if (st.parallel) st.changed.notify_all();
}

}  // namespace tavro::opc::detail
