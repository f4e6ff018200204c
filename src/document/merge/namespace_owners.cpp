// Tested by tests/cpp/document/merge/namespace_owners_test.cpp.
//
// The span reader keeps a stack of scope-table indices beside the reader's own stack
// of open elements: an element that declares nothing shares its parent's scope, so
// the table grows only with declaring elements.
//
// A long body is read in chunks on several threads (walk_in_chunks): on the large
// manual of bench/python_docx_bench.py (11.4 MB) the one-piece reading took 25-30 ms
// of the edited save, longer than writing the body it runs beside; chunked it takes
// 4-6 ms on eight CPUs (issue 34). The chunks are proved to line up before their
// readings are used, so the answer does not depend on where the cuts fall.
#include "document/merge/namespace_owners.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/parallel_jobs.h"
#include "core/utf8.h"
#include "document/merge/detail/child_cuts.h"
#include "document/merge/detail/merge_events.h"
#include "document/merge/detail/owner_cache.h"
#include "document/merge/detail/owner_spans.h"
#include "document/merge/detail/owner_records_memo.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/read_markup_walk.h"
#include "xml/reader.h"

namespace tavro::document {
namespace detail {

namespace {

// namespace_declarations_of_start_tag for a tag that holds no "xmlns", and so no
// declaration: only its attribute syntax can fail, with the same error.
Result<void, MergeError> check_undeclaring_start_tag(std::string_view tag) {
  if (auto checked = xml::check_attributes(tag); !checked)
    return Err(MergeError(xml::OxmlError::xml_attr(std::move(checked).error())));
  return Ok{};
}

// The first failing tag of `tags` in order, checked on the pool's threads when there are
// many; whichever thread finds what, the earliest failing tag's error is the one given.
std::optional<MergeError> first_failing_tag(const std::vector<std::string_view>& tags, size_t tags_per_job) {
  const size_t n = tags.size();
  const size_t jobs = (n + tags_per_job - 1) / tags_per_job;
  if (jobs <= 1) {
    for (std::string_view tag : tags)
      if (auto r = check_undeclaring_start_tag(tag); !r) return std::move(r).error();
    return std::nullopt;
  }
  std::vector<std::optional<MergeError>> found(jobs);
  run_parallel_jobs(jobs, 0, [&](size_t job) {
    const size_t end = std::min(n, (job + 1) * tags_per_job);
    for (size_t i = job * tags_per_job; i < end; ++i) {
      if (auto r = check_undeclaring_start_tag(tags[i]); !r) {
        found[job] = std::move(r).error();
        return;
      }
    }
  });
  for (std::optional<MergeError>& f : found)
    if (f) return std::move(f);
  return std::nullopt;
}

// The attribute checks of the tags without declarations that the pass below has met,
// in document order, done a batch at a time. A full batch is checked on another thread
// (which shares it with the pool) while the pass reads on, so the checks cost the pass
// no time where threads are free; at most one batch is out, and it is waited for before
// the next goes or any result is given, so the error returned is always that of the
// earliest failing tag, as a pass checking tag by tag would find. A batch holds views
// only, so it costs kTagBatch views whatever the part's size; the views point into the
// part, which outlives the pass and so the batch (a future of std::async waits when it
// goes).
class PendingTagChecks {
 public:
  static constexpr size_t kTagBatch = size_t{1} << 15;
  static constexpr size_t kTagsPerJob = size_t{1} << 11;

  // Adds a tag; a full batch is handed on, with the error of the batch before it.
  Result<void, MergeError> add(std::string_view tag) {
    tags_.push_back(tag);
    if (tags_.size() < kTagBatch) return Ok{};
    TAVRO_TRY(wait_for_handed_on());
    auto batch = std::make_shared<const std::vector<std::string_view>>(std::move(tags_));
    tags_ = {};
    try {
      handed_on_ = std::async(std::launch::async, [batch] { return first_failing_tag(*batch, kTagsPerJob); });
      return Ok{};
    } catch (const std::system_error&) {
      // No thread to be had: the batch is checked here.
      if (std::optional<MergeError> first = first_failing_tag(*batch, kTagsPerJob)) return Err(std::move(*first));
      return Ok{};
    }
  }

