// The XML pull reader.
// Tested by tests/cpp/xml/reader_test.cpp.
//
// Method: one forward pass. At '<' the next byte picks the markup kind and its end
// delimiter is searched for ("-->", "?>", "]]>", '>'); a start tag's '>' is the
// first one outside quoted values, found a block of bytes at a time from the masks of
// its quotes and '>' (detail::find_tag_end, or its AVX2 form where the machine has
// one). Text runs to the next '<' or '&'. The searches are inlined sixteen-byte scans
// for any of a few delimiters, and the short ones over names a byte-class table
// (detail/scan.h); every byte is looked at a bounded number of times, so the pass is
// linear. An end tag written as the innermost open name and '>' is checked in the
// same block that finds its '>'. Open element names are kept as views in the reader
// (on the heap past a depth of sixteen). Events are written straight into the
// caller's event (next_into), never built aside and copied.
#include "xml/reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "xml/detail/scan.h"

namespace tavro::xml {

using detail::find_any;
using detail::find_byte;
using detail::kNpos;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool starts_with_at(std::string_view s, size_t pos, std::string_view prefix) {
  return s.size() - pos >= prefix.size() && s.compare(pos, prefix.size(), prefix) == 0;
}

// True when the input from `pos` to its end is a proper prefix of `markup`: the input
// was cut inside that markup's opening delimiter.
bool truncated_prefix_of(std::string_view s, size_t pos, std::string_view markup) {
  const std::string_view rest = s.substr(pos);
  return rest.size() < markup.size() && markup.substr(0, rest.size()) == rest;
}

// The event is written as the 16- and 8-byte words its readers copy it by: a copy that
// loads a word written by several narrower stores waits for them to retire instead of
// taking the value from the store queue, and that wait showed in every event read.
void set_event(Event& ev, EventKind kind, std::string_view content, size_t begin, size_t end,
               std::string_view name = {}) {
#if defined(__SSE2__) && defined(__x86_64__)
  static_assert(offsetof(Event, kind) == 0 && offsetof(Event, content) == 8 && offsetof(Event, name) == 24 &&
                offsetof(Event, begin) == 40 && offsetof(Event, end) == 48 && sizeof(Event) == 56);
  static_assert(sizeof(std::string_view) == 16 && sizeof(size_t) == 8);
  uint64_t w[7];
  w[0] = static_cast<uint8_t>(kind);  // the kind in the low byte, the padding zero
  std::memcpy(&w[1], &content, 16);
  std::memcpy(&w[3], &name, 16);
  w[5] = begin;
  w[6] = end;
  char* p = reinterpret_cast<char*>(&ev);
  const auto pair = [&w](int i) { return _mm_set_epi64x(static_cast<long long>(w[i + 1]), static_cast<long long>(w[i])); };
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pair(0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), pair(2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), pair(4));
  std::memcpy(p + 48, &w[6], 8);
#else
  ev.kind = kind;
  ev.content = content;
  ev.name = name;
  ev.begin = begin;
  ev.end = end;
#endif
}

}  // namespace

namespace {

bool tag_ends_with_avx2() {
#if defined(TAVRO_AVX2_TARGET)
  return have_avx2();
#else
  return false;
#endif
}

detail::TagEnd find_tag_end(const char* d, size_t from, size_t to, bool avx2) {
#if defined(TAVRO_AVX2_TARGET)
  if (avx2) return detail::find_tag_end_avx2(d, from, to);
#else
  (void)avx2;
#endif
  return detail::find_tag_end(d, from, to);
}

}  // namespace

Reader::Reader(std::string_view input, ReaderSettings settings)
    : input_(input), settings_(settings), avx2_(tag_ends_with_avx2()) {}

Reader::Reader(std::string_view input, size_t offset, std::span<const std::string_view> open_elements,
               ReaderSettings settings)
    : input_(input), settings_(settings), pos_(offset < input.size() ? offset : input.size()), open_(open_elements),
      plain_(pos_ > 0), avx2_(tag_ends_with_avx2()) {}

const Error* Reader::fail(Error e) {
  error_ = std::move(e);
  plain_ = false;
  return &*error_;
}

