// Tested by tests/cpp/xml/capture_test.cpp.
//
// The capture is defined event by event: each event written back in its byte form.
// Almost every event's byte form is its own source span, so the copier keeps a run of
// consecutive source bytes and appends it in one piece; only an event whose form
// differs from its span (text shortened by trimming, an end tag with whitespace before
// '>', a DOCTYPE with other blanks) or a gap (whitespace-only text that trimming
// dropped) breaks the run and is written through the event writer.
#include "xml/capture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/utf8.h"
#include "xml/error.h"
#include "xml/writer.h"

namespace tavro::xml {
namespace {

// Whether the event's byte form is exactly input[ev.begin, ev.end): its content sits
// in the span after the opening delimiter and the delimiters fill the rest. Only the
// DOCTYPE's blank needs a look at the bytes (the form always writes one space).
bool is_verbatim(std::string_view input, const Event& ev) {
  size_t open = 0;
  size_t close = 0;
  switch (ev.kind) {
    case EventKind::Start: open = 1, close = 1; break;        // < >
    case EventKind::Empty: open = 1, close = 2; break;        // < />
    case EventKind::End: open = 2, close = 1; break;          // </ >
    case EventKind::Text: break;
    case EventKind::CData: open = 9, close = 3; break;        // <![CDATA[ ]]>
    case EventKind::Comment: open = 4, close = 3; break;      // <!-- -->
    case EventKind::Decl:
    case EventKind::Pi: open = 2, close = 2; break;           // <? ?>
    case EventKind::DocType: open = 10, close = 1; break;     // <!DOCTYPE  >
    case EventKind::Reference: open = 1, close = 1; break;    // & ;
    case EventKind::Eof: return ev.begin == ev.end;
  }
  if (ev.begin > ev.end || ev.end > input.size()) return false;
  if (ev.end - ev.begin != open + ev.content.size() + close) return false;
  if (ev.content.data() != input.data() + ev.begin + open) return false;
  return ev.kind != EventKind::DocType || input[ev.begin + 9] == ' ';
}

// Appends events to `out`, coalescing verbatim neighbours into slices of `input`.
class SliceCopier {
 public:
  SliceCopier(std::string_view input, std::string& out) : input_(input), out_(out), writer_(out) {}

  void add(const Event& ev) {
    if (is_verbatim(input_, ev)) {
      if (ev.begin != run_end_) {
        flush();
        run_begin_ = ev.begin;
      }
      run_end_ = ev.end;
      return;
    }
    flush();
    writer_.write(ev);
    run_begin_ = run_end_ = ev.end;
  }

  void flush() {
    if (run_end_ > run_begin_) out_.append(input_.substr(run_begin_, run_end_ - run_begin_));
    run_begin_ = run_end_;
  }

 private:
  std::string_view input_;
  std::string& out_;
  Writer writer_;  // no indentation: the byte forms only
  size_t run_begin_ = 0;
  size_t run_end_ = 0;
};

}  // namespace

Result<std::string, OxmlError> capture_element_as_raw_xml(Reader& reader, const Event& start_tag) {
  const std::string_view name = start_tag.name;
  std::string out;
  SliceCopier copier(reader.input(), out);
  Event first = start_tag;
  first.kind = EventKind::Start;
  copier.add(first);
  size_t depth = 1;
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(OxmlError::xml(std::move(next).error()));
    const Event& ev = *next;
    switch (ev.kind) {
      case EventKind::Eof:
        copier.flush();
        return out;
      case EventKind::Start:
        if (ev.name == name) ++depth;
        break;
      case EventKind::End:
        if (ev.content == name && --depth == 0) {
          copier.add(ev);
          copier.flush();
          return out;
        }
        break;
      default:
        break;
    }
    copier.add(ev);
  }
}

std::string serialize_empty_element(std::string_view raw_tag) {
  std::string out;
  out.reserve(raw_tag.size() + 3);
  out.push_back('<');
  out.append(raw_tag);
  out.append("/>");
  return out;
}

Result<ByteRange, OxmlError> skip_element(Reader& reader, std::string_view qname) {
  ByteRange range;
  range.begin = reader.offset();
  const bool trim_start = reader.settings().trim_text_start;
  reader.settings().trim_text_start = false;
  size_t nesting = 0;
  for (;;) {
    auto next = reader.next();
    if (!next) {
      reader.settings().trim_text_start = trim_start;
      return Err(OxmlError::xml(std::move(next).error()));
    }
    const Event& ev = *next;
    if (ev.kind == EventKind::Eof) {
      reader.settings().trim_text_start = trim_start;
      if (!is_valid_utf8(qname)) return Err(OxmlError::xml(Error(ErrorKind::NonUtf8Name, ev.begin)));
      return Err(OxmlError::xml(Error::missing_end_tag(ev.begin, qname)));
    }
    if (ev.kind == EventKind::Start && ev.name == qname) {
      ++nesting;
    } else if (ev.kind == EventKind::End && ev.content == qname) {
      if (nesting == 0) {
        // The '<' of the end tag, not the offset before the read: with trailing
        // trimming on, the read also swallows the whitespace in front of the end tag,
        // which is still content.
        range.end = ev.begin;
        reader.settings().trim_text_start = trim_start;
        return range;
      }
      --nesting;
    }
  }
}

Result<std::string, OxmlError> capture_element(Reader& reader, const Event& tag) {
  if (tag.is_empty()) return serialize_empty_element(tag.content);
  return capture_element_as_raw_xml(reader, tag);
}

namespace {

// Whether the markup opened by the '<' at `at` keeps the capture from copying its
// bytes: an end tag with a blank before its '>' (or with no '>'), or "<!DOCTYPE".
bool spoils_verbatim_copy(const char* d, size_t at, size_t n) {
  if (at + 1 < n && d[at + 1] == '/') {
    for (size_t i = at + 2; i < n; ++i) {
      if (d[i] == '>') return false;
      if (is_xml_space(d[i])) return true;
    }
    return true;
  }
  return std::string_view(d + at, n - at).starts_with("<!DOCTYPE");
}

}  // namespace

// Every "</" and "<!DOCTYPE" begins at a '<': the bytes are looked at only at those,
// found sixteen at a time, and an end tag's name once up to its '>'. A search per '<'
// and per '>' cost a call each, several per run.
bool capture_copies_verbatim(std::string_view bytes) {
  const char* d = bytes.data();
  const size_t n = bytes.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    for (auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lt))); m != 0; m &= m - 1)
      if (spoils_verbatim_copy(d, i + static_cast<size_t>(__builtin_ctz(m)), n)) return false;
  }
#endif
  for (; i < n; ++i)
    if (d[i] == '<' && spoils_verbatim_copy(d, i, n)) return false;
  return true;
}

Result<std::string, OxmlError> capture_element_again(std::string_view bytes, const ReaderSettings& settings) {
  Reader again(bytes, settings);
  auto first = again.next();
  if (!first) return Err(OxmlError::xml(std::move(first).error()));
  return capture_element_as_raw_xml(again, *first);
}

}  // namespace tavro::xml
