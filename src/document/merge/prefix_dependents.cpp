// Tested by tests/cpp/document/merge/prefix_dependents_test.cpp.
//
// One pass over the owner's XML with explicit stacks (scopes, shadowed prefixes,
// local names and pending dependents follow the open elements), so hostile nesting
// costs memory bounded by the reader's depth limit, never stack.
#include "document/merge/prefix_dependents.h"

#include <array>
#include <utility>

#include "core/utf8.h"
#include "document/merge/detail/merge_events.h"
#include "document/merge/owner_event_strings.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

// Finds the elements inside one namespace owner whose names lean on the owner's declarations, and
// pairs such a list with a retained one. collect_prefix_dependents follows the reader's events and
// passes each tag, with its resolved scope, parent name and shadowed prefixes, to
// element_prefix_uses. Elements with uses get a marker once their full extent is known, so a start
// tag waits on the stack for its end tag. The pairing functions look only at markers and bindings,
// and tick off partners already taken so that duplicates pair one to one.
struct ModeledChildren {
  std::string_view parent;
  std::array<std::string_view, 13> children;  // unused slots are empty
};

// The elements that the body writer re-creates from the model, by parent, as the
// stored owner records were made. Not all are re-created today: the readers keep `sdt`,
// `fldSimple` and `drawing` verbatim, with the declarations they use. They stay listed
// because a change here changes which dependents a stored part records; it belongs with
// the readers that model them.
constexpr std::array<ModeledChildren, 9> kModeledChildren = {{
    {"p",
     {"r", "del", "ins", "pPr", "sdt", "moveTo", "moveFrom", "hyperlink", "fldSimple",
      "bookmarkEnd", "bookmarkStart", "commentRangeEnd", "commentRangeStart"}},
    {"r",
     {"t", "br", "tab", "rPr", "fldChar", "delText", "drawing", "instrText", "endnoteReference",
      "commentReference", "footnoteReference"}},
    {"tc", {"p", "sdt", "tbl", "tcPr"}},
    {"tr", {"tc", "sdt", "trPr"}},
    {"tbl", {"tr", "sdt", "tblPr", "tblGrid"}},
    {"sdt", {"sdtPr", "sdtEndPr", "sdtContent"}},
    {"tblGrid", {"gridCol"}},
    {"hyperlink", {"r", "del", "ins", "moveTo", "moveFrom"}},
    {"sdtContent", {"p", "r", "tc", "tr", "sdt", "tbl"}},
}};

// Cuts the tag content at its first XML space; content with no space, such as `w:p`, is the name
// as a whole.
std::string_view qualified_name_of(std::string_view tag) {
  size_t n = 0;
  while (n < tag.size() && !xml::is_xml_space(tag[n])) ++n;
  return tag.substr(0, n);
}

}  // namespace

bool is_namespace_owner_element(std::string_view local_name) {
  // Asked for every element of the body in the owner scans: by length first, so that
  // most names are settled by one comparison.
  switch (local_name.size()) {
    // Indexing needs no further check because the size is 1 here; an empty name falls to the
    // default case.
    case 1: return local_name[0] == 'p' || local_name[0] == 'r';
    case 2: return local_name == "tc";
    case 3: return local_name == "sdt" || local_name == "tbl";
    case 9: return local_name == "hyperlink";
    default: return false;
  }
}

// Compares local names only, so an `x:r` under `y:p` also passes. element_prefix_uses therefore
// checks the namespace of the declaration separately before it drops a use.
bool is_modeled_child(std::string_view parent, std::string_view child) {
  parent = xml::local_name(parent);
  child = xml::local_name(child);
  for (const ModeledChildren& row : kModeledChildren) {
    if (row.parent != parent) continue;
    // Rows shorter than 13 names end in empty slots, and skipping them keeps an empty child name
    // from matching. The search stops at the first row for the parent, so a second row with the
    // same parent would have no effect.
    for (std::string_view c : row.children)
      if (!c.empty() && c == child) return true;
    return false;
  }
  return false;
}