namespace {

// Out of line, so that next() itself keeps no registers for copying an error.
[[gnu::noinline, gnu::cold]] void set_error(Result<Event, Error>& result, const Error& e) { result = Err(e); }

}  // namespace

Result<Event, Error> Reader::next() {
  Result<Event, Error> result = Event();
  if (const Error* e = next_event_into<false>(*result)) [[unlikely]]
    set_error(result, *e);
  return result;
}

// The first call: the byte-order mark check.
const Error* Reader::begin_input() {
  plain_ = true;
  if (starts_with_at(input_, 0, kBom)) {
    if (settings_.skip_bom) pos_ = kBom.size();
  } else if (starts_with_at(input_, 0, "\xFE\xFF") || starts_with_at(input_, 0, "\xFF\xFE") ||
             starts_with_at(input_, 0, std::string_view("\0\0\xFE\xFF", 4))) {
    return fail(Error(ErrorKind::Encoding, 0));
  }
  return nullptr;
}

const Error* Reader::next_into(Event& ev) { return next_event_into<false>(ev); }

const Error* Reader::next_past_layout_into(Event& ev) { return next_event_into<true>(ev); }

template <bool kPastLayout>
const Error* Reader::next_event_into(Event& ev) {
  if (!plain_) [[unlikely]] {
    if (error_) return &*error_;
    if (pending_end_) {
      pending_end_ = false;
      plain_ = true;
      after_reference_ = false;
      ev = pending_;
      return nullptr;
    }
    if (const Error* e = begin_input()) return e;
  }
  const char* d = input_.data();
  const size_t n = input_.size();
  for (;;) {
    if (pos_ >= n) return at_end(ev);
    const char c = d[pos_];
    if (c == '<') return read_markup(pos_, ev);
    if (c == '&') return read_reference(pos_, ev);

    const size_t start = pos_;
    const bool trim_start = settings_.trim_text_start && !after_reference_;
    after_reference_ = false;
    size_t b = start;
    if (trim_start || kPastLayout) {
      // Blanks hold no '<' or '&': skipped at once, and when markup follows them they
      // are the layout that trimming drops, with no event.
      b = plain_scans_ ? detail::skip_spaces(d, start, n) : detail::skip_space_run(d, start, n);
      if (b >= n || d[b] == '<' || (trim_start && d[b] == '&')) {
        pos_ = b;
        continue;
      }
      if (!trim_start) b = start;  // text that is not layout keeps its blanks
    }
    size_t stop = find_any<'<', '&'>(d, b, n);
    if (stop == kNpos) stop = n;
    const bool ends_at_reference = stop < n && d[stop] == '&';
    size_t e = stop;
    if (settings_.trim_text_end && !ends_at_reference)
      while (e > b && is_xml_space(d[e - 1])) --e;
    pos_ = stop;
    if (b == e) continue;  // whitespace-only text that trimming removed
    set_event(ev, EventKind::Text, detail::view(d, b, e), start, stop);
    return nullptr;
  }
}

const Error* Reader::at_end(Event& ev) {
  if (settings_.strict && !open_.empty())
    return fail(Error::missing_end_tag(input_.size(), open_.back()));
  after_reference_ = false;
  set_event(ev, EventKind::Eof, {}, input_.size(), input_.size());
  return nullptr;
}

// Inline into the event loop, its only caller: tags, nearly all the markup, then go
// straight to their reading with no call between.
[[gnu::always_inline]] inline const Error* Reader::read_markup(size_t lt, Event& ev) {
  if (lt + 1 >= input_.size()) return fail(Error(ErrorKind::UnclosedTag, lt));
  after_reference_ = false;
  switch (input_[lt + 1]) {
    case '!': return read_bang(lt, ev);
    case '?': return read_pi(lt, ev);
    case '/': return read_end_tag(lt, ev);
    default: return read_start_tag(lt, ev);
  }
}

