// Level property elements written alike, read once: while a numbering part is read, a
// level's w:pPr or w:rPr whose captured bytes and scope equal those of one read before
// on the thread, in this part or a part read before, takes the records read then
// instead of being parsed again.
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
// Active only inside a LevelPropertyMemoScope (one per numbering part read, on the
// reading thread); without one every element is read as before. The numbering reader
// installs the thread's kept memo, so that the lists of documents made alike (every
// bulleted list names the same symbol fonts) are read once per thread. The memo holds
// at most kMaxLevelMemoBytes of element bytes; one that would pass that forgets all it
// holds first, so its memory stays bounded and recent parts are served.
//
//   detail::LevelPropertyMemoScope memo;  // while the part is read
#ifndef TAVRO_OXML_NUMBERING_DETAIL_LEVEL_PROPERTY_MEMO_H_
#define TAVRO_OXML_NUMBERING_DETAIL_LEVEL_PROPERTY_MEMO_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/boxed_optional.h"
#include "oxml/common/detail/thread_scope.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/numbering/numbering_level.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"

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
    if (raw.size() > kMaxLevelMemoBytes) return;
    if (bytes_ + raw.size() > kMaxLevelMemoBytes) {
      paragraph_.clear();
      run_.clear();
      bytes_ = 0;
    }
    bytes_ += raw.size();
    table<T>().emplace(raw, boxes);
  }

 private:
  struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
  };
  template <class T>
  using Table = std::unordered_multimap<std::string, LevelPropertyBoxes<T>, BytesHash, std::equal_to<>>;

  template <class T>
  Table<T>& table();
  template <class T>
  const Table<T>& table() const {
    return const_cast<LevelPropertyMemo*>(this)->table<T>();
  }

  Table<CT_PPr> paragraph_;
  Table<CT_RPr> run_;
  size_t bytes_ = 0;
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
