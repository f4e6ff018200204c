// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
#include "oxml/field/field_result_writer.h"

#include <string>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "oxml/field/detail/field_xml.h"
#include "xml/attributes.h"

namespace tavro::oxml {
namespace {

// Turns a field's result text into run content by cutting it at four control characters: each
// becomes a w:tab or w:br, and each non-empty stretch between them a w:t. write_split does the
// cutting; write_field_result_runs wraps its output in a new w:r, while write_field_result_content
// leaves it bare for a run that is already open. Text elements go through
// write_field_text_element, which can reuse the attributes of an old start tag.
bool is_control(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f'; }

void write_control(xml::Writer& w, char c, bool declare) {
  w.begin_tag(c == '\t' ? "w:tab" : "w:br");
  if (declare) w.attribute("xmlns:w", kWordMainNamespace);
  if (c == '\v') w.attribute("w:type", "column");
  if (c == '\f') w.attribute("w:type", "page");
  w.finish_empty();
}

// The split content; `first_template` goes to the first w:t, `declare_plain` to every
// element written without a template.
Result<void, xml::OxmlError> write_split(xml::Writer& w, std::string_view text,
                                         std::optional<std::string_view> first_template, bool declare_plain) {
  const auto text_element = [&](std::string_view stretch) -> Result<void, xml::OxmlError> {
    // The exchange empties the template on first use, so later elements of the same text do not
    // repeat its attributes.
    const std::optional<std::string_view> t = std::exchange(first_template, std::nullopt);
    return write_field_text_element(w, stretch, t, declare_plain && !t);
  };
  if (first_template && !text.empty() && is_control(text.front())) TAVRO_TRY(text_element(""));
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!is_control(text[i])) continue;
    if (i > start) TAVRO_TRY(text_element(text.substr(start, i - start)));
    write_control(w, text[i], declare_plain);
    start = i + 1;
  }
  // "a\tb" gives w:t, w:tab, w:t; "a\t" ends after the w:tab; an empty text still gives one empty
  // w:t.
  if (start < text.size() || text.empty()) TAVRO_TRY(text_element(text.substr(start)));
  return Ok{};
}

}  // namespace

bool needs_preserved_space(std::string_view text) {
  return !text.empty() && trim_white_space(text).size() != text.size();
}

Result<void, xml::OxmlError> write_field_text_element(xml::Writer& w, std::string_view text,
                                                      std::optional<std::string_view> template_tag, bool declare) {
  std::vector<xml::Attribute> kept;
  if (template_tag) {
    // xml:space is decided anew from the new text. The attributes are gathered before the tag is
    // begun, so a malformed template leaves no half-written element.
    TAVRO_ASSIGN_OR_RETURN(kept, detail::attributes_except(*template_tag,
                                                           [](std::string_view name) { return name == "xml:space"; }));
  }
  w.begin_tag("w:t");
  for (const xml::Attribute& a : kept) detail::write_attribute_as_written(w, a);
  if (!template_tag && declare) w.attribute("xmlns:w", kWordMainNamespace);
  if (needs_preserved_space(text)) w.attribute("xml:space", "preserve");
  w.finish_start();
  w.text(text);
  w.end("w:t");
  return Ok{};
}

Result<void, xml::OxmlError> write_field_result_content(xml::Writer& w, std::string_view text,
                                                        std::optional<std::string_view> template_tag, bool declare) {
  return write_split(w, text, template_tag, declare);
}

// The view points into `field` unless it is the literal, so the field must outlive it.
std::string_view field_result_text(const Field& field) {
  if (field.cached_result.empty() && (field.instruction.name == "PAGE" || field.instruction.name == "NUMPAGES"))
    return "1";
  return field.cached_result;
}

Result<void, xml::OxmlError> write_field_result_runs(xml::Writer& w, const Field& field, bool declare_w) {
  const std::string_view text = field_result_text(field);
  w.begin_tag("w:r");
  if (declare_w) w.attribute("xmlns:w", kWordMainNamespace);
  w.finish_start();
  // Nothing inside declares xmlns:w, since the w:r above already does where needed.
  TAVRO_TRY(write_split(w, text, std::nullopt, false));
  w.end("w:r");
  return Ok{};
}

}  // namespace tavro::oxml
