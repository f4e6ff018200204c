// Tested by tests/cpp/document/field/formula_test.cpp.
//
// Operator precedence parsing over two explicit stacks (values, and operators with
// parenthesis marks), in the order a recursive-descent parser of the same grammar
// would meet each step: an operator is applied as soon as the next operator of no
// higher binding, a closing parenthesis or the end shows that its right operand is
// complete, so a failure inside a completed operand (a division by zero) is reported
// before a later token's fault. Unary minus signs wait on the operator stack and apply
// as soon as their operand, with its percent signs, is complete. Each parenthesis
// level allows one comparison; a second one is left over as the level's end.
#include "document/field/formula.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/ascii.h"
#include "core/number_format.h"
#include "document/field/detail/decimal_number.h"

namespace tavro::document {
namespace {

enum class FormulaOp : uint8_t { Open, Negate, LessEqual, GreaterEqual, NotEqual, Equal, Less, Greater, Add,
                                 Subtract, Multiply, Divide, Power };

int binding(FormulaOp op) {
  switch (op) {
    case FormulaOp::Open:
    case FormulaOp::Negate: return 0;  // never applied by a binding comparison
    case FormulaOp::LessEqual:
    case FormulaOp::GreaterEqual:
    case FormulaOp::NotEqual:
    case FormulaOp::Equal:
    case FormulaOp::Less:
    case FormulaOp::Greater: return 1;
    case FormulaOp::Add:
    case FormulaOp::Subtract: return 2;
    case FormulaOp::Multiply:
    case FormulaOp::Divide: return 3;
    case FormulaOp::Power: return 4;
  }
  return 0;
}

constexpr bool is_formula_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

Err<FieldError> fail(FieldErrorKind kind) { return Err(FieldError::of(kind)); }

class FormulaParser {
 public:
  explicit FormulaParser(std::string_view text) : text_(text) {}

  Result<double, FieldError> run() {
    level_compared_.push_back(false);
    for (;;) {
      TAVRO_TRY(read_operand());
      TAVRO_TRY(finish_operand());
      for (;;) {
        skip_space();
        const std::optional<FormulaOp> op = peek_binary();
        if (op) {
          TAVRO_TRY(push_binary(*op));
          break;  // an operand follows
        }
        if (pos_ < text_.size() && text_[pos_] == ')' && depth_ > 0) {
          TAVRO_TRY(reduce_level());
          TAVRO_TRY(count_formula_token());
          ++pos_;
          ops_.pop_back();  // the level's Open
          level_compared_.pop_back();
          --depth_;
          TAVRO_TRY(finish_operand());
          continue;
        }
        // Anything else ends the current level.
        TAVRO_TRY(reduce_level());
        if (depth_ > 0) return fail(FieldErrorKind::FormulaUnclosedParenthesis);
        skip_space();
        if (pos_ != text_.size()) return fail(FieldErrorKind::FormulaTrailing);
        return values_.back();
      }
    }
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && is_formula_space(text_[pos_])) ++pos_;
  }

  Result<void, FieldError> count_formula_token() {
    if (++tokens_ > kMaxFormulaTokens) return fail(FieldErrorKind::FormulaTokens);
    return Ok{};
  }

  static Result<double, FieldError> check_formula_finite(double v) {
    if (!std::isfinite(v)) return fail(FieldErrorKind::FormulaRange);
    return v;
  }

  // Signs and opening parentheses, then a number.
  Result<void, FieldError> read_operand() {
    for (;;) {
      skip_space();
      if (pos_ == text_.size()) return fail(FieldErrorKind::FormulaOperand);
      const char c = text_[pos_];
      if (c == '+' || c == '-') {
        TAVRO_TRY(count_formula_token());
        ++pos_;
        if (c == '-') ops_.push_back(FormulaOp::Negate);
      } else if (c == '(') {
        TAVRO_TRY(count_formula_token());
        ++pos_;
        if (++depth_ > kMaxFormulaNesting) return fail(FieldErrorKind::FormulaNesting);
        ops_.push_back(FormulaOp::Open);
        level_compared_.push_back(false);
      } else if (is_ascii_digit(c) || c == '.' || c == ',') {
        return read_number();
      } else if (is_ascii_alpha(c)) {
        return fail(FieldErrorKind::FormulaFunction);
      } else {
        return fail(FieldErrorKind::FormulaOperand);
      }
    }
  }

  Result<void, FieldError> read_number() {
    std::string digits;
    while (pos_ < text_.size() && (is_ascii_digit(text_[pos_]) || text_[pos_] == '.' || text_[pos_] == ',')) {
      if (text_[pos_] != ',') digits.push_back(text_[pos_]);
      ++pos_;
    }
    // The run holds only digits and points, so the reader sees no sign or exponent.
    const std::optional<double> value = detail::parse_decimal_number(digits);
    if (!value || !std::isfinite(*value)) return fail(FieldErrorKind::FormulaNumber);
    TAVRO_TRY(count_formula_token());
    values_.push_back(*value);
    return Ok{};
  }

