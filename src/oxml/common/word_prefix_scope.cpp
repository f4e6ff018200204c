// Tested by tests/cpp/oxml/common/word_prefix_scope_test.cpp.
//
// Every operation here reads a tag's declarations the same way (`tag_declarations`:
// attribute checks on, prefix UTF-8, value unescaped) and differs only in what it does
// with them. A tag that the memo or the quick scan (detail/quick_tag_scan.h) shows to
// declare nothing is not walked at all. A tag cannot declare a prefix twice (the
// duplicate check rejects it), so each operation applies all of a tag's declarations in
// one pass over the parent, which keeps a tag with thousands of declarations linear.
#include "oxml/common/word_prefix_scope.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/quick_tag_scan.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

// A root declares some thirty namespaces, nearly all written without escapes: their
// URIs stay views into the tag, and only a decoded one is copied.
struct Declaration {
  std::string_view prefix;      // a view into the tag
  std::string_view as_written;  // the URI when it reads as written: a view into the tag
  std::string decoded;          // else the URI unescaped
  bool is_decoded = false;

  std::string_view uri() const { return is_decoded ? std::string_view(decoded) : as_written; }
  std::string take_uri() { return is_decoded ? std::move(decoded) : std::string(as_written); }
};

// True when `tag` is known to declare nothing and to read without fault: the memo holds
// it so, or the quick scan finds it plain (and leaves it in the memo for the reading of
// its kept attributes). False says nothing; the exact walk then decides. `plain` is set
// to the memo's reading of the tag when that is the quick scan's (found or made now).
bool known_to_declare_nothing(detail::TagAttributeMemo& memo, std::string_view tag,
                              const detail::TagAttributeMemo::Hit*& plain) {
  if (const detail::TagAttributeMemo::Hit* hit = memo.find(tag)) {
    if (hit->plain()) plain = hit;
    return !hit->declares();
  }
  if (!memo.quick_scan_on()) return false;
  if (const detail::TagAttributeMemo::Hit* hit = memo.take_same_shape(tag)) {
    plain = hit;
    return true;
  }
  detail::TagAttributeMemo::Recording recording(tag);
  if (!detail::scan_plain_tag(tag, recording)) return false;
  plain = recording.store(memo);
  return true;
}
bool known_to_declare_nothing(detail::TagAttributeMemo& memo, std::string_view tag) {
  const detail::TagAttributeMemo::Hit* plain = nullptr;
  return known_to_declare_nothing(memo, tag, plain);
}

// The namespace declarations of `tag` in attribute order, read by the exact walk. The
// duplicate check is on, so no prefix occurs twice in the result. A tag walked without
// fault is left in the memo for the reading of its kept attributes.
Result<std::vector<Declaration>, xml::OxmlError> walk_declarations(detail::TagAttributeMemo& memo,
                                                                   std::string_view tag) {
  std::vector<Declaration> declarations;
  detail::TagAttributeMemo::Recording recording(tag);
  std::string scratch;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& a) -> detail::AttributeStep {
    recording.add(a);
    std::string_view prefix;
    if (!xml::is_namespace_declaration(a.name, &prefix)) return Ok{};
    recording.declares();
    TAVRO_TRY(validate_utf8(prefix));
    auto uri = xml::unescape(a.value, scratch);
    if (!uri) return Err(xml::OxmlError::xml(std::move(uri).error()));
    if (declarations.empty()) declarations.reserve(namespace_declaration_room(tag, a.value));
    Declaration& d = declarations.emplace_back();
    d.prefix = prefix;
    if (uri->data() == a.value.data()) {
      d.as_written = *uri;
    } else {
      d.decoded = std::string(*uri);
      d.is_decoded = true;
    }
    return Ok{};
  }));
  recording.store(memo);
  return declarations;
}

// The same, with no walk for a tag known to declare nothing.
Result<std::vector<Declaration>, xml::OxmlError> tag_declarations(std::string_view tag) {
  detail::TagAttributeMemo& memo = detail::TagAttributeMemo::for_thread();
  if (known_to_declare_nothing(memo, tag)) return std::vector<Declaration>{};
  return walk_declarations(memo, tag);
}

