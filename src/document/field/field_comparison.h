// The comparison that IF, NEXTIF and SKIPIF share, with its wildcard match.
// Tested by tests/cpp/document/field/field_comparison_test.cpp.
//
// Two texts that both read as finite decimal numbers compare as numbers (in IEEE
// total order, so -0 is below 0); otherwise their full lower-case mappings compare
// byte by byte. "=" and "<>" match the left text against a right text holding '*' or
// '?' as a wildcard pattern instead.
//
//   compare_field_operands("9", "<", "10") == ComparisonOutcome::True
//   wildcard_pattern_matches("a*e", "Apple") == true
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_COMPARISON_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_COMPARISON_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "document/field/field_error.h"

namespace tavro::document {

enum class ComparisonOutcome : uint8_t { True, False, UnsupportedOperator };

// The outcome of `left operator right` for the operators = <> < <= > >=; any other
// operator text is UnsupportedOperator.
ComparisonOutcome compare_field_operands(std::string_view left, std::string_view op, std::string_view right);

// The condition of an IF, NEXTIF or SKIPIF field named `field`: the comparison's
// outcome, or OperatorUnsupported naming the field and the operator.
[[nodiscard]] Result<bool, FieldError> evaluate_field_condition(std::string_view field, std::string_view left,
                                                                std::string_view op, std::string_view right);

// Whether the whole text matches the pattern, where '*' stands for any run of
// characters (line breaks included) and '?' for any one character, and every other
// character for itself under Unicode simple case folding (one character folds to one,
// so '?' always stands for one character of the text). Bytes that are not UTF-8 stand
// for themselves.
//
// The matcher never backtracks: each piece between stars is placed once, at its
// leftmost place. Time is O(|text| + |pattern|) for pieces whose '?' stand only at
// their ends, and O(|text| x |core| / 64) for a piece with '?' between literals (its
// core, from its first literal to its last); memory is linear. Such a core longer
// than kMaxWildcardCore characters matches nothing, as an expression too large to
// build would, so the time stays linear in the text.
inline constexpr size_t kMaxWildcardCore = 1024;
bool wildcard_pattern_matches(std::string_view pattern, std::string_view text);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_COMPARISON_H_
