// The XML event writer.
// Tested by tests/cpp/xml/writer_test.cpp.
#include "xml/writer.h"

#include <array>
#include <cstdint>

#include "xml/detail/forbidden_scan.h"

namespace tavro::xml {

namespace {

// Markup literals go in as views, whose length the compiler knows: append(const char*)
// measured each with strlen at run time.
void append_literal(std::string& out, std::string_view literal) { out.append(literal); }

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

// Escapes `s` into `out`: the five predefined entities, a carriage return always and,
// in an attribute value, tab and line feed as character references, which a reader
// would otherwise normalise away. A forbidden character is left out and reported
// through `forbidden` (the first one only).
void append_escaped_impl(std::string& out, std::string_view s, bool attribute, std::optional<char32_t>* forbidden) {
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
    out.append(d + run, i - run);
    out.append(rep);
    i += len;
    run = i;
  }
  out.append(d + run, n - run);
}

}  // namespace

void append_escaped(std::string& out, std::string_view s) { append_escaped_impl(out, s, false, nullptr); }

void append_escaped_attribute(std::string& out, std::string_view s) { append_escaped_impl(out, s, true, nullptr); }

void Writer::new_line() {
  if (indent_.width == 0) return;
  out_.push_back('\n');
  out_.append(depth_ * indent_.width, indent_.ch);
}

void Writer::declaration() {
  before_markup();
  append_literal(out_, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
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

void Writer::attribute(std::string_view name, std::string_view value) {
  out_.push_back(' ');
  out_.append(name);
  append_literal(out_, "=\"");
  append_escaped_impl(out_, value, true, &forbidden_);
  out_.push_back('"');
}

void Writer::attribute_raw(std::string_view name, std::string_view escaped_value) {
  out_.push_back(' ');
  out_.append(name);
  append_literal(out_, "=\"");
  out_.append(escaped_value);
  out_.push_back('"');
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
  append_literal(out_, "</");
  out_.append(name);
  out_.push_back('>');
}

void Writer::start_raw(std::string_view raw_content) {
  begin_tag(raw_content);
  finish_start();
}

void Writer::empty_raw(std::string_view raw_content) {
  begin_tag(raw_content);
  finish_empty();
}

void Writer::text(std::string_view unescaped) {
  append_escaped_impl(out_, unescaped, false, &forbidden_);
  after_text();
}

void Writer::text_raw(std::string_view escaped) {
  out_.append(escaped);
  after_text();
}

void Writer::reference(std::string_view name) {
  out_.push_back('&');
  out_.append(name);
  out_.push_back(';');
  after_text();
}

void Writer::cdata(std::string_view content) {
  append_literal(out_, "<![CDATA[");
  out_.append(content);
  append_literal(out_, "]]>");
  after_text();
}

void Writer::comment(std::string_view content) {
  before_markup();
  append_literal(out_, "<!--");
  out_.append(content);
  append_literal(out_, "-->");
}

void Writer::processing_instruction(std::string_view content) {
  before_markup();
  append_literal(out_, "<?");
  out_.append(content);
  append_literal(out_, "?>");
}

void Writer::doctype(std::string_view content) {
  before_markup();
  append_literal(out_, "<!DOCTYPE ");
  out_.append(content);
  out_.push_back('>');
}

std::string event_bytes(const Event& ev) {
  std::string out;
  Writer w(out);
  w.write(ev);
  return out;
}

}  // namespace tavro::xml
