// Formula fields ("= (1 + 2) * 3"): decimal numbers, + - * / ^, percentages,
// parentheses, unary signs and one comparison, in 64-bit floating point with every
// intermediate result finite. Functions, bookmark names and cell references are
// refused.
// Tested by tests/cpp/document/field/formula_test.cpp.
//
// Binding from loosest to tightest: one comparison (<= >= <> = < >, giving 1 or 0,
// not chained), + and - (left), * and / (left), ^ (right), unary signs, then a number
// or a parenthesised comparison followed by any number of %. So "-2^2" is 4 and
// "2^3^2" is 512. The parser keeps its operators and values on explicit stacks, and
// the limits below bound its work.
//
//   evaluate_formula("100 / 7") == "14.2857142857143"
//
// Linear in the formula text.
#ifndef TAVRO_DOCUMENT_FIELD_FORMULA_H_
#define TAVRO_DOCUMENT_FIELD_FORMULA_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/field/field_error.h"

namespace tavro::document {

inline constexpr size_t kMaxFormulaBytes = 4096;
inline constexpr size_t kMaxFormulaTokens = 512;
inline constexpr size_t kMaxFormulaNesting = 32;

// The formula text of a field's argument texts: each appended after one space when
// the text so far is not empty ("5" and "" give "5 "; "" and "5" give "5"). Fails with FormulaLength past kMaxFormulaBytes and FormulaNonAscii for any
// byte outside ASCII.
[[nodiscard]] Result<std::string, FieldError> build_formula_text(const std::vector<std::string_view>& arguments);

// The value of the formula text. Fails with FormulaTokens, FormulaNesting,
// FormulaUnclosedParenthesis, FormulaFunction (a letter where an operand is
// expected), FormulaOperand, FormulaNumber, FormulaDivideByZero, FormulaRange (a
// result that is not finite) and FormulaTrailing, from the first place that meets one.
[[nodiscard]] Result<double, FieldError> evaluate_formula_value(std::string_view formula);

// The text of a formula's value: "0" for either zero, the digits of a whole number of
// magnitude at most 2^63, else the value rounded to 15 significant digits and written
// as the shortest positional text that reads back to that ("0.3" for 0.1 + 0.2,
// "1180591620717410000000" for 2^70).
std::string format_formula_result(double value);

// evaluate_formula_value, then format_formula_result.
[[nodiscard]] Result<std::string, FieldError> evaluate_formula(std::string_view formula);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FORMULA_H_
