// The MERGEBARCODE and DISPLAYBARCODE fields: the data to encode, the symbology and the
// drawing options, read and checked from the instruction. Nothing is drawn and no check
// digit is computed or verified; the format switches do not apply.
// Tested by tests/cpp/document/field/barcode_field_test.cpp.
//
//   evaluate_barcode_field(parse_field_instruction("DISPLAYBARCODE 012345678905 upca \\s 50"),
//                          {}, text_only)
//       gives kind UPCA, value "012345678905", scale 50
//
// Everything is linear in the instruction.
#ifndef TAVRO_DOCUMENT_FIELD_BARCODE_FIELD_H_
#define TAVRO_DOCUMENT_FIELD_BARCODE_FIELD_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/field/field_argument_text.h"
#include "document/field/field_error.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

// The symbology; the codes are fixed.
enum class BarcodeKind : uint8_t {
  UPCA = 0,
  UPCE = 1,
  JAN13 = 2,
  JAN8 = 3,
  EAN13 = 4,
  EAN8 = 5,
  CASE = 6,
  ITF14 = 7,
  NW7 = 8,
  CODE39 = 9,
  CODE128 = 10,
  JPPOST = 11,
  QR = 12,
};

enum class BarcodeCaseStyle : uint8_t { STD = 0, EXT = 1, ADD = 2 };
enum class BarcodePosStyle : uint8_t { STD = 0, SUP2 = 1, SUP5 = 2, CASE = 3 };

// The limits of a value, in characters (scalar values; a byte that is not UTF-8 counts
// as one).
inline constexpr size_t kMinBarcodeValueCharacters = 1;
inline constexpr size_t kMaxBarcodeValueCharacters = 1024;
inline constexpr uint32_t kMaxBarcodeColour = 0xFFFFFF;

struct BarcodeFieldResult {
  std::string value;                         // the data to encode
  std::optional<uint32_t> height;            // \h
  std::optional<uint32_t> foreground;        // \f, 0 to 0xFFFFFF
  std::optional<uint32_t> background;        // \b, 0 to 0xFFFFFF
  std::optional<uint16_t> scale;             // \s, 10 to 1000
  std::optional<uint8_t> error_correction;   // \q, 0 to 3 (QR only)
  std::optional<uint8_t> rotation;           // \r, 0 to 3
  bool x_flag = false;                       // \x present
  bool t_flag = false;                       // \t present
  bool d_flag = false;                       // \d present (NW7 and CODE39 only)
  std::optional<BarcodeCaseStyle> case_style;  // \c (CASE and ITF14 only)
  std::optional<BarcodePosStyle> pos_style;    // \p (UPCA, UPCE, EAN13 and EAN8 only)
  BarcodeKind kind = BarcodeKind::UPCA;

  friend bool operator==(const BarcodeFieldResult&, const BarcodeFieldResult&) = default;
};

// The name of a kind as instructions write it ("UPCA", "CODE39", ...).
std::string_view barcode_kind_name(BarcodeKind kind);

// The barcode of a MERGEBARCODE or DISPLAYBARCODE instruction. A MERGEBARCODE whose
// first argument is text names its value in `merge_fields` (exact comparison); every
// other argument, and every switch argument, is read through `text` first, in order,
// and its failure is the result. Then, in this order: the type (the second argument, a
// to z folded to upper case) must name a kind (BarcodeTypeUnsupported); the value must
// hold 1 to 1024 characters (BarcodeValueLength) and follow the kind's rule
// (BarcodeDigits, BarcodeCode39Character); then the switches in instruction order, a
// later one replacing an earlier one, fail with FieldSwitchNeedsText,
// FieldSwitchTakesNoArgument, FieldSwitchUnsupported, the kind checks (BarcodeQrOnly,
// BarcodeCaseOnly, BarcodePosOnly, BarcodeStartStopOnly) and the value checks below.
// Fewer than two arguments (which the evaluation frame rules out) fail with
// FieldOperandCount.
[[nodiscard]] Result<BarcodeFieldResult, FieldError> evaluate_barcode_field(
    const oxml::FieldInstruction& instruction, const std::map<std::string, std::string>& merge_fields,
    const FieldArgumentText& text);

// Which bounded integer a switch reads, with its bounds and its message.
enum class BarcodeBound : uint8_t {
  Scale,            // 10 to 1000, BarcodeScale
  Rotation,         // 0 to 3, BarcodeRotation
  ErrorCorrection,  // 0 to 3, BarcodeErrorCorrection
};

// The argument, untrimmed, as an optional '+' and ASCII digits within the bound's range;
// anything else fails with the bound's error naming `field`.
[[nodiscard]] Result<uint32_t, FieldError> parse_barcode_bounded_integer(std::string_view argument,
                                                                         BarcodeBound bound,
                                                                         std::string_view field);

// "0x" or "0X", an optional '+' and hexadecimal digits; or an optional '+' and decimal
// digits; at most 0xFFFFFF. Anything else fails with BarcodeColour naming `field`.
[[nodiscard]] Result<uint32_t, FieldError> parse_barcode_colour(std::string_view argument, std::string_view field);

// The style named by the argument, a to z folded to upper case; nothing for another text.
std::optional<BarcodeCaseStyle> parse_barcode_case_style(std::string_view argument);
std::optional<BarcodePosStyle> parse_barcode_pos_style(std::string_view argument);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_BARCODE_FIELD_H_