  // Checks every tag added so far; the first failing tag's error.
  Result<void, MergeError> check() {
    TAVRO_TRY(wait_for_handed_on());
    std::optional<MergeError> first = first_failing_tag(tags_, kTagsPerJob);
    tags_.clear();
    if (first) return Err(std::move(*first));
    return Ok{};
  }

 private:
  Result<void, MergeError> wait_for_handed_on() {
    if (!handed_on_.valid()) return Ok{};
    std::optional<MergeError> first = handed_on_.get();
    if (first) return Err(std::move(*first));
    return Ok{};
  }

  std::vector<std::string_view> tags_;
  std::future<std::optional<MergeError>> handed_on_;  // the batch being checked elsewhere
};

// The checks of tags without declarations done as the walk meets them.
struct InlineTagChecks {
  Result<void, MergeError> add(std::string_view tag) { return check_undeclaring_start_tag(tag); }
  Result<void, MergeError> check() { return Ok{}; }
};

// How a run of the owner walk below ended.
enum class WalkEnd {
  Eof,        // the input ended, and the checks at its end passed
  Stopped,    // the reader reached the offset it was to stop at
  AtBody,     // just after the start tag of the first body, when asked to stop there
  Declaring,  // not recording: at the first owner that declares a namespace
};

inline constexpr size_t kNoStop = SIZE_MAX;

// The owner reader, run over the events of one reader. Recording, it fills the spans;
// otherwise it keeps none and stops at the first owner that declares a namespace,
// leaving the tags before it perhaps unchecked (by `TagChecks` that defer), for the
// recording pass that must follow. Its state is plainly copyable (with copyable
// checks), so that a walk can be resumed from a copy with a reader that resumes too.
template <bool kRecord, class TagChecks>
class OwnerWalk {
 public:
  OwnerWalk() { out_.scopes.emplace_back(); }

  // Reads events from `reader` until the end of input, the first event that leaves the
  // reader at `stop` or past it, the first body's start tag (with `until_body`), or a
  // declaring owner when not recording. Errors are the first fault in document order
  // that the events read give (those of the tags whose checks wait come first).
  Result<WalkEnd, MergeError> run(xml::Reader& reader, size_t stop, bool until_body = false) {
    xml::Event ev;
    for (;;) {
      if (const xml::Error* e = reader.next_into(ev)) [[unlikely]]
        return fail<WalkEnd>(detail::merge_reader_error("invalid nested namespace scope", *e));
      if (ev.is_eof()) break;
      if (ev.is_tag()) {
        TAVRO_ASSIGN_OR_RETURN(const bool declaring, on_tag(ev));
        if (declaring) return WalkEnd::Declaring;
        if (until_body && ev.is_start() && body_depth_ == 1 && open_.back().is_body) return WalkEnd::AtBody;
      } else if (ev.is_end()) {
        on_end(ev);
      }
      if (reader.offset() >= stop) return WalkEnd::Stopped;
    }
    if (open_owners_ != 0) return fail<WalkEnd>(MergeError::other("unterminated modeled namespace owner"));
    TAVRO_TRY(checks_.check());
    return WalkEnd::Eof;
  }

  OwnerSpans& spans() { return out_; }

 private:
  struct Open {
    size_t scope_index;
    bool is_body;
    bool is_owner;
    size_t span;  // index into out_.spans for a recorded owner
  };

  // A fault met by the walk itself comes after every tag whose check waits.
  template <class T>
  Result<T, MergeError> fail(MergeError e) {
    TAVRO_TRY(checks_.check());
    return Err(std::move(e));
  }

