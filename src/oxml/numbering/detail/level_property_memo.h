// Level property elements written alike, read once: while a numbering part is read, a
// level's w:pPr or w:rPr whose captured bytes and scope equal those of one read before
// on the thread, in this part or a part read before, takes the records read then
// instead of being parsed again; and a whole w:lvl of an abstract numbering whose bytes,
// scope and reader state equal those of one read before is copied from it and skipped.
// Internal to src/oxml; tested by tests/cpp/oxml/numbering/level_property_memo_test.cpp.
//
// Numbering parts repeat their level properties: the levels of one list indent alike
// and every bulleted list names the same symbol fonts, so a part of hundreds of levels
// holds a few dozen distinct w:pPr and w:rPr. What the level reader makes of one is a
// function of its captured bytes and the scope it is read in alone (it reads the
// capture with a reader of its own), so a repeat that equals both gives the very same
// records; failed reads are never remembered. A hit shares the earlier boxes (copy on
// write, so an edit of one level still changes that level only).
//
// A whole level is found by the bytes from its '<' to the first end tag of its name
// after it, and kept only when its read ended there with the level closed and without
// error; so a level taken from the memo is one whose every byte the reader met before,
// from the same depth and settings, read in the same scope, and the reader is moved to
// where that read left it (xml::Reader::skip_open_element_unchecked). The level read is
// a function of those alone. Most levels of a part repeat one of the same part or of
// the parts of documents made alike (1,787 levels in the corpus, 529 distinct).
//
// Active only inside a LevelPropertyMemoScope (one per numbering part read, on the
// reading thread); without one every element is read as before. The numbering reader
// installs the thread's kept memo, so that the lists of documents made alike (every
// bulleted list names the same symbol fonts) are read once per thread. The memo holds
// at most kMaxLevelMemoBytes of element bytes, property elements and levels together;
// one that would pass that forgets all it holds first, so its memory stays bounded and
// recent parts are served.
//
//   detail::LevelPropertyMemoScope memo;  // while the part is read
#ifndef TAVRO_OXML_NUMBERING_DETAIL_LEVEL_PROPERTY_MEMO_H_
#define TAVRO_OXML_NUMBERING_DETAIL_LEVEL_PROPERTY_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/boxed_optional.h"
#include "oxml/common/detail/markup_bytes.h"
#include "oxml/common/detail/thread_scope.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/numbering/numbering_level.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

inline constexpr size_t kMaxLevelMemoBytes = size_t{256} << 10;

// What one level property element was read as: the typed record and its source.
template <class T>
struct LevelPropertyBoxes {
  BoxedOptional<T> record;
  BoxedOptional<RetainedSource<T>> source;  // raw: the captured bytes; bindings: the scope
};

class LevelPropertyMemo {
 public:
  // The boxes an element of these bytes read in `scope` was read as, or null.
  template <class T>
  const LevelPropertyBoxes<T>* find(std::string_view raw, const WordPrefixScope& scope) const {
    const auto& entries = table<T>();
    const auto [first, last] = entries.equal_range(raw);
    for (auto it = first; it != last; ++it)
      if (it->second.source->bindings == scope) return &it->second;
    return nullptr;
  }

  // Remembers boxes just read (their source holds the bytes and the scope).
  template <class T>
  void remember(const LevelPropertyBoxes<T>& boxes) {
    const std::string& raw = boxes.source->raw;
    if (!make_room(raw.size())) return;
    table<T>().emplace(raw, boxes);
  }

  // A whole level and the context it was read in: the reader's depth and settings at
  // its start tag, those its read left, and its scope.
  struct KeptLevel {
    size_t depth = 0;
    xml::ReaderSettings before;
    xml::ReaderSettings after;
    WordPrefixScope scope;
    CT_Lvl level;
  };

