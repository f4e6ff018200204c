// The XML event writer.
// Tested by tests/cpp/xml/writer_test.cpp.
#include "xml/writer.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <cstdint>
#include <cstring>

#include "xml/detail/forbidden_scan.h"

namespace tavro::xml {

namespace {

// The bytes the escaper must look at, by context: a table test per byte lets the
// plain stretches between them be copied whole.
enum EscapeClass : uint8_t {
  kEscapeInText = 1,       // & < > ' " CR, the C0 controls, and 0xEF (a lead of U+FFFE/U+FFFF)
  kEscapeInAttribute = 2,  // all of those, and tab and line feed
};

constexpr std::array<uint8_t, 256> kEscapeClass = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 0x20; ++c) t[c] = kEscapeInText | kEscapeInAttribute;
  for (const unsigned char c : {'&', '<', '>', '\'', '"', static_cast<char>(0xEF)})
    t[c] = kEscapeInText | kEscapeInAttribute;
  t[static_cast<unsigned char>('\t')] = kEscapeInAttribute;
  t[static_cast<unsigned char>('\n')] = kEscapeInAttribute;
  return t;
}();

// Escapes `s` through `put` (called with each stretch of output in order): the five
// predefined entities, a carriage return always and, in an attribute value, tab and
// line feed as character references, which a reader would otherwise normalise away. A
// forbidden character is left out and reported through `forbidden` (the first one
// only).
template <class Put>
void escape_through(std::string_view s, bool attribute, std::optional<char32_t>* forbidden, Put&& put) {
  const uint8_t stop = attribute ? kEscapeInAttribute : kEscapeInText;
  const char* d = s.data();
  const size_t n = s.size();
  size_t run = 0;  // start of the bytes not yet copied
  size_t i = 0;
  for (;;) {
    while (i < n && (kEscapeClass[static_cast<unsigned char>(d[i])] & stop) == 0) ++i;
    if (i >= n) break;
    std::string_view rep;
    size_t len = 1;
    switch (d[i]) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      case '\'': rep = "&apos;"; break;
      case '"': rep = "&quot;"; break;
      case '\r': rep = "&#xD;"; break;
      case '\t': rep = "&#x9;"; break;   // attribute values only (see the table)
      case '\n': rep = "&#xA;"; break;
      default:
        len = detail::forbidden_at(s, i);  // the characters XML 1.0 forbids
        if (len == 0) {
          ++i;
          continue;
        }
        if (forbidden != nullptr && !*forbidden) *forbidden = detail::forbidden_code_point_at(s, i, len);
        break;
    }
    put(std::string_view(d + run, i - run));
    put(rep);
    i += len;
    run = i;
  }
  put(std::string_view(d + run, n - run));
}

void append_escaped_impl(std::string& out, std::string_view s, bool attribute) {
  escape_through(s, attribute, nullptr, [&out](std::string_view piece) { out.append(piece); });
}


// Spaces for the common indentation, copied rather than set byte by byte.
constexpr std::string_view kSpaces =
    "                                                                ";

}  // namespace

void Writer::put_long(std::string_view s) {
  if (make_room(s.size())) {
    put_unchecked(s);
    return;
  }
  out_.append(s);
}

void Writer::append_written(Writer& piece) {
  assert(piece.owning_ && piece.indent_.ch == indent_.ch && piece.indent_.width == indent_.width);
  const std::string bytes = piece.take();
  put(std::string_view(bytes));
  if (!forbidden_) forbidden_ = piece.forbidden_;
  depth_ = piece.depth_;
  line_break_ = piece.line_break_;
  commit();
}

void Writer::put_new_line() {
  if (indent_.width == 0) return;
  const size_t n = depth_ * indent_.width;
  if (n + 1 > room() && !make_room(n + 1)) {
    out_.push_back('\n');
    out_.append(n, indent_.ch);
    return;
  }
  stage_[pos_] = '\n';
  if (indent_.ch == ' ' && n <= kSpaces.size()) {
    copy_bytes(stage_ + pos_ + 1, kSpaces.data(), n);
  } else {
    std::memset(stage_ + pos_ + 1, indent_.ch, n);
  }
  pos_ += n + 1;
}

void append_escaped(std::string& out, std::string_view s) { append_escaped_impl(out, s, false); }

void append_escaped_attribute(std::string& out, std::string_view s) { append_escaped_impl(out, s, true); }

// The escaper of the writer, into the stage, with the forbidden character reported.
void Writer::put_escaped(std::string_view s, bool attribute) {
  escape_through(s, attribute, &forbidden_, [this](std::string_view piece) { put(piece); });
}