  // A start or empty tag; true (not recording) at an owner that declares a namespace.
  Result<bool, MergeError> on_tag(const xml::Event& ev) {
    const size_t parent_scope = open_.empty() ? 0 : open_.back().scope_index;
    size_t scope_index = parent_scope;
    NamespaceScope own;
    if (ev.content.find("xmlns") != std::string_view::npos) {
      auto declared = namespace_declarations_of_start_tag(ev.content);
      if (!declared) return fail<bool>(std::move(declared).error());
      own = std::move(*declared);
    } else if (auto checked = checks_.add(ev.content); !checked) {
      return Err(std::move(checked).error());
    }
    const bool declares = !own.empty();
    if (declares) {
      NamespaceScope scope = out_.scopes[parent_scope];
      for (NamespaceDeclaration& d : own) {
        std::erase_if(scope, [&](const NamespaceDeclaration& e) { return e.name == d.name; });
        scope.push_back(d);
      }
      out_.scopes.push_back(std::move(scope));
      scope_index = out_.scopes.size() - 1;
    }
    const NamespaceScope& scope = out_.scopes[scope_index];
    // name_prefix and local_name at one look for the colon, in a plain loop: a name is
    // a few bytes, and the search each of them makes was a call per tag.
    size_t colon = 0;
    while (colon < ev.name.size() && ev.name[colon] != ':') ++colon;
    const bool prefixed = colon < ev.name.size();
    const std::string_view prefix = prefixed ? ev.name.substr(0, colon) : std::string_view();
    const std::string_view local = prefixed ? ev.name.substr(colon + 1) : ev.name;
    if (scope_index != known_scope_ || prefix != known_prefix_) {
      const auto uri = lookup_declared_namespace(scope, prefix);
      known_scope_ = scope_index;
      known_prefix_ = prefix;
      known_in_word_ = uri && *uri == kWordMainNamespace;
    }
    const bool in_word = known_in_word_;
    const bool is_owner = in_word && body_depth_ > 0 && is_namespace_owner_element(local);
    size_t span = 0;
    if (is_owner) {
      if (auto v = validate_utf8(ev.name); !v)
        return fail<bool>(MergeError::other("invalid nested element name: " + error_text(v.error())));
      if constexpr (kRecord) {
        out_.spans.push_back({std::string(local), std::move(own), scope_index, ev.begin, ev.end});
        span = out_.spans.size() - 1;
      } else if (declares) {
        return true;
      }
    }
    if (ev.is_start()) {
      const bool is_body = in_word && local == "body";
      if (is_body) ++body_depth_;
      if (is_owner) ++open_owners_;
      open_.push_back({scope_index, is_body, is_owner, span});
    }
    return false;
  }

  void on_end(const xml::Event& ev) {
    if (open_.empty()) return;
    const Open closing = open_.back();
    open_.pop_back();
    if (closing.is_body) --body_depth_;
    if (closing.is_owner) {
      if constexpr (kRecord) out_.spans[closing.span].end = ev.end;
      --open_owners_;
    }
  }

