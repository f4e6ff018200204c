// Tested by tests/cpp/chart/number_format_test.cpp.
//
// Fixed decimals are written by std::to_chars in fixed form, which converts the exact
// binary value and rounds it to the requested digits with ties to even, so 0.125 gives "0.12"
// and 1.005 (stored a little below) gives "1.00".
#include "chart/number_format.h"

#include <cmath>
#include <charconv>
#include <vector>

#include "chart/detail/child_loop.h"
#include "core/number_format.h"
#include "core/utf8.h"
#include "xml/reader.h"

namespace tavro::chart {

namespace {

bool is_xml_char(char32_t c) {
  // The gaps between the ranges are the remaining control characters below 0x20, the surrogates
  // 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         c >= 0x10000;
}

ChartError value_error(double x) { return ChartError::invalid_value("c:numFmt value", format_double_shortest(x)); }

ChartError unsupported(std::string_view code) {
  return ChartError::invalid_value("c:numFmt/@formatCode projection", std::string(code));
}

}  // namespace

Result<ChartNumberFormat, ChartError> read_number_format_attributes(const xml::Event& tag, RetainedXml content) {
  TAVRO_TRY(check_prefix_declaration(tag, "c", kChartNamespace));
  ChartNumberFormat out;
  TAVRO_ASSIGN_OR_RETURN(const AttributeList all, collect_element_attributes(tag));
  const std::string* code = find_attribute(all, "formatCode");
  if (code == nullptr) return Err(chart_invalid_attribute_error("numFmt", "formatCode", "<missing>"));
  const std::string* linked = find_attribute(all, "sourceLinked");
  // An absent sourceLinked is an error; the `false` default of the struct does not stand in for
  // it.
  if (linked == nullptr) return Err(missing_source_linked_error());
  // The match is exact and case-sensitive, so "TRUE" is refused. For "false" and "0" neither
  // branch runs and the default stays.
  if (*linked == "true" || *linked == "1") {
    out.source_linked = true;
  } else if (*linked != "false" && *linked != "0") {
    return Err(chart_invalid_attribute_error("numFmt", "sourceLinked", *linked));
  }
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_number_format_extra_attributes(tag));
  // Checked after sourceLinked, so when both attributes are bad the error names sourceLinked.
  TAVRO_TRY(check_number_format_code(*code));
  out.format_code = *code;
  out.extra_xml = std::move(content);
  return out;
}

Result<ChartNumberFormat, ChartError> read_number_format_element(std::string_view raw) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, "numFmt", "c:numFmt"));
  const xml::Event* const root = &root_tag;
  RetainedXml content;
  if (root->is_start()) {
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
      if (ev.is_eof()) return Err(ChartError::missing_end("c:numFmt"));
      if (ev.kind == xml::EventKind::Text || ev.kind == xml::EventKind::CData ||
          ev.kind == xml::EventKind::Comment || ev.kind == xml::EventKind::Pi ||
          ev.kind == xml::EventKind::Reference) {
        // Child elements are refused below, so no kept text can follow one and position 0 fits
        // each piece.
        content.add(serialize_chart_event(ev), 0);
      } else if (ev.is_end() && xml::local_name(ev.name) == "numFmt") {
        break;
      } else {
        // A child element lands here, as does any other event not accepted above; the error names
        // c:numFmt, not the element found.
        return Err(ChartError::unexpected("c:numFmt"));
      }
    }
  }
  // Attributes are examined only after the content has been read, so a content error is reported
  // ahead of a bad attribute.
  return read_number_format_attributes(*root, std::move(content));
}

Result<void, ChartError> check_xml_char_value(std::string_view value, std::string_view name) {
  size_t pos = 0;
  while (pos < value.size()) {
    // `decode_utf8` moves `pos` past the character it decodes, which is what ends the loop. A
    // failed decode returns at once, with the value made printable for the message.
    const std::optional<char32_t> c = decode_utf8(value, pos);
    if (!c || !is_xml_char(*c)) return Err(ChartError::invalid_value(std::string(name), utf8_lossy(value)));
  }
  return Ok{};
}

Result<void, ChartError> check_number_format_code(std::string_view code) {
  // Needs its own test, because the character loop accepts an empty string.
  if (code.empty()) return Err(ChartError::invalid_value("c:numFmt/@formatCode", ""));
  return check_xml_char_value(code, "c:numFmt/@formatCode");
}

Result<std::string, ChartError> apply_number_format_code(std::string_view code, double x) {
  if (!std::isfinite(x)) return Err(value_error(x));
  if (code == "General") return format_double_shortest(x);
  std::string_view body = code;
  // Only one "%" is taken off, so "0%%" leaves "0%", which matches no form below and is
  // unsupported.
  const bool percent = !body.empty() && body.back() == '%';
  if (percent) body.remove_suffix(1);
  size_t decimals = 0;
  if (body == "0") {
    decimals = 0;
  } else if (body.size() > 2 && body.substr(0, 2) == "0." &&
             body.find_first_not_of('0', 2) == std::string_view::npos) {
    // For "0.00%" the body is "0.00", four characters less the leading "0.", giving 2 decimals. A
    // bare "0." fails the size test above.
    decimals = body.size() - 2;
  } else {
    return Err(unsupported(code));
  }
  // This bound also keeps the cast to int and the buffer size below valid.
  if (decimals > kMaxFormatDecimals) return Err(unsupported(code));
  const double v = percent ? x * 100.0 : x;
  // Scaling can overflow a finite input: 1e307 times 100 is infinite. The error then shows the
  // scaled value, not `x`.
  if (!std::isfinite(v)) return Err(value_error(v));
  const int precision = static_cast<int>(decimals);
  // Sign, up to 309 integral digits, the point and the decimals.
  std::vector<char> buffer(kMaxFormatDecimals + 320);
  // The longest result is 1 + 309 + 1 + 1000 = 1311 characters, within the 1320 of the buffer, so
  // `written.ptr` marks the end of the text. With "0%", 0.125 scales to 12.5 and the tie goes to
  // even, giving "12%".
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed,
                                     precision);
  std::string out(buffer.data(), written.ptr);
  if (percent) out += '%';
  return out;
}

Result<std::string, ChartError> format_data_label_value(const std::optional<ChartNumberFormat>& format, double value) {
  // Both arms are views, so no temporary string is made; the view into `format` stays valid for
  // the whole call.
  return apply_number_format_code(format ? std::string_view(format->format_code) : std::string_view("General"),
                                  value);
}

}  // namespace tavro::chart