const Error* Reader::read_bang(size_t lt, Event& ev) {
  const char* d = input_.data();
  const size_t n = input_.size();
  if (starts_with_at(input_, lt, "<!--")) {
    const size_t close = input_.find("-->", lt + 4);
    if (close == kNpos) return fail(Error(ErrorKind::UnclosedComment, lt));
    pos_ = close + 3;
    set_event(ev, EventKind::Comment, input_.substr(lt + 4, close - lt - 4), lt, pos_);
    return nullptr;
  }
  if (starts_with_at(input_, lt, "<![CDATA[")) {
    const size_t close = input_.find("]]>", lt + 9);
    if (close == kNpos) return fail(Error(ErrorKind::UnclosedCdata, lt));
    pos_ = close + 3;
    set_event(ev, EventKind::CData, input_.substr(lt + 9, close - lt - 9), lt, pos_);
    return nullptr;
  }
  if (starts_with_at(input_, lt, "<!DOCTYPE")) {
    size_t p = lt + 9;
    if (p >= n) return fail(Error(ErrorKind::UnclosedDoctype, lt));
    if (!is_xml_space(d[p]))
      return fail(Error(d[p] == '>' ? ErrorKind::DoctypeWithoutName : ErrorKind::InvalidBangMarkup, lt));
    while (p < n && is_xml_space(d[p])) ++p;
    if (p >= n) return fail(Error(ErrorKind::UnclosedDoctype, lt));
    if (d[p] == '>' || d[p] == '[') return fail(Error(ErrorKind::DoctypeWithoutName, lt));
    // The internal subset is skipped, not read: only brackets, quoted literals and
    // comments matter for finding the closing '>'.
    const size_t content = p;
    int brackets = 0;
    while (p < n) {
      const char c = d[p];
      if (c == '"' || c == '\'') {
        const size_t close = find_byte(d, p + 1, n, c);
        if (close == kNpos) break;
        p = close + 1;
      } else if (c == '<' && brackets > 0 && starts_with_at(input_, p, "<!--")) {
        const size_t close = input_.find("-->", p + 4);
        if (close == kNpos) break;
        p = close + 3;
      } else if (c == '[') {
        ++brackets, ++p;
      } else if (c == ']') {
        if (brackets > 0) --brackets;
        ++p;
      } else if (c == '>' && brackets == 0) {
        pos_ = p + 1;
        set_event(ev, EventKind::DocType, input_.substr(content, p - content), lt, pos_);
        return nullptr;
      } else {
        ++p;
      }
    }
    return fail(Error(ErrorKind::UnclosedDoctype, lt));
  }
  if (truncated_prefix_of(input_, lt, "<!--")) return fail(Error(ErrorKind::UnclosedComment, lt));
  if (truncated_prefix_of(input_, lt, "<![CDATA[")) return fail(Error(ErrorKind::UnclosedCdata, lt));
  if (truncated_prefix_of(input_, lt, "<!DOCTYPE")) return fail(Error(ErrorKind::UnclosedDoctype, lt));
  return fail(Error(ErrorKind::InvalidBangMarkup, lt));
}

const Error* Reader::read_pi(size_t lt, Event& ev) {
  const size_t body = lt + 2;
  const bool is_decl = starts_with_at(input_, body, "xml") &&
                       (body + 3 >= input_.size() || is_xml_space(input_[body + 3]) ||
                        starts_with_at(input_, body + 3, "?>"));
  const size_t close = input_.find("?>", body);
  if (close == kNpos)
    return fail(Error(is_decl ? ErrorKind::UnclosedDeclaration : ErrorKind::UnclosedPi, lt));
  pos_ = close + 2;
  set_event(ev, is_decl ? EventKind::Decl : EventKind::Pi, input_.substr(body, close - body), lt,
                    pos_);
  return nullptr;
}

const Error* Reader::read_end_tag(size_t lt, Event& ev) {
#if defined(__SSE2__)
  if (!plain_scans_) [[likely]] {
    if (read_end_tag_wide(lt, ev)) return nullptr;
  }
#endif
  const char* d = input_.data();
  const size_t gt = find_any<'>'>(d, lt + 2, input_.size());
  if (gt == kNpos) return fail(Error(ErrorKind::UnclosedTag, lt));
  size_t e = gt;
  while (e > lt + 2 && is_xml_space(d[e - 1])) --e;
  const std::string_view name = input_.substr(lt + 2, e - lt - 2);
  if (settings_.check_end_names) {
    if (open_.empty()) return fail(Error(ErrorKind::UnmatchedEndTag, lt, name));
    if (!detail::same_name(open_.back(), name)) return fail(Error::mismatched_end_tag(lt, open_.back(), name));
  }
  if (!open_.empty()) open_.pop_back();
  pos_ = gt + 1;
  set_event(ev, EventKind::End, name, lt, pos_, name);
  return nullptr;
}

