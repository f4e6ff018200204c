// Tested by tests/cpp/document/field/field_error_test.cpp.
#include "document/field/field_error.h"

#include "core/str_cat.h"

namespace tavro::document {

// Turns a FieldError into a short English message, choosing the wording by its kind and filling in
// the field name and detail that the error carries. Some kinds insert both, some one and some
// neither, so whoever builds an error must fill the members that its case inserts; an empty one
// leaves a gap in the sentence and is not reported. The second function wraps the first for
// diagnostics that also say what became of the field's display. Neither keeps state, and the
// returned string is independent of the error.
std::string error_text(const FieldError& e) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a kind added without a text.
  switch (e.kind) {
    case FieldErrorKind::FieldNoName: return "field instruction has no name";
    case FieldErrorKind::FieldSwitchUnsupported:
      // The escaped backslash prints as one character, so the detail must hold the switch without
      // its own: "q" reads "uses unsupported switch \q".
      return str_cat({"field ", e.field, " uses unsupported switch \\", e.detail});
    case FieldErrorKind::FieldUnclosedQuoting: return str_cat({"field ", e.field, " has unclosed quoting"});
    case FieldErrorKind::FieldOperandCount:
      // The detail goes in as ready text and the noun stays plural: "3" reads "requires 3
      // positional operands".
      return str_cat({"field ", e.field, " requires ", e.detail, " positional operands"});
    case FieldErrorKind::FieldSwitchNeedsText:
      return str_cat({"field ", e.field, " switch \\", e.detail, " requires a text argument"});
    case FieldErrorKind::FieldSwitchTakesNoArgument:
      return str_cat({"field ", e.field, " switch \\", e.detail, " does not take an argument"});
    case FieldErrorKind::FieldUnsupported: return str_cat({"field ", e.field, " is unsupported"});
    case FieldErrorKind::NumericValueNotFinite: return "numeric field value is not a finite number";
    case FieldErrorKind::NumericPictureSections: return "numeric picture has invalid sections or quoting";
    case FieldErrorKind::NumericPictureTokens: return "numeric picture contains unsupported tokens";
    // Takes the detail alone; a field name set on the error does not show.
    case FieldErrorKind::GeneralFormatUnsupported: return str_cat({"general format ", e.detail, " is unsupported"});
    case FieldErrorKind::GeneralFormatInteger: return "general numeric format requires a positive integer";
    // The bounds are part of the literal, so a change to the accepted range has to be repeated
    // here.
    case FieldErrorKind::RomanRange: return "Roman format supports values from 1 through 3999";
    case FieldErrorKind::GeneralFormatCount: return "general formats exceed the 16-switch limit";
    case FieldErrorKind::DateTimeRequired: return "date-time formatting requires an explicit date and time";
    // Given by parse_field_date_time for text it cannot read, whereas DateTimeInvalid below comes
    // from format_date_time_picture when the value handed to it is out of range.
    case FieldErrorKind::DateTimeValueUnsupported:
      return "date-time field value is not a supported civil date and time";
    case FieldErrorKind::DateTimeInvalid: return "field date and time is invalid";
    // This and the next kind tell apart the two ways format_date_time_picture can reject a
    // picture: a final backslash and a double quote that is never closed.
    case FieldErrorKind::DateTimePictureEscape: return "date-time picture ends with an escape";
    case FieldErrorKind::DateTimePictureQuoting: return "date-time picture has unclosed quoting";
    case FieldErrorKind::BarcodeInputNotSupplied:
      // The field name is fixed in the text, so the detail is free to name the input.
      return str_cat({"MERGEBARCODE input ", e.detail, " was not supplied"});
    case FieldErrorKind::BarcodeTypeUnsupported:
      // Field first, then detail: "MERGEBARCODE" and "ABC" read "MERGEBARCODE barcode type ABC is
      // unsupported". Swapping the two members would still give a sentence, but a wrong one.
      return str_cat({e.field, " barcode type ", e.detail, " is unsupported"});
    case FieldErrorKind::BarcodeValueLength:
      return str_cat({e.field, " value must contain from 1 through 1024 characters"});
    case FieldErrorKind::BarcodeDigits:
      // The lone space keeps field and detail apart, as the pieces are joined without a separator.
      return str_cat({e.field, " ", e.detail, " value has an invalid digit count or character"});
    case FieldErrorKind::BarcodeCode39Character:
      return str_cat({e.field, " CODE39 value contains an unsupported character"});
    case FieldErrorKind::BarcodeColour: return str_cat({e.field, " barcode colour must be from 0 through 0xFFFFFF"});
    case FieldErrorKind::BarcodeHeight: return str_cat({e.field, " height must be a nonnegative integer"});
    case FieldErrorKind::BarcodeScale: return str_cat({e.field, " scale must be from 10 through 1000"});
    case FieldErrorKind::BarcodeRotation: return str_cat({e.field, " rotation must be from 0 through 3"});
    case FieldErrorKind::BarcodeErrorCorrection:
      return str_cat({e.field, " error correction must be from 0 through 3"});
    // The switch letter is part of the wording in this and the other "requires" kinds for barcode
    // switches, so the detail is not read.
    case FieldErrorKind::BarcodeQrOnly: return str_cat({e.field, " switch \\q requires QR"});
    case FieldErrorKind::BarcodeCaseOnly: return str_cat({e.field, " switch \\c requires ITF14"});
    case FieldErrorKind::BarcodePosOnly:
      return str_cat({e.field, " switch \\p requires UPCA, UPCE, EAN13, or EAN8"});
    case FieldErrorKind::BarcodeStartStopOnly: return str_cat({e.field, " switch \\d requires NW7 or CODE39"});
    case FieldErrorKind::BarcodeCaseStyle: return str_cat({e.field, " case style must be STD, EXT, or ADD"});
    case FieldErrorKind::BarcodePosStyle:
      return str_cat({e.field, " point-of-sale style must be STD, SUP2, SUP5, or CASE"});
    // The detail is the subject of the sentence here and in the range kind below. An error that
    // sets the field name and leaves the detail empty gives a message that starts with a space.
    case FieldErrorKind::TocLevel: return str_cat({e.detail, " level must be from 1 through 9"});
    case FieldErrorKind::TocLevelRangeOrder: return str_cat({e.detail, " range starts after it ends"});
    case FieldErrorKind::TocPageSeparator: return "TOC page-number separator must contain exactly one character";
    case FieldErrorKind::TocSequenceIdentifier: return "TOC sequence identifier must not be empty";
    case FieldErrorKind::TocStylePairs: return "TOC custom styles require style and level pairs";
    case FieldErrorKind::TocStyleName: return "TOC custom style name must not be empty";
    case FieldErrorKind::TcEntryText: return "TC entry text must not be empty";
    case FieldErrorKind::TcTableIdentifier: return "TC table identifier must not be empty";
    // Unlike DateTimeRequired above, which speaks of formatting in general, this names the field
    // that needs the date and time.
    case FieldErrorKind::DateTimeFieldRequired: return str_cat({e.field, " requires an explicit date and time"});
    case FieldErrorKind::FileNamePathNotSupplied: return "FILENAME path was not supplied";
    case FieldErrorKind::FileNameNotSupplied: return "FILENAME name was not supplied";
    case FieldErrorKind::IncludeConverter: return "INCLUDETEXT converter selection is unsupported";
    case FieldErrorKind::IncludeSourceName: return "INCLUDETEXT requires a source name";
    case FieldErrorKind::IncludeNotSupplied: return str_cat({"INCLUDETEXT input ", e.detail, " was not supplied"});
    // The limit is spelled out in the text, not taken from a constant, so it has to be kept in
    // step by hand with the depth that is enforced.
    case FieldErrorKind::FieldNestingDepth: return "field nesting exceeds the 64-level limit";
    case FieldErrorKind::NestedDeferred: return "nested field requires deferred pagination";
    // The detail comes last, after a colon, so it can hold a whole message of its own, such as the
    // reason the inner field failed.
    case FieldErrorKind::NestedUnresolved: return str_cat({"nested field was not resolved: ", e.detail});
    case FieldErrorKind::NestedNonText: return "nested field produced a non-text result";
    case FieldErrorKind::PageRefName: return "PAGEREF requires a bookmark name";
    case FieldErrorKind::PageRefNotFound: return str_cat({"PAGEREF target ", e.detail, " was not found"});
    case FieldErrorKind::RefName: return "REF requires a bookmark name";
    case FieldErrorKind::RefNotFound: return str_cat({"REF target ", e.detail, " was not found"});
    case FieldErrorKind::RefContainsField: return "REF relative target contains the field";
    case FieldErrorKind::StyleRefName: return "STYLEREF requires a style name";
    case FieldErrorKind::StyleRefNotFound: return str_cat({"STYLEREF target ", e.detail, " was not found"});
    case FieldErrorKind::StyleRefNumbered: return "STYLEREF numbered source formatting is unsupported";
    case FieldErrorKind::SeqIdentifier: return "SEQ requires an identifier";
    case FieldErrorKind::SeqHeadingRestart: return "SEQ heading restart has no matching heading";
    case FieldErrorKind::SeqResetValue: return "SEQ reset value is not an integer";
    case FieldErrorKind::SeqRepeat: return "SEQ repeat has no preceding value";
    case FieldErrorKind::SeqOverflow: return "SEQ value overflowed";
    case FieldErrorKind::DocPropertyName: return "DOCPROPERTY requires a property name";
    case FieldErrorKind::DocPropertyNotFound:
      // Missing and ambiguous names share one kind, so neither the text nor the kind tells the
      // reader which of the two happened; DOCVARIABLE below does the same.
      return str_cat({"DOCPROPERTY target ", e.detail, " was not found or is ambiguous"});
    case FieldErrorKind::DocPropertyValue:
      return str_cat({"DOCPROPERTY target ", e.detail, " has an unsupported value"});
    case FieldErrorKind::DocVariableName: return "DOCVARIABLE requires a variable name";
    case FieldErrorKind::DocVariableNotFound:
      return str_cat({"DOCVARIABLE target ", e.detail, " was not found or is ambiguous"});
    case FieldErrorKind::AuthorNotFound: return "AUTHOR metadata was not found";
    // The formula limits here and below are written in different units, bytes, tokens and nesting
    // levels, so a message shows which one was exceeded.
    case FieldErrorKind::FormulaLength: return "formula exceeds the 4096-byte limit";
    case FieldErrorKind::FormulaNonAscii: return "formula contains unsupported non-ASCII syntax";
    case FieldErrorKind::FormulaTokens: return "formula exceeds the 512-token limit";
    case FieldErrorKind::FormulaNesting: return "formula exceeds the 32-level nesting limit";
    case FieldErrorKind::FormulaUnclosedParenthesis: return "formula has an unclosed parenthesis";
    case FieldErrorKind::FormulaFunction: return "formula functions are unsupported";
    case FieldErrorKind::FormulaOperand: return "formula requires a numeric operand";
    case FieldErrorKind::FormulaNumber: return "formula contains an invalid or out-of-range number";
    case FieldErrorKind::FormulaDivideByZero: return "formula divides by zero";
    case FieldErrorKind::FormulaRange: return "formula result is outside the finite numeric range";
    case FieldErrorKind::FormulaTrailing: return "formula contains unsupported or trailing syntax";
    // Built by evaluate_field_condition from the field's name and the operator text: an IF field
    // with "!=" reads "IF operator != is unsupported".
    case FieldErrorKind::OperatorUnsupported: return str_cat({e.field, " operator ", e.detail, " is unsupported"});
    case FieldErrorKind::MergeFieldName: return "MERGEFIELD requires a field name";
    case FieldErrorKind::MergeFieldNotSupplied: return str_cat({"MERGEFIELD input ", e.detail, " was not supplied"});
    // The record kinds take the field name from the error, while the sequence kinds fix MERGESEQ
    // in the text and ignore it.
    case FieldErrorKind::MergeRecordNotOneBased: return str_cat({e.field, " merge record number must be one-based"});
    case FieldErrorKind::MergeSequenceNotOneBased: return "MERGESEQ merge sequence number must be one-based";
    case FieldErrorKind::MergeRecordRequired: return str_cat({e.field, " requires an explicit merge record number"});
    case FieldErrorKind::MergeSequenceRequired: return "MERGESEQ requires an explicit merge sequence number";
    case FieldErrorKind::MergeRecordOverflow: return str_cat({e.field, " record number overflowed"});
  }
  // Reached when the kind holds a value that no case lists. The result is then an empty string;
  // without this line control would run off the end of a function that must return a value, which
  // is undefined behaviour.
  return {};
}

// Appends to the message after a comma, so "formula divides by zero" becomes "formula divides by
// zero, stored display retained". The texts above therefore carry no closing full stop, which
// would end up before the comma. A kind without a text leaves just the suffix, starting with its
// comma.
std::string field_diagnostic_text(const FieldError& e) { return str_cat({error_text(e), ", stored display retained"}); }

}  // namespace tavro::document
