// The pipeline's jobs are claimed in archive order from one counter, by the workers and
// by the caller while it waits, no further than the window ahead of the first piece not
// yet released. The per-thread compressors live in thread_local storage: the caller's
// stay for the next save (setting up a compressor cost more than compressing a typical
// small part), a worker's go with the worker.
#include "opc/detail/deflate_pipeline.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tavro::opc::detail {

namespace {

constexpr int kLevel = 6;
constexpr int kMemLevel = 8;
constexpr size_t kDictionarySize = size_t{32} << 10;
// A sync flush ends a block with at most an empty stored block and a few bits.
constexpr size_t kFlushSlack = 16;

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

void compress_whole(std::string_view in, DeflatePiece& piece) {
  libdeflate_compressor* c = thread_compressors().libdeflate();
  if (c == nullptr) {
    piece.failed = true;
    return;
  }
  const size_t bound = libdeflate_deflate_compress_bound(c, in.size());
  piece.bytes.reset(allocate(bound));
  if (!piece.bytes) {
    piece.failed = true;
    return;
  }
  piece.size = libdeflate_deflate_compress(c, in.data(), in.size(), piece.bytes.get(), bound);
  piece.failed = piece.size == 0;  // cannot happen within the bound
}

void compress_block(std::string_view entry, size_t offset, size_t size, DeflatePiece& piece) {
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

}  // namespace

uint32_t combine_crc32(uint32_t a, uint32_t b, size_t b_size) {
  return static_cast<uint32_t>(crc32_combine64(a, b, static_cast<z_off64_t>(b_size)));
}

DeflatePipeline::DeflatePipeline(std::span<const DeflateInput> entries, unsigned threads) {
  size_t total = 0;
  entry_first_.reserve(entries.size() + 1);
  for (const DeflateInput& input : entries) {
    entry_first_.push_back(jobs_.size());
    if (input.refused) continue;
    const std::string_view e = input.data;
    total += e.size();
    if (e.size() <= kWholeEntryLimit) {
      jobs_.push_back(Job{e, 0, e.size(), false});
      continue;
    }
    for (size_t at = 0; at < e.size(); at += kDeflateBlockSize)
      jobs_.push_back(Job{e, at, std::min(kDeflateBlockSize, e.size() - at), true});
  }
  entry_first_.push_back(jobs_.size());
  pieces_.resize(jobs_.size());
  done_.assign(jobs_.size(), 0);

  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<size_t>(threads, jobs_.size()));
  if (total < kParallelMinimum || threads < 2) return;
  window_ = kWindowPerThread * threads;
  try {
    for (unsigned t = 1; t < threads; ++t) workers_.emplace_back([this] { work(); });
  } catch (...) {
    // No thread to be had: the threads that started and the caller do the work.
  }
}

DeflatePipeline::~DeflatePipeline() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

bool DeflatePipeline::claimable() const {
  return next_claim_ < jobs_.size() && (workers_.empty() || next_claim_ < released_ + window_);
}

void DeflatePipeline::run(size_t k) {
  const Job& job = jobs_[k];
  DeflatePiece& piece = pieces_[k];
  const std::string_view in = job.entry.substr(job.offset, job.size);
  piece.input_size = in.size();
  piece.crc32 = static_cast<uint32_t>(libdeflate_crc32(0, in.data(), in.size()));
  if (job.split) {
    compress_block(job.entry, job.offset, job.size, piece);
  } else {
    compress_whole(in, piece);
  }
}

void DeflatePipeline::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || next_claim_ == jobs_.size() || claimable(); });
    if (stop_ || next_claim_ == jobs_.size()) return;
    const size_t k = next_claim_++;
    lock.unlock();
    run(k);
    lock.lock();
    done_[k] = 1;
    changed_.notify_all();
  }
}

DeflatePiece& DeflatePipeline::take(size_t k) {
  std::unique_lock lock(mutex_);
  while (!done_[k]) {
    if (claimable()) {
      const size_t j = next_claim_++;
      lock.unlock();
      run(j);
      lock.lock();
      done_[j] = 1;
      if (!workers_.empty()) changed_.notify_all();
      continue;
    }
    changed_.wait(lock);
  }
  return pieces_[k];
}

void DeflatePipeline::release(size_t k) {
  {
    std::lock_guard lock(mutex_);
    pieces_[k].bytes.reset();
    released_ = std::max(released_, k + 1);
  }
  if (!workers_.empty()) changed_.notify_all();
}

}  // namespace tavro::opc::detail
