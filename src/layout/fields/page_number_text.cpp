// Tested by tests/cpp/layout/fields/page_number_text_test.cpp.
#include "layout/fields/page_number_text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

#include "core/ascii.h"
#include "document/field/general_format.h"
#include "document/field/numeric_picture.h"
#include "layout/paragraph/list_number_format.h"

namespace tavro::layout {
namespace {

using Kind = oxml::ST_NumberFormat::Kind;

// The general formats that change a text's letters and need no number under them.
bool is_case_format(std::string_view format) {
  static constexpr std::array<std::string_view, 6> kCaseFormats{"upper", "lower", "firstcap",
                                                                "caps",  "charformat", "mergeformat"};
  // Folding first makes the match ignore ASCII case, so "Upper" and "UPPER" both find "upper".
  const std::string folded = ascii_lowercase(format);
  return std::find(kCaseFormats.begin(), kCaseFormats.end(), folded) != kCaseFormats.end();
}

// ArabicDash belongs to page numbers alone, so the field formats do not know it.
Result<std::string, document::FieldError> apply_page_format(std::string_view text, std::string_view format) {
  // The number is parsed back from the text built so far, so "4" becomes "- 4 -"; text that does
  // not parse as an integer returns the error and ends the chain of switches.
  if (ascii_lowercase(format) == "arabicdash") {
    TAVRO_ASSIGN_OR_RETURN(const std::uint32_t n, document::parse_general_format_integer(text));
    return "- " + std::to_string(n) + " -";
  }
  return document::apply_general_format(text, format);
}

// Runs the switches as a chain, each step taking the previous step's text: the picture first, then
// the \* formats in field order. The first failure returns its error at once, and
// page_number_field_text then drops all partial work.
Result<std::string, document::FieldError> apply_switches(const PageNumberLabel& page,
                                                         const text::NumberSwitches& switches) {
  // One picture or one format outside the case list makes the chain start from decimal digits.
  // Page 4 in lower Roman therefore starts as "iv" under \* Upper alone, but as "4" once \*
  // ordinal is also present, because a number form cannot be applied to letters.
  const bool picks_number_form =
      switches.picture || std::any_of(switches.formats.begin(), switches.formats.end(),
                                      [](const std::string& f) { return !is_case_format(f); });
  std::string current = picks_number_form ? std::to_string(page.number) : page_label_text(page);
  if (switches.picture) {
    TAVRO_ASSIGN_OR_RETURN(current, document::format_numeric_picture(current, *switches.picture));
  }
  for (const std::string& format : switches.formats) {
    TAVRO_ASSIGN_OR_RETURN(current, apply_page_format(current, format));
  }
  return current;
}

}  // namespace

oxml::ST_NumberFormat page_number_format_of(const oxml::CT_SectPr* section) {
  // The tests run from the outside in, so no pointer or optional is read before it is known to be
  // set; a gap at any level gives the default format.
  if (section == nullptr || !section->page_number || !section->page_number->format) return {};
  return oxml::parse_number_format(*section->page_number->format);
}

std::string page_label_text(const PageNumberLabel& page) {
  if (page.format.kind == Kind::NumberInDash) return "- " + std::to_string(page.number) + " -";
  // Pages past 4294967295 never occur; the clamp keeps the list formats' argument type.
  const auto value = static_cast<std::uint32_t>(std::min<std::uint64_t>(page.number, 0xFFFFFFFFu));
  // When the clamp changed the number, value differs from page.number and the text is left empty,
  // so the decimal fallback below prints the true number rather than 4294967295.
  std::string text = value == page.number ? format_list_number(value, page.format) : std::string();
  // A page always shows a number: bullets, "none" and Roman numerals or letters of 0
  // would show nothing.
  if (text.empty()) text = std::to_string(page.number);
  return text;
}

text::NumberSwitches number_switches_of(const oxml::FieldInstruction& instruction) {
  text::NumberSwitches switches;
  for (const oxml::FieldSwitch& s : instruction.switches) {
    // A switch without an argument, or whose argument is not plain text, is recorded with an empty
    // string rather than skipped, so it still counts as present when the switches are applied.
    const std::string* argument = s.argument ? std::get_if<std::string>(&*s.argument) : nullptr;
    const std::string text = argument != nullptr ? *argument : std::string();
    if (s.name == "#") {
      // The first picture wins and later ones are ignored, whereas every \* format is kept, in
      // order.
      if (!switches.picture) switches.picture = text;
    } else if (s.name == "*") {
      switches.formats.push_back(text);
    }
  }
  return switches;
}

std::string page_number_field_text(const PageNumberLabel& page, const text::NumberSwitches& switches) {
  auto text = apply_switches(page, switches);
  // Any error falls back to the page's own label: page 4 in lower Roman with an unknown format
  // still shows "iv".
  return text ? std::move(*text) : page_label_text(page);
}

}  // namespace tavro::layout
