// The namespace scope that WordprocessingML readers carry down the tree, and the
// operations that extend it with a start tag's declarations and read it back.
// Tested by tests/cpp/oxml/common/word_prefix_scope_test.cpp.
//
// Readers never trust a prefix as written: a name is Word's only when its prefix is
// bound, at that point, to the WordprocessingML main namespace (compared byte for
// byte; the other WordprocessingML URIs do not count).
//
// A `WordPrefixScope` is an ordered list of entries of two kinds:
// - a Word prefix entry: a prefix bound to the main namespace here; the empty entry
//   stands for the default namespace (unprefixed element names are Word names);
// - a binding record: "\0" prefix "\0" URI (URI unescaped), one per declaration seen
//   on the way down, replaced when the prefix is declared again.
// Prefixes and URIs never hold a NUL byte, so a record is told by its first byte. The
// parent's surviving entries keep their order and new entries follow in declaration
// order, each declaration's record before its Word prefix entry. A "Word prefix list"
// is a scope without records (built by `collect_word_namespace_prefixes`); the name
// test treats both alike. A reader may start from a scope such as {"w"} that holds a
// Word prefix entry without a record.
//
//   WordPrefixScope scope{"w"};
//   TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(tag, scope));
//   if (is_word_qname("w:jc", "jc", child)) { ... }
//
// Scopes are short; every operation is a linear scan (no hashing) over the scope and
// the tag, but for the name test of a scope past a few Word prefix entries (see
// `WordPrefixScope::kWordEntriesWalked`). A child scope shares its parent's entries
// unless the tag declares a namespace; then the parent's entries are copied once.
#ifndef TAVRO_OXML_COMMON_WORD_PREFIX_SCOPE_H_
#define TAVRO_OXML_COMMON_WORD_PREFIX_SCOPE_H_

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/result.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

namespace detail {
class StartTagReading;
}  // namespace detail

// The only namespace whose prefixes are Word prefixes.
inline constexpr std::string_view kWordMainNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The base of the prefixes declared in retained XML when no Word prefix is usable:
// "tavroWord", then "tavroWord1", "tavroWord2", ...
inline constexpr std::string_view kFreshWordPrefixBase = "tavroWord";

// The list of entries, shared between copies until one of them changes: readers hand
// every child element a copy of its parent's scope, and most children declare nothing,
// so a copy costs one reference count instead of copying every entry. It reads like a
// const std::vector<std::string> (and converts to one); the changing members copy the
// entries first when another scope shares them. Copying is O(1); a change of a shared
// list is linear in its length. Beside the entries the shared list keeps where its Word
// prefix entries stand, brought up to date by every change, so that the name test looks
// at those few and not at the records of every declaration above; past
// kWordEntriesWalked of them it keeps a set of their prefixes instead, so that a root
// that binds thousands of prefixes to Word's namespace does not make every name test of
// the part walk them all.
class WordPrefixScope {
 public:
  using Entries = std::vector<std::string>;
  using value_type = std::string;
  using size_type = Entries::size_type;
  using difference_type = Entries::difference_type;
  using reference = const std::string&;
  using const_reference = const std::string&;
  using const_iterator = Entries::const_iterator;
  using iterator = const_iterator;

  WordPrefixScope() = default;
  WordPrefixScope(std::initializer_list<std::string> entries) : WordPrefixScope(Entries(entries)) {}
  WordPrefixScope(Entries entries)  // NOLINT: a plain list of entries is a scope
      : entries_(std::make_shared<Shared>(std::move(entries))) {}
  template <class It>
  WordPrefixScope(It first, It last) : WordPrefixScope(Entries(first, last)) {}

  // Up to this many Word prefix entries the name test compares them one by one; a scope
  // with more answers it from a set. Ordinary scopes hold one to three.
  static constexpr size_type kWordEntriesWalked = 16;

  const Entries& entries() const { return entries_ ? entries_->entries : no_entries(); }

  // True when `prefix` is one of the Word prefix entries. Linear in their number up to
  // kWordEntriesWalked, a hash look-up past it.
  bool has_word_entry(std::string_view prefix) const {
    if (!entries_) return false;
    // Prefixes are a byte or a few ("w", "w14"): compared byte by byte in place, which
    // every Word name test makes, rather than through a call. A scope past the bound
    // holds no positions here and answers from its set, out of line, so that the name
    // tests that inline this stay as small as they were.
    for (const size_type at : entries_->words) {
      const std::string& entry = entries_->entries[at];
      if (entry.size() != prefix.size()) continue;
      size_t i = 0;
      while (i < prefix.size() && entry[i] == prefix[i]) ++i;
      if (i == prefix.size()) return true;
    }
    if (entries_->many) [[unlikely]] return entries_->in_many(prefix);
    return false;
  }
  operator const Entries&() const { return entries(); }  // NOLINT: reads as the list