  OwnerSpans out_;
  std::vector<Open> open_;  // mirrors the reader's open elements
  size_t body_depth_ = 0;   // open body elements of the main namespace
  size_t open_owners_ = 0;
  // Whether a prefix names the main namespace depends only on the scope and the
  // prefix; nearly every tag repeats the last pair, so its answer is kept.
  size_t known_scope_ = SIZE_MAX;
  std::string_view known_prefix_;
  bool known_in_word_ = false;
  TagChecks checks_;
};

// Whether the open elements of two readers over one input are the very same elements:
// their names are views of the same start tags.
bool same_open_elements(std::span<const std::string_view> a, const std::vector<std::string_view>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].data() != b[i].data() || a[i].size() != b[i].size()) return false;
  return true;
}

// The body's children are cut where the markup suggests (detail/child_cuts.h), and
// each chunk is walked on its own from the state of the walk at the body's start tag,
// which is the state of a walk from the start at a cut that falls between children.
// The chunks are then taken in order: the walk of a chunk is trusted only while the
// walks before it each stopped exactly at the next cut with the body's elements open
// and nothing else (so the chunk's assumed state was the true one); where one did not,
// that walk reads on in place of the next chunk, to the cut after it. Every walk taken
// started in the state a walk from the start would have been in, so the answer, the
// spans and the first fault are those of a walk in one piece. Recording, the spans of
// the walks taken are joined in order, the scopes each walk added renumbered after
// those of the walks before it (the scopes in force at the body are shared by all).
// Returns nullopt where the body gives no cut, for the caller to walk in one piece.
template <bool kRecord>
std::optional<Result<bool, MergeError>> walk_in_chunks(std::string_view part, size_t chunk_bytes, unsigned threads,
                                                       OwnerSpans* out) {
  using Walk = OwnerWalk<kRecord, InlineTagChecks>;
  // Every cut lies at least one chunk past the body's start and before the end of
  // input: a part no longer than a chunk has none, and is not read up to its body twice.
  if (part.size() <= chunk_bytes) return std::nullopt;
  Walk prefix;
  xml::Reader reader(part);
  std::vector<size_t> cuts;
  if (auto end = prefix.run(reader, kNoStop, /*until_body=*/true); end && *end == WalkEnd::AtBody)
    cuts = find_child_cuts(part, reader.offset(), chunk_bytes, threads);
  // The faults met before the body are met again by the walk in one piece.
  if (cuts.empty()) return std::nullopt;
  const size_t begin = reader.offset();
  const std::vector<std::string_view> body_open(reader.open_elements().begin(), reader.open_elements().end());
  const xml::ReaderSettings settings = reader.settings();
  const size_t shared_scopes = prefix.spans().scopes.size();

  struct Chunk {
    size_t next = 0;  // the chunk at whose begin this walk is to stop
    std::optional<Walk> walk;
    std::optional<xml::Reader> reader;
    std::optional<Result<WalkEnd, MergeError>> end;
  };
  const size_t count = cuts.size() + 1;
  const auto chunk_begin = [&](size_t i) { return i == 0 ? begin : cuts[i - 1]; };
  const auto stop_at = [&](size_t next) { return next < count ? chunk_begin(next) : kNoStop; };
  std::vector<Chunk> chunks(count);
  for (size_t i = 0; i < count; ++i) {
    chunks[i].next = i + 1;
    chunks[i].walk.emplace(prefix);
  }
  run_parallel_jobs(count, threads, [&](size_t i) {
    Chunk& c = chunks[i];
    c.reader.emplace(part, chunk_begin(i), body_open, settings);
    c.end = c.walk->run(*c.reader, stop_at(c.next));
  });

  if constexpr (kRecord) *out = std::move(prefix.spans());
  const auto take_spans = [&](Walk& walk) {
    if constexpr (kRecord) {
      OwnerSpans& taken = walk.spans();
      const size_t shift = out->scopes.size() - shared_scopes;
      out->scopes.insert(out->scopes.end(), std::make_move_iterator(taken.scopes.begin() + shared_scopes),
                         std::make_move_iterator(taken.scopes.end()));
      for (OwnerSpanRef& span : taken.spans) {
        if (span.scope_index >= shared_scopes) span.scope_index += shift;
        out->spans.push_back(std::move(span));
      }
      taken = OwnerSpans();
    }
  };
  size_t live = 0;  // the chunk whose walk started in the true state
  for (;;) {
    Chunk& c = chunks[live];
    const Result<WalkEnd, MergeError>& end = *c.end;
    if (!end) return Result<bool, MergeError>(Err(end.error()));
    if (*end == WalkEnd::Declaring) return Result<bool, MergeError>(true);
    if (*end == WalkEnd::Eof) {
      take_spans(*c.walk);
      return Result<bool, MergeError>(false);
    }
    if (c.reader->offset() == chunk_begin(c.next) && same_open_elements(c.reader->open_elements(), body_open)) {
      take_spans(*c.walk);
      live = c.next;
      continue;
    }
    ++c.next;
    c.end = c.walk->run(*c.reader, stop_at(c.next));
  }
}

}  // namespace

Result<bool, MergeError> has_declaring_owner_serially(std::string_view part) {
  OwnerWalk<false, PendingTagChecks> walk;
  xml::Reader reader(part);
  TAVRO_ASSIGN_OR_RETURN(const WalkEnd end, walk.run(reader, kNoStop));
  return end == WalkEnd::Declaring;
}

Result<bool, MergeError> has_declaring_owner(std::string_view part, size_t chunk_bytes, unsigned threads) {
  if (auto chunked = walk_in_chunks<false>(part, chunk_bytes, threads, nullptr)) return std::move(*chunked);
  return has_declaring_owner_serially(part);
}

