// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
#include "oxml/field/detail/field_xml.h"

#include <utility>

#include "oxml/field/detail/form_element.h"
#include "xml/capture.h"

namespace tavro::oxml::detail {

// Copies XML from a reader to a writer while the caller decides about each tag. SourceCopy::next
// passes other events through and returns at a tag; the caller then enters, copies, skips or
// captures it before calling next again. The frames hold one entry per entered element, giving the
// namespace scope of its children and the name of its end tag.
void write_attribute_as_written(xml::Writer& writer, const xml::Attribute& attribute) {
  // A raw value can hold a double quote when the source delimits it with apostrophes. Only that
  // character is escaped, so existing references are not escaped twice: a"b&amp;c becomes
  // a&quot;b&amp;c.
  if (attribute.value.find('"') == std::string_view::npos) {
    writer.attribute_raw(attribute.name, attribute.value);
    return;
  }
  std::string value;
  for (char c : attribute.value) {
    if (c == '"') {
      value += "&quot;";
    } else {
      value.push_back(c);
    }
  }
  writer.attribute_raw(attribute.name, value);
}

Result<std::vector<xml::Attribute>, xml::OxmlError> attributes_except(
    std::string_view tag, const std::function<bool(std::string_view name)>& drop) {
  std::vector<xml::Attribute> kept;
  // Repeated names are not refused here; each occurrence is put to `drop`.
  xml::Attributes attrs(tag, 0, /*check_duplicates=*/false);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(xml::OxmlError::xml_attr(a.error()));
    if (!a->has_value()) return kept;
    if (!drop((*a)->name)) kept.push_back(**a);
  }
}

Result<std::optional<SourceTag>, xml::OxmlError> SourceCopy::next(
    const std::function<Result<void, xml::OxmlError>()>& before_renamed_end) {
  for (;;) {
    auto next = reader_.next();
    if (!next) return Err(xml::OxmlError::xml(next.error()));
    const xml::Event& ev = *next;
    if (ev.is_eof()) return std::optional<SourceTag>();
    if (ev.is_tag()) {
      // The parent is the innermost entered element, so a start tag whose children are to be
      // walked must be entered first, or their scopes miss its declarations.
      const WordPrefixScope& parent = frames_.empty() ? top_ : frames_.back().scope;
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, parent));
      std::optional<std::string_view> local = word_local_name(ev.name, scope);
      return std::optional<SourceTag>(SourceTag{ev, std::move(scope), local});
    }
    if (!ev.is_end() || frames_.empty()) {
      writer_.write(ev);
      continue;
    }
    const Frame top = std::move(frames_.back());
    frames_.pop_back();
    // An empty end name means the element was not renamed, and its source end tag is copied.
    if (top.end_name.empty()) {
      writer_.write(ev);
      continue;
    }
    // Runs with the frame already popped but before the end tag, so what it writes still lands
    // inside the renamed element.
    if (before_renamed_end) TAVRO_TRY(before_renamed_end());
    writer_.end(top.end_name);
  }
}

void SourceCopy::enter(const SourceTag& tag, std::string end_name, bool run) {
  // A self-closed tag gets no frame, since no end event would come to pop it.
  if (tag.event.is_start()) frames_.push_back(Frame{tag.scope, std::move(end_name), run});
}

void SourceCopy::copy(const SourceTag& tag, bool run) {
  writer_.write(tag.event);
  enter(tag, {}, run);
}

Result<void, xml::OxmlError> SourceCopy::skip(const SourceTag& tag) {
  // The skip consumes the end tag too, so a skipped element must not be entered.
  if (tag.event.is_start()) TAVRO_TRY(xml::skip_element(reader_, tag.event.name));
  return Ok{};
}

Result<std::string, xml::OxmlError> SourceCopy::capture(const SourceTag& tag) {
  return xml::capture_element(reader_, tag.event);
}

}  // namespace tavro::oxml::detail
