// Tested by tests/cpp/document/field/field_format_switches_test.cpp.
#include "document/field/field_format_switches.h"

#include "core/ascii.h"
#include "document/field/detail/instruction_lookup.h"
#include "document/field/general_format.h"
#include "document/field/numeric_picture.h"

namespace tavro::document {
namespace {

static_assert(kMaxGeneralFormats == 16, "the text of GeneralFormatCount names the limit");

// The evaluation frame lets only text arguments reach these switches; anything else
// reads as the empty text.
std::string_view switch_text_or_empty(const oxml::FieldSwitch& s) {
  const std::string* text = detail::switch_text(s);
  return text != nullptr ? std::string_view(*text) : std::string_view();
}

}  // namespace

Result<std::string, FieldError> apply_field_format_switches(const oxml::FieldInstruction& instruction,
                                                            std::string_view text,
                                                            const std::optional<FieldDateTime>& date_time) {
  std::string current(text);
  if (const oxml::FieldSwitch* numeric = detail::first_switch(instruction, "#")) {
    TAVRO_ASSIGN_OR_RETURN(current, format_numeric_picture(current, switch_text_or_empty(*numeric)));
  }
  if (const oxml::FieldSwitch* picture = detail::first_switch(instruction, "@")) {
    FieldDateTime value;
    if (instruction.name == "DATE" || instruction.name == "TIME") {
      if (!date_time) return Err(FieldError::of(FieldErrorKind::DateTimeRequired));
      value = *date_time;
    } else {
      TAVRO_ASSIGN_OR_RETURN(value, parse_field_date_time(current));
    }
    TAVRO_ASSIGN_OR_RETURN(current, format_date_time_picture(value, switch_text_or_empty(*picture)));
  }
  // Each general format costs a pass over the text, so their number is bounded; the
  // formats that keep the text are free and not counted (Word repeats MERGEFORMAT).
  size_t passes = 0;
  for (const oxml::FieldSwitch& s : instruction.switches) {
    if (s.name != "*") continue;
    const std::string_view argument = switch_text_or_empty(s);
    if (equals_ignore_ascii_case(argument, "mergeformat") || equals_ignore_ascii_case(argument, "charformat")) continue;
    if (++passes > kMaxGeneralFormats) return Err(FieldError::of(FieldErrorKind::GeneralFormatCount));
    TAVRO_ASSIGN_OR_RETURN(current, apply_general_format(current, argument));
  }
  return current;
}

}  // namespace tavro::document