  const_iterator begin() const { return entries().begin(); }
  const_iterator end() const { return entries().end(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  Entries::const_reverse_iterator rbegin() const { return entries().rbegin(); }
  Entries::const_reverse_iterator rend() const { return entries().rend(); }
  size_type size() const { return entries().size(); }
  bool empty() const { return entries().empty(); }
  const std::string& operator[](size_type i) const { return entries()[i]; }
  const std::string& front() const { return entries().front(); }
  const std::string& back() const { return entries().back(); }

  void push_back(std::string entry) {
    own().entries.push_back(std::move(entry));
    entries_->note_last();
  }
  template <class... Args>
  const std::string& emplace_back(Args&&... args) {
    const std::string& added = own().entries.emplace_back(std::forward<Args>(args)...);
    entries_->note_last();
    return added;
  }
  void pop_back() {
    own().entries.pop_back();
    entries_->index();
  }
  void clear() { entries_.reset(); }
  void reserve(size_type n) { own().entries.reserve(n); }
  const_iterator insert(const_iterator at, std::string entry) {
    const difference_type offset = at - begin();
    Entries& list = own().entries;
    const auto inserted = list.insert(list.begin() + offset, std::move(entry));
    entries_->index();
    return inserted;
  }
  const_iterator erase(const_iterator first, const_iterator last) {
    const difference_type from = first - begin();
    const difference_type to = last - begin();
    Entries& list = own().entries;
    const auto after = list.erase(list.begin() + from, list.begin() + to);
    entries_->index();
    return after;
  }
  const_iterator erase(const_iterator at) { return erase(at, at + 1); }
  // Keeps the entries for which `drop(entry)` is false, in order.
  template <class Drop>
  void erase_if(Drop&& drop) {
    if (std::none_of(begin(), end(), drop)) return;
    Entries& list = own().entries;
    list.erase(std::remove_if(list.begin(), list.end(), std::forward<Drop>(drop)), list.end());
    entries_->index();
  }

  // Whether both scopes hold the very same list (both empty counts too): what a copy
  // leaves, and what extend_namespace_scope gives for a tag that declares nothing.
  bool shares_entries_with(const WordPrefixScope& other) const { return entries_ == other.entries_; }

  // An equal scope with a list of its own, for a reading on another thread: the
  // children's scopes share their parent's list, and threads that all counted
  // references on one list would queue for its cache line.
  WordPrefixScope unshared() const { return WordPrefixScope(entries()); }

  friend bool operator==(const WordPrefixScope& a, const WordPrefixScope& b) {
    return a.entries_ == b.entries_ || a.entries() == b.entries();
  }
  friend bool operator==(const WordPrefixScope& a, const Entries& b) { return a.entries() == b; }

 private:
  static const Entries& no_entries() {
    static const Entries kNone;
    return kNone;
  }
  struct PrefixHash {
    using is_transparent = void;
    size_t operator()(std::string_view prefix) const noexcept { return std::hash<std::string_view>{}(prefix); }
  };
  using WordSet = std::unordered_set<std::string, PrefixHash, std::equal_to<>>;

  // The entries and the positions of the Word prefix entries among them (an entry that
  // is not a binding record), kept in step by every change; past kWordEntriesWalked of
  // those, a set of their prefixes in place of the positions. The set holds copies, as
  // views would move with the entries' short strings when the list grows; a copy of the
  // list copies it too, so that nothing is built lazily in a scope that threads read at
  // once.
  struct Shared {
    explicit Shared(Entries list) : entries(std::move(list)) { index(); }
    Shared(const Shared& other)
        : entries(other.entries), words(other.words), many(other.many ? std::make_unique<WordSet>(*other.many) : nullptr) {}
    Shared& operator=(const Shared&) = delete;
    void index() {
      words.clear();
      many.reset();
      for (size_type i = 0; i < entries.size(); ++i) note(i);
    }
    void note_last() { note(entries.size() - 1); }
    void note(size_type i) {
      const std::string& e = entries[i];
      if (!e.empty() && e.front() == '\0') return;
      if (many || words.size() == kWordEntriesWalked) [[unlikely]] {
        note_many(i);
        return;
      }
      words.push_back(i);
    }
    // The set's side of note() and has_word_entry, out of line.
    [[gnu::noinline]] void note_many(size_type i);
    [[gnu::noinline]] bool in_many(std::string_view prefix) const;
    Entries entries;
    std::vector<size_type> words;
    std::unique_ptr<WordSet> many;
  };

  // The entries, this scope's alone.
  Shared& own() {
    if (!entries_) {
      entries_ = std::make_shared<Shared>(Entries{});
    } else if (entries_.use_count() > 1) {
      entries_ = std::make_shared<Shared>(*entries_);
    }
    return *entries_;
  }

  std::shared_ptr<Shared> entries_;  // null for no entries; shared between copies
};

// One namespace binding. The URI field is not called `namespace`, which C++ reserves.
struct NamespaceBinding {
  std::string prefix;         // empty for the default namespace
  std::string namespace_uri;  // unescaped
  friend bool operator==(const NamespaceBinding&, const NamespaceBinding&) = default;
};

// The binding record entry for (prefix, uri): "\0" prefix "\0" uri.
std::string make_binding_record(std::string_view prefix, std::string_view uri);

// True for a binding record (an entry whose first byte is NUL).
inline bool is_binding_record(std::string_view entry) {
  return !entry.empty() && entry.front() == '\0';
}

// The two halves of a binding record, as views into the entry.
struct BindingRecordParts {
  std::string_view prefix;
  std::string_view uri;
};

// The prefix and URI of a binding record; nothing for a Word prefix entry or for a
// record without its second NUL. Linear in the prefix.
inline std::optional<BindingRecordParts> split_binding_record(std::string_view entry) {
  if (!is_binding_record(entry)) return std::nullopt;
  const size_t second = entry.find('\0', 1);
  if (second == std::string_view::npos) return std::nullopt;
  return BindingRecordParts{entry.substr(1, second - 1), entry.substr(second + 1)};
}

// True when `entry` is the Word prefix entry `prefix`: a binding record never is, as it
// starts with NUL. The first byte is compared before the rest, as most entries are
// records, and Word prefixes are a byte or two long.
inline bool is_word_entry(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size()) return false;
  if (entry.empty()) return true;
  return entry.front() == prefix.front() && entry.front() != '\0' && entry.substr(1) == prefix.substr(1);
}

// True when `prefix` is one of the Word prefixes of `scope`. Linear in the number of
// its Word prefix entries up to WordPrefixScope::kWordEntriesWalked.
inline bool has_word_entry(const WordPrefixScope& scope, std::string_view prefix) {
  return scope.has_word_entry(prefix);
}

// The Word name test. True when `qname` contains ':', the text after its first ':'
// equals `local_name` and the text before it equals a Word prefix entry of `scope`; or
// when `qname` has no ':', equals `local_name` and `scope` holds the empty entry. An
// empty name gives false; binding records never match.
bool is_word_qname(std::string_view qname, std::string_view local_name,
                   const WordPrefixScope& scope);

// The scope of an element: `parent` with the declarations of `tag` (the raw content of
// a start or empty-element tag, name and attributes) applied in attribute order. For
// each declaration, every entry of its prefix (Word entry or record) is removed, its
// record appended and, when the URI is the main namespace, its Word entry after it.
// Errors: XmlAttr for a malformed or repeated attribute; Utf8 for a declared prefix
// that is not UTF-8; Xml (the reader's escape error) for a value that cannot be
// unescaped.
[[nodiscard]] Result<WordPrefixScope, xml::OxmlError> extend_namespace_scope(
    std::string_view tag, const WordPrefixScope& parent);

// The same, through the memo `reading` reaches, leaving in `reading` whether the memo now
// holds the tag's plain reading, for the kept-attribute reading that follows (see
// oxml/common/start_tag_reading.h). Same results and errors.
[[nodiscard]] Result<WordPrefixScope, xml::OxmlError> extend_namespace_scope(
    std::string_view tag, const WordPrefixScope& parent, detail::StartTagReading& reading);

// The declarations of `tag` that change `parent`, in attribute order: a declaration is
// left out when the first entry of `parent` that concerns its prefix already gives it
// the same URI (a record of the prefix gives the record's URI; a Word entry equal to
// the prefix gives the main namespace). Errors as for `extend_namespace_scope`.
[[nodiscard]] Result<std::vector<NamespaceBinding>, xml::OxmlError>
collect_word_namespace_declarations(std::string_view tag, const WordPrefixScope& parent);

// Every declaration of `tag`, in attribute order, redundant or not. Errors as for
// `extend_namespace_scope`.
[[nodiscard]] Result<std::vector<NamespaceBinding>, xml::OxmlError>
collect_tag_namespace_declarations(std::string_view tag);

// Room for a list of the namespace declarations of `tag`, asked when a walk of it meets
// the first, whose value `value` views the tag: a root's thirty or so in one growth
// instead of six. A declaration of a usual URI takes some forty bytes or more, so the
// room rarely falls short (the list then grows as any), and it is at most 64 however
// long the tag.
size_t namespace_declaration_room(std::string_view tag, std::string_view value);

// The (prefix, URI) pairs of the binding records of `scope`, in list order; Word
// prefix entries are not reported, nor a record without its second NUL.
std::vector<NamespaceBinding> collect_recorded_bindings(const WordPrefixScope& scope);

// The Word prefix list of a child: `parent` (a list without records) with, for each
// declaration of `tag` in attribute order, every entry equal to its prefix removed and
// the prefix appended when the URI is the main namespace. No records are written.
// Errors as for `extend_namespace_scope`.
[[nodiscard]] Result<WordPrefixScope, xml::OxmlError> collect_word_namespace_prefixes(
    std::string_view tag, const WordPrefixScope& parent);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_WORD_PREFIX_SCOPE_H_