namespace {

// Whether "xmlns" occurs in `bytes`: looked for where an 'x' stands four bytes before
// an 's', sixteen places at a time (a call of memmem over a long part cost three times
// as much).
bool holds_xmlns(std::string_view bytes) {
  const char* d = bytes.data();
  const size_t n = bytes.size();
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 20 <= n; i += 16) {
    const __m128i x = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), _mm_set1_epi8('x'));
    const __m128i s = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 4)), _mm_set1_epi8('s'));
    for (auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(x, s))); m != 0; m &= m - 1)
      if (std::memcmp(d + i + static_cast<size_t>(__builtin_ctz(m)), "xmlns", 5) == 0) return true;
  }
#endif
  for (; i + 5 <= n; ++i)
    if (std::memcmp(d + i, "xmlns", 5) == 0) return true;
  return false;
}

// One stretch of the walk below, from `begin`, a '<' taken to start markup.
struct Stretch {
  xml::ReadMarkupStop stop;
  std::optional<MergeError> fault;  // that of the first failing tag, where it stopped
};

// Checks each start and empty tag in [begin, stop) as the owner walk checks a tag that
// declares nothing. A name with a byte past ASCII declines: were the tag an owner, the
// walk would check its name as UTF-8.
Stretch walk_stretch(std::string_view part, size_t begin, size_t stop) {
  Stretch s;
  s.stop = xml::walk_read_markup(part, begin, stop, [&](const xml::Event& tag) {
    if (!tag.is_tag()) return true;  // the owner walk looks at start and empty tags alone
    for (const char c : tag.name)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    if (auto checked = check_undeclaring_start_tag(tag.content); !checked) {
      s.fault = std::move(checked).error();
      return false;
    }
    return true;
  });
  return s;
}

}  // namespace

std::optional<Result<bool, MergeError>> has_declaring_owner_in_read_part(std::string_view part, size_t chunk_bytes,
                                                                         unsigned threads) {
  // Up to just after the root's start tag the walk is the owner walk's own.
  size_t root_end = 0;
  {
    xml::Reader finder(part);
    xml::Event ev;
    for (;;) {
      if (finder.next_into(ev) != nullptr || ev.is_eof()) return std::nullopt;
      if (ev.is_tag()) {
        root_end = ev.end;
        break;
      }
    }
  }
  OwnerWalk<false, InlineTagChecks> head;
  xml::Reader reader(part);
  Result<WalkEnd, MergeError> headed = head.run(reader, root_end);
  if (!headed) return Result<bool, MergeError>(Err(std::move(headed).error()));
  if (*headed != WalkEnd::Stopped || reader.offset() != root_end) return std::nullopt;
  // With "xmlns" nowhere past the root's start tag, text included, no owner declares,
  // and what is left to find is the first tag whose attributes fail.
  if (holds_xmlns(part.substr(root_end))) return std::nullopt;

  // Stretches begin at the first '<' a chunk's length on; one whose begin the walk
  // before it did not stop at (a '<' inside a quoted value) is walked again from where
  // that walk stopped, so every tag is checked once, in a walk from its true state.
  std::vector<size_t> begins{root_end};
  for (size_t at = root_end + chunk_bytes; at < part.size(); at = begins.back() + chunk_bytes) {
    const void* lt = std::memchr(part.data() + at, '<', part.size() - at);
    if (lt == nullptr) break;
    begins.push_back(static_cast<size_t>(static_cast<const char*>(lt) - part.data()));
  }
  const size_t count = begins.size();
  const auto stop_of = [&](size_t i) { return i + 1 < count ? begins[i + 1] : xml::kNoMarkupStop; };
  std::vector<Stretch> stretches(count);
  run_parallel_jobs(count, threads, [&](size_t i) { stretches[i] = walk_stretch(part, begins[i], stop_of(i)); });
  for (size_t i = 0;; ++i) {
    Stretch& s = stretches[i];
    if (s.fault) return Result<bool, MergeError>(Err(std::move(*s.fault)));
    if (s.stop.end == xml::ReadMarkupEnd::Declined) return std::nullopt;
    if (s.stop.end == xml::ReadMarkupEnd::Done) return Result<bool, MergeError>(false);
    if (s.stop.at != begins[i + 1]) {
      begins[i + 1] = s.stop.at;
      stretches[i + 1] = walk_stretch(part, begins[i + 1], stop_of(i + 1));
    }
  }
}