std::unordered_set<std::string> prefixes_declared_on_start_tag(std::string_view tag) {
  std::unordered_set<std::string> out;
  // An unreadable attribute ends the scan.
  xml::Attributes attrs(tag, 0, /*check_duplicates=*/false);
  static_cast<void>(xml::for_each_attribute(attrs, [&](const xml::Attribute& a) {
    if (is_namespace_declaration_name(a.name) && is_valid_utf8(a.name)) out.insert(declared_prefix(a.name));
  }));
  return out;
}

std::vector<std::string> element_prefix_uses(std::string_view tag,
                                             const NamespaceScope& owner_declarations,
                                             const NamespaceScope& element_scope,
                                             std::optional<std::string_view> parent_local_name,
                                             const std::unordered_set<std::string>& shadowed,
                                             bool merge_mode) {
  std::vector<std::string> used;
  if (owner_declarations.empty()) return used;
  const std::string_view qname = qualified_name_of(tag);
  const std::unordered_set<std::string> own = prefixes_declared_on_start_tag(tag);
  // The owner itself has no parent in this scan, so it is never taken as modeled.
  const bool modeled = parent_local_name && is_modeled_child(*parent_local_name, qname);

  std::vector<std::string_view> candidates;
  // An unprefixed element gives the empty prefix, which stands for the default namespace.
  // Attributes without a colon are skipped below because a default namespace does not apply to
  // them.
  candidates.push_back(xml::name_prefix(qname));
  xml::Attributes attrs(tag, 0, /*check_duplicates=*/false);
  static_cast<void>(xml::for_each_attribute(attrs, [&](const xml::Attribute& a) {
    const size_t colon = a.name.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view prefix = a.name.substr(0, colon);
    if (prefix != "xmlns") candidates.push_back(prefix);
  }));

  for (std::string_view x : candidates) {
    const std::string prefix(x);
    const NamespaceDeclaration* declared = nullptr;
    for (const NamespaceDeclaration& d : owner_declarations)
      if (declared_prefix(d.name) == prefix) declared = &d;
    // A shadowed prefix was declared again between the owner and this element, or on the element
    // itself, so the use no longer rests on the owner.
    if (declared == nullptr || shadowed.count(prefix) != 0) continue;
    const auto resolved = lookup_declared_namespace(element_scope, prefix);
    // The prefix must still resolve to the owner's own URI at this element; the same prefix bound
    // to another URI is not a use of the owner's declaration.
    if (!resolved || *resolved != declared->value) continue;
    // Tests the declaration's URI, not the element alone: a modeled `w:r` drops its `w` uses when
    // `w` is the main namespace, but a prefixed attribute from another namespace on the same tag
    // still counts.
    if (modeled && declared->value == kWordMainNamespace) continue;
    // This is also what leaves out the owner's own uses in load mode, since its shadowed set is
    // empty.
    if (!merge_mode && own.count(prefix) != 0) continue;
    bool seen = false;
    for (const std::string& u : used) seen = seen || u == prefix;
    if (!seen) used.push_back(prefix);
  }
  return used;
}

Result<std::string, MergeError> dependent_marker(std::string_view xml, const NamespaceScope& scope) {
  return logical_owner_content_marker(xml, scope);
}

