// A walk over the markup of input that xml::Reader has read whole without error, cut
// without the reader, for the passes that must look at every tag of a long part the
// open already read and would otherwise tokenise it once more. Tested by
// tests/cpp/xml/read_markup_walk_test.cpp.
//
// Only what such input can hold is known to the walk: from a point between markup,
// text runs to the next '<' (it holds none), an end tag to its first '>', and a start
// or empty tag to its first '>' outside quoted values (a value may hold '<' and '>'), as
// the reader cuts them; a comment, CDATA section or processing instruction runs to the
// first "-->", "]]>" or "?>". It visits only those four bytes, sixteen a step, and the
// ends of those three. Anything else (a document type declaration, input that ends
// inside markup, which the reader would have refused) declines.
//
//   const ReadMarkupStop stop = walk_read_markup(bytes, from, kNoMarkupStop,
//       [&](const Event& ev) { return look_at(ev.content); });
//   if (stop.end == ReadMarkupEnd::Declined) ... take the reader's way ...
#ifndef TAVRO_XML_READ_MARKUP_WALK_H_
#define TAVRO_XML_READ_MARKUP_WALK_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xml/event.h"

namespace tavro::xml {

enum class ReadMarkupEnd : uint8_t {
  Done,      // the input ended between markup
  Stopped,   // at the first markup that begins at or after the offset to stop at
  Declined,  // markup the walk does not cut, or a visit that declined
};

struct ReadMarkupStop {
  ReadMarkupEnd end = ReadMarkupEnd::Done;
  size_t at = 0;  // Stopped: the '<' it stopped at; Declined: the '<' of that markup
};

inline constexpr size_t kNoMarkupStop = static_cast<size_t>(-1);

namespace detail {

// Bit k set when p[k] is one of the bytes that cut markup: '<', '>', '"' or '\'', for
// the `count` (at most sixteen) bytes at p.
inline uint32_t markup_delimiter_mask(const char* p, size_t count) {
#if defined(__SSE2__)
  if (count == 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i tags = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    const __m128i quotes =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(tags, quotes)));
  }
#endif
  uint32_t mask = 0;
  for (size_t k = 0; k < count; ++k)
    if (p[k] == '<' || p[k] == '>' || p[k] == '"' || p[k] == '\'') mask |= uint32_t{1} << k;
  return mask;
}

// The event of the start or empty tag from bytes[lt] to its '>' at bytes[gt]: the name
// runs to the first blank, and an empty tag's content stops before its '/'. The views
// are made from the pointer: lt < gt < size, and a checked substr was a call per tag.
inline Event start_or_empty_tag(std::string_view bytes, size_t lt, size_t gt) {
  const char* const d = bytes.data();
  const bool empty = gt > lt + 1 && d[gt - 1] == '/';
  const size_t content_end = empty ? gt - 1 : gt;
  size_t name_end = lt + 1;
  while (name_end < content_end && !is_xml_space(d[name_end])) ++name_end;
  return Event{empty ? EventKind::Empty : EventKind::Start, std::string_view(d + lt + 1, content_end - lt - 1),
               std::string_view(d + lt + 1, name_end - lt - 1), lt, gt + 1};
}

// The event of the end tag from bytes[lt] to its '>' at bytes[gt]: the name, blanks
// before the '>' dropped.
inline Event end_tag(std::string_view bytes, size_t lt, size_t gt) {
  const char* const d = bytes.data();
  size_t e = gt;
  while (e > lt + 2 && is_xml_space(d[e - 1])) --e;
  const std::string_view name(d + lt + 2, e - lt - 2);
  return Event{EventKind::End, name, name, lt, gt + 1};
}

}  // namespace detail

// Walks the markup of `bytes` from `from`, a point between markup, calling
// `visit(const Event&)` for every piece of markup in order, each event as xml::Reader
// makes it (Start, Empty, End, Comment, CData, Pi or Decl); a visit that returns false
// declines. Stops at the first '<' at or after `stop` (kNoMarkupStop: none),
// before visiting it.
template <class Visit>
ReadMarkupStop walk_read_markup(std::string_view bytes, size_t from, size_t stop, Visit&& visit) {
  enum class Within : uint8_t { Text, Tag, EndTag, DoubleQuoted, SingleQuoted };
  Within within = Within::Text;
  size_t lt = 0;
  const char* const data = bytes.data();
  const size_t size = bytes.size();
  // Markup whose end is a string: visited whole, the walk going on after it.
  const auto closed_by = [&](size_t at, size_t body, std::string_view close, EventKind kind) -> size_t {
    const size_t found = bytes.find(close, body);
    if (found == std::string_view::npos) return kNoMarkupStop;
    const size_t end = found + close.size();
    const std::string_view content(data + body, found - body);
    if (kind == EventKind::Pi && content.starts_with("xml") && (content.size() == 3 || is_xml_space(content[3])))
      kind = EventKind::Decl;
    return visit(Event{kind, content, {}, at, end}) ? end : kNoMarkupStop;
  };
  for (size_t block = from; block < size;) {
    size_t next = block + 16;
    for (uint32_t mask = detail::markup_delimiter_mask(data + block, std::min<size_t>(16, size - block)); mask != 0;
         mask &= mask - 1) {
      const size_t at = block + static_cast<size_t>(__builtin_ctz(mask));
      const char c = data[at];
      switch (within) {
        case Within::Text:
          if (c != '<') break;
          if (at >= stop) return {ReadMarkupEnd::Stopped, at};
          if (at + 1 >= size) return {ReadMarkupEnd::Declined, at};
          if (data[at + 1] == '!' || data[at + 1] == '?') {
            size_t end = kNoMarkupStop;
            if (bytes.compare(at, 4, "<!--") == 0) {
              end = closed_by(at, at + 4, "-->", EventKind::Comment);
            } else if (bytes.compare(at, 9, "<![CDATA[") == 0) {
              end = closed_by(at, at + 9, "]]>", EventKind::CData);
            } else if (data[at + 1] == '?') {
              end = closed_by(at, at + 2, "?>", EventKind::Pi);
            }
            if (end == kNoMarkupStop) return {ReadMarkupEnd::Declined, at};
            next = end;
            mask = 0;  // the block is read again from the end of that markup
            continue;
          }
          lt = at;
          within = data[at + 1] == '/' ? Within::EndTag : Within::Tag;
          break;
        case Within::EndTag:
          if (c != '>') break;
          within = Within::Text;
          if (!visit(detail::end_tag(bytes, lt, at))) return {ReadMarkupEnd::Declined, lt};
          break;
        case Within::DoubleQuoted:
          if (c == '"') within = Within::Tag;
          break;
        case Within::SingleQuoted:
          if (c == '\'') within = Within::Tag;
          break;
        case Within::Tag:
          if (c == '"') within = Within::DoubleQuoted;
          if (c == '\'') within = Within::SingleQuoted;
          if (c != '>') break;
          within = Within::Text;
          if (!visit(detail::start_or_empty_tag(bytes, lt, at))) return {ReadMarkupEnd::Declined, lt};
          break;
      }
    }
    block = next;
  }
  if (within != Within::Text) return {ReadMarkupEnd::Declined, lt};
  return {ReadMarkupEnd::Done, size};
}

}  // namespace tavro::xml

#endif  // TAVRO_XML_READ_MARKUP_WALK_H_
