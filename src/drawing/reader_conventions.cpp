// Tested by tests/cpp/drawing/reader_conventions_test.cpp.
#include "drawing/reader_conventions.h"

#include "core/ascii.h"
#include "core/parse_int.h"
#include "core/utf8.h"
#include "drawing/detail/values.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/unescape.h"

namespace tavro::drawing {

// The writers use the fixed prefix "a:", so a tag that binds it to another namespace is refused. A
// tag without an xmlns:a declaration passes, as do declarations of other prefixes.
Result<void, xml::OxmlError> check_fixed_drawingml_prefix(std::string_view raw_tag) {
  xml::Attributes attrs(raw_tag, 0, /*check_duplicates=*/false);
  return xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<void, xml::OxmlError> {
        if (a.name != "xmlns:a") return Ok{};
        TAVRO_TRY(validate_utf8(a.value));
        // The comparison uses the normalised value, not the raw bytes between the quotes.
        auto value = xml::normalize_attribute_value(a.value);
        if (!value) return Err(xml::OxmlError::xml(std::move(value).error()));
        if (*value != kDrawingMlNamespace)
          return Err(xml::OxmlError::invalid_value(std::string(kConflictingDrawingMlPrefix)));
        return Ok{};
      },
      xml::OxmlError::xml_attr);
}

std::string element_local_name(std::string_view qname) { return utf8_lossy(xml::local_name(qname)); }

bool is_namespace_declaration(std::string_view qname) {
  return qname == "xmlns" || xml::name_prefix(qname) == "xmlns";
}

// Gives the first match or nothing. An absent attribute, a tag that fails to parse before the
// match, invalid UTF-8 and a value that can't be normalised all look the same to the caller, so
// required_int reports each of them as a missing attribute.
std::optional<std::string> find_attribute_by_local_name(std::string_view raw_tag, std::string_view name) {
  xml::Attributes attrs(raw_tag, 0, /*check_duplicates=*/false);
  for (;;) {
    auto next = attrs.next();
    if (!next || !*next) return std::nullopt;
    const xml::Attribute& a = **next;
    // Without the first test, a declaration such as xmlns:d would be taken for an attribute d,
    // since its local name is the same.
    if (is_namespace_declaration(a.name) || !xml::local_name_matches(a.name, name)) continue;
    if (!is_valid_utf8(a.value)) return std::nullopt;
    auto value = xml::normalize_attribute_value(a.value);
    if (!value) return std::nullopt;
    return std::move(value).value();
  }
}

// Invalid UTF-8 gives an empty string, so the caller can't tell it from empty text.
std::string decoded_event_text(const xml::Event& ev) {
  if (!is_valid_utf8(ev.content)) return {};
  return std::string(ev.content);
}

// Both bounds are inclusive, and the error carries the text as written, not the parsed number.
Result<int32_t, TextError> parse_int_attribute_in_range(std::string_view element, std::string_view attribute,
                                                        std::string_view value, int32_t min, int32_t max) {
  const std::optional<int32_t> v = detail::parse_decimal_int32(value);
  if (!v || *v < min || *v > max) return Err(text_invalid_attribute(element, attribute, value));
  return *v;
}

bool is_plain_decimal(std::string_view text) {
  // Removes one minus only: "--5" goes on as "-5", and "-" as an empty text.
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return is_unsigned_plain_decimal(text);
}

// "-12.5mm" splits into the unit "mm" and the number "-12.5". The unit is case-sensitive and
// always the last two characters.
bool is_universal_measure(std::string_view text) {
  if (text.size() < 2) return false;
  const std::string_view unit = text.substr(text.size() - 2);
  if (unit != "mm" && unit != "cm" && unit != "in" && unit != "pt" && unit != "pc" && unit != "pi") return false;
  return is_plain_decimal(text.substr(0, text.size() - 2));
}

TextError text_invalid_attribute(std::string_view element, std::string_view attribute, std::string_view value) {
  return TextError::invalid_attribute(std::string(element), std::string(attribute), std::string(value));
}

// Accepts two spellings of the same range: an integer from 25000 to 400000, or a percentage from
// 25% to 400%.
Result<void, TextError> check_bullet_size_percent(std::string_view value) {
  constexpr int32_t kMinThousandths = 25000;
  constexpr int32_t kMaxThousandths = 400000;
  if (const std::optional<int32_t> v = detail::parse_decimal_int32(value)) {
    if (*v < kMinThousandths || *v > kMaxThousandths)
      return Err(text_invalid_attribute("buSzPct", "val", std::to_string(*v)));
    return Ok{};
  }
  if (!value.empty() && value.back() == '%') {
    const std::string_view number = value.substr(0, value.size() - 1);
    if (is_unsigned_plain_decimal(number)) {
      // Compare as fixed point on the text: whole part, then the fraction must be zero
      // at the upper bound.
      const size_t dot = number.find('.');
      // Without a dot, `dot` is npos and substr takes the whole number.
      const std::string_view whole = number.substr(0, dot);
      const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
      const bool fraction_zero = fraction.find_first_not_of('0') == std::string_view::npos;
      // Drops leading zeros, so "025" becomes "25". For "000" the search finds nothing, and
      // std::min limits the offset to the size, which leaves an empty text that counts as 0.
      std::string_view trimmed = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
      // More than three digits after trimming means at least 1000, which is out of range, so
      // parse_int only ever sees a short number that fits an int.
      if (trimmed.size() <= 3) {
        const int w = trimmed.empty() ? 0 : *parse_int<int>(trimmed);
        // "400.00%" passes and "400.5%" fails. The lower bound needs no look at the fraction:
        // "24.9%" has the whole part 24 and fails.
        if (w >= 25 && (w < 400 || (w == 400 && fraction_zero))) return Ok{};
      }
    }
  }
  return Err(text_invalid_attribute("buSzPct", "val", value));
}

}  // namespace tavro::drawing