void Writer::declaration() {
  before_markup();
  put(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
  commit();
}

void Writer::attributes(const std::vector<std::pair<std::string, std::string>>& named_values) {
  for (const auto& [name, value] : named_values) attribute(name, value);
}

void Writer::write(const Event& ev) {
  switch (ev.kind) {
    case EventKind::Start: start_raw(ev.content); return;
    case EventKind::End: end(ev.content); return;
    case EventKind::Empty: empty_raw(ev.content); return;
    case EventKind::Text: text_raw(ev.content); return;
    case EventKind::CData: cdata(ev.content); return;
    case EventKind::Comment: comment(ev.content); return;
    case EventKind::Decl:
    case EventKind::Pi: processing_instruction(ev.content); return;
    case EventKind::DocType: doctype(ev.content); return;
    case EventKind::Reference: reference(ev.content); return;
    case EventKind::Eof: return;
  }
}

void Writer::begin_tag(std::string_view name) {
  before_markup();
  put('<');
  put(name);
  commit();
}

// The common value (one with nothing to escape) is copied with the name and the quotes
// in one step; the scan that finds it so is the escaper's own test.
void Writer::attribute(std::string_view name, std::string_view value) {
  size_t plain = 0;
  while (plain < value.size() &&
         (kEscapeClass[static_cast<unsigned char>(value[plain])] & kEscapeInAttribute) == 0)
    ++plain;
  const size_t total = name.size() + value.size() + 4;
  if (plain == value.size() && (total <= room() || make_room(total))) {
    char* to = stage_ + pos_;
    *to++ = ' ';
    copy_bytes(to, name.data(), name.size());
    to += name.size();
    *to++ = '=';
    *to++ = '"';
    copy_bytes(to, value.data(), value.size());
    to += value.size();
    *to = '"';
    pos_ += total;
    commit();
    return;
  }
  put(' ');
  put(name);
  put(std::string_view("=\"", 2));
  if (plain == value.size()) {
    put(value);
  } else {
    put(value.substr(0, plain));
    put_escaped(value.substr(plain), true);
  }
  put('"');
  commit();
}

void Writer::attribute_raw(std::string_view name, std::string_view escaped_value) {
  put(' ');
  put(name);
  put(std::string_view("=\"", 2));
  put(escaped_value);
  put('"');
  commit();
}

void Writer::start(std::string_view name, std::initializer_list<AttributeView> attrs) {
  begin_tag(name);
  for (const AttributeView& a : attrs) attribute(a.name, a.value);
  finish_start();
}

void Writer::empty(std::string_view name, std::initializer_list<AttributeView> attrs) {
  begin_tag(name);
  for (const AttributeView& a : attrs) attribute(a.name, a.value);
  finish_empty();
}

void Writer::end(std::string_view name) {
  if (depth_ > 0) --depth_;
  before_markup();
  if (name.size() + 3 <= room() || make_room(name.size() + 3)) {
    char* to = stage_ + pos_;
    to[0] = '<';
    to[1] = '/';
    copy_bytes(to + 2, name.data(), name.size());
    to[name.size() + 2] = '>';
    pos_ += name.size() + 3;
  } else {
    put(std::string_view("</", 2));
    put(name);
    put('>');
  }
  commit();
}

void Writer::start_raw(std::string_view raw_content) {
  before_markup();
  put('<');
  put(raw_content);
  put('>');
  ++depth_;
  commit();
}

void Writer::empty_raw(std::string_view raw_content) {
  before_markup();
  put('<');
  put(raw_content);
  put(std::string_view("/>", 2));
  commit();
}

void Writer::text(std::string_view unescaped) {
  put_escaped(unescaped, false);
  after_text();
  commit();
}

void Writer::text_raw(std::string_view escaped) {
  put(escaped);
  after_text();
  commit();
}

void Writer::reference(std::string_view name) {
  put('&');
  put(name);
  put(';');
  after_text();
  commit();
}

void Writer::cdata(std::string_view content) {
  put(std::string_view("<![CDATA["));
  put(content);
  put(std::string_view("]]>"));
  after_text();
  commit();
}

void Writer::comment(std::string_view content) {
  before_markup();
  put(std::string_view("<!--"));
  put(content);
  put(std::string_view("-->"));
  commit();
}

void Writer::processing_instruction(std::string_view content) {
  before_markup();
  put(std::string_view("<?", 2));
  put(content);
  put(std::string_view("?>", 2));
  commit();
}

void Writer::doctype(std::string_view content) {
  before_markup();
  put(std::string_view("<!DOCTYPE "));
  put(content);
  put('>');
  commit();
}

std::string event_bytes(const Event& ev) {
  std::string out;
  Writer w(out);
  w.write(ev);
  return out;
}

}  // namespace tavro::xml