// Removes every entry (Word entry or binding record) of a declared prefix, in one
// pass: the tag's prefixes are distinct, so this equals removing them one by one.
void remove_declared(WordPrefixScope& scope, const std::vector<Declaration>& declarations) {
  if (scope.empty()) return;  // a part's root, as a rule
  std::unordered_set<std::string_view> declared;
  for (const Declaration& d : declarations) declared.insert(d.prefix);
  scope.erase_if([&](const std::string& entry) {
    const std::optional<BindingRecordParts> record = split_binding_record(entry);
    return declared.count(record ? record->prefix : std::string_view(entry)) != 0;
  });
}

}  // namespace

std::string make_binding_record(std::string_view prefix, std::string_view uri) {
  std::string record;
  record.reserve(prefix.size() + uri.size() + 2);
  record.push_back('\0');
  record.append(prefix);
  record.push_back('\0');
  record.append(uri);
  return record;
}

void WordPrefixScope::Shared::note_many(size_type i) {
  if (!many) {
    // The bound is passed: the positions give way to a set of the prefixes.
    many = std::make_unique<WordSet>();
    for (const size_type at : words) many->insert(entries[at]);
    words.clear();
  }
  many->insert(entries[i]);
}

bool WordPrefixScope::Shared::in_many(std::string_view prefix) const { return many->find(prefix) != many->end(); }

bool is_word_qname(std::string_view qname, std::string_view local_name, const WordPrefixScope& scope) {
  if (qname.empty()) return false;
  // Names are a few bytes long: a plain loop finds the colon sooner than a call would.
  size_t colon = 0;
  while (colon < qname.size() && qname[colon] != ':') ++colon;
  if (colon == qname.size()) return qname == local_name && has_word_entry(scope, "");
  // The local name too, byte by byte in place: most tests made are of another name,
  // told by its length or first bytes.
  const size_t local_size = qname.size() - colon - 1;
  if (local_size != local_name.size()) return false;
  for (size_t i = 0; i < local_size; ++i)
    if (qname[colon + 1 + i] != local_name[i]) return false;
  return has_word_entry(scope, qname.substr(0, colon));
}

namespace {

// The scopes of the last few tags that declared something, by their bytes and the very
// list of their parent's scope, for this thread: the roots of a producer's parts declare
// the same namespaces in every document (a word processor thirty or so, others a
// handful), and the drawings and alternate content of a body declare theirs again in
// every one, under the body's scope. Such a scope is a function of the tag's bytes and
// the parent's entries alone; an entry holds a copy of the parent, so that the list it
// names stays alive and unchanged (a scope copies a shared list before changing it).
// Beside each scope is what the walk left in the tag memo (the tag's attributes, or
// nothing for a tag past its limits), put back on a hit, so that the memo reads as after
// a walk. Room for the roots of a few producers' parts (each kind of part has its own,
// and one document's parts hold a dozen kinds: headers, footers and notes besides the
// main ones) and, apart, for a body's few declaring tags, tags up to kMaxKeptTagBytes: some
// tens of kilobytes per thread as a rule, at most kRootEntries and kInnerEntries tags of
// kMaxKeptTagBytes and the parents' lists they keep.
inline constexpr size_t kRootEntries = 48;
inline constexpr size_t kInnerEntries = 16;

inline constexpr size_t kMaxKeptTagBytes = size_t{16} << 10;

struct KeptTagScope {
  std::string bytes;
  WordPrefixScope parent;
  WordPrefixScope scope;
  bool held = false;  // the memo held the tag after the walk
  detail::TagAttributeMemo::Hit attributes;
};

template <size_t kEntries>
class RootScopes {
 public:
  const KeptTagScope* find(std::string_view tag, const WordPrefixScope& parent) const {
    for (const KeptTagScope& e : entries_)
      if (e.bytes.size() == tag.size() && e.parent.shares_entries_with(parent) && e.bytes == tag) return &e;
    return nullptr;
  }
  // Remembers the scope of `tag` under `parent` and what the memo holds of it after the
  // walk.
  void remember(std::string_view tag, const WordPrefixScope& parent, const WordPrefixScope& scope,
                const detail::TagAttributeMemo& memo) {
    if (memo.is_off()) return;  // what the walk left in the memo is not known
    KeptTagScope& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    e.bytes.assign(tag);
    e.parent = parent;
    e.scope = scope;
    const detail::TagAttributeMemo::Hit* hit = memo.find(tag);
    e.held = hit != nullptr;
    if (hit != nullptr) e.attributes = *hit;
  }

