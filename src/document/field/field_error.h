// FieldError: why a field could not be evaluated or formatted. Field evaluation never
// fails as a whole: the caller turns a FieldError into a diagnostic that keeps the
// field's stored display (field_diagnostic_text).
// Tested by tests/cpp/document/field/field_error_test.cpp.
//
//   error_text(FieldError::of(FieldErrorKind::RomanRange))
//       == "Roman format supports values from 1 through 3999"
//   field_diagnostic_text(FieldError::with(FieldErrorKind::GeneralFormatUnsupported, "x"))
//       == "general format x is unsupported, stored display retained"
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_ERROR_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_ERROR_H_

#include <cstdint>
#include <string>
#include <utility>

namespace tavro::document {

// One variant per message; `detail` carries the one value a message shows.
enum class FieldErrorKind : uint8_t {
  // The checks every field passes before its own evaluation.
  FieldNoName,               // "field instruction has no name"
  FieldSwitchUnsupported,    // field, detail: switch  "field {} uses unsupported switch \\{}"
  FieldUnclosedQuoting,      // field  "field {} has unclosed quoting"
  FieldOperandCount,         // field, detail: count  "field {} requires {} positional operands"
  FieldSwitchNeedsText,      // field, detail: switch  "field {} switch \\{} requires a text argument"
  FieldSwitchTakesNoArgument,  // field, detail: switch  "field {} switch \\{} does not take an argument"
  FieldUnsupported,          // field  "field {} is unsupported"
  // Numeric pictures and general formats.
  NumericValueNotFinite,     // "numeric field value is not a finite number"
  NumericPictureSections,    // "numeric picture has invalid sections or quoting"
  NumericPictureTokens,      // "numeric picture contains unsupported tokens"
  GeneralFormatUnsupported,  // detail: argument  "general format {} is unsupported"
  GeneralFormatInteger,      // "general numeric format requires a positive integer"
  RomanRange,                // "Roman format supports values from 1 through 3999"
  GeneralFormatCount,        // "general formats exceed the 16-switch limit"
  // Date-time pictures.
  DateTimeRequired,          // "date-time formatting requires an explicit date and time"
  DateTimeValueUnsupported,  // "date-time field value is not a supported civil date and time"
  DateTimeInvalid,           // "field date and time is invalid"
  DateTimePictureEscape,     // "date-time picture ends with an escape"
  DateTimePictureQuoting,    // "date-time picture has unclosed quoting"
  // Barcodes; `field` is the field's name (MERGEBARCODE or DISPLAYBARCODE).
  BarcodeInputNotSupplied,   // detail: merge field name  "MERGEBARCODE input {} was not supplied"
  BarcodeTypeUnsupported,    // field, detail: type  "{} barcode type {} is unsupported"
  BarcodeValueLength,        // field  "{} value must contain from 1 through 1024 characters"
  BarcodeDigits,             // field, detail: kind  "{} {} value has an invalid digit count or character"
  BarcodeCode39Character,    // field  "{} CODE39 value contains an unsupported character"
  BarcodeColour,             // field  "{} barcode colour must be from 0 through 0xFFFFFF"
  BarcodeHeight,             // field  "{} height must be a nonnegative integer"
  BarcodeScale,              // field  "{} scale must be from 10 through 1000"
  BarcodeRotation,           // field  "{} rotation must be from 0 through 3"
  BarcodeErrorCorrection,    // field  "{} error correction must be from 0 through 3"
  BarcodeQrOnly,             // field  "{} switch \\q requires QR"
  BarcodeCaseOnly,           // field  "{} switch \\c requires ITF14"
  BarcodePosOnly,            // field  "{} switch \\p requires UPCA, UPCE, EAN13, or EAN8"
  BarcodeStartStopOnly,      // field  "{} switch \\d requires NW7 or CODE39"
  BarcodeCaseStyle,          // field  "{} case style must be STD, EXT, or ADD"
  BarcodePosStyle,           // field  "{} point-of-sale style must be STD, SUP2, SUP5, or CASE"
  // Table-of-contents and TC switches; `detail` is the label of the level.
  TocLevel,                  // detail: label  "{} level must be from 1 through 9"
  TocLevelRangeOrder,        // detail: label  "{} range starts after it ends"
  TocPageSeparator,          // "TOC page-number separator must contain exactly one character"
  TocSequenceIdentifier,     // "TOC sequence identifier must not be empty"
  TocStylePairs,             // "TOC custom styles require style and level pairs"
  TocStyleName,              // "TOC custom style name must not be empty"
  TcEntryText,               // "TC entry text must not be empty"
  TcTableIdentifier,         // "TC table identifier must not be empty"
  // Fields that read the caller's inputs.
  DateTimeFieldRequired,     // field  "{} requires an explicit date and time"
  FileNamePathNotSupplied,   // "FILENAME path was not supplied"
  FileNameNotSupplied,       // "FILENAME name was not supplied"
  IncludeConverter,          // "INCLUDETEXT converter selection is unsupported"
  IncludeSourceName,         // "INCLUDETEXT requires a source name"
  IncludeNotSupplied,        // detail: key  "INCLUDETEXT input {} was not supplied"
  // The evaluation frame and the texts of nested fields.
  FieldNestingDepth,         // "field nesting exceeds the 64-level limit"
  NestedDeferred,            // "nested field requires deferred pagination"
  NestedUnresolved,          // detail: the diagnostic  "nested field was not resolved: {}"
  NestedNonText,             // "nested field produced a non-text result"
  // Reference fields.
  PageRefName,               // "PAGEREF requires a bookmark name"
  PageRefNotFound,           // detail: name  "PAGEREF target {} was not found"
  RefName,                   // "REF requires a bookmark name"
  RefNotFound,               // detail: name  "REF target {} was not found"
  RefContainsField,          // "REF relative target contains the field"
  StyleRefName,              // "STYLEREF requires a style name"
  StyleRefNotFound,          // detail: argument  "STYLEREF target {} was not found"
  StyleRefNumbered,          // "STYLEREF numbered source formatting is unsupported"
  // Sequence fields.
  SeqIdentifier,             // "SEQ requires an identifier"
  SeqHeadingRestart,         // "SEQ heading restart has no matching heading"
  SeqResetValue,             // "SEQ reset value is not an integer"
  SeqRepeat,                 // "SEQ repeat has no preceding value"
  SeqOverflow,               // "SEQ value overflowed"
  // Document information.
  DocPropertyName,           // "DOCPROPERTY requires a property name"
  DocPropertyNotFound,       // detail: name  "DOCPROPERTY target {} was not found or is ambiguous"
  DocPropertyValue,          // detail: name  "DOCPROPERTY target {} has an unsupported value"
  DocVariableName,           // "DOCVARIABLE requires a variable name"
  DocVariableNotFound,       // detail: name  "DOCVARIABLE target {} was not found or is ambiguous"
  AuthorNotFound,            // "AUTHOR metadata was not found"
  // Formulas.
  FormulaLength,             // "formula exceeds the 4096-byte limit"
  FormulaNonAscii,           // "formula contains unsupported non-ASCII syntax"
  FormulaTokens,             // "formula exceeds the 512-token limit"
  FormulaNesting,            // "formula exceeds the 32-level nesting limit"
  FormulaUnclosedParenthesis,  // "formula has an unclosed parenthesis"
  FormulaFunction,           // "formula functions are unsupported"
  FormulaOperand,            // "formula requires a numeric operand"
  FormulaNumber,             // "formula contains an invalid or out-of-range number"
  FormulaDivideByZero,       // "formula divides by zero"
  FormulaRange,              // "formula result is outside the finite numeric range"
  FormulaTrailing,           // "formula contains unsupported or trailing syntax"
  // Conditions and mail merge.
  OperatorUnsupported,       // field, detail: operator  "{} operator {} is unsupported"
  MergeFieldName,            // "MERGEFIELD requires a field name"
  MergeFieldNotSupplied,     // detail: name  "MERGEFIELD input {} was not supplied"
  MergeRecordNotOneBased,    // field  "{} merge record number must be one-based"
  MergeSequenceNotOneBased,  // "MERGESEQ merge sequence number must be one-based"
  MergeRecordRequired,       // field  "{} requires an explicit merge record number"
  MergeSequenceRequired,     // "MERGESEQ requires an explicit merge sequence number"
  MergeRecordOverflow,       // field  "{} record number overflowed"
};

struct FieldError {
  FieldErrorKind kind = FieldErrorKind::NumericValueNotFinite;
  std::string detail;  // the value the message shows, for the kinds that show one
  std::string field;   // the field's name, for the kinds that name it

  static FieldError of(FieldErrorKind kind) { return FieldError{kind, {}, {}}; }
  static FieldError with(FieldErrorKind kind, std::string detail) { return FieldError{kind, std::move(detail), {}}; }
  static FieldError of_field(FieldErrorKind kind, std::string field, std::string detail = {}) {
    return FieldError{kind, std::move(detail), std::move(field)};
  }

  friend bool operator==(const FieldError&, const FieldError&) = default;
};

// The message of the error, exactly as the field results show it.
std::string error_text(const FieldError& e);

// The message formatted into "{}, stored display retained": the diagnostic a caller
// shows while it keeps the field's stored display.
std::string field_diagnostic_text(const FieldError& e);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_ERROR_H_
