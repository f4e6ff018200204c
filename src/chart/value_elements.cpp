// Tested by tests/cpp/chart/value_elements_test.cpp.
#include "chart/value_elements.h"

#include "chart/detail/child_loop.h"
#include "core/parse_int.h"
#include "core/str_cat.h"
#include "core/utf8.h"
#include "xml/element_text.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::chart {

namespace {

// Reads small elements that carry one value, in a val attribute or as text, and records the
// attributes and markup found beside it. The required, unsigned and boolean readers all rest on
// read_value_element and add only their own checks and conversion. read_text_element has a loop of
// its own, because its value is pieced together from several events. Both loops treat input that
// ends before the closing tag as an error.
bool is_text_like(xml::EventKind k) {
  return k == xml::EventKind::Text || k == xml::EventKind::CData || k == xml::EventKind::Comment ||
         k == xml::EventKind::Pi || k == xml::EventKind::Reference;
}

}  // namespace

Result<Recorded<std::optional<std::string>>, ChartError> read_value_element(std::string_view raw,
                                                                           std::string_view local) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, local, local));
  const xml::Event* const root = &root_tag;
  TAVRO_TRY(check_prefix_declaration(*root, "c", kChartNamespace));
  Recorded<std::optional<std::string>> out;
  // An absent val is not an error here. The caller decides: read_required_value_element refuses
  // it, while read_boolean_value_element takes it as true.
  TAVRO_ASSIGN_OR_RETURN(out.value, find_attribute_value(*root, "val"));
  // val is left out so that it is not held twice, as the value and as an extra attribute.
  TAVRO_ASSIGN_OR_RETURN(out.record.extra_attributes, collect_attributes_except(*root, "val"));
  // A self-closing element produces no end event, so the loop would run into the end of input.
  if (root->is_empty()) return out;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    if (ev.is_eof()) return Err(ChartError::missing_end(local));
    if (is_text_like(ev.kind)) {
      out.record.extra_xml.add(serialize_chart_event(ev), 0);
    } else if (ev.is_end() && xml::local_name(ev.name) == local) {
      return out;
    } else {
      // Child elements land here, and so does anything else that is neither text-like nor the
      // matching end tag. The error names this element, not the child.
      return Err(ChartError::unexpected(std::string(local)));
    }
  }
}

Result<Recorded<std::string>, ChartError> read_required_value_element(std::string_view raw, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(auto read, read_value_element(raw, local));
  if (!read.value) return Err(chart_invalid_attribute_error(local, "val", "<missing>"));
  return Recorded<std::string>{std::move(*read.value), std::move(read.record)};
}

Result<Recorded<uint32_t>, ChartError> read_u32_value_element(std::string_view raw, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(auto read, read_required_value_element(raw, local));
  const auto parsed = parse_int<uint32_t>(read.value);
  if (!parsed) return Err(chart_invalid_attribute_error(local, "val", read.value));
  return Recorded<uint32_t>{*parsed, std::move(read.record)};
}

Result<Recorded<bool>, ChartError> read_boolean_value_element(std::string_view raw, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(auto read, read_value_element(raw, local));
  // Presence alone switches the flag on: an element without val reads as true.
  const std::string text = read.value.value_or("1");
  bool value = false;
  if (text == "true" || text == "1") {
    value = true;
  } else if (text != "false" && text != "0") {
    // Only the four exact spellings pass, so "TRUE" is refused.
    return Err(chart_invalid_attribute_error(local, "val", text));
  }
  return Recorded<bool>{value, std::move(read.record)};
}

Result<Recorded<std::string>, ChartError> read_text_element(std::string_view raw, std::string_view local,
                                                            const NamespaceScope& scope) {
  // The prefixed name is for messages; tags are matched by the bare local name.
  const std::string display = str_cat({"c:", local});
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, local, display));
  const xml::Event* const root = &root_tag;
  TAVRO_TRY(enter_chart_element(*root, scope));
  Recorded<std::string> out;
  TAVRO_ASSIGN_OR_RETURN(out.record.extra_attributes, collect_element_attributes(*root));
  if (root->is_empty()) return out;
  uint32_t position = 0;  // 1 once any text has been seen
  // Comments and processing instructions are stored with the position at that moment: 0 before the
  // first text, 1 after it. One that sits between two pieces of text therefore gets 1.
  RetainedXml kept;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    switch (ev.kind) {
      case xml::EventKind::Eof: return Err(ChartError::missing_end(display));
      case xml::EventKind::Text: {
        if (is_valid_utf8(ev.content)) {
          // Text events never hold references, so unescaping only checks them.
          TAVRO_ASSIGN_OR_RETURN(std::string text, xml::unescape(ev.content));
          out.value += text;
        }
        position = 1;
        break;
      }
      case xml::EventKind::CData: {
        if (auto bad = validate_utf8(ev.content); !bad) return Err(text_utf8_error(local, bad.error()));
        // CDATA content is literal and must not be unescaped: &amp; inside it stays five
        // characters.
        out.value += ev.content;
        position = 1;
        break;
      }
      case xml::EventKind::Reference:
        // A reference arrives as an event of its own between pieces of text, so appending in event
        // order keeps the value in sequence.
        out.value += xml::reference_event_text(ev);
        position = 1;
        break;
      case xml::EventKind::Comment:
      case xml::EventKind::Pi: kept.add(serialize_chart_event(ev), position); break;
      case xml::EventKind::Start:
      // Unlike in read_value_element, the error names the child that was found.
      case xml::EventKind::Empty: return Err(ChartError::unexpected(element_qualified_name(ev)));
      case xml::EventKind::End:
        if (xml::local_name(ev.name) == local) {
          // The 1 is the highest position handed out above.
          out.record.extra_xml = order_retained_by_position(kept, 1);
          return out;
        }
        break;
      case xml::EventKind::Decl:
      // A declaration or document type adds nothing to the value or the record.
      case xml::EventKind::DocType: break;
    }
  }
}

}  // namespace tavro::chart
