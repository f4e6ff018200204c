// The XML pull reader: a zero-copy tokenizer over one contiguous UTF-8 buffer.
// Tested by tests/cpp/xml/reader_test.cpp.
//
// The reader hands out events in document order (see xml/event.h). It never expands
// entities and never interprets a DTD: a reference is an event of its own and a
// DOCTYPE is reported with its internal subset unread. Tags keep their raw content,
// so writing every event back with xml::Writer reproduces the input byte for byte,
// except for whitespace before the '>' of an end tag, the blanks after "<!DOCTYPE"
// (written as one space) and text that a trimming setting drops.
//
// Input is UTF-8 only. The reader splits bytes and does not validate them (a UTF-16
// byte-order mark is refused); callers decode the names and texts they use, and the
// well-formedness gate validates whole parts.
//
// Lifetime: events are views into the input; they stay valid while the input buffer
// lives. The reader itself must not outlive the buffer either.
// Cost: linear in the input; no allocation per event (the stack of open element
// names grows to the nesting depth, at most kMaxNestingDepth entries, and is kept in
// the reader itself up to detail::OpenNames::kInline).
//
//   Reader r(bytes);
//   for (;;) {
//     TAVRO_ASSIGN_OR_RETURN(Event ev, r.next());
//     if (ev.is_eof()) break;
//     if (ev.is_start() && local_name(ev.name) == "p") ...
//   }
#ifndef TAVRO_XML_READER_H_
#define TAVRO_XML_READER_H_

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/result.h"
#include "xml/detail/open_names.h"
#include "xml/error.h"
#include "xml/event.h"
#include "xml/limits.h"

namespace tavro::xml {

struct ReaderSettings {
  // Drop leading whitespace of text that follows markup (not text that follows a
  // reference); whitespace-only text then yields no event. May change mid-stream.
  bool trim_text_start = false;
  // Drop trailing whitespace of text that ends at markup or at the end of input (not
  // text that ends at a reference). May change mid-stream.
  bool trim_text_end = false;
  // An end tag must close the innermost open element (MismatchedEndTag), and an end
  // tag with no open element is UnmatchedEndTag. Off: end tags are not compared.
  bool check_end_names = true;
  // Skip a UTF-8 byte-order mark at the very start of the input.
  bool skip_bom = true;
  // Report <a/> as Start followed by End instead of one Empty event.
  bool expand_empty_elements = false;
  // End of input with elements still open is MissingEndTag for the innermost one
  // instead of Eof. For the well-formedness gate; the part readers keep it off.
  bool strict = false;

  // The settings of the part readers whose text values carry no meaningful edge
  // whitespace (styles, core properties): text trimmed at both ends.
  static ReaderSettings trimming() {
    ReaderSettings settings;
    settings.trim_text_start = true;
    settings.trim_text_end = true;
    return settings;
  }

  friend bool operator==(const ReaderSettings&, const ReaderSettings&) = default;
};

class Reader {
 public:
  explicit Reader(std::string_view input, ReaderSettings settings = {});
  // A reader over a temporary string would hand out dangling views.
  template <class S, std::enable_if_t<std::is_same_v<S, std::string>, int> = 0>
  explicit Reader(S&& input, ReaderSettings settings = {}) = delete;
  // A reader that goes on from where another one over the same input stood, just after
  // an event: at `offset` (past the start of the input, so no byte-order mark is looked
  // for), with `open_elements` open (views into `input`, outermost first) and `settings`
  // in force. It reads from there as that reader would have: the same events, errors
  // and offsets. For readers that read parts of one input on several threads.
  Reader(std::string_view input, size_t offset, std::span<const std::string_view> open_elements,
         ReaderSettings settings);
  Reader(std::string_view input, size_t offset, std::initializer_list<std::string_view> open_elements,
         ReaderSettings settings)
      : Reader(input, offset, std::span<const std::string_view>(open_elements.begin(), open_elements.size()),
               settings) {}

