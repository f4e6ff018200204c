// Tested by tests/cpp/document/merge/namespace_owners_test.cpp.
//
// The span reader keeps a stack of scope-table indices beside the reader's own stack
// of open elements: an element that declares nothing shares its parent's scope, so
// the table grows only with declaring elements.
#include "document/merge/namespace_owners.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/parallel_jobs.h"
#include "core/utf8.h"
#include "document/merge/detail/merge_events.h"
#include "document/merge/detail/owner_cache.h"
#include "document/merge/detail/owner_spans.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::document {
namespace detail {

namespace {

// namespace_declarations_of_start_tag for a tag that holds no "xmlns", and so no
// declaration: only its attribute syntax can fail, with the same error.
Result<void, MergeError> check_undeclaring_start_tag(std::string_view tag) {
  xml::Attributes attrs(tag);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(MergeError(xml::OxmlError::xml_attr(std::move(a).error())));
    if (!a->has_value()) return Ok{};
  }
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

// One pass of the owner reader. Recording, it fills `out`. Otherwise it keeps no span
// and answers false, or the first error a recording pass would return; or it stops at
// the first owner that declares a namespace and answers true, leaving the tags before
// it perhaps unchecked, for the recording pass that must follow.
template <bool kRecord>
Result<bool, MergeError> walk_owner_spans(std::string_view part, OwnerSpans& out) {
  out.scopes.emplace_back();
  struct Open {
    size_t scope_index;
    bool is_body;
    bool is_owner;
    size_t span;  // index into out.spans for a recorded owner
  };
  std::vector<Open> open;
  size_t body_depth = 0;  // open body elements of the main namespace
  size_t open_owners = 0;
  // Whether a prefix names the main namespace depends only on the scope and the
  // prefix; nearly every tag repeats the last pair, so its answer is kept.
  size_t known_scope = SIZE_MAX;
  std::string_view known_prefix;
  bool known_in_word = false;

  // Not recording, the checks of tags without declarations wait in `pending`, and every
  // fault met in the walk itself (all of which come after those tags in document
  // order) is returned only once they have passed.
  PendingTagChecks pending;
  const auto fail = [&](MergeError e) -> Result<bool, MergeError> {
    if constexpr (!kRecord) TAVRO_TRY(pending.check());
    return Err(std::move(e));
  };

  xml::Reader reader(part);
  xml::Event ev;
  for (;;) {
    if (const xml::Error* e = reader.next_into(ev)) [[unlikely]]
      return fail(detail::merge_reader_error("invalid nested namespace scope", *e));
    if (ev.is_eof()) break;
    if (ev.is_tag()) {
      const size_t parent_scope = open.empty() ? 0 : open.back().scope_index;
      size_t scope_index = parent_scope;
      NamespaceScope own;
      if (ev.content.find("xmlns") != std::string_view::npos) {
        auto declared = namespace_declarations_of_start_tag(ev.content);
        if (!declared) return fail(std::move(declared).error());
        own = std::move(*declared);
      } else if constexpr (kRecord) {
        TAVRO_TRY(check_undeclaring_start_tag(ev.content));
      } else {
        TAVRO_TRY(pending.add(ev.content));
      }
      const bool declares = !own.empty();
      if (declares) {
        NamespaceScope scope = out.scopes[parent_scope];
        for (NamespaceDeclaration& d : own) {
          std::erase_if(scope, [&](const NamespaceDeclaration& e) { return e.name == d.name; });
          scope.push_back(d);
        }
        out.scopes.push_back(std::move(scope));
        scope_index = out.scopes.size() - 1;
      }
      const NamespaceScope& scope = out.scopes[scope_index];
      const std::string_view prefix = xml::name_prefix(ev.name);
      const std::string_view local = xml::local_name(ev.name);
      if (scope_index != known_scope || prefix != known_prefix) {
        const auto uri = lookup_declared_namespace(scope, prefix);
        known_scope = scope_index;
        known_prefix = prefix;
        known_in_word = uri && *uri == kWordMainNamespace;
      }
      const bool in_word = known_in_word;
      const bool is_owner = in_word && body_depth > 0 && is_namespace_owner_element(local);
      size_t span = 0;
      if (is_owner) {
        if (auto v = validate_utf8(ev.name); !v)
          return fail(MergeError::other("invalid nested element name: " + error_text(v.error())));
        if constexpr (kRecord) {
          out.spans.push_back({std::string(local), std::move(own), scope_index, ev.begin, ev.end});
          span = out.spans.size() - 1;
        } else if (declares) {
          return true;
        }
      }
      if (ev.is_start()) {
        const bool is_body = in_word && local == "body";
        if (is_body) ++body_depth;
        if (is_owner) ++open_owners;
        open.push_back({scope_index, is_body, is_owner, span});
      }
    } else if (ev.is_end()) {
      if (open.empty()) continue;
      const Open closing = open.back();
      open.pop_back();
      if (closing.is_body) --body_depth;
      if (closing.is_owner) {
        if constexpr (kRecord) out.spans[closing.span].end = ev.end;
        --open_owners;
      }
    }
  }
  if (open_owners != 0) return fail(MergeError::other("unterminated modeled namespace owner"));
  if constexpr (!kRecord) TAVRO_TRY(pending.check());
  return false;
}

}  // namespace

Result<OwnerSpans, MergeError> read_owner_spans(std::string_view part) {
  OwnerSpans out;
  TAVRO_TRY(walk_owner_spans<true>(part, out));
  return out;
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

Result<std::vector<RetainedNamespaceOwner>, MergeError> collect_retained_namespace_owners(
    std::optional<std::string_view> stored_main_part) {
  std::vector<RetainedNamespaceOwner> owners;
  if (!stored_main_part) return owners;
  const std::string_view part = *stored_main_part;
  // Only an owner with declarations of its own can give a record, and as a rule none
  // has one: a pass that keeps no spans tells, and the spans are read only when it
  // meets such an owner. Both passes fail alike, at the same first fault.
  {
    detail::OwnerSpans scratch;
    TAVRO_ASSIGN_OR_RETURN(const bool declaring, detail::walk_owner_spans<false>(part, scratch));
    if (!declaring) return owners;
  }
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
    const auto& own_events = analyses.events(i);
    if (!own_events) return Err(own_events.error());
    const detail::HashedEvents& mine = *own_events;
    owner.shape_events = mine.events.shape;
    owner.content_events = mine.events.content;
    owner.dependents = std::move(dependents);

    if (!indexed) {
      for (size_t j = 0; j < found.spans.size(); ++j) by_name[found.spans[j].name].push_back(j);
      indexed = true;
    }
    // Could another stored owner be taken for this one by each test? Failing to
    // analyse the other owner counts as "yes", so a doubtful test is never trusted.
    for (size_t j : by_name[span.name]) {
      if (j == i) continue;
      if (owner.content_twin && owner.shape_twin && owner.exact_shape_twin) break;
      const auto& other = analyses.events(j);
      if (!other) {
        owner.content_twin = owner.shape_twin = owner.exact_shape_twin = true;
        continue;
      }
      if (analyses.shape_class(j) != analyses.shape_class(i)) continue;
      const bool same_content = analyses.content_class(j) == analyses.content_class(i);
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

Result<std::vector<RetainedNamespaceOwner>, MergeError> collect_retained_namespace_owners(
    const opc::Package& package, std::string_view main_part_name) {
  return collect_retained_namespace_owners(opc::part_data(package, main_part_name));
}

}  // namespace tavro::document