#if defined(__SSE2__)
// The end tag of the innermost open element as it is nearly always written: its name's
// bytes, then '>' at once. One block holds both, so the name is checked against the
// open one in the same load that finds the '>'. The first '>' after "</" standing just
// past bytes equal to the open name, the plain form would find the same '>', trim no
// blank (a name ends before its first blank) and find the names equal. Anything else
// (a longer name, blanks before '>', another name, too few bytes left) is not taken:
// false, and nothing changed.
bool Reader::read_end_tag_wide(size_t lt, Event& ev) {
  const size_t n = input_.size();
  if (!settings_.check_end_names || open_.empty() || lt + 18 > n) return false;
  const std::string_view open = open_.back();
  if (open.size() >= 16) return false;
  const char* at = input_.data() + lt + 2;
  const uint32_t gt = detail::byte_mask(at, '>');
  if (gt == 0 || static_cast<size_t>(__builtin_ctz(gt)) != open.size()) return false;
  // The open name is a view into the input before `lt`, so sixteen bytes from its start
  // lie inside the input too.
  const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(open.data())))));
  const uint32_t want = (1u << open.size()) - 1;
  if ((same & want) != want) return false;
  open_.pop_back();
  pos_ = lt + 2 + open.size() + 1;
  const std::string_view name(at, open.size());
  set_event(ev, EventKind::End, name, lt, pos_, name);
  return true;
}
#endif

const Error* Reader::read_start_tag(size_t lt, Event& ev) {
  const char* d = input_.data();
  const size_t n = input_.size();
  const detail::TagEnd found =
      plain_scans_ ? detail::find_tag_end_plain(d, lt + 1, n) : find_tag_end(d, lt + 1, n, avx2_);
  if (found.gt == kNpos)
    return fail(Error(found.in_value ? ErrorKind::UnclosedQuotedValue : ErrorKind::UnclosedTag, lt));
  if (open_.size() >= kMaxNestingDepth) return fail(Error(ErrorKind::NestingTooDeep, lt));

  const size_t gt = found.gt;
  const bool empty = gt > lt + 1 && d[gt - 1] == '/';
  const size_t content_end = empty ? gt - 1 : gt;
  // The name runs to the first blank of the content ("<a/>": the '/' is not the name's).
  const size_t name_end = plain_scans_ ? detail::scan_until(d, lt + 1, content_end, detail::kSpace)
                                       : detail::find_name_end(d, lt + 1, content_end, n);
  pos_ = gt + 1;
  const std::string_view name = detail::view(d, lt + 1, name_end);
  EventKind kind = empty ? EventKind::Empty : EventKind::Start;
  if (!empty) {
    open_.push_back(name);
  } else if (settings_.expand_empty_elements) {
    kind = EventKind::Start;
    set_event(pending_, EventKind::End, name, pos_, pos_, name);
    pending_end_ = true;
    plain_ = false;
  }
  set_event(ev, kind, detail::view(d, lt + 1, content_end), lt, pos_, name);
  return nullptr;
}

const Error* Reader::read_reference(size_t amp, Event& ev) {
  const char* d = input_.data();
  const size_t n = input_.size();
  size_t j = amp + 1;
  while (j < n && d[j] != ';') {
    const char c = d[j];
    if (is_xml_space(c) || c == '<' || c == '&') break;
    ++j;
  }
  if (j >= n || d[j] != ';') return fail(Error(ErrorKind::UnterminatedReference, amp));
  pos_ = j + 1;
  after_reference_ = true;
  set_event(ev, EventKind::Reference, input_.substr(amp + 1, j - amp - 1), amp, pos_);
  return nullptr;
}

}  // namespace tavro::xml