Result<std::vector<PrefixDependent>, MergeError> collect_prefix_dependents(
    std::string_view xml, const NamespaceScope& owner_declarations, const NamespaceScope& scope,
    bool merge_mode) {
  // Scopes and shadowed sets are held in tables and shared by index: an element that
  // declares nothing has its parent's of both, so only declaring elements copy one.
  struct Open {
    size_t scope;
    size_t shadowed;
    std::string_view local;
    size_t start = 0;
    std::vector<PrefixBinding> bindings;
  };
  std::vector<NamespaceScope> scopes(1, scope);
  // The owner's declarations go last, as a later entry wins on lookup. Index 0 then serves the
  // outermost element as its parent scope.
  scopes[0].insert(scopes[0].end(), owner_declarations.begin(), owner_declarations.end());
  std::vector<std::unordered_set<std::string>> shadowed_sets(1);  // [0]: none
  std::vector<Open> open;
  std::vector<PrefixDependent> empty_dependents;
  std::vector<PrefixDependent> closed_dependents;

  xml::Reader reader(xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev,
                           detail::next_merge_event(reader, "invalid namespace owner marker"));
    if (ev.is_eof()) break;
    if (ev.is_tag()) {
      const size_t parent_scope = open.empty() ? 0 : open.back().scope;
      const size_t parent_shadowed = open.empty() ? 0 : open.back().shadowed;
      // Read as collect_namespace_declarations applied to the parent's scope reads
      // them: the same faults, and the same scope where the tag declares something.
      NamespaceScope own;
      // Collecting into an empty list shows whether this tag declares anything, which decides if a
      // new scope is needed.
      TAVRO_TRY(collect_namespace_declarations(ev.content, own));
      size_t element_scope = parent_scope;
      size_t shadowed = parent_shadowed;
      if (!own.empty()) {
        NamespaceScope with_own = scopes[parent_scope];
        for (const NamespaceDeclaration& d : own) {
          // Removing the inherited entry of the same name first leaves one binding per name in the
          // new scope.
          std::erase_if(with_own, [&](const NamespaceDeclaration& e) { return e.name == d.name; });
          with_own.push_back(d);
        }
        scopes.push_back(std::move(with_own));
        element_scope = scopes.size() - 1;
        // The outermost element is the owner, and its declarations must not shadow themselves, so
        // it keeps set 0.
        if (!open.empty()) {
          std::unordered_set<std::string> set = shadowed_sets[parent_shadowed];
          for (const std::string& p : prefixes_declared_on_start_tag(ev.content)) set.insert(p);
          // In merge mode, declaring the owner's URI again lifts the shadow, even one set by an
          // ancestor. With the owner binding `a` to u1, a child binding it to u2 gives the set
          // {a}; a grandchild binding it to u1 erases `a`, and its uses count again.
          if (merge_mode) {
            for (const NamespaceDeclaration& d : own) {
              const std::string p = declared_prefix(d.name);
              for (const NamespaceDeclaration& o : owner_declarations)
                if (declared_prefix(o.name) == p && o.value == d.value) {
                  set.erase(p);
                  break;
                }
            }
          }
          shadowed_sets.push_back(std::move(set));
          shadowed = shadowed_sets.size() - 1;
        }
      }
      // Taken only after the push above, because growth of `scopes` would leave an earlier
      // reference dangling.
      const NamespaceScope& in_scope = scopes[element_scope];
      std::optional<std::string_view> parent;
      if (!open.empty()) parent = open.back().local;
      std::vector<PrefixBinding> bindings;
      for (std::string& p : element_prefix_uses(ev.content, owner_declarations, in_scope, parent,
                                                shadowed_sets[shadowed], merge_mode)) {
        // The URI is looked up before `p` is moved into the binding.
        auto uri = lookup_declared_namespace(in_scope, p);
        bindings.push_back({std::move(p), std::move(uri)});
      }
      if (ev.is_start()) {
        // Pushed even without bindings, since descendants need its scope, shadowed set and local
        // name, and its end tag must have an entry to pop.
        open.push_back({element_scope, shadowed, xml::local_name(ev.name), ev.begin, std::move(bindings)});
      } else if (!bindings.empty()) {
        TAVRO_ASSIGN_OR_RETURN(std::string marker,
                               dependent_marker(xml.substr(ev.begin, ev.end - ev.begin), in_scope));
        empty_dependents.push_back({std::move(marker), std::move(bindings)});
      }
    } else if (ev.is_end()) {
      if (open.empty()) continue;
      Open closing = std::move(open.back());
      open.pop_back();
      if (closing.bindings.empty()) continue;
      // The marker covers both tags: a start at 40 and an end tag finishing at 95 give 55 bytes,
      // read under the scope that includes the element's own declarations.
      TAVRO_ASSIGN_OR_RETURN(std::string marker, dependent_marker(xml.substr(closing.start, ev.end - closing.start),
                                                                  scopes[closing.scope]));
      // Inner elements close first, so `<a><b></b><c/></a>`, with a use on each, yields c, b, a in
      // the final list.
      closed_dependents.push_back({std::move(marker), std::move(closing.bindings)});
    }
  }
  for (PrefixDependent& d : closed_dependents) empty_dependents.push_back(std::move(d));
  return empty_dependents;
}

