// Helpers of the field writers over retained XML: attributes written as read, and the
// event-by-event copy of a retained source that the in-place updates share.
// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
#ifndef TAVRO_OXML_FIELD_DETAIL_FIELD_XML_H_
#define TAVRO_OXML_FIELD_DETAIL_FIELD_XML_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml::detail {

// Adds a source attribute to the tag being built with its value as written. The writer
// quotes with '"', so a '"' inside a single-quoted value becomes &quot;.
void write_attribute_as_written(xml::Writer& writer, const xml::Attribute& attribute);

// The attributes of `tag` (raw tag content) in order, less those `drop` names.
// Errors: XmlAttr for a malformed attribute.
[[nodiscard]] Result<std::vector<xml::Attribute>, xml::OxmlError> attributes_except(
    std::string_view tag, const std::function<bool(std::string_view name)>& drop);

// One start or empty-element tag of a retained source, with its scope and its local
// name when it is a Word element.
struct SourceTag {
  xml::Event event;
  WordPrefixScope scope;
  std::optional<std::string_view> local;
};

// A retained source copied event by event: every event but start and empty tags is
// written as read; tags go to the caller, which writes, rewrites or skips them.
class SourceCopy {
 public:
  // `source` must outlive the copy; `top` is the scope at its top level.
  SourceCopy(std::string_view source, const WordPrefixScope& top, std::string& out)
      : reader_(source), writer_(out), top_(top) {}

  xml::Writer& writer() { return writer_; }
  // The open elements, outermost first: how many, and whether the outermost is a run
  // whose children take part.
  size_t depth() const { return frames_.size(); }
  bool in_top_run() const { return frames_.size() == 1 && frames_.front().run; }
  bool in_run_at(size_t level) const { return frames_.size() == level + 1 && frames_.back().run; }

  // The next tag, or nothing at the end of the source. An end tag closing a tag that
  // `enter` gave an end name is written with that name after `before_renamed_end` ran.
  // Errors: Xml (reader), and those of the scope and of `before_renamed_end`.
  [[nodiscard]] Result<std::optional<SourceTag>, xml::OxmlError> next(
      const std::function<Result<void, xml::OxmlError>()>& before_renamed_end = {});

  // Opens the element of a start tag the caller has handled; `end_name` (when not
  // empty) replaces the source's end-tag name; `run` marks a run that takes part.
  void enter(const SourceTag& tag, std::string end_name, bool run);
  // Writes the tag as read and, for a start tag, opens its element.
  void copy(const SourceTag& tag, bool run = false);
  // Drops the tag with its content.
  [[nodiscard]] Result<void, xml::OxmlError> skip(const SourceTag& tag);
  // Takes the tag with its content out of the copy and gives its bytes (an empty-element
  // tag as serialize_empty_element writes it). Errors: Xml (reader).
  [[nodiscard]] Result<std::string, xml::OxmlError> capture(const SourceTag& tag);

 private:
  struct Frame {
    WordPrefixScope scope;
    std::string end_name;
    bool run = false;
  };
  xml::Reader reader_;
  xml::Writer writer_;
  const WordPrefixScope& top_;
  std::vector<Frame> frames_;
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_FIELD_DETAIL_FIELD_XML_H_