  // The level whose bytes, from its '<' to the end of its end tag, are `element`, read
  // at `depth` with `settings` in `scope`; or null. A level found through a scope equal
  // to its own but not sharing its list keeps the list it was found through: the levels
  // of a part share their part's scope, so its next look-ups of the level compare no
  // entries.
  const KeptLevel* find_level(std::string_view element, size_t depth, const xml::ReaderSettings& settings,
                              const WordPrefixScope& scope) {
    const auto [first, last] = levels_.equal_range(element);
    for (auto it = first; it != last; ++it) {
      KeptLevel& kept = it->second;
      if (kept.depth != depth || kept.before != settings || !same_scope(kept.scope, scope)) continue;
      if (!kept.scope.shares_entries_with(scope)) kept.scope = scope;
      return &kept;
    }
    return nullptr;
  }

  // Remembers a level just read whole from `element`.
  void remember_level(std::string_view element, KeptLevel level) {
    if (!make_room(element.size())) return;
    levels_.emplace(std::string(element), std::move(level));
  }

 private:
  // The levels' keys are hundreds of bytes (oxml/common/detail/markup_bytes.h).
  struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return markup_bytes_hash(bytes); }
  };
  // Whether two scopes are equal, the last two lists found equal remembered: the levels
  // kept from one part share that part's list, and the next part's levels, read in a
  // list equal to it but of their own, would each compare every entry again.
  bool same_scope(const WordPrefixScope& kept, const WordPrefixScope& scope) {
    if (kept.shares_entries_with(scope)) return true;
    if (kept.shares_entries_with(equal_kept_) && scope.shares_entries_with(equal_seen_)) return true;
    if (!(kept == scope)) return false;
    equal_kept_ = kept;
    equal_seen_ = scope;
    return true;
  }

  template <class T>
  using Table = std::unordered_multimap<std::string, LevelPropertyBoxes<T>, BytesHash, std::equal_to<>>;

  // Whether `size` more bytes may be kept, after forgetting everything when they would
  // pass the bound.
  bool make_room(size_t size) {
    if (size > kMaxLevelMemoBytes) return false;
    if (bytes_ + size > kMaxLevelMemoBytes) {
      paragraph_.clear();
      run_.clear();
      levels_.clear();
      bytes_ = 0;
    }
    bytes_ += size;
    return true;
  }

  template <class T>
  Table<T>& table();
  template <class T>
  const Table<T>& table() const {
    return const_cast<LevelPropertyMemo*>(this)->table<T>();
  }

  Table<CT_PPr> paragraph_;
  Table<CT_RPr> run_;
  std::unordered_multimap<std::string, KeptLevel, BytesHash, std::equal_to<>> levels_;  // by the level's bytes
  size_t bytes_ = 0;
  // Two lists found equal last (see same_scope); held, so that neither changes.
  WordPrefixScope equal_kept_;
  WordPrefixScope equal_seen_;
};

template <>
inline LevelPropertyMemo::Table<CT_PPr>& LevelPropertyMemo::table<CT_PPr>() {
  return paragraph_;
}
template <>
inline LevelPropertyMemo::Table<CT_RPr>& LevelPropertyMemo::table<CT_RPr>() {
  return run_;
}

// Makes a memo current on this thread for its lifetime, unless one already is (or a
// LevelPropertyMemoOff is in force); while a LevelPropertyMemoOff lives, no memo is
// found on this thread: every element is read as if none existed.
using LevelPropertyMemoScope = ThreadScope<LevelPropertyMemo>;
using LevelPropertyMemoOff = ThreadScopeOff<LevelPropertyMemo>;

// The memo the numbering reader keeps on this thread across the parts it reads.
inline LevelPropertyMemo& kept_level_property_memo() {
  static thread_local LevelPropertyMemo memo;
  return memo;
}

// The memo of the thread's outermost LevelPropertyMemoScope, or null.
inline LevelPropertyMemo* current_level_property_memo() { return LevelPropertyMemoScope::current(); }

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_NUMBERING_DETAIL_LEVEL_PROPERTY_MEMO_H_
