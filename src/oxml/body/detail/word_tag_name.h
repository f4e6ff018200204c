// WordTagName: the Word name test of one tag, made once for the several names a reader
// tries on it.
// Tested by tests/cpp/oxml/body/word_tag_name_test.cpp.
//
// A reader classifying a child tries its name against one local name after another
// ("tcPr", "p", "tbl", ...), and each is_word_qname call looked the tag's prefix up in
// the scope again. Here the lookup is made once; each test is then a comparison of
// local names. `is(local)` is exactly is_word_qname(qname, local, scope) for the
// qname and scope given at construction (the test pins it), with or without a memo.
//
//   const WordTagName is(ev.name, child);
//   if (is("tcPr")) ...
#ifndef TAVRO_OXML_BODY_DETAIL_WORD_TAG_NAME_H_
#define TAVRO_OXML_BODY_DETAIL_WORD_TAG_NAME_H_

#include <cstddef>
#include <string_view>

#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"

namespace tavro::oxml::detail {

// The Word test of the prefix that a container's children were last named with, in the
// container's own scope. Children mostly share their container's scope and their
// prefix, so most of a container's tags are told by comparing their prefix with that
// one, without a look through the scope. It serves one scope, which must not change
// while it does (a frame's or a reader's own, fixed once made).
// Byte for byte equality, written out: names are a few bytes long, most pairs differ in
// length, and this runs several times for every tag.
inline bool same_name_bytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  for (size_t i = 0, n = a.size(); i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// The index of the first colon of a name, or its size when it has none; written out
// like same_name_bytes.
inline size_t first_colon(std::string_view qname) {
  const char* name = qname.data();
  size_t at = 0;
  while (at < qname.size() && name[at] != ':') ++at;
  return at;
}

// xml::local_name: the bytes after the first colon, or the whole name.
inline std::string_view local_part(std::string_view qname) {
  const size_t colon = first_colon(qname);
  return colon == qname.size() ? qname : std::string_view(qname.data() + colon + 1, qname.size() - colon - 1);
}

// detail::end_tag_named's test with the local name compared in place: the body's
// readers end every paragraph and run with it.
inline auto local_end_tag(std::string_view local) {
  return [local](const xml::Event& ev) { return same_name_bytes(local_part(ev.name), local); };
}

struct WordPrefixMemo {
  std::string_view prefix;  // views into a tag name of the input
  bool known = false;
  bool word = false;
};

// The memo that a reader of an element in `scope` starts with, handed `memo` serving
// `from` (its caller's scope): that one when both scopes share their entries, an empty
// one otherwise.
inline WordPrefixMemo memo_for(const WordPrefixScope& scope, const WordPrefixScope& from, const WordPrefixMemo& memo) {
  return scope.shares_entries_with(from) ? memo : WordPrefixMemo{};
}

class WordTagName {
 public:
  // Views into `qname`, which must outlive this.
  WordTagName(std::string_view qname, const WordPrefixScope& scope) {
    if (qname.empty()) return;
    word_ = has_word_entry(scope, split(qname));
  }

  // The same test, where `memo` serves `memo_scope`: taken from the memo when `scope`
  // shares its entries with `memo_scope` and the prefix is the memo's; the memo is
  // brought up to date when only the prefix differs.
  //
  // Inline, the usual case first: a name spelled with the memo's prefix, told by its
  // bytes and the colon after them (the prefix holds no colon, so that one is the name's
  // first), with no search for the colon. The rest is out of line.
  [[gnu::always_inline]] WordTagName(std::string_view qname, const WordPrefixScope& scope,
                                     const WordPrefixScope& memo_scope, WordPrefixMemo& memo) {
    const size_t k = memo.prefix.size();
    if (memo.known && k != 0 && qname.size() > k && qname[k] == ':' && scope.shares_entries_with(memo_scope) &&
        same_prefix_bytes(qname.data(), memo.prefix.data(), k)) [[likely]] {
      local_ = std::string_view(qname.data() + k + 1, qname.size() - k - 1);
      word_ = memo.word;
      return;
    }
    look_up(qname, scope, memo_scope, memo);
  }

  bool operator()(std::string_view local) const { return word_ && same_name_bytes(local_, local); }

 private:
  // Prefixes are a few bytes: the bytes compared in place.
  static bool same_prefix_bytes(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  [[gnu::noinline]] void look_up(std::string_view qname, const WordPrefixScope& scope,
                                 const WordPrefixScope& memo_scope, WordPrefixMemo& memo) {
    if (qname.empty()) return;
    const std::string_view prefix = split(qname);
    if (!scope.shares_entries_with(memo_scope)) {
      word_ = has_word_entry(scope, prefix);
      return;
    }
    if (!memo.known || !same_name_bytes(memo.prefix, prefix))
      memo = WordPrefixMemo{prefix, true, has_word_entry(scope, prefix)};
    word_ = memo.word;
  }

  // No colon: an unprefixed name is Word's where the default namespace is (the empty
  // entry); otherwise the prefix before the first colon must be a Word prefix entry.
  // Sets the local name and gives the prefix.
  std::string_view split(std::string_view qname) {
    const size_t colon = first_colon(qname);
    if (colon == qname.size()) {
      local_ = qname;
      return {};
    }
    local_ = std::string_view(qname.data() + colon + 1, qname.size() - colon - 1);
    return std::string_view(qname.data(), colon);
  }

  std::string_view local_;  // after the first colon, or the whole name
  bool word_ = false;       // the prefix (or the default namespace) is Word's here
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_BODY_DETAIL_WORD_TAG_NAME_H_
