// Tested by tests/cpp/document/merge/child_cuts_test.cpp.
//
// The stretches between the targets are counted on several threads: first the depth
// change over each (so the depth at each target is the sum of those before it), then,
// knowing the depth at its start, each stretch is walked mark by mark up to the first
// close that ends a child. A stretch that holds no such close gives no cut; the target
// before it then takes the cut of a later stretch, which is the same offset, so the
// cuts are those found, in order.
#include "document/merge/detail/child_cuts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/parallel_jobs.h"
#include "xml/markup_count.h"

namespace tavro::document::detail {
namespace {

using xml::markup_mark_at;
using xml::MarkupMark;

char byte_after(std::string_view input, size_t at) { return at + 1 < input.size() ? input[at + 1] : '\0'; }

// What the walk of one stretch found.
struct StretchEnd {
  std::optional<size_t> cut;  // just after the first close that ends a child
  bool left = false;          // the count fell below the container's level
};

// The marks of [from, to) one by one from `depth`, up to the first close that ends a
// child or leaves the container.
StretchEnd walk_stretch(std::string_view input, size_t from, size_t to, long depth) {
  const char* d = input.data();
  for (size_t at = from; at < to; ++at) {
    if (d[at] != '<' && d[at] != '/') continue;
    const MarkupMark m = markup_mark_at(d[at], byte_after(input, at));
    if (m == MarkupMark::None) continue;
    if (m == MarkupMark::Open) {
      ++depth;
      continue;
    }
    if (--depth < 0) return {std::nullopt, true};
    if (depth > 0) continue;
    if (m == MarkupMark::Empty) return {at + 2, false};
    const void* close = std::memchr(d + at, '>', input.size() - at);
    if (close == nullptr) return {std::nullopt, true};
    return {static_cast<size_t>(static_cast<const char*>(close) - d) + 1, false};
  }
  return {};
}

}  // namespace

std::vector<size_t> find_child_cuts(std::string_view input, size_t begin, size_t chunk_bytes, unsigned threads) {
  const size_t n = input.size();
  const size_t step = chunk_bytes == 0 ? 1 : chunk_bytes;
  if (begin >= n || n - begin <= step) return {};
  // Stretch k runs from target k (the content's begin for k = 0) to the next target.
  const size_t stretches = (n - begin - 1) / step + 1;
  const auto stretch_begin = [&](size_t k) { return begin + k * step; };
  const auto stretch_end = [&](size_t k) { return k + 1 == stretches ? n : begin + (k + 1) * step; };

  std::vector<long> depth(stretches, 0);  // first the change over each, then the depth at its start
  run_parallel_jobs(stretches, threads,
                    [&](size_t k) { depth[k] = xml::markup_depth_change(input, stretch_begin(k), stretch_end(k)); });
  long at = 0;
  for (long& d : depth) {
    const long change = d;
    d = at;
    at += change;
  }

  // Stretch 0 gives no cut: the first lies past the first target.
  std::vector<StretchEnd> ends(stretches);
  run_parallel_jobs(stretches - 1, threads, [&](size_t j) {
    const size_t k = j + 1;
    ends[k] = depth[k] < 0 ? StretchEnd{std::nullopt, true}
                           : walk_stretch(input, stretch_begin(k), stretch_end(k), depth[k]);
  });
  std::vector<size_t> cuts;
  for (size_t k = 1; k < stretches; ++k) {
    if (ends[k].cut && (cuts.empty() || *ends[k].cut > cuts.back())) cuts.push_back(*ends[k].cut);
    if (ends[k].left) break;
  }
  // A cut at the very end leaves nothing to read after it.
  while (!cuts.empty() && cuts.back() >= n) cuts.pop_back();
  return cuts;
}

}  // namespace tavro::document::detail