Result<OwnerSpans, MergeError> read_owner_spans_serially(std::string_view part) {
  OwnerWalk<true, InlineTagChecks> walk;
  xml::Reader reader(part);
  TAVRO_TRY(walk.run(reader, kNoStop));
  return std::move(walk.spans());
}

Result<OwnerSpans, MergeError> read_owner_spans(std::string_view part, size_t chunk_bytes, unsigned threads) {
  OwnerSpans out;
  if (auto chunked = walk_in_chunks<true>(part, chunk_bytes, threads, &out)) {
    TAVRO_TRY(std::move(*chunked));
    return out;
  }
  return read_owner_spans_serially(part);
}

}  // namespace detail

Result<std::vector<NamespaceOwnerSpan>, MergeError> read_modeled_namespace_owner(
    std::string_view part) {
  TAVRO_ASSIGN_OR_RETURN(detail::OwnerSpans found, detail::read_owner_spans(part));
  std::vector<NamespaceOwnerSpan> out;
  out.reserve(found.spans.size());
  for (detail::OwnerSpanRef& s : found.spans)
    out.push_back({std::move(s.name), std::move(s.declarations), found.scopes[s.scope_index],
                   s.start, s.end});
  return out;
}

namespace {

Result<std::vector<RetainedNamespaceOwner>, MergeError> collect_owner_records(std::string_view part,
                                                                               bool read_as_document) {
  std::vector<RetainedNamespaceOwner> owners;
  // Only an owner with declarations of its own can give a record, and as a rule none
  // has one: a pass that keeps no spans tells, and the spans are read only when it
  // meets such an owner. Both passes fail alike, at the same first fault.
  std::optional<Result<bool, MergeError>> told;
  if (read_as_document) told = detail::has_declaring_owner_in_read_part(part, detail::kOwnerChunkBytes, /*threads=*/0);
  if (!told) told = detail::has_declaring_owner(part, detail::kOwnerChunkBytes, /*threads=*/0);
  TAVRO_ASSIGN_OR_RETURN(const bool declaring, std::move(*told));
  if (!declaring) return owners;
  TAVRO_ASSIGN_OR_RETURN(detail::OwnerSpans found, detail::read_owner_spans(part));
  detail::OwnerAnalysisCache cache(part, found);
  std::map<std::string_view, std::vector<size_t>> by_name;  // filled on first need
  bool indexed = false;

  for (size_t i = 0; i < found.spans.size(); ++i) {
    const detail::OwnerSpanRef& span = found.spans[i];
    if (span.declarations.empty()) continue;
    const std::string_view bytes = detail::OwnerSpans::bytes_of(part, span);
    const NamespaceScope& scope = found.scope_of(span);
    TAVRO_ASSIGN_OR_RETURN(
        std::vector<PrefixDependent> dependents,
        collect_prefix_dependents(bytes, span.declarations, scope, /*merge_mode=*/false));
    if (dependents.empty()) continue;

    RetainedNamespaceOwner owner;
    owner.name = span.name;
    std::unordered_set<std::string> bound;
    for (const PrefixDependent& d : dependents)
      for (const PrefixBinding& b : d.bindings) bound.insert(b.prefix);
    for (const NamespaceDeclaration& d : span.declarations)
      if (declared_prefix_in_set(bound, d.name)) owner.declarations.push_back(d);
    detail::OwnerAnalysisCache::View analyses = cache.with(owner.declarations);
    const auto& own_lists = analyses.lists(i);
    if (!own_lists) return Err(own_lists.error());
    owner.shape_events = own_lists->shape;
    owner.content_events = own_lists->content;
    const OwnerEventDigests mine = *analyses.digests(i);
    owner.dependents = std::move(dependents);

    if (!indexed) {
      for (size_t j = 0; j < found.spans.size(); ++j) by_name[found.spans[j].name].push_back(j);
      indexed = true;
    }
    // Could another stored owner be taken for this one by each test? Failing to
    // analyse the other owner counts as "yes", so a doubtful test is never trusted.
    const std::vector<size_t>& same_name = by_name[span.name];
    for (size_t k = 0; k < same_name.size(); ++k) {
      const size_t j = same_name[k];
      if (j == i) continue;
      if (owner.content_twin && owner.shape_twin && owner.exact_shape_twin) break;
      const auto& other = analyses.digests_ahead(same_name, k);
      if (!other) {
        owner.content_twin = owner.shape_twin = owner.exact_shape_twin = true;
        continue;
      }
      if (!analyses.shape_is(j, mine.shape_hash, owner.shape_events)) continue;
      const bool same_content = analyses.content_is(j, mine.content_hash, owner.content_events);
      // Once both shape flags are set only a content twin can still change anything.
      if (owner.shape_twin && owner.exact_shape_twin && !same_content) continue;
      const auto& merge_dependents = analyses.merge_dependents(j);
      if (!merge_dependents) {
        owner.content_twin = owner.content_twin || same_content;
        owner.shape_twin = owner.exact_shape_twin = true;
        continue;
      }
      const AlignedMatch match = match_aligned_dependents(*merge_dependents, owner.dependents);
      owner.content_twin = owner.content_twin || (same_content && match.by_marker);
      owner.shape_twin = owner.shape_twin || match.by_marker;
      owner.exact_shape_twin = owner.exact_shape_twin || match.exact;
    }
    owners.push_back(std::move(owner));
  }
  return owners;
}

}  // namespace