 private:
  std::array<KeptTagScope, kEntries> entries_;
  size_t next_ = 0;
};

// The thread's scopes of tags under an empty parent (the roots of parts), and of tags
// under another: kept apart, so that the declaring tags met in one document's body do
// not push out the roots that come back in the next.
struct ThreadTagScopes {
  RootScopes<kRootEntries> roots;
  RootScopes<kInnerEntries> inner;

  static ThreadTagScopes& for_thread() {
    static thread_local ThreadTagScopes scopes;
    return scopes;
  }
  const KeptTagScope* find(std::string_view tag, const WordPrefixScope& parent) const {
    return parent.empty() ? roots.find(tag, parent) : inner.find(tag, parent);
  }
  void remember(std::string_view tag, const WordPrefixScope& parent, const WordPrefixScope& scope,
                const detail::TagAttributeMemo& memo) {
    if (parent.empty()) {
      roots.remember(tag, parent, scope, memo);
    } else {
      inner.remember(tag, parent, scope, memo);
    }
  }
};

// Leaves the memo as the walk of `tag` left it when `known` was remembered.
void restore_walked_memo(detail::TagAttributeMemo& memo, std::string_view tag, const KeptTagScope& known) {
  if (memo.is_off()) return;
  if (!known.held) {
    memo.forget(tag);  // what storing a tag too large for it does
    return;
  }
  detail::TagAttributeMemo::Recording recording(tag);
  for (size_t i = 0; i < known.attributes.size(); ++i) recording.add_plain(known.attributes.span(i));
  if (known.attributes.declares()) recording.declares();
  if (known.attributes.plain()) recording.plain();
  recording.store(memo);
}

// The scope of a tag that may declare something, read by the exact walk.
Result<WordPrefixScope, xml::OxmlError> walked_scope(detail::TagAttributeMemo& memo, std::string_view tag,
                                                     const WordPrefixScope& parent) {
  ThreadTagScopes* const kept = tag.size() <= kMaxKeptTagBytes ? &ThreadTagScopes::for_thread() : nullptr;
  if (kept != nullptr) {
    if (const KeptTagScope* known = kept->find(tag, parent)) {
      restore_walked_memo(memo, tag, *known);
      return known->scope;
    }
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<Declaration> declarations, walk_declarations(memo, tag));
  WordPrefixScope scope = parent;
  if (declarations.empty()) return scope;
  remove_declared(scope, declarations);
  scope.reserve(scope.size() + 2 * declarations.size());  // a record and perhaps a Word entry each
  for (const Declaration& d : declarations) {
    scope.push_back(make_binding_record(d.prefix, d.uri()));
    if (d.uri() == kWordMainNamespace) scope.emplace_back(d.prefix);
  }
  if (kept != nullptr) kept->remember(tag, parent, scope, memo);
  return scope;
}

}  // namespace

Result<WordPrefixScope, xml::OxmlError> extend_namespace_scope(std::string_view tag,
                                                              const WordPrefixScope& parent) {
  // Nearly every tag declares nothing: its scope is the parent's, shared.
  detail::TagAttributeMemo& memo = detail::TagAttributeMemo::for_thread();
  if (known_to_declare_nothing(memo, tag)) return parent;
  return walked_scope(memo, tag, parent);
}

