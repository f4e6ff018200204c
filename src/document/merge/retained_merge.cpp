// Tested by tests/cpp/document/merge/retained_merge_test.cpp.
//
// Three steps: find candidates for every retained owner among the same-named owners
// of the new serialization (equal shape, dependents matching by marker), choose one
// by the selection rules, then copy the input and append the missing declarations to
// the chosen start tags. The copy walks the reader's events so that a part the reader
// refuses is an error, and reproduces every byte outside the patched tags.
//
// An owner that no element can be chosen for (its paragraph was edited, or a twin
// makes the choice doubtful) is not an error by itself: the writers keep the
// declarations of the elements they write again, and retained fragments carry those
// they need, so its dependents are usually bound where they are written. The copy then
// also follows the namespace scope, and a prefix that a tag uses but nothing binds
// there is declared on that tag, with the URI the unplaced owners gave it. Only a
// prefix that two of them bound to different URIs is still a failure: nothing tells
// which one the tag meant. (issue 33)
#include "document/merge/retained_merge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "document/merge/detail/merge_events.h"
#include "document/merge/detail/owner_cache.h"
#include "document/merge/detail/owner_spans.h"
#include "document/merge/owner_event_strings.h"
#include "document/merge/prefix_dependents.h"
#include "xml/attributes.h"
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

MergeError unidentified(const RetainedNamespaceOwner& r) {
  return MergeError::other("cannot identify retained `" + r.name + "` nested namespace owner after mutation");
}

// The URI that the unplaced owners declaring `prefix` agree on; nothing when none
// declares it. Errors: the "cannot identify" failure of the first declaring owner when
// two of them bind the prefix to different URIs.
Result<std::optional<std::string>, MergeError> unplaced_uri(
    const std::vector<const RetainedNamespaceOwner*>& unplaced, std::string_view prefix) {
  const RetainedNamespaceOwner* first = nullptr;
  const std::string* uri = nullptr;
  for (const RetainedNamespaceOwner* r : unplaced)
    for (const NamespaceDeclaration& d : r->declarations) {
      if (d.name == "xmlns" || declared_prefix(d.name) != prefix) continue;
      if (uri != nullptr && *uri != d.value) return Err(unidentified(*first));
      if (first == nullptr) first = r;
      uri = &d.value;
    }
  if (uri == nullptr) return std::optional<std::string>();
  return std::optional<std::string>(*uri);
}

// The prefixes that the names of `tag` use and `scope` leaves unbound, each once, in
// order of first use. An unprefixed name is never unbound, and "xml" is always bound.
Result<std::vector<std::string_view>, MergeError> unbound_prefixes(const xml::Event& tag,
                                                                   const NamespaceScope& scope) {
  std::vector<std::string_view> out;
  const auto note = [&](std::string_view qname) {
    const std::string_view prefix = xml::name_prefix(qname);
    if (prefix.empty() || prefix == "xml" || lookup_declared_namespace(scope, prefix)) return;
    if (std::find(out.begin(), out.end(), prefix) == out.end()) out.push_back(prefix);
  };
  note(tag.name);
  xml::Attributes attributes(tag);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attributes.next());
    if (!a) break;
    if (!is_namespace_declaration_name(a->name)) note(a->name);
  }
  return out;
}

void append_declaration(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  xml::append_escaped(out, value);
  out += '"';
}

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

Result<std::string, MergeError> merge_retained_owned_part_xml(
    std::string part, const std::vector<RetainedNamespaceOwner>& owners) {
  if (owners.empty()) return part;
  return merge_retained_part_xml(std::string_view(part), owners);
}