  // The next event. After Eof, returns Eof again; after an error, the same error again.
  // Errors: UnclosedPi, UnclosedDeclaration, UnclosedComment, UnclosedDoctype,
  // UnclosedCdata, UnclosedTag, UnclosedQuotedValue (input ends inside markup or a
  // quoted value of a tag); InvalidBangMarkup ("<!" not followed by "--", "[CDATA["
  // or "DOCTYPE" and a blank); DoctypeWithoutName; UnmatchedEndTag and
  // MismatchedEndTag (with check_end_names); MissingEndTag (strict mode, at the end
  // of input); NestingTooDeep (more than kMaxNestingDepth open elements);
  // UnterminatedReference ('&' not followed by a name and ';'); Encoding (the input
  // starts with a UTF-16 or UTF-32 byte-order mark).
  [[nodiscard]] Result<Event, Error> next();
  // next() for the readers that pull every event of a part: the event is written into
  // `ev` (no Result is built and copied) and nullptr returned, or the error that next()
  // would return is returned (valid while the reader lives) and `ev` is unspecified.
  [[nodiscard]] const Error* next_into(Event& ev);
  // next_into() for the readers that drop the text between the children they read: text
  // that is XML white space only and runs to markup or to the end of input (the layout
  // between tags) is passed over with no event. Every other event, every error and the
  // offsets are those of next_into(); with trimming on, the text event dropped is one
  // that trimming would not drop (blanks after a reference).
  [[nodiscard]] const Error* next_past_layout_into(Event& ev);

  // Byte offset just after the last event (or after a skipped byte-order mark).
  size_t offset() const { return pos_; }
  // Current settings; changes take effect at the next call of next().
  ReaderSettings& settings() { return settings_; }
  const ReaderSettings& settings() const { return settings_; }
  // The number of open elements (after an Empty event it does not count the empty one).
  size_t depth() const { return open_.size(); }
  // Names of the open elements, outermost first (views into the input), valid until
  // the next call of next() or skip_open_element_unchecked().
  std::span<const std::string_view> open_elements() const { return open_.view(); }
  std::string_view input() const { return input_; }

  // Moves to `end`, just after the end tag of the innermost open element, and closes
  // that element, as reading up to that end tag would have. Nothing is read or checked
  // (hence the name): for a caller that read the same bytes from a reader in the same
  // state before and so knows they are the rest of that element, read without error.
  // `end` must not be before offset() nor past the input.
  void skip_open_element_unchecked(size_t end) {
    pos_ = end;
    if (!open_.empty()) open_.pop_back();
    after_reference_ = false;
  }

  // For the tests and fuzz targets that compare the two: start tags and the blanks that
  // trimming drops are scanned byte by byte instead of sixteen bytes at a time. The
  // events and errors are the same either way.
  void use_plain_scans_for_testing() { plain_scans_ = true; }

 private:
  // Each writes the event into `ev` and returns nullptr, or returns the sticky error.
  const Error* fail(Error e);
  template <bool kPastLayout>
  const Error* next_event_into(Event& ev);
  bool read_end_tag_wide(size_t lt, Event& ev);
  const Error* begin_input();
  const Error* read_markup(size_t lt, Event& ev);
  const Error* read_bang(size_t lt, Event& ev);
  const Error* read_pi(size_t lt, Event& ev);
  const Error* read_end_tag(size_t lt, Event& ev);
  const Error* read_start_tag(size_t lt, Event& ev);
  const Error* read_reference(size_t amp, Event& ev);
  const Error* at_end(Event& ev);

  std::string_view input_;
  ReaderSettings settings_;
  size_t pos_ = 0;
  detail::OpenNames open_;              // names of open elements
  bool plain_ = false;                  // past the first call, no End pending, no error
  bool plain_scans_ = false;            // see use_plain_scans_for_testing
  bool avx2_ = false;                   // start tags' ends are found 32 bytes a compare
  bool after_reference_ = false;        // the previous event was a Reference
  bool pending_end_ = false;            // an expanded empty element still owes its End
  Event pending_;                       // that End event
  std::optional<Error> error_;          // sticky error
};

}  // namespace tavro::xml

#endif  // TAVRO_XML_READER_H_
