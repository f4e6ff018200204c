// Tested by tests/cpp/oxml/table/table_width_test.cpp.
#include "oxml/table/table_width.h"

#include <string>
#include <utility>

#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/measurement.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"

namespace tavro::oxml {
namespace {

// Optional sign, at least one digit, nothing else, in range.
std::optional<int32_t> parse_signed_decimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Catches both an empty text and a lone sign, which would otherwise read as 0.
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Tested after each digit, so v never nears the 64-bit limit however long the text is. The
    // extra 1 lets 2147483648 through for a minus sign: "-2147483648" is accepted, while
    // "2147483648" is refused by the range test after the loop.
    if (v > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace

Result<int32_t, xml::OxmlError> parse_table_measurement(std::string_view text) {
  // Must come before the dot test, which would refuse the fraction in "2.5cm".
  if (has_measurement_unit(text)) return parse_measurement_or_percent(text);
  std::string_view whole = text;
  const size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view after = text.substr(dot + 1);
    // Refuses "1440." and ".0". A second dot fails the loop as a non-zero character, so "1.0.0" is
    // refused too.
    bool zeros = !after.empty() && dot != 0;
    for (char c : after) zeros = zeros && c == '0';
    if (!zeros) return Err(detail::invalid_value("unsupported table measurement: " + std::string(text)));
    whole = text.substr(0, dot);
  }
  if (std::optional<int32_t> v = parse_signed_decimal(whole)) return *v;
  return Err(detail::invalid_value("invalid table measurement: " + std::string(text)));
}

Result<CT_TblWidth, xml::OxmlError> read_table_width(std::string_view tag, const WordPrefixScope& scope,
                                                     const std::vector<NamespaceBinding>& bindings) {
  CT_TblWidth width;
  width.w_absent = true;
  width.type_absent = true;
  TAVRO_TRY(detail::for_each_decoded_attribute(
      tag, [&](const xml::Attribute& attr, std::string value) -> Result<void, xml::OxmlError> {
        if (is_word_attribute(attr.name, "w", scope)) {
          TAVRO_ASSIGN_OR_RETURN(width.w, parse_table_measurement(value));
          width.w_absent = false;
          // Two Word prefixes can each supply a w; a later plain number must drop the text kept
          // for an earlier one with a unit.
          width.written.reset();
          // The type stays empty here because w:type may come later in the tag. The value is moved
          // last, after it has been parsed and tested.
          if (has_measurement_unit(value)) width.written = WrittenTableWidth{std::move(value), width.w, {}};
        } else if (is_word_attribute(attr.name, "type", scope)) {
          width.width_type = std::move(value);
          width.type_absent = false;
        }
        return Ok{};
      }));
  // The type is final only now: w="50%" with type="pct" gives {"50%", 2500, "pct"}, and without a
  // type the default "dxa" is recorded.
  if (width.written) width.written->width_type = width.width_type;
  TAVRO_ASSIGN_OR_RETURN(width.extra_attributes, collect_extra_attributes(tag, scope, bindings, {"w", "type"}));
  return width;
}

Result<std::optional<Twips>, xml::OxmlError> read_margin_edge_width(std::string_view tag,
                                                                    const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, detail::read_first_word_attribute(tag, "w", scope));
  // An empty result keeps a missing w distinct from w="0", which gives Twips{0}.
  if (!value) return std::optional<Twips>();
  TAVRO_ASSIGN_OR_RETURN(int32_t n, parse_table_measurement(*value));
  return std::optional<Twips>(Twips{n});
}

}  // namespace tavro::oxml
