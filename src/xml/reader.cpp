// The XML pull reader.
// Tested by tests/cpp/xml/reader_test.cpp.
//
// Method: one forward pass. At '<' the next byte picks the markup kind and its end
// delimiter is searched for ("-->", "?>", "]]>", '>'); a start tag's '>' is the
// first one outside quoted values, found by hopping from quote to quote, and the scan
// that ends the tag's name also finds where that hopping starts. Text runs to the
// next '<' or '&'. The searches are inlined sixteen-byte scans for any of a few
// delimiters, and the short ones over names a byte-class table (detail/scan.h);
// every byte is looked at a bounded number of times, so the pass is linear. Open
// element names are kept as views on a vector that is reused. Events are built in
// the result handed back, never copied into it.
#include "xml/reader.h"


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

// The event built in the result that the caller receives: filling a local Event and
// copying it over made the copy's wide loads wait on the narrow stores that had just
// written it, a cost that showed in every read.
Result<Event, Error> make_event(EventKind kind, std::string_view content, size_t begin, size_t end,
                                std::string_view name = {}) {
  Result<Event, Error> result = Event();
  Event& ev = *result;
  ev.kind = kind;
  ev.content = content;
  ev.name = name;
  ev.begin = begin;
  ev.end = end;
  return result;
}

}  // namespace

Reader::Reader(std::string_view input, ReaderSettings settings)
    : input_(input), settings_(settings) {
  open_.reserve(32);
}

Result<Event, Error> Reader::fail(Error e) {
  error_ = e;
  return Err(std::move(e));
}

Result<Event, Error> Reader::next() {
  if (error_) return Err(*error_);
  if (pending_end_) {
    pending_end_ = false;
    after_reference_ = false;
    return pending_;
  }
  if (!started_) {
    started_ = true;
    if (starts_with_at(input_, 0, kBom)) {
      if (settings_.skip_bom) pos_ = kBom.size();
    } else if (starts_with_at(input_, 0, "\xFE\xFF") || starts_with_at(input_, 0, "\xFF\xFE") ||
               starts_with_at(input_, 0, std::string_view("\0\0\xFE\xFF", 4))) {
      return fail(Error(ErrorKind::Encoding, 0));
    }
  }
  const char* d = input_.data();
  const size_t n = input_.size();
  for (;;) {
    if (pos_ >= n) return at_end();
    const char c = d[pos_];
    if (c == '<') return read_markup(pos_);
    if (c == '&') return read_reference(pos_);

    const size_t start = pos_;
    size_t stop = find_any<'<', '&'>(d, pos_, n);
    if (stop == kNpos) stop = n;
    const bool ends_at_reference = stop < n && d[stop] == '&';
    size_t b = start;
    size_t e = stop;
    if (settings_.trim_text_start && !after_reference_)
      while (b < e && is_xml_space(d[b])) ++b;
    if (settings_.trim_text_end && !ends_at_reference)
      while (e > b && is_xml_space(d[e - 1])) --e;
    pos_ = stop;
    after_reference_ = false;
    if (b == e) continue;  // whitespace-only text that trimming removed
    return make_event(EventKind::Text, detail::view(d, b, e), start, stop);
  }
}

Result<Event, Error> Reader::at_end() {
  if (settings_.strict && !open_.empty())
    return fail(Error::missing_end_tag(input_.size(), open_.back()));
  after_reference_ = false;
  return make_event(EventKind::Eof, {}, input_.size(), input_.size());
}

Result<Event, Error> Reader::read_markup(size_t lt) {
  if (lt + 1 >= input_.size()) return fail(Error(ErrorKind::UnclosedTag, lt));
  after_reference_ = false;
  switch (input_[lt + 1]) {
    case '!': return read_bang(lt);
    case '?': return read_pi(lt);
    case '/': return read_end_tag(lt);
    default: return read_start_tag(lt);
  }
}

