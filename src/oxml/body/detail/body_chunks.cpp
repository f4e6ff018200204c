// Tested by tests/cpp/oxml/body/body_chunks_test.cpp.
//
// Most of a body lies between cuts, where only the depth at the end of each block of
// sixteen bytes matters: it is counted in byte lanes, with no branch per tag. In a
// block that reaches the next cut's earliest offset, the marks are taken one by one,
// and the first close at or past that offset that brings the depth back to the
// container's ends the child that the cut follows.
//
// The count between cuts is a sum, the same however the bytes are split, so blocks
// counted ahead on other threads stand for the bytes they cover; only the bytes before
// the first whole block of a stretch and after its last are counted by the scan.
#include "oxml/body/detail/body_chunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/parallel_jobs.h"
#include "xml/markup_count.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavro::oxml::detail {
namespace {

using xml::markup_mark_at;
using xml::MarkupMark;

// The blocks counted in one job: a job's work should outweigh handing it out.
constexpr size_t kCountBlocksPerJob = 32;

// The markup count of each whole block of `block` bytes from `begin`, counted on
// `threads` threads.
std::vector<long> count_blocks(std::string_view input, size_t begin, size_t block, unsigned threads) {
  std::vector<long> counts((input.size() - begin) / block);
  const size_t jobs = (counts.size() + kCountBlocksPerJob - 1) / kCountBlocksPerJob;
  run_parallel_jobs(jobs, threads, [&](size_t job) {
    const size_t last = std::min(counts.size(), (job + 1) * kCountBlocksPerJob);
    for (size_t i = job * kCountBlocksPerJob; i < last; ++i)
      counts[i] = xml::markup_depth_change(input, begin + i * block, begin + (i + 1) * block);
  });
  return counts;
}

class ChunkScan {
 public:
  ChunkScan(std::string_view input, size_t begin, size_t chunk_bytes, std::vector<long> block_counts,
            size_t block)
      : d_(input.data()),
        n_(input.size()),
        step_(chunk_bytes == 0 ? 1 : chunk_bytes),
        target_(begin + step_),
        base_(begin),
        block_(block),
        counts_(std::move(block_counts)) {}

  std::vector<size_t> run(size_t begin) {
    size_t pos = begin;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i bang = _mm_set1_epi8('!');
    const __m128i question = _mm_set1_epi8('?');
    const __m128i one = _mm_set1_epi8(1);
    // Between cuts the marks are counted per byte lane, opening and closing apart, and
    // summed when a lane could overflow or the depth is needed.
    __m128i ups = _mm_setzero_si128();
    __m128i downs = _mm_setzero_si128();
    unsigned counted = 0;
    const auto sum = [&] {
      const __m128i zero = _mm_setzero_si128();
      const __m128i u = _mm_sad_epu8(ups, zero);
      const __m128i w = _mm_sad_epu8(downs, zero);
      depth_ += static_cast<long>(_mm_cvtsi128_si32(u) + _mm_extract_epi16(u, 4)) -
                static_cast<long>(_mm_cvtsi128_si32(w) + _mm_extract_epi16(w, 4));
      ups = zero;
      downs = zero;
      counted = 0;
    };
    // Each block reads the byte after it too, for the second byte of a mark.
    while (pos + 17 <= n_) {
      if (pos + 64 <= target_ && pos + 65 <= n_) {
        // The whole stretch up to the block that reaches the target, or to the end.
        sum();
        const size_t limit = (target_ < n_ - 1 ? target_ : n_ - 1) - pos;
        const size_t end = pos + limit / 32 * 32;
        depth_ += change_between(pos, end);
        pos = end;
        if (depth_ < 0) break;
        continue;
      }
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d_ + pos));
      const __m128i lts = _mm_cmpeq_epi8(v, lt);
      const __m128i slashes = _mm_cmpeq_epi8(v, slash);
      if (_mm_movemask_epi8(_mm_or_si128(lts, slashes)) == 0) {
        pos += 16;
        continue;
      }
      const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d_ + pos + 1));
      const __m128i slash_after = _mm_cmpeq_epi8(after, slash);
      const __m128i not_tag_after = _mm_or_si128(_mm_cmpeq_epi8(after, bang), _mm_cmpeq_epi8(after, question));
      const __m128i closes = _mm_and_si128(lts, slash_after);
      const __m128i opens = _mm_andnot_si128(_mm_or_si128(slash_after, not_tag_after), lts);
      const __m128i empties = _mm_and_si128(slashes, _mm_cmpeq_epi8(after, gt));
      if (pos + 16 <= target_) {
        ups = _mm_add_epi8(ups, _mm_and_si128(opens, one));
        downs = _mm_add_epi8(downs, _mm_and_si128(_mm_or_si128(closes, empties), one));
        if (++counted == 255) {
          sum();
          if (depth_ < 0) break;
        }
      } else {
        sum();
        if (depth_ < 0) break;
        const auto bits = [](__m128i m) { return static_cast<uint32_t>(_mm_movemask_epi8(m)); };
        const uint32_t open_bits = bits(opens);
        const uint32_t close_bits = bits(closes);
        for (uint32_t marks = open_bits | close_bits | bits(empties); marks != 0 && !done_; marks &= marks - 1) {
          const unsigned at = static_cast<unsigned>(__builtin_ctz(marks));
          take(pos + at, (open_bits >> at) & 1 ? MarkupMark::Open : ((close_bits >> at) & 1 ? MarkupMark::Close : MarkupMark::Empty));
        }
        if (done_) break;
      }
      pos += 16;
    }
    sum();
