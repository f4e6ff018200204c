// Tested by tests/cpp/document/field/barcode_field_test.cpp.
//
// Every argument is read first, in instruction order, so that nested fields run once
// and their failures come before any check of this field; then the type, the value and
// the switches are checked in the order their messages take precedence.
#include "document/field/barcode_field.h"

#include <array>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/parse_int.h"
#include "core/token_table.h"
#include "core/utf8.h"
#include "document/field/detail/instruction_lookup.h"

namespace tavro::document {
namespace {

// Turns an already parsed barcode instruction into a BarcodeFieldResult, or into the first error
// met. evaluate_barcode_field collects the texts of the arguments, sets the kind, and passes the
// value to check_value and each switch to apply_switch. Both depend on the kind, so it has to be
// settled before either runs. Switches write straight into the shared result, which is dropped as
// a whole when one of them fails. The name tables are indexed by enum value, so their order must
// stay that of the enums in the header.
constexpr std::array<std::string_view, 13> kKindNames = {
    "UPCA", "UPCE", "JAN13", "JAN8", "EAN13", "EAN8", "CASE", "ITF14", "NW7", "CODE39", "CODE128", "JPPOST", "QR",
};
constexpr std::array<std::string_view, 3> kCaseStyleNames = {"STD", "EXT", "ADD"};
constexpr std::array<std::string_view, 4> kPosStyleNames = {"STD", "SUP2", "SUP5", "CASE"};

// The digit counts a digit kind accepts; {0, 0} for the kinds without a digit rule.
struct DigitRule {
  // Both limits are inclusive. max == 0 marks the absence of a rule, so a real rule needs a max
  // above 0.
  size_t min = 0;
  size_t max = 0;
};

// Most ranges span two lengths, so that a number is accepted with or without its check digit:
// EAN13 takes 12 or 13 digits. UPCE takes 6, 7 or 8.
constexpr DigitRule digit_rule(BarcodeKind kind) {
  switch (kind) {
    case BarcodeKind::UPCA: return {11, 12};
    case BarcodeKind::UPCE: return {6, 8};
    case BarcodeKind::JAN13:
    case BarcodeKind::EAN13: return {12, 13};
    case BarcodeKind::JAN8:
    case BarcodeKind::EAN8: return {7, 8};
    case BarcodeKind::CASE:
    case BarcodeKind::ITF14: return {13, 14};
    case BarcodeKind::NW7:
    case BarcodeKind::CODE39:
    case BarcodeKind::CODE128:
    case BarcodeKind::JPPOST:
    case BarcodeKind::QR: return {0, 0};
  }
  return {0, 0};
}

// Lower case letters are refused rather than folded, and so is '*', which Code 39 reserves as its
// start and stop character.
constexpr bool is_code39_character(char c) {
  return (c >= 'A' && c <= 'Z') || is_ascii_digit(c) || std::string_view(" -.$/+%").find(c) != std::string_view::npos;
}

std::string ascii_uppercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

// A successful decode moves pos past the whole sequence and a failed one is stepped over by a
// single byte, so the loop ends on malformed text too. The two bytes of "é" count as 1.
size_t character_count(std::string_view s) {
  size_t count = 0;
  for (size_t pos = 0; pos < s.size(); ++count)
    if (!decode_utf8(s, pos)) ++pos;
  return count;
}

struct BoundInfo {
  uint32_t low;
  uint32_t high;
  FieldErrorKind error;
};

// Both ends are inclusive. The error travels with the limits so that one parser can serve all
// three switches.
constexpr BoundInfo bound_info(BarcodeBound bound) {
  switch (bound) {
    case BarcodeBound::Scale: return {10, 1000, FieldErrorKind::BarcodeScale};
    case BarcodeBound::Rotation: return {0, 3, FieldErrorKind::BarcodeRotation};
    case BarcodeBound::ErrorCorrection: return {0, 3, FieldErrorKind::BarcodeErrorCorrection};
  }
  return {0, 0, FieldErrorKind::BarcodeScale};
}

Result<void, FieldError> check_value(std::string_view field, std::string_view value, BarcodeKind kind) {
  // Length comes first, so an empty value is reported as BarcodeValueLength even for a digit kind,
  // where BarcodeDigits would fit as well.
  const size_t characters = character_count(value);
  if (characters < kMinBarcodeValueCharacters || characters > kMaxBarcodeValueCharacters)
    return Err(FieldError::of_field(FieldErrorKind::BarcodeValueLength, std::string(field)));
  const DigitRule rule = digit_rule(kind);
  // Once the value is known to be ASCII digits, its byte size is its digit count. For EAN8,
  // "1234567" passes with 7 digits, while "123456" and "1234-67" both fail.
  if (rule.max != 0 && (!is_ascii_digits(value) || value.size() < rule.min || value.size() > rule.max)) {
    return Err(FieldError::of_field(FieldErrorKind::BarcodeDigits, std::string(field),
                                    std::string(barcode_kind_name(kind))));
  }
  if (kind == BarcodeKind::CODE39) {
    for (const char c : value)
      if (!is_code39_character(c))
        return Err(FieldError::of_field(FieldErrorKind::BarcodeCode39Character, std::string(field)));
  }
  return Ok{};
}

// One switch, its argument already read (`argument` is null when it has none).
Result<void, FieldError> apply_switch(std::string_view field, const std::string& name, const std::string* argument,
                                      BarcodeFieldResult& out) {
  const auto error = [&](FieldErrorKind kind) { return Err(FieldError::of_field(kind, std::string(field))); };
  const auto no_argument = [&]() -> Result<void, FieldError> {
    if (argument != nullptr) return Err(FieldError::of_field(FieldErrorKind::FieldSwitchTakesNoArgument, std::string(field), name));
    return Ok{};
  };
  // A name that is not exactly one character long becomes '\0', which matches no case and ends in
  // the default branch.
  const char c = name.size() == 1 ? name.front() : '\0';
  // The switches that require an argument say so before anything else is considered.
  if (std::string_view("bfhsrqcp").find(c) != std::string_view::npos && c != '\0' && argument == nullptr)
    return Err(FieldError::of_field(FieldErrorKind::FieldSwitchNeedsText, std::string(field), name));
  // From here on the cases b, f, h, s, r, q, c and p may dereference argument: a null one was
  // turned away just above. A new switch that takes text must be added to that letter list too.
  switch (c) {
    case 'b':
    case 'f': {
      TAVRO_ASSIGN_OR_RETURN(const uint32_t colour, parse_barcode_colour(*argument, field));
      (c == 'b' ? out.background : out.foreground) = colour;
      return Ok{};
    }
    case 'h': {
      // Height has no range of its own: any number that parses as uint32_t is stored.
      const Result<uint32_t, ParseIntError> height = parse_int<uint32_t>(*argument);
      if (!height) return error(FieldErrorKind::BarcodeHeight);
      out.height = *height;
      return Ok{};
    }
    case 's': {
      TAVRO_ASSIGN_OR_RETURN(const uint32_t scale, parse_barcode_bounded_integer(*argument, BarcodeBound::Scale, field));
      // The narrowing loses nothing, because the Scale bound stops at 1000.
      out.scale = static_cast<uint16_t>(scale);
      return Ok{};
    }
    case 'r': {
      TAVRO_ASSIGN_OR_RETURN(const uint32_t r, parse_barcode_bounded_integer(*argument, BarcodeBound::Rotation, field));
      out.rotation = static_cast<uint8_t>(r);
      return Ok{};
    }
    case 'q': {
      // The kind is tested before the text, so \q 9 on a CODE39 barcode reports BarcodeQrOnly and
      // not BarcodeErrorCorrection. The c and p switches keep the same order.
      if (out.kind != BarcodeKind::QR) return error(FieldErrorKind::BarcodeQrOnly);
      TAVRO_ASSIGN_OR_RETURN(const uint32_t q,
                             parse_barcode_bounded_integer(*argument, BarcodeBound::ErrorCorrection, field));
      out.error_correction = static_cast<uint8_t>(q);
      return Ok{};
    }
    case 'c': {
      if (out.kind != BarcodeKind::CASE && out.kind != BarcodeKind::ITF14) return error(FieldErrorKind::BarcodeCaseOnly);
      out.case_style = parse_barcode_case_style(*argument);
      if (!out.case_style) return error(FieldErrorKind::BarcodeCaseStyle);
      return Ok{};
    }
    case 'p': {
      // JAN13 and JAN8 share the digit rules of EAN13 and EAN8 but do not take this switch.
      if (out.kind != BarcodeKind::UPCA && out.kind != BarcodeKind::UPCE && out.kind != BarcodeKind::EAN13 &&
          out.kind != BarcodeKind::EAN8)
        return error(FieldErrorKind::BarcodePosOnly);
      out.pos_style = parse_barcode_pos_style(*argument);
      if (!out.pos_style) return error(FieldErrorKind::BarcodePosStyle);
      return Ok{};
    }
    case 'd':
      // A stray argument is reported ahead of a wrong kind, the reverse of what a bad argument
      // does for q, c and p.
      TAVRO_TRY(no_argument());
      if (out.kind != BarcodeKind::NW7 && out.kind != BarcodeKind::CODE39) return error(FieldErrorKind::BarcodeStartStopOnly);
      out.d_flag = true;
      return Ok{};
    case 't':
    case 'x':
      TAVRO_TRY(no_argument());
      (c == 't' ? out.t_flag : out.x_flag) = true;
      return Ok{};
    default:
      // An unknown switch that carries an argument fails here with FieldSwitchTakesNoArgument;
      // only a bare one gets as far as FieldSwitchUnsupported.
      TAVRO_TRY(no_argument());
      return Err(FieldError::of_field(FieldErrorKind::FieldSwitchUnsupported, std::string(field), name));
  }
}

}  // namespace

std::string_view barcode_kind_name(BarcodeKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

Result<uint32_t, FieldError> parse_barcode_bounded_integer(std::string_view argument, BarcodeBound bound,
                                                           std::string_view field) {
  const BoundInfo info = bound_info(bound);
  const Result<uint32_t, ParseIntError> value = parse_int<uint32_t>(argument);
  // Text that does not parse and a number out of range give the same error, so for Scale both
  // "abc" and "1001" end as BarcodeScale.
  if (!value || *value < info.low || *value > info.high)
    return Err(FieldError::of_field(info.error, std::string(field)));
  return *value;
}

Result<uint32_t, FieldError> parse_barcode_colour(std::string_view argument, std::string_view field) {
  const auto fail = [&] { return Err(FieldError::of_field(FieldErrorKind::BarcodeColour, std::string(field))); };
  // Only the 0x prefix selects hexadecimal. "0xFF8000" and "16744448" give the same colour, and a
  // plain leading zero stays decimal.
  const bool hex = argument.size() >= 2 && argument[0] == '0' && (argument[1] == 'x' || argument[1] == 'X');
  if (!hex) {
    const Result<uint32_t, ParseIntError> value = parse_int<uint32_t>(argument);
    if (!value || *value > kMaxBarcodeColour) return fail();
    return *value;
  }
  std::string_view digits = argument.substr(2);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // Catches "0x" and "0x+", which would otherwise pass through the loop untouched and yield colour
  // 0.
  if (digits.empty()) return fail();
  uint32_t value = 0;
  for (const char c : digits) {
    if (!is_ascii_hex_digit(c)) return fail();
    const uint32_t d = is_ascii_digit(c) ? static_cast<uint32_t>(c - '0')
                                         : static_cast<uint32_t>(ascii_lower(c) - 'a' + 10);
    value = value * 16 + d;
    // Testing after each digit keeps value at or below 0xFFFFFF, so the next value * 16 + d is at
    // most 0xFFFFFFF and cannot wrap 32 bits. Leading zeros may therefore be of any number.
    if (value > kMaxBarcodeColour) return fail();
  }
  return value;
}

// Folding happens here, so callers pass the argument as written: "ext" gives EXT.
std::optional<BarcodeCaseStyle> parse_barcode_case_style(std::string_view argument) {
  return token_enum<BarcodeCaseStyle>(kCaseStyleNames, ascii_uppercase(argument));
}

std::optional<BarcodePosStyle> parse_barcode_pos_style(std::string_view argument) {
  return token_enum<BarcodePosStyle>(kPosStyleNames, ascii_uppercase(argument));
}

Result<BarcodeFieldResult, FieldError> evaluate_barcode_field(const oxml::FieldInstruction& instruction,
                                                              const std::map<std::string, std::string>& merge_fields,
                                                              const FieldArgumentText& text) {
  const std::string& field = instruction.name;
  // The count is checked before anything is read, which makes the indexes 0 and 1 below valid.
  if (instruction.arguments.size() != 2)
    return Err(FieldError::of_field(FieldErrorKind::FieldOperandCount, field, "2"));
  BarcodeFieldResult out;
  const std::string* merge_name = detail::text_argument(instruction, 0);
  if (field == "MERGEBARCODE" && merge_name != nullptr) {
    // The supplied value is used as it stands and does not go through text. A missing entry ends
    // the evaluation before the type is read, and its error carries the merge name instead of the
    // field name.
    const auto entry = merge_fields.find(*merge_name);
    if (entry == merge_fields.end())
      return Err(FieldError::with(FieldErrorKind::BarcodeInputNotSupplied, *merge_name));
    out.value = entry->second;
  } else {
    TAVRO_ASSIGN_OR_RETURN(out.value, text(instruction.arguments[0]));
  }
  TAVRO_ASSIGN_OR_RETURN(const std::string type, text(instruction.arguments[1]));
  // Runs parallel to instruction.switches: a switch without an argument still adds an empty entry,
  // so index i means the same switch in both.
  std::vector<std::optional<std::string>> arguments;
  arguments.reserve(instruction.switches.size());
  for (const oxml::FieldSwitch& s : instruction.switches) {
    if (!s.argument) {
      arguments.emplace_back();
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string argument, text(*s.argument));
    arguments.emplace_back(std::move(argument));
  }

  // The folded text is kept because the error below quotes it: a type written "foo" is reported as
  // "FOO".
  const std::string upper_type = ascii_uppercase(type);
  const std::optional<BarcodeKind> kind = token_enum<BarcodeKind>(kKindNames, upper_type);
  if (!kind) return Err(FieldError::of_field(FieldErrorKind::BarcodeTypeUnsupported, field, upper_type));
  // Must precede the two checks that follow, since out.kind starts as UPCA and would otherwise be
  // judged by that kind's rules.
  out.kind = *kind;
  TAVRO_TRY(check_value(field, out.value, out.kind));
  for (size_t i = 0; i < instruction.switches.size(); ++i)
    TAVRO_TRY(apply_switch(field, instruction.switches[i].name, arguments[i] ? &*arguments[i] : nullptr, out));
  return out;
}

}  // namespace tavro::document
