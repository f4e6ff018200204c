// Tested by tests/cpp/document/merge/retained_merge_test.cpp.
//
// Three steps: find candidates for every retained owner among the same-named owners
// of the new serialization (equal shape, dependents matching by marker), choose one
// by the selection rules, then copy the input and append the missing declarations to
// the chosen start tags. The copy walks the reader's events so that a part the reader
// refuses is an error, and reproduces every byte outside the patched tags.
#include "document/merge/retained_merge.h"

#include <map>
#include <optional>
#include <utility>

#include "document/merge/detail/merge_events.h"
#include "document/merge/detail/owner_cache.h"
#include "document/merge/detail/owner_spans.h"
#include "document/merge/owner_event_strings.h"
#include "document/merge/prefix_dependents.h"
#include "xml/event.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

struct OwnerCandidate {
  size_t span = 0;
  bool content_match = false;  // its content events equal the retained owner's
  bool exact = false;          // its aligned dependents match exactly
};

struct NamespacePatch {
  size_t start = 0;
  const RetainedNamespaceOwner* owner = nullptr;
};

// The stored flags say whether R could already be confused with another stored owner
// by a test; a test identifies R only when no other stored owner passes it.
std::optional<size_t> select_candidate(const RetainedNamespaceOwner& r,
                                       const std::vector<OwnerCandidate>& c) {
  std::vector<const OwnerCandidate*> exact;
  for (const OwnerCandidate& k : c)
    if (k.exact) exact.push_back(&k);
  auto content_match = [](const OwnerCandidate& k) { return k.content_match; };
  auto single_content_match =
      [&](const std::vector<const OwnerCandidate*>& among) -> std::optional<size_t> {
    const OwnerCandidate* chosen = nullptr;
    for (const OwnerCandidate* k : among) {
      if (!content_match(*k)) continue;
      if (chosen != nullptr) return std::nullopt;
      chosen = k;
    }
    if (chosen == nullptr) return std::nullopt;
    return chosen->span;
  };

  if (exact.size() == 1) {
    if (!r.exact_shape_twin) return exact[0]->span;
    if (r.content_twin) return std::nullopt;
    if (content_match(*exact[0])) return exact[0]->span;
    return std::nullopt;
  }
  if (exact.size() >= 2) {
    if (r.content_twin && r.exact_shape_twin) return std::nullopt;
    return single_content_match(exact);
  }
  if (r.content_twin || c.empty()) return std::nullopt;
  std::vector<const OwnerCandidate*> all;
  for (const OwnerCandidate& k : c) all.push_back(&k);
  size_t matches = 0;
  for (const OwnerCandidate* k : all) matches += content_match(*k) ? 1 : 0;
  if (matches > 0) return single_content_match(all);
  if (c.size() == 1 && !r.shape_twin) return c[0].span;
  return std::nullopt;
}

}  // namespace

Result<std::string, MergeError> merge_retained_part_xml(
    std::string_view part, const std::vector<RetainedNamespaceOwner>& owners) {
  if (owners.empty()) return std::string(part);
  TAVRO_ASSIGN_OR_RETURN(detail::OwnerSpans found, detail::read_owner_spans(part));

  detail::OwnerAnalysisCache cache(part, found);
  std::map<std::string_view, std::vector<size_t>> by_name;
  for (size_t i = 0; i < found.spans.size(); ++i) by_name[found.spans[i].name].push_back(i);

  std::vector<NamespacePatch> patches;
  for (const RetainedNamespaceOwner& r : owners) {
    detail::OwnerAnalysisCache::View analyses = cache.with(r.declarations);
    const uint64_t shape_hash = detail::hash_event_list(r.shape_events);
    const uint64_t content_hash = detail::hash_event_list(r.content_events);
    size_t shape_class = detail::kNoClass;
    std::vector<OwnerCandidate> candidates;
    static const std::vector<size_t> kNoSpans;
    const auto named = by_name.find(r.name);
    for (size_t i : named == by_name.end() ? kNoSpans : named->second) {
      const auto& events = analyses.events(i);
      if (!events) return Err(events.error());
      // Compared in full until one span has the retained shape; after that its class
      // stands for the shape.
      if (shape_class != detail::kNoClass) {
        if (analyses.shape_class(i) != shape_class) continue;
      } else {
        if (events->shape_hash != shape_hash || events->events.shape != r.shape_events) continue;
        shape_class = analyses.shape_class(i);
      }
      const auto& dependents = analyses.merge_dependents(i);
      if (!dependents) return Err(dependents.error());
      const AlignedMatch match = match_aligned_dependents(*dependents, r.dependents);
      if (!match.by_marker) continue;
      const bool content_match =
          events->content_hash == content_hash && events->events.content == r.content_events;
      candidates.push_back({i, content_match, match.exact});
    }
    const std::optional<size_t> chosen = select_candidate(r, candidates);
    if (!chosen)
      return Err(MergeError::other("cannot identify retained `" + r.name +
                                   "` nested namespace owner after mutation"));
    const NamespaceScope& present = found.spans[*chosen].declarations;
    bool complete = true;
    for (const NamespaceDeclaration& d : r.declarations) {
      bool there = false;
      for (const NamespaceDeclaration& p : present) there = there || p == d;
      complete = complete && there;
    }
    if (!complete) patches.push_back({found.spans[*chosen].start, &r});
  }
  if (patches.empty()) return std::string(part);

  std::string out;
  out.reserve(part.size() + 64 * patches.size());
  size_t copied = 0;
  size_t applied = 0;
  std::vector<bool> used(patches.size(), false);
  xml::Reader reader(part);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev,
                           detail::next_merge_event(reader, "invalid serialized namespace scope"));
    if (ev.is_eof()) break;
    if (!ev.is_tag()) continue;
    size_t k = 0;
    while (k < patches.size() && patches[k].start != ev.begin) ++k;
    if (k == patches.size() || used[k]) continue;
    used[k] = true;

    TAVRO_ASSIGN_OR_RETURN(NamespaceScope own, namespace_declarations_of_start_tag(ev.content));
    std::string added;
    for (const NamespaceDeclaration& d : patches[k].owner->declarations) {
      const NamespaceDeclaration* same_name = nullptr;
      for (const NamespaceDeclaration& o : own)
        if (o.name == d.name) same_name = &o;
      if (same_name != nullptr) {
        if (same_name->value == d.value) continue;
        return Err(MergeError::other("cannot replay conflicting `" + declared_prefix(d.name) +
                                     "` namespace after mutation"));
      }
      added += ' ';
      added += d.name;
      added += "=\"";
      xml::append_escaped(added, d.value);
      added += '"';
    }
    // The added attributes go right after the tag's content, before ">" or "/>".
    const size_t content_end = static_cast<size_t>(ev.content.data() - part.data()) + ev.content.size();
    out.append(part.substr(copied, content_end - copied));
    out += added;
    copied = content_end;
    ++applied;
  }
  out.append(part.substr(copied));
  if (applied < patches.size())
    return Err(MergeError::other("cannot align retained nested namespace declarations after mutation"));
  return out;
}

}  // namespace tavro::document