// Greedy pairing is enough because marker equality is transitive. With found markers A, A, B and
// retained A, B, the first A and the B are kept and the second A is dropped; bindings are not
// compared.
std::vector<PrefixDependent> pair_with_retained_dependents(const std::vector<PrefixDependent>& found,
                                                           const std::vector<PrefixDependent>& retained) {
  std::vector<bool> paired(retained.size(), false);
  std::vector<PrefixDependent> aligned;
  for (const PrefixDependent& d : found) {
    for (size_t i = 0; i < retained.size(); ++i) {
      if (paired[i] || retained[i].marker != d.marker) continue;
      paired[i] = true;
      aligned.push_back(d);
      break;
    }
  }
  return aligned;
}

Result<std::vector<PrefixDependent>, MergeError> align_retained_namespace_owners(
    std::string_view xml, const NamespaceScope& declarations, const NamespaceScope& scope,
    const std::vector<PrefixDependent>& retained) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<PrefixDependent> found,
                         collect_prefix_dependents(xml, declarations, scope, /*merge_mode=*/true));
  return pair_with_retained_dependents(found, retained);
}

AlignedMatch match_aligned_dependents(const std::vector<PrefixDependent>& found,
                                      const std::vector<PrefixDependent>& retained) {
  // Points into `found`, which must stay unchanged while the function runs.
  std::vector<const PrefixDependent*> aligned;
  std::vector<bool> paired(retained.size(), false);
  for (const PrefixDependent& d : found) {
    for (size_t i = 0; i < retained.size(); ++i) {
      if (paired[i] || retained[i].marker != d.marker) continue;
      paired[i] = true;
      aligned.push_back(&d);
      break;
    }
  }
  // Each aligned dependent has a distinct partner with its marker, so the lists match
  // by marker exactly when every retained dependent found one.
  AlignedMatch out;
  // An empty `retained` matches by marker and exactly, whatever `found` holds.
  out.by_marker = aligned.size() == retained.size();
  if (!out.by_marker) return out;
  // Bindings are compared only among the dependents already aligned by marker. If `found` has A
  // bound to u1, then A bound to u2, and `retained` has only A bound to u2, the first A is
  // aligned, so by_marker is true and exact stays false.
  std::vector<bool> used(aligned.size(), false);
  for (const PrefixDependent& r : retained) {
    bool found_one = false;
    for (size_t i = 0; i < aligned.size() && !found_one; ++i) {
      if (used[i] || aligned[i]->marker != r.marker || aligned[i]->bindings != r.bindings) continue;
      used[i] = true;
      found_one = true;
    }
    if (!found_one) return out;
  }
  out.exact = true;
  return out;
}

bool namespace_owner_lists_match(const std::vector<PrefixDependent>& retained,
                                 const std::vector<PrefixDependent>& other, bool exact) {
  // With equal sizes, giving every retained entry a distinct partner leaves nothing over in
  // `other`, so one direction of search suffices. A, A, B against A, B, B fails at the second A.
  if (retained.size() != other.size()) return false;
  std::vector<bool> paired(other.size(), false);
  for (const PrefixDependent& r : retained) {
    bool found = false;
    for (size_t i = 0; i < other.size() && !found; ++i) {
      if (paired[i] || other[i].marker != r.marker) continue;
      if (exact && other[i].bindings != r.bindings) continue;
      paired[i] = true;
      found = true;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace tavro::document
