// The attribute iterator.
// Tested by tests/cpp/xml/attributes_test.cpp.
#include "xml/attributes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xml/detail/scan.h"

namespace tavro::xml {

struct Attributes::Seen {
  std::unordered_set<std::string_view> names;
};

Attributes::Attributes(const Event& tag, bool check_duplicates)
    : s_(tag.raw_attributes()),
      base_(tag.begin + 1 + tag.name.size()),
      check_duplicates_(check_duplicates) {}

Attributes::Attributes(std::string_view tag_content, size_t base, bool check_duplicates)
    : check_duplicates_(check_duplicates) {
  const size_t n = detail::scan_until(tag_content.data(), 0, tag_content.size(), detail::kSpace);
  s_ = tag_content.substr(n);
  base_ = base + n;
}

Attributes::~Attributes() = default;

Result<std::optional<Attribute>, Error> Attributes::fail(Error e) {
  error_ = e;
  return Err(std::move(e));
}

// Inline for the few names of a usual tag; the hash set of a long one is out of line.
inline bool Attributes::seen_before(std::string_view name) {
  const auto same = [name](const SeenName& seen) {
    return seen.size == name.size() && detail::same_bytes(seen.data, name.data(), name.size());
  };
  const size_t direct = count_ < kInlineDuplicateCheck ? count_ : kInlineDuplicateCheck;
  for (size_t i = 0; i < direct; ++i)
    if (same(first_[i])) return true;
  if (count_ < kInlineDuplicateCheck) {
    first_[count_++] = SeenName{name.data(), name.size()};
    return false;
  }
  return seen_before_among_many(name);
}

namespace {

// Equal names have equal prints; the names of one tag seldom share their length and
// last two bytes ("xmlns:w14", "xmlns:w15").
uint32_t attribute_name_print(std::string_view name) {
  const size_t n = name.size();
  const auto byte = [&](size_t back) { return n > back ? static_cast<uint8_t>(name[n - 1 - back]) : 0u; };
  return static_cast<uint32_t>(n & 0xFFFF) | (byte(0) << 16) | (byte(1) << 24);
}

}  // namespace

// Past the first names, a tag of many attributes: each is checked against the prints of
// those after the first (the caller checked the first), held inline up to kInlineNames;
// past that a hash set holds them all, so a tag of thousands stays linear.
bool Attributes::seen_before_among_many(std::string_view name) {
  const size_t later = count_ - kInlineDuplicateCheck;
  if (!more_) {
    const uint32_t print = attribute_name_print(name);
    for (size_t i = 0; i < later; ++i)
      if (next_prints_[i] == print && next_[i].size == name.size() &&
          detail::same_bytes(next_[i].data, name.data(), name.size())) return true;
    if (later < next_.size()) {
      next_[later] = SeenName{name.data(), name.size()};
      next_prints_[later] = print;
      ++count_;
      return false;
    }
    more_ = std::make_unique<Seen>();
    for (const SeenName& seen : next_) more_->names.insert(std::string_view(seen.data, seen.size));
  }
  ++count_;
  return !more_->names.insert(name).second;
}

// One pass over the attribute: the name is one sixteen-byte block where one fits (a
// table scan near the tag's end), the blanks around '=' are looked for only when the byte in
// their place is not the '=' or the quote, and the value is one search for its closing
// quote.
Result<std::optional<Attribute>, Error> Attributes::next() {
  using detail::kEquals;
  using detail::kSpace;
  if (error_) return Err(*error_);
  const char* d = s_.data();
  const size_t n = s_.size();
  const size_t start = pos_;
  size_t p = detail::skip_spaces(d, start, n);
  if (p >= n) {
    pos_ = p;
    return std::optional<Attribute>();
  }
  const size_t name_begin = p;
  p = detail::find_attribute_name_end(d, p, n);
  Attribute a;
  a.name = detail::view(d, name_begin, p);
  a.offset = base_ + name_begin;
  if (need_space_ && start == name_begin) return fail(Error(ErrorKind::AttrExpectedSpace, a.offset, a.name));
  // Blanks around '=' are rare: they are skipped only when the byte in their place is
  // not the '=' or the quote itself.
  if (p >= n || d[p] != '=') {
    p = detail::skip_spaces(d, p, n);
    if (p >= n || d[p] != '=') return fail(Error(ErrorKind::AttrExpectedEquals, a.offset, a.name));
  }
  ++p;
  if (p >= n || !detail::in_class(d[p], detail::kQuote)) {
    p = detail::skip_spaces(d, p, n);
    if (p >= n) return fail(Error(ErrorKind::AttrExpectedValue, a.offset, a.name));
  }
  const char q = d[p];
  if (q != '"' && q != '\'') return fail(Error(ErrorKind::AttrUnquotedValue, a.offset, a.name));
  const size_t close = q == '"' ? detail::find_any<'"'>(d, p + 1, n) : detail::find_any<'\''>(d, p + 1, n);
  if (close == detail::kNpos) return fail(Error(ErrorKind::AttrUnclosedValue, a.offset, a.name));
  a.quote = q;
  a.value = detail::view(d, p + 1, close);
  pos_ = close + 1;
  need_space_ = true;
  if (check_duplicates_ && seen_before(a.name))
    return fail(Error(ErrorKind::AttrDuplicate, a.offset, a.name));
  return std::optional<Attribute>(a);
}

namespace {

// True when the attributes of `tag_content` surely read without error: every step the
// iterator could fail at is taken here only in its plain form (blanks before a name,
// none around '=', a quoted value closed, a name not met before), and false at
// anything else, for the iterator to decide. Never true where the iterator would fail.
bool reads_plainly(std::string_view tag_content) {
  using detail::kEquals;
  using detail::kSpace;
  const char* d = tag_content.data();
  const size_t n = tag_content.size();
  std::array<std::string_view, Attributes::kInlineDuplicateCheck> names;
  size_t count = 0;
  size_t p = detail::scan_until(d, 0, n, kSpace);
  for (;;) {
    const size_t name_begin = detail::skip_spaces(d, p, n);
    if (name_begin >= n) return true;
    if (name_begin == p) return false;  // a value followed by a name with no blank
    p = detail::scan_until(d, name_begin, n, kSpace | kEquals);
    if (p == name_begin || p + 1 >= n || d[p] != '=') return false;
    const char q = d[p + 1];
    size_t close = detail::kNpos;
    if (q == '"') {
      close = detail::find_any<'"'>(d, p + 2, n);
    } else if (q == '\'') {
      close = detail::find_any<'\''>(d, p + 2, n);
    }
    if (close == detail::kNpos || count == names.size()) return false;
    const std::string_view name = detail::view(d, name_begin, p);
    for (size_t i = 0; i < count; ++i)
      if (detail::same_name(names[i], name)) return false;
    names[count++] = name;
    p = close + 1;
  }
}

#if defined(__SSE2__)
// reads_plainly for content of fewer than 64 bytes (most tags), with the same answer:
// the bytes' classes are taken sixteen at a time into one mask each, from a copy that
// may be read past the content's end, and every scan of the walk is a count of zero
// bits instead of a loop over bytes (a tag's names cost about a third of the checks of
// a long part that way).
bool reads_plainly_short(std::string_view tag_content) {
  const size_t n = tag_content.size();
  alignas(16) char copy[64] = {};
  std::memcpy(copy, tag_content.data(), n);
  uint64_t space = 0;
  uint64_t equals = 0;
  uint64_t double_quote = 0;
  uint64_t single_quote = 0;
  const auto bits = [](__m128i m) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))); };
  for (size_t block = 0; block <= n / 16; ++block) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(copy + 16 * block));
    const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    const unsigned shift = static_cast<unsigned>(16 * block);
    space |= bits(blank) << shift;
    equals |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('='))) << shift;
    double_quote |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))) << shift;
    single_quote |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\''))) << shift;
  }
  // Bits of the copy past the content are never set in these masks but for `~space`,
  // whose bit n (n < 64) always is: a scan that finds nothing stops at n.
  const auto first_in = [n](uint64_t mask, size_t from) {
    const uint64_t rest = mask >> from;
    return rest == 0 ? n : from + static_cast<size_t>(__builtin_ctzll(rest));
  };
  const auto first_not_space = [space](size_t from) {
    return from + static_cast<size_t>(__builtin_ctzll(~space >> from));
  };
  const uint64_t name_stops = space | equals;
  // The names seen, uninitialised until counted: clearing them cost more than the walk.
  const char* name_data[Attributes::kInlineDuplicateCheck];
  size_t name_size[Attributes::kInlineDuplicateCheck];
  size_t count = 0;
  size_t p = first_in(space, 0);
  for (;;) {
    const size_t name_begin = first_not_space(p);
    if (name_begin >= n) return true;
    if (name_begin == p) return false;  // a value followed by a name with no blank
    p = first_in(name_stops, name_begin);
    if (p == name_begin || p + 1 >= n || copy[p] != '=') return false;
    const char q = copy[p + 1];
    const uint64_t quotes = q == '"' ? double_quote : q == '\'' ? single_quote : 0;
    const uint64_t after = quotes >> (p + 2);  // p + 2 <= n < 64
    if (after == 0 || count == Attributes::kInlineDuplicateCheck) return false;
    const char* name = tag_content.data() + name_begin;
    const size_t size = p - name_begin;
    for (size_t i = 0; i < count; ++i)
      if (name_size[i] == size && detail::same_bytes(name_data[i], name, size)) return false;
    name_data[count] = name;
    name_size[count] = size;
    ++count;
    p = p + 2 + static_cast<size_t>(__builtin_ctzll(after)) + 1;
  }
}
#endif

}  // namespace

Result<void, Error> check_attributes(std::string_view tag_content) {
#if defined(__SSE2__)
  if (tag_content.size() < 64) {
    if (reads_plainly_short(tag_content)) return Ok{};
  } else if (reads_plainly(tag_content)) {
    return Ok{};
  }
#else
  if (reads_plainly(tag_content)) return Ok{};
#endif
  Attributes attrs(tag_content);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(std::move(a).error());
    if (!a->has_value()) return Ok{};
  }
}

}  // namespace tavro::xml