namespace detail {

size_t owner_record_bytes(const std::vector<RetainedNamespaceOwner>& owners) {
  size_t n = owners.size() * sizeof(RetainedNamespaceOwner);
  const auto declarations = [&](const NamespaceScope& scope) {
    for (const NamespaceDeclaration& d : scope) n += sizeof d + d.name.size() + d.value.size();
  };
  for (const RetainedNamespaceOwner& o : owners) {
    n += o.name.size();
    declarations(o.declarations);
    for (const std::string& e : o.shape_events) n += sizeof e + e.size();
    for (const std::string& e : o.content_events) n += sizeof e + e.size();
    for (const PrefixDependent& d : o.dependents) {
      n += sizeof d + d.marker.size();
      for (const PrefixBinding& b : d.bindings) n += sizeof b + b.prefix.size() + (b.namespace_uri ? b.namespace_uri->size() : 0);
    }
  }
  return n;
}

OwnerRecordsMemo& owner_records_memo() {
  static auto* const memo = new OwnerRecordsMemo();  // never destroyed: a save on a helper at exit finds it whole
  return *memo;
}

}  // namespace detail

// The records are a function of the part's bytes alone: a part equal to one scanned
// lately (the same document opened and saved again) takes that scan's records. Only
// records no larger than the part are kept: as a rule there are none, and the scan
// that tells so is what is saved; an owner's records can hold many times its bytes.
Result<std::vector<RetainedNamespaceOwner>, MergeError> collect_retained_namespace_owners(
    std::optional<std::string_view> stored_main_part, bool read_as_document) {
  if (!stored_main_part) return std::vector<RetainedNamespaceOwner>();
  const std::string_view part = *stored_main_part;
  detail::OwnerRecordsMemo& memo = detail::owner_records_memo();
  if (const auto kept = memo.find(part, {})) return kept->value;
  auto owners = collect_owner_records(part, read_as_document);
  if (owners) {
    const size_t record_bytes = detail::owner_record_bytes(*owners);
    if (record_bytes <= part.size()) memo.remember(part, {}, *owners, record_bytes);
  }
  return owners;
}

Result<std::vector<RetainedNamespaceOwner>, MergeError> collect_retained_namespace_owners(
    const opc::Package& package, std::string_view main_part_name, std::string_view read_as_document) {
  const std::optional<std::string_view> stored = opc::part_data(package, main_part_name);
  const bool read = stored && !stored->empty() && stored->data() == read_as_document.data() &&
                    stored->size() == read_as_document.size();
  return collect_retained_namespace_owners(stored, read);
}

}  // namespace tavro::document
