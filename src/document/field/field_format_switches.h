// The format switches of a field's text result: the numeric picture (\#), the
// date-time picture (\@) and the general formats (\*).
// Tested by tests/cpp/document/field/field_format_switches_test.cpp.
//
// The first \# applies first and the first \@ second, wherever they stand; then every
// \* in instruction order, each to the text the previous one gave. The first failure
// ends the operation and what earlier steps produced is dropped.
// At most kMaxGeneralFormats \* switches that change the text are applied (MERGEFORMAT
// and CHARFORMAT do not count); the next one fails with GeneralFormatCount, so the work
// stays linear in the text.
//
//   apply_field_format_switches(parse_field_instruction("= 14 \\* roman \\* upper"), "14", {})
//       == "XIV"
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_FORMAT_SWITCHES_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_FORMAT_SWITCHES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/field/field_date_time.h"
#include "document/field/field_error.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

inline constexpr size_t kMaxGeneralFormats = 16;

// The text under the instruction's \#, \@ and \* switches. The \@ value of a DATE or
// TIME field is `date_time` (DateTimeRequired without it), of any other field the
// text read by parse_field_date_time. The evaluation frame lets only text arguments
// reach these switches; an argument that is absent or a nested field here counts as
// the empty text. Fails with the errors of format_numeric_picture,
// parse_field_date_time, format_date_time_picture and apply_general_format.
[[nodiscard]] Result<std::string, FieldError> apply_field_format_switches(
    const oxml::FieldInstruction& instruction, std::string_view text, const std::optional<FieldDateTime>& date_time);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_FORMAT_SWITCHES_H_
