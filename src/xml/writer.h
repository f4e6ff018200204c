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
// Writing itself never fails. Cost: linear in the bytes written. Bytes are gathered in a
// small buffer inside the writer and handed to the string in one append: a writer over
// a caller's string does so at the end of every call, so the string holds everything
// written whenever the caller looks; a writer that owns its string (Writer(Indent))
// does so only when its buffer fills, and take() hands the string over. A tag and its
// attributes thus cost one append or none rather than one per piece, which was most of
// the time of a large save. The string only ever grows by appends, into capacity that
// reserve() may set ahead, so no byte of it is filled twice (growing it by resize()
// first zeroed every byte, then wrote it). The writer holds a reference to a caller's
// buffer, which must outlive it.
//
//   std::string out;
//   Writer w(out, Indent{' ', 2});
//   w.declaration();
//   w.start("w:p", {{"w:rsidR", "00A1"}});
//   w.text("a < b");
//   w.end("w:p");
//
//   Writer part(Indent{' ', 2});  // owns its output
//   part.empty("w:br");
//   std::string bytes = part.take();
#ifndef TAVRO_XML_WRITER_H_
#define TAVRO_XML_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/huge_pages.h"
#include "xml/event.h"

namespace tavro::xml {

struct Indent {
  char ch = ' ';
  size_t width = 0;  // characters per level; 0 turns indentation off
};

// Where a writer stands between two events: its depth and whether the next markup event
// starts a new line. Pieces of one output written apart (on several threads) start
// from the position the whole would have reached there.
struct WriterPosition {
  size_t depth = 0;
  bool line_break = false;
  friend bool operator==(const WriterPosition&, const WriterPosition&) = default;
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
  // A writer appending to `out`, complete after every call.
  explicit Writer(std::string& out, Indent indent = {}) : out_(out), indent_(indent), owning_(false) {}
  // A writer with a string of its own, which take() hands over.
  explicit Writer(Indent indent) : out_(owned_), indent_(indent), owning_(true) {}
  // A writer with a string of its own that goes on from `from`: what it writes is what
  // a writer standing there would write next, for append_written to join.
  Writer(Indent indent, WriterPosition from) : Writer(indent) {
    depth_ = from.depth;
    line_break_ = from.line_break;
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { flush(); }

  // The declaration <?xml version="1.0" encoding="UTF-8" standalone="yes"?>.
  void declaration();

  // An event as read, in its byte form (see above). Eof writes nothing.
  void write(const Event& ev);

  // Building tags. begin_tag opens "<name"; attribute() adds ` name="escaped value"`
  // (attribute_raw() adds the value as given, for values already escaped); close with
  // finish_start() (">", depth + 1) or finish_empty() ("/>").
  void begin_tag(std::string_view name);
  void attribute(std::string_view name, std::string_view value);
  void attribute_raw(std::string_view name, std::string_view escaped_value);
  // Each (qualified name, unescaped value) pair in order, as attribute() adds one.
  void attributes(const std::vector<std::pair<std::string, std::string>>& named_values);
  void finish_start() {
    put('>');
    ++depth_;
    commit();
  }
  void finish_empty() {
    put(std::string_view("/>", 2));
    commit();
  }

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
  void append_raw(std::string_view bytes) {
    put(bytes);
    commit();
  }
  // A line feed and the current indentation; nothing when indentation is off.
  void new_line() {
    put_new_line();
    commit();
  }

  size_t depth() const { return depth_; }
  Indent indent() const { return indent_; }
  WriterPosition position() const { return {depth_, line_break_}; }
  // Appends everything `piece` wrote (a writer that owns its string, with the same
  // indentation, started at
  // this writer's position() or not: the caller checks) and takes its position and,
  // when this writer met none yet, its forbidden character, as if this writer had
  // written it all. `piece` is empty after. Linear in its bytes.
  void append_written(Writer& piece);
  // Makes room for `more` bytes ahead, for a writer that owns its string (a caller's
  // string grows as it will): one allocation rather than the steps of its growth. Only
  // capacity: nothing is written until the bytes are. A large room is asked to be backed
  // by huge pages (core/huge_pages.h): it is made to be written into.
  void reserve(size_t more) {
    if (!owning_) return;
    out_.reserve(out_.size() + pos_ + more);
    advise_huge_pages_for_spare_room(out_);
  }
  // The first character of text or an attribute value that was left out because XML 1.0
  // forbids it; nothing when there was none.
  std::optional<char32_t> forbidden_character() const { return forbidden_; }
  // Bytes written so far.
  size_t size() const { return out_.size() + pos_; }
  // The string written to, complete.
  std::string& buffer() {
    flush();
    return out_;
  }
  // Everything written, for a writer that owns its string; the writer is empty after.
  std::string take() {
    flush();
    std::string out = std::move(out_);
    out_.clear();
    return out;
  }

 private:
  // Room for a tag and its attributes in the common case; longer pieces go to the
  // string directly.
  static constexpr size_t kStageBytes = 2048;

  // The line-break rule, for a markup event at depth_. Without indentation it is one
  // test.
  void before_markup() {
    if (indent_.width == 0) return;
    if (line_break_) put_new_line();
    line_break_ = true;
  }
  void after_text() { line_break_ = false; }
  void put_new_line();

  size_t room() const { return kStageBytes - pos_; }
  // Appends the stage to the string: out_ holds everything written.
  void flush() {
    if (pos_ == 0) return;
    out_.append(stage_, pos_);
    pos_ = 0;
  }
  // A writer over a caller's string keeps it complete after every call.
  void commit() {
    if (!owning_) flush();
  }
  // Makes room() at least `n` by flushing the stage; false when `n` bytes do not fit
  // the stage at all: the caller appends them to out_ directly.
  bool make_room(size_t n) {
    flush();
    return n <= kStageBytes;
  }
  void put(char c) {
    if (pos_ == kStageBytes) flush();
    stage_[pos_++] = c;
  }
  void put(std::string_view s) {
    if (s.size() <= room()) {
      put_unchecked(s);
      return;
    }
    put_long(s);
  }
  // `s` with room() >= s.size().
  void put_unchecked(std::string_view s) {
    copy_bytes(stage_ + pos_, s.data(), s.size());
    pos_ += s.size();
  }
  void put_long(std::string_view s);
  void put_escaped(std::string_view s, bool attribute);
  // memcpy with the short copies of names, values and indentation inline: two
  // overlapping loads and stores of a power of two rather than a call.
  static void copy_bytes(char* to, const char* from, size_t n) {
    if (n >= 8) {
      if (n > 16) {
        if (n > 32) {
          std::memcpy(to, from, n);
          return;
        }
        char head[16];
        char tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + n - 16, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + n - 16, tail, 16);
        return;
      }
      uint64_t head;
      uint64_t tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
      uint32_t head;
      uint32_t tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + n - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + n - 4, &tail, 4);
    } else if (n != 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

  std::string owned_;  // the output of a writer that owns it (declared before out_)
  std::string& out_;
  Indent indent_;
  size_t depth_ = 0;
  bool owning_;              // out_ is owned_, appended to only when the stage fills
  bool line_break_ = false;  // the next markup event starts a new line
  std::optional<char32_t> forbidden_;  // the first forbidden character left out
  size_t pos_ = 0;  // bytes in stage_ not yet appended to out_
  char stage_[kStageBytes];  // left uninitialised: only its first pos_ bytes are read
};

// One event alone in the byte form write() gives it, for a model that keeps it.
std::string event_bytes(const Event& ev);

}  // namespace tavro::xml

#endif  // TAVRO_XML_WRITER_H_
