// The XML event writer.
// Tested by tests/cpp/xml/writer_test.cpp.
#include "xml/writer.h"

namespace tavro::xml {

namespace {

// The length of the character XML 1.0 forbids that starts at s[i] (a C0 control other
// than tab, line feed and carriage return, U+FFFE or U+FFFF), or 0. Other code points
// that are not characters cannot occur in UTF-8 text.
size_t forbidden_at(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x20) return (c == '\t' || c == '\n' || c == '\r') ? 0 : 1;
  if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
      (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF))
    return 3;
  return 0;
}

char32_t code_point_at(std::string_view s, size_t i, size_t len) {
  if (len == 1) return static_cast<unsigned char>(s[i]);
  return static_cast<unsigned char>(s[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF;
}

// Escapes `s` into `out`: the five predefined entities, a carriage return always and,
// in an attribute value, tab and line feed as character references, which a reader
// would otherwise normalise away. A forbidden character is left out and reported
// through `forbidden` (the first one only).
void append_escaped_impl(std::string& out, std::string_view s, bool attribute, std::optional<char32_t>* forbidden) {
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < s.size(); ++i) {
    std::string_view rep;
    size_t len = 1;
    switch (s[i]) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      case '\'': rep = "&apos;"; break;
      case '"': rep = "&quot;"; break;
      case '\r': rep = "&#xD;"; break;
      case '\t':
        if (!attribute) continue;
        rep = "&#x9;";
        break;
      case '\n':
        if (!attribute) continue;
        rep = "&#xA;";
        break;
      default:
        len = forbidden_at(s, i);
        if (len == 0) continue;
        if (forbidden != nullptr && !*forbidden) *forbidden = code_point_at(s, i, len);
        break;
    }
    out.append(s.substr(run, i - run));
    out.append(rep);
    run = i + len;
    i += len - 1;
  }
  out.append(s.substr(run));
}

}  // namespace

void append_escaped(std::string& out, std::string_view s) { append_escaped_impl(out, s, false, nullptr); }

void append_escaped_attribute(std::string& out, std::string_view s) { append_escaped_impl(out, s, true, nullptr); }

void Writer::before_markup() {
  if (indent_.width == 0) return;
  if (line_break_) {
    out_.push_back('\n');
    out_.append(depth_ * indent_.width, indent_.ch);
  }
  line_break_ = true;
}

void Writer::new_line() {
  if (indent_.width == 0) return;
  out_.push_back('\n');
  out_.append(depth_ * indent_.width, indent_.ch);
}

void Writer::declaration() {
  before_markup();
  out_.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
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
  out_.push_back('<');
  out_.append(name);
}

void Writer::attribute(std::string_view name, std::string_view value) {
  out_.push_back(' ');
  out_.append(name);
  out_.append("=\"");
  append_escaped_impl(out_, value, true, &forbidden_);
  out_.push_back('"');
}

void Writer::attribute_raw(std::string_view name, std::string_view escaped_value) {
  out_.push_back(' ');
  out_.append(name);
  out_.append("=\"");
  out_.append(escaped_value);
  out_.push_back('"');
}

void Writer::finish_start() {
  out_.push_back('>');
  ++depth_;
}

void Writer::finish_empty() { out_.append("/>"); }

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
  out_.append("</");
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
  out_.append("<![CDATA[");
  out_.append(content);
  out_.append("]]>");
  after_text();
}

void Writer::comment(std::string_view content) {
  before_markup();
  out_.append("<!--");
  out_.append(content);
  out_.append("-->");
}

void Writer::processing_instruction(std::string_view content) {
  before_markup();
  out_.append("<?");
  out_.append(content);
  out_.append("?>");
}

void Writer::doctype(std::string_view content) {
  before_markup();
  out_.append("<!DOCTYPE ");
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
