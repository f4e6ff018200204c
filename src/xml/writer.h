// The XML event writer: appends markup to a growing byte buffer.
// Tested by tests/cpp/xml/writer_test.cpp.
//
// Two uses. Re-emitting: write(event) puts a read event back in its byte form ("<",
// raw content, ">" for a start tag; "</", name, ">"; "<", raw content, "/>"; text and
// references as read, escapes unchanged; "<![CDATA[...]]>", "<!--...-->",
// "<?...?>", "<!DOCTYPE ...>"), so a reader's events written back reproduce its input.
// Building: start/empty/end with attributes in the order added, values in double
// quotes; text and attribute values escape & < > ' " and a carriage return (attribute
// values tab and line feed too). A character XML 1.0 forbids is never written: the
// first one met is kept in forbidden_character(), for the part writer to refuse the
// output with.
//
// Indentation (off unless set): a line feed and the indent of the current depth
// before every markup event (tags, comments, processing instructions, declarations,
// DOCTYPE) except the first one written and one that directly follows text, CDATA or
// a reference; never a final line feed. append_raw() copies bytes verbatim and leaves
// depth and that rule untouched; new_line() writes a line break and indent on demand.
//
// Writing itself never fails. Cost: linear in the bytes written; the buffer grows as a
// std::string does. The writer holds a reference to the buffer, which must outlive it.
//
//   std::string out;
//   Writer w(out, Indent{' ', 2});
//   w.declaration();
//   w.start("w:p", {{"w:rsidR", "00A1"}});
//   w.text("a < b");
//   w.end("w:p");
#ifndef TAVRO_XML_WRITER_H_
#define TAVRO_XML_WRITER_H_

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/event.h"

namespace tavro::xml {

struct Indent {
  char ch = ' ';
  size_t width = 0;  // characters per level; 0 turns indentation off
};

struct AttributeView {
  std::string_view name;
  std::string_view value;  // unescaped; the writer escapes it
};

// Appends `s` to `out` with & < > ' " replaced by their predefined entities and a
// carriage return by "&#xD;", so that a reader gets it back rather than a line feed.
// Characters XML 1.0 forbids (C0 controls but tab, line feed and carriage return;
// U+FFFE, U+FFFF) are left out: Writer reports them, these plain helpers drop them.
void append_escaped(std::string& out, std::string_view s);
// The same for an attribute value, with tab and line feed as character references too
// (a reader turns literal ones into spaces).
void append_escaped_attribute(std::string& out, std::string_view s);

class Writer {
 public:
  explicit Writer(std::string& out, Indent indent = {}) : out_(out), indent_(indent) {}

  // The declaration <?xml version="1.0" encoding="UTF-8" standalone="yes"?>.
  void declaration();

  // An event as read, in its byte form (see above). Eof writes nothing.
  void write(const Event& ev);

  // Building tags. begin_tag opens "<name"; attribute() adds ` name="escaped value"`
  // (attribute_raw() adds the value as given, for values already escaped); close with
  // finish_start() (">", depth + 1) or finish_empty() ("/>").
  void begin_tag(std::string_view name) {
    before_markup();
    out_.push_back('<');
    out_.append(name);
  }
  void attribute(std::string_view name, std::string_view value);
  void attribute_raw(std::string_view name, std::string_view escaped_value);
  // Each (qualified name, unescaped value) pair in order, as attribute() adds one.
  void attributes(const std::vector<std::pair<std::string, std::string>>& named_values);
  void finish_start() {
    out_.push_back('>');
    ++depth_;
  }
  void finish_empty() { out_.append("/>", 2); }

  void start(std::string_view name, std::initializer_list<AttributeView> attrs = {});
  void empty(std::string_view name, std::initializer_list<AttributeView> attrs = {});
  void end(std::string_view name);
  // A start tag from its raw content (name and attributes as written).
  void start_raw(std::string_view raw_content);
  void empty_raw(std::string_view raw_content);

  void text(std::string_view unescaped);
  void text_raw(std::string_view escaped);
  void reference(std::string_view name);  // "&name;"
  void cdata(std::string_view content);
  void comment(std::string_view content);
  void processing_instruction(std::string_view content);  // "<?content?>"
  void doctype(std::string_view content);                 // "<!DOCTYPE content>"

  // Appends bytes verbatim (a retained fragment); no escaping, no re-parsing.
  void append_raw(std::string_view bytes) { out_.append(bytes); }
  // A line feed and the current indentation; nothing when indentation is off.
  void new_line();

  size_t depth() const { return depth_; }
  // The first character of text or an attribute value that was left out because XML 1.0
  // forbids it; nothing when there was none.
  std::optional<char32_t> forbidden_character() const { return forbidden_; }
  std::string& buffer() { return out_; }

 private:
  // The line-break rule, for a markup event at depth_. Inline: it runs before every
  // tag, and without indentation it is one test.
  void before_markup() {
    if (indent_.width == 0) return;
    if (line_break_) new_line();
    line_break_ = true;
  }
  void after_text() { line_break_ = false; }

  std::string& out_;
  Indent indent_;
  size_t depth_ = 0;
  bool line_break_ = false;  // the next markup event starts a new line
  std::optional<char32_t> forbidden_;  // the first forbidden character left out
};

// One event alone in the byte form write() gives it, for a model that keeps it.
std::string event_bytes(const Event& ev);

}  // namespace tavro::xml

#endif  // TAVRO_XML_WRITER_H_
