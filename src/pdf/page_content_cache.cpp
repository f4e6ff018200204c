// Tested by tests/cpp/pdf/page_content_cache_test.cpp.
//
// The cache's state is one generation of streams by key; a pass reads it while it
// builds the next one and swaps that in when the file is complete. A stream taken
// from the cache is shared between the generations, not copied.
#include "pdf/page_content_cache.h"

#include <algorithm>
#include <random>

#include "core/parallel_jobs.h"
#include "pdf/detail/page_batches.h"
#include "pdf/detail/page_content_pass.h"

namespace tavro::pdf {

struct PageContentCache::State {
  std::uint64_t max_bytes = 0;
  std::size_t max_entries = 0;
  detail::SipKey key;
  detail::KeptStreams streams;
  detail::KeptPageKeys keys;  // of pages whose streams are kept, by serial
  detail::SurveyedPages surveyed;  // of pages whose keys are kept, by serial
  // The estimated cost of streams, keys and surveyed pages together, counted against max_bytes.
  std::uint64_t bytes = 0;
  PageContentStatistics last_file;
};

PageContentCache::PageContentCache(std::uint64_t max_bytes, std::size_t max_entries)
    : state_(std::make_unique<State>()) {
  state_->max_bytes = max_bytes;
  state_->max_entries = max_entries;
  std::random_device seed;
  // Two draws make one 64-bit word, the first shifted into the high half.
  const auto word = [&] { return (static_cast<std::uint64_t>(seed()) << 32) ^ seed(); };
  // The key is drawn once and stays for the cache's lifetime. Digests made for one file must be
  // comparable with those of the next, and a new key in between would make every lookup miss.
  state_->key = {word(), word()};
}

PageContentCache::~PageContentCache() = default;

std::size_t PageContentCache::entries() const { return state_->streams.size(); }
std::uint64_t PageContentCache::bytes() const { return state_->bytes; }
const PageContentStatistics& PageContentCache::last_file() const { return state_->last_file; }

namespace detail {
namespace {

// What one kept stream costs beyond its bytes: its string, the shared count and the
// map node around its key.
constexpr std::uint64_t kEntryOverhead = sizeof(std::string) + 16 + sizeof(PageContentDigest) + 48;
// Charged for a kept page key and, in finish(), for a kept survey too.
constexpr std::uint64_t kKeyEntryOverhead = sizeof(KeptPageKey) + 16 + 8 + 48;

}  // namespace

PageContentPass::PageContentPass(PageContentCache* cache) : cache_(cache) {}

// Works in three steps: parallel jobs find each page's key and look for its stream, the missing
// streams are written, and a serial pass in page order chooses what the next generation keeps. The
// views returned point into kept_ and written_, which the next call overwrites.
std::vector<std::string_view> PageContentPass::contents(std::span<const PdfPage> pages, std::size_t first,
                                                        std::size_t count, const DocumentRegistries& registries,
                                                        unsigned threads, const std::function<void()>& beside) {
  std::vector<std::string_view> out(count);
  if (cache_ == nullptr) {
    written_ = compress_page_contents(pages, first, count, registries, threads, beside);
    for (std::size_t k = 0; k < count; ++k) out[k] = written_[k];
    return out;
  }
  PageContentCache::State& state = *cache_->state_;
  std::vector<std::optional<PageContentDigest>> keys(count);
  std::vector<std::shared_ptr<const KeptPageKey>> page_keys(count);
  std::vector<std::uint8_t> known(count, 0);
  kept_.assign(count, nullptr);
  written_.assign(count, std::string());
  if (threads == 0) threads = std::min(usable_cpus(), kMaxPageThreads);
  // With `beside` given it is job 0 and the pages move up by one: three pages make four jobs, and
  // job 1 handles k = 0.
  const std::size_t extra = beside ? 1 : 0;
  // The jobs read the shared state without a lock and write just their own slot k. That is why
  // `known` holds bytes: neighbouring elements of a vector<bool> share a word and could not be set
  // from different threads.
  run_parallel_jobs(count + extra, count < kParallelPageMinimum ? 1 : threads, [&](std::size_t job) {
    if (job < extra) {
      beside();
      return;
    }
    const std::size_t k = job - extra;
    const PdfPage& page = pages[first + k];
    if (page.serial != 0) {
      // A page vouched unchanged has its last key while the registries answer as then.
      const auto kept = state.keys.find(page.serial);
      // An equal serial vouches for the items but not for the registries, so the recorded
      // questions are put to the present registries. One differing answer sends the page to the
      // full walk below.
      if (kept != state.keys.end() && page_key_answers(kept->second->questions, registries) == kept->second->answers) {
        keys[k] = kept->second->digest;
        page_keys[k] = kept->second;
        known[k] = 1;
      } else {
        // The walk notes what it asks of the registries, and the answers are stored beside the
        // digest, so the next file can repeat the test above without walking the page.
        auto noted = std::make_shared<KeptPageKey>();
        keys[k] = page_content_key(page, registries, state.key, &noted->questions);
        if (keys[k]) {
          noted->digest = *keys[k];
          noted->answers = page_key_answers(noted->questions, registries);
          page_keys[k] = std::move(noted);
        }
      }
    } else {
      keys[k] = page_content_key(page, registries, state.key);
    }
    // A page without a key is neither looked up nor kept; its stream is written afresh.
    if (!keys[k]) return;
    const auto it = state.streams.find(*keys[k]);
    if (it != state.streams.end()) kept_[k] = it->second;
  });

  statistics_.known += static_cast<std::uint64_t>(std::count(known.begin(), known.end(), 1));
  // Neighbouring missing pages go to one call, which can share them among the threads. With pages
  // 0 and 3 of five kept, the calls cover pages 1 to 2 and then page 4. `beside` is not passed, as
  // it has already run above.
  for (std::size_t k = 0; k < count;) {
    if (kept_[k]) {
      ++statistics_.reused;
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < count && !kept_[end]) ++end;
    std::vector<std::string> written = compress_page_contents(pages, first + k, end - k, registries, threads);
    for (std::size_t j = k; j < end; ++j) written_[j] = std::move(written[j - k]);
    statistics_.written += end - k;
    k = end;
  }
  statistics_.pages += count;

  for (std::size_t k = 0; k < count; ++k) {
    out[k] = kept_[k] ? std::string_view(*kept_[k]) : std::string_view(written_[k]);
    if (!keys[k]) continue;
    // A serial's key is kept with its page's stream, in the same budget.
    const std::uint64_t serial = pages[first + k].serial;
    // Pages may repeat a serial, so a key already in the next generation is not charged or stored
    // again.
    const bool note_key = page_keys[k] && !next_keys_.contains(serial);
    const std::uint64_t key_cost =
        note_key ? kKeyEntryOverhead + page_keys[k]->questions.heap_size() + page_keys[k]->answers.capacity() : 0;
    // Pages with equal content have equal digests and share one stored stream, charged once.
    const bool stream = !next_.contains(*keys[k]);
    const std::uint64_t cost = (stream ? kEntryOverhead + out[k].size() : 0) + key_cost;
    if (cost == 0) continue;
    // Stream and key are admitted together or not at all. A page that does not fit is passed over
    // and a later, smaller one may still get in: with a limit of 1000 and 900 used, a cost of 200
    // is skipped and a following 80 is kept.
    if ((stream && next_.size() >= state.max_entries) || (note_key && next_keys_.size() >= state.max_entries) ||
        cost > state.max_bytes || next_bytes_ + cost > state.max_bytes) {
      continue;
    }
    // A reused stream passes on its shared pointer. A new one is copied, not moved, because out[k]
    // still views written_[k].
    if (stream) next_.emplace(*keys[k], kept_[k] ? kept_[k] : std::make_shared<const std::string>(written_[k]));
    if (note_key) next_keys_.emplace(serial, page_keys[k]);
    next_bytes_ += cost;
  }
  return out;
}

PagesSurvey PageContentPass::survey(std::span<const PdfPage> pages, unsigned threads) {
  if (cache_ == nullptr) return survey_pages(pages, threads);
  PagesSurvey survey = survey_pages(pages, threads, cache_->state_->surveyed, surveyed_);
  // The serials are copied because finish() matches the surveys to them and is not given the
  // pages.
  serials_.resize(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) serials_[i] = pages[i].serial;
  return survey;
}

// Commits the pass as the cache's new generation and must come after the last contents() call.
// Until then the cache's state is only read, so a pass abandoned midway leaves it unchanged.
void PageContentPass::finish() {
  if (cache_ == nullptr) return;
  PageContentCache::State& state = *cache_->state_;
  // A surveyed page is kept with its key, in the same budget.
  detail::SurveyedPages surveyed;
  for (std::size_t i = 0; i < surveyed_.size() && i < serials_.size(); ++i) {
    // A survey is dropped when it is empty, when its page's key was not kept, or when its serial
    // is already stored. This reads next_keys_, so it must run before that map is moved into the
    // state.
    if (!surveyed_[i] || !next_keys_.contains(serials_[i]) || surveyed.contains(serials_[i])) continue;
    const std::uint64_t cost = kKeyEntryOverhead + surveyed_[i]->heap_size();
    if (next_bytes_ + cost > state.max_bytes) continue;
    surveyed.emplace(serials_[i], std::move(surveyed_[i]));
    next_bytes_ += cost;
  }
  state.surveyed = std::move(surveyed);
  surveyed_ = {};
  serials_ = {};
  state.streams = std::move(next_);
  state.keys = std::move(next_keys_);
  state.bytes = next_bytes_;
  state.last_file = statistics_;
  // A moved-from container has an unspecified value, so the members are reset explicitly to leave
  // the pass empty.
  next_ = {};
  next_keys_ = {};
  next_bytes_ = 0;
  statistics_ = {};
}

}  // namespace detail
}  // namespace tavro::pdf