Result<std::string, MergeError> merge_retained_part_xml(
    std::string_view part, const std::vector<RetainedNamespaceOwner>& owners) {
  if (owners.empty()) return std::string(part);
  TAVRO_ASSIGN_OR_RETURN(detail::OwnerSpans found, detail::read_owner_spans(part));

  detail::OwnerAnalysisCache cache(part, found);
  std::map<std::string_view, std::vector<size_t>> by_name;
  for (size_t i = 0; i < found.spans.size(); ++i) by_name[found.spans[i].name].push_back(i);

  std::vector<NamespacePatch> patches;
  std::vector<const RetainedNamespaceOwner*> unplaced;
  for (const RetainedNamespaceOwner& r : owners) {
    detail::OwnerAnalysisCache::View analyses = cache.with(r.declarations);
    const uint64_t shape_hash = hash_event_list(r.shape_events);
    const uint64_t content_hash = hash_event_list(r.content_events);
    std::vector<OwnerCandidate> candidates;
    static const std::vector<size_t> kNoSpans;
    const auto named = by_name.find(r.name);
    const std::vector<size_t>& spans = named == by_name.end() ? kNoSpans : named->second;
    for (size_t k = 0; k < spans.size(); ++k) {
      const size_t i = spans[k];
      const auto& digests = analyses.digests_ahead(spans, k);
      if (!digests) return Err(digests.error());
      if (!analyses.shape_is(i, shape_hash, r.shape_events)) continue;
      const auto& dependents = analyses.merge_dependents(i);
      if (!dependents) return Err(dependents.error());
      const AlignedMatch match = match_aligned_dependents(*dependents, r.dependents);
      if (!match.by_marker) continue;
      const bool content_match = analyses.content_is(i, content_hash, r.content_events);
      candidates.push_back({i, content_match, match.exact});
    }
    const std::optional<size_t> chosen = select_candidate(r, candidates);
    if (!chosen) {
      unplaced.push_back(&r);
      continue;
    }
    const NamespaceScope& present = found.spans[*chosen].declarations;
    bool complete = true;
    for (const NamespaceDeclaration& d : r.declarations) {
      bool there = false;
      for (const NamespaceDeclaration& p : present) there = there || p == d;
      complete = complete && there;
    }
    if (!complete) patches.push_back({found.spans[*chosen].start, &r});
  }
  if (patches.empty() && unplaced.empty()) return std::string(part);

  std::string out;
  out.reserve(part.size() + 64 * patches.size());
  size_t copied = 0;
  size_t applied = 0;
  std::vector<bool> used(patches.size(), false);
  // The scope in force, followed only when owners are unplaced: declarations are
  // appended as tags open (a later entry wins on lookup) and cut back as they close.
  const bool follow_scope = !unplaced.empty();
  NamespaceScope scope;
  std::vector<size_t> scope_sizes;
  xml::Reader reader(part);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev,
                           detail::next_merge_event(reader, "invalid serialized namespace scope"));
    if (ev.is_eof()) break;
    if (ev.is_end() && follow_scope && !scope_sizes.empty()) {
      scope.resize(scope_sizes.back());
      scope_sizes.pop_back();
    }
    if (!ev.is_tag()) continue;
    size_t k = 0;
    while (k < patches.size() && patches[k].start != ev.begin) ++k;
    const bool patched = k < patches.size() && !used[k];
    if (!patched && !follow_scope) continue;
    TAVRO_ASSIGN_OR_RETURN(NamespaceScope own, namespace_declarations_of_start_tag(ev.content));
    std::string added;
    if (patched) {
      used[k] = true;
      ++applied;
      for (const NamespaceDeclaration& d : patches[k].owner->declarations) {
        const NamespaceDeclaration* same_name = nullptr;
        for (const NamespaceDeclaration& o : own)
          if (o.name == d.name) same_name = &o;
        if (same_name != nullptr) {
          if (same_name->value == d.value) continue;
          return Err(MergeError::other("cannot replay conflicting `" + declared_prefix(d.name) +
                                       "` namespace after mutation"));
        }
        append_declaration(added, d.name, d.value);
        own.push_back(d);
      }
    }
    if (follow_scope) {
      if (ev.is_start()) scope_sizes.push_back(scope.size());
      const size_t before = scope.size();
      scope.insert(scope.end(), own.begin(), own.end());
      TAVRO_ASSIGN_OR_RETURN(std::vector<std::string_view> unbound, unbound_prefixes(ev, scope));
      for (std::string_view prefix : unbound) {
        TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> uri, unplaced_uri(unplaced, prefix));
        if (!uri) continue;  // bound nowhere before either: left as it stood
        NamespaceDeclaration d{"xmlns:" + std::string(prefix), std::move(*uri)};
        append_declaration(added, d.name, d.value);
        scope.push_back(std::move(d));
      }
      if (ev.is_empty()) scope.resize(before);
    }
    if (added.empty()) continue;
    // The added attributes go right after the tag's content, before ">" or "/>".
    const size_t content_end = static_cast<size_t>(ev.content.data() - part.data()) + ev.content.size();
    out.append(part.substr(copied, content_end - copied));
    out += added;
    copied = content_end;
  }
  out.append(part.substr(copied));
  if (applied < patches.size())
    return Err(MergeError::other("cannot align retained nested namespace declarations after mutation"));
  return out;
}

}  // namespace tavro::document