Result<WordPrefixScope, xml::OxmlError> extend_namespace_scope(std::string_view tag, const WordPrefixScope& parent,
                                                              detail::StartTagReading& reading) {
  detail::TagAttributeMemo& memo = reading.memo();
  reading.clear();
  const detail::TagAttributeMemo::Hit* plain = nullptr;
  if (known_to_declare_nothing(memo, tag, plain)) {
    if (plain != nullptr) reading.note_plain(tag, *plain);
    return parent;
  }
  return walked_scope(memo, tag, parent);
}

Result<std::vector<NamespaceBinding>, xml::OxmlError> collect_word_namespace_declarations(
    std::string_view tag, const WordPrefixScope& parent) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<Declaration> declarations, tag_declarations(tag));
  std::vector<NamespaceBinding> changes;
  if (declarations.empty()) return changes;
  // The URI that the first entry concerning each prefix gives it.
  std::unordered_map<std::string_view, std::string_view> current;
  for (const std::string& entry : parent) {
    if (const std::optional<BindingRecordParts> record = split_binding_record(entry)) {
      current.emplace(record->prefix, record->uri);
    } else if (!is_binding_record(entry)) {
      current.emplace(entry, kWordMainNamespace);
    }
  }
  for (Declaration& d : declarations) {
    const auto it = current.find(d.prefix);
    if (it == current.end() || it->second != d.uri()) changes.push_back({std::string(d.prefix), d.take_uri()});
  }
  return changes;
}

Result<std::vector<NamespaceBinding>, xml::OxmlError> collect_tag_namespace_declarations(
    std::string_view tag) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<Declaration> declarations, tag_declarations(tag));
  std::vector<NamespaceBinding> bindings;
  bindings.reserve(declarations.size());
  for (Declaration& d : declarations) bindings.push_back({std::string(d.prefix), d.take_uri()});
  return bindings;
}

size_t namespace_declaration_room(std::string_view tag, std::string_view value) {
  constexpr size_t kLeastBytes = 32;
  constexpr size_t kMostReserved = 64;
  const size_t read = std::min(static_cast<size_t>(value.data() + value.size() - tag.data()), tag.size());
  return std::min(kMostReserved, 1 + (tag.size() - read) / kLeastBytes);
}

std::vector<NamespaceBinding> collect_recorded_bindings(const WordPrefixScope& scope) {
  std::vector<NamespaceBinding> bindings;
  // Room for every entry at once (a root's thirty records took six growths); the Word
  // entries it also counts are a few.
  bindings.reserve(scope.size());
  for (const std::string& entry : scope) {
    const std::optional<BindingRecordParts> record = split_binding_record(entry);
    if (!record) continue;
    bindings.push_back({std::string(record->prefix), std::string(record->uri)});
  }
  return bindings;
}

Result<WordPrefixScope, xml::OxmlError> collect_word_namespace_prefixes(std::string_view tag,
                                                                       const WordPrefixScope& parent) {
  // Nearly every property child declares nothing: its list is the parent's, shared,
  // with no list of declarations made and dropped on the way.
  detail::TagAttributeMemo& memo = detail::TagAttributeMemo::for_thread();
  if (known_to_declare_nothing(memo, tag)) return parent;
  TAVRO_ASSIGN_OR_RETURN(std::vector<Declaration> declarations, walk_declarations(memo, tag));
  WordPrefixScope prefixes = parent;
  if (declarations.empty()) return prefixes;
  // A Word prefix list has no records; a record in it is left alone, as the one-by-one
  // removal of entries equal to a prefix would leave it.
  std::unordered_set<std::string_view> declared;
  for (const Declaration& d : declarations) declared.insert(d.prefix);
  prefixes.erase_if([&](const std::string& entry) { return declared.count(entry) != 0; });
  for (const Declaration& d : declarations) {
    if (d.uri() == kWordMainNamespace) prefixes.emplace_back(d.prefix);
  }
  return prefixes;
}

}  // namespace tavro::oxml