Result<Event, Error> Reader::read_bang(size_t lt) {
  const char* d = input_.data();
  const size_t n = input_.size();
  if (starts_with_at(input_, lt, "<!--")) {
    const size_t close = input_.find("-->", lt + 4);
    if (close == kNpos) return fail(Error(ErrorKind::UnclosedComment, lt));
    pos_ = close + 3;
    return make_event(EventKind::Comment, input_.substr(lt + 4, close - lt - 4), lt, pos_);
  }
  if (starts_with_at(input_, lt, "<![CDATA[")) {
    const size_t close = input_.find("]]>", lt + 9);
    if (close == kNpos) return fail(Error(ErrorKind::UnclosedCdata, lt));
    pos_ = close + 3;
    return make_event(EventKind::CData, input_.substr(lt + 9, close - lt - 9), lt, pos_);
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
        return make_event(EventKind::DocType, input_.substr(content, p - content), lt, pos_);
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

Result<Event, Error> Reader::read_pi(size_t lt) {
  const size_t body = lt + 2;
  const bool is_decl = starts_with_at(input_, body, "xml") &&
                       (body + 3 >= input_.size() || is_xml_space(input_[body + 3]) ||
                        starts_with_at(input_, body + 3, "?>"));
  const size_t close = input_.find("?>", body);
  if (close == kNpos)
    return fail(Error(is_decl ? ErrorKind::UnclosedDeclaration : ErrorKind::UnclosedPi, lt));
  pos_ = close + 2;
  return make_event(is_decl ? EventKind::Decl : EventKind::Pi, input_.substr(body, close - body), lt,
                    pos_);
}

Result<Event, Error> Reader::read_end_tag(size_t lt) {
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
  return make_event(EventKind::End, name, lt, pos_, name);
}

Result<Event, Error> Reader::read_start_tag(size_t lt) {
  const char* d = input_.data();
  const size_t n = input_.size();
  // The name runs to the first blank of the content. One scan finds it and the first
  // delimiter after it: a '>' right after the name ends a tag without attributes, a
  // blank starts the attributes, and only a quote inside the name (not a name, but
  // still read) makes the name wait until the tag's end is known.
  size_t gt = detail::scan_until(d, lt + 1, n, detail::kSpace | detail::kGt | detail::kQuote);
  const size_t name_stop = gt;
  const bool name_known = gt < n && !detail::in_class(d[gt], detail::kQuote);
  // The first '>' outside a quoted value: hop from delimiter to delimiter, skipping
  // each quoted value whole.
  for (;;) {
    if (gt < n && d[gt] != '>') gt = find_any<'>', '"', '\''>(d, gt, n);
    if (gt >= n) return fail(Error(ErrorKind::UnclosedTag, lt));
    const char c = d[gt];
    if (c == '>') break;
    const size_t close = c == '"' ? find_any<'"'>(d, gt + 1, n) : find_any<'\''>(d, gt + 1, n);
    if (close == kNpos) return fail(Error(ErrorKind::UnclosedQuotedValue, lt));
    gt = close + 1;
  }
  if (open_.size() >= kMaxNestingDepth) return fail(Error(ErrorKind::NestingTooDeep, lt));

  const bool empty = gt > lt + 1 && d[gt - 1] == '/';
  const size_t content_end = empty ? gt - 1 : gt;
  size_t name_end = name_known ? name_stop : detail::scan_until(d, lt + 1, content_end, detail::kSpace);
  if (name_end > content_end) name_end = content_end;  // "<a/>": the '/' is not the name's
  pos_ = gt + 1;
  const std::string_view name = detail::view(d, lt + 1, name_end);
  EventKind kind = empty ? EventKind::Empty : EventKind::Start;
  if (!empty) {
    open_.push_back(name);
  } else if (settings_.expand_empty_elements) {
    kind = EventKind::Start;
    pending_ = *make_event(EventKind::End, name, pos_, pos_, name);
    pending_end_ = true;
  }
  return make_event(kind, detail::view(d, lt + 1, content_end), lt, pos_, name);
}

Result<Event, Error> Reader::read_reference(size_t amp) {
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
  return make_event(EventKind::Reference, input_.substr(amp + 1, j - amp - 1), amp, pos_);
}

}  // namespace tavro::xml