#endif
    for (; !done_ && depth_ >= 0 && pos < n_; ++pos) {
      const MarkupMark m = markup_mark_at(d_[pos], pos + 1 < n_ ? d_[pos + 1] : '\0');
      if (m != MarkupMark::None) take(pos, m);
    }
    return std::move(cuts_);
  }

 private:
  // The markup count of [from, to), from the blocks counted ahead where they lie whole
  // inside it.
  long change_between(size_t from, size_t to) const {
    const std::string_view input(d_, n_);
    if (counts_.empty()) return xml::markup_depth_change(input, from, to);
    size_t i = (from - base_ + block_ - 1) / block_;  // the first block starting at or after `from`
    size_t at = base_ + i * block_;
    if (i >= counts_.size() || at + block_ > to) return xml::markup_depth_change(input, from, to);
    long change = xml::markup_depth_change(input, from, at);
    for (; i < counts_.size() && at + block_ <= to; ++i, at += block_) change += counts_[i];
    return change + xml::markup_depth_change(input, at, to);
  }

  // One mark at `at`, taken on its own: a close at or past the target that ends a
  // child gives the next cut.
  void take(size_t at, MarkupMark m) {
    if (m == MarkupMark::Open) {
      ++depth_;
      return;
    }
    if (--depth_ < 0) {
      done_ = true;  // the container's end
      return;
    }
    if (depth_ > 0 || at < target_) return;
    size_t end = at + 2;  // past "/>"
    if (m == MarkupMark::Close) {
      const void* close = std::memchr(d_ + at, '>', n_ - at);
      if (close == nullptr) {
        done_ = true;
        return;
      }
      end = static_cast<size_t>(static_cast<const char*>(close) - d_) + 1;
    }
    cuts_.push_back(end);
    target_ = end + step_;
  }

  const char* d_;
  size_t n_;
  size_t step_;
  size_t target_;        // the earliest offset of the close that the next cut follows
  long depth_ = 0;    // below the container's content: 0 at its children's level
  bool done_ = false;
  std::vector<size_t> cuts_;
  size_t base_;               // where the first counted block begins
  size_t block_;              // the counted blocks' bytes
  std::vector<long> counts_;  // of the whole blocks from base_; empty when none were counted
};

}  // namespace

std::vector<size_t> find_body_chunk_ends(std::string_view input, size_t begin, size_t chunk_bytes, unsigned threads,
                                         size_t count_block_bytes) {
  if (begin >= input.size()) return {};
  const size_t block = std::max<size_t>(count_block_bytes, 1);
  std::vector<long> counts;
  if (threads != 1 && (input.size() - begin) / block >= 2) counts = count_blocks(input, begin, block, threads);
  return ChunkScan(input, begin, chunk_bytes, std::move(counts), block).run(begin);
}

}  // namespace tavro::oxml::detail