  // Percent signs, then the negations waiting for this operand.
  Result<void, FieldError> finish_operand() {
    for (;;) {
      skip_space();
      if (pos_ == text_.size() || text_[pos_] != '%') break;
      TAVRO_TRY(count_formula_token());
      ++pos_;
      TAVRO_ASSIGN_OR_RETURN(values_.back(), check_formula_finite(values_.back() / 100));
    }
    while (!ops_.empty() && ops_.back() == FormulaOp::Negate) {
      ops_.pop_back();
      values_.back() = -values_.back();
    }
    return Ok{};
  }

  // The binary operator at the position, without consuming it; a comparison only when
  // the level has none yet.
  std::optional<FormulaOp> peek_binary() {
    if (pos_ == text_.size()) return std::nullopt;
    switch (text_[pos_]) {
      case '+': return FormulaOp::Add;
      case '-': return FormulaOp::Subtract;
      case '*': return FormulaOp::Multiply;
      case '/': return FormulaOp::Divide;
      case '^': return FormulaOp::Power;
      default: break;
    }
    if (level_compared_.back()) return std::nullopt;
    const std::string_view rest = text_.substr(pos_);
    if (rest.starts_with("<=")) return FormulaOp::LessEqual;
    if (rest.starts_with(">=")) return FormulaOp::GreaterEqual;
    if (rest.starts_with("<>")) return FormulaOp::NotEqual;
    if (rest.starts_with("=")) return FormulaOp::Equal;
    if (rest.starts_with("<")) return FormulaOp::Less;
    if (rest.starts_with(">")) return FormulaOp::Greater;
    return std::nullopt;
  }

  Result<void, FieldError> push_binary(FormulaOp op) {
    const int b = binding(op);
    // ^ groups to the right: it waits for an equal binding on its right.
    while (!ops_.empty() && ops_.back() != FormulaOp::Open &&
           (binding(ops_.back()) > b || (binding(ops_.back()) == b && op != FormulaOp::Power)))
      TAVRO_TRY(apply_top());
    TAVRO_TRY(count_formula_token());
    const bool comparison = b == 1;
    pos_ += comparison && (op == FormulaOp::LessEqual || op == FormulaOp::GreaterEqual || op == FormulaOp::NotEqual)
                ? 2
                : 1;
    if (comparison) level_compared_.back() = true;
    ops_.push_back(op);
    return Ok{};
  }

  // Applies every operator of the innermost level.
  Result<void, FieldError> reduce_level() {
    while (!ops_.empty() && ops_.back() != FormulaOp::Open) TAVRO_TRY(apply_top());
    return Ok{};
  }

  Result<void, FieldError> apply_top() {
    const FormulaOp op = ops_.back();
    ops_.pop_back();
    const double right = values_.back();
    values_.pop_back();
    double& left = values_.back();
    double arithmetic = 0;
    switch (op) {
      case FormulaOp::Add: arithmetic = left + right; break;
      case FormulaOp::Subtract: arithmetic = left - right; break;
      case FormulaOp::Multiply: arithmetic = left * right; break;
      case FormulaOp::Divide:
        if (right == 0) return fail(FieldErrorKind::FormulaDivideByZero);
        arithmetic = left / right;
        break;
      case FormulaOp::Power: arithmetic = std::pow(left, right); break;
      // Comparisons give 1 or 0 and cannot leave the finite range.
      case FormulaOp::LessEqual: left = left <= right ? 1 : 0; return Ok{};
      case FormulaOp::GreaterEqual: left = left >= right ? 1 : 0; return Ok{};
      case FormulaOp::NotEqual: left = left != right ? 1 : 0; return Ok{};
      case FormulaOp::Equal: left = left == right ? 1 : 0; return Ok{};
      case FormulaOp::Less: left = left < right ? 1 : 0; return Ok{};
      case FormulaOp::Greater: left = left > right ? 1 : 0; return Ok{};
      case FormulaOp::Open:
      case FormulaOp::Negate: return Ok{};  // never binary; the callers stop before them
    }
    TAVRO_ASSIGN_OR_RETURN(left, check_formula_finite(arithmetic));
    return Ok{};
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t tokens_ = 0;
  size_t depth_ = 0;
  std::vector<double> values_;
  std::vector<FormulaOp> ops_;
  std::vector<bool> level_compared_;  // per open level: its comparison has been read
};

}  // namespace

Result<std::string, FieldError> build_formula_text(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (const std::string_view argument : arguments) {
    if (!text.empty()) text.push_back(' ');
    if (text.size() + argument.size() > kMaxFormulaBytes) return fail(FieldErrorKind::FormulaLength);
    text.append(argument);
  }
  if (text.size() > kMaxFormulaBytes) return fail(FieldErrorKind::FormulaLength);
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return fail(FieldErrorKind::FormulaNonAscii);
  return text;
}

Result<double, FieldError> evaluate_formula_value(std::string_view formula) { return FormulaParser(formula).run(); }

std::string format_formula_result(double value) {
  if (value == 0) return "0";
  char buf[400];
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (std::trunc(value) == value && std::fabs(value) <= kTwoTo63) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  double rounded = value;
  std::from_chars(buf, r.ptr, rounded);
  return format_double_shortest(rounded);
}

Result<std::string, FieldError> evaluate_formula(std::string_view formula) {
  TAVRO_ASSIGN_OR_RETURN(const double value, evaluate_formula_value(formula));
  return format_formula_result(value);
}

}  // namespace tavro::document
