// Tested by tests/cpp/drawing/guide_test.cpp.
#include "drawing/guide.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "core/str_cat.h"
#include "drawing/detail/geometry_reading.h"
#include "drawing/reader_conventions.h"

namespace tavro::drawing {
namespace {

// The index of a token is the number of its GuideOperation, so the order must match both the enum
// and kGuideArity: index 4 is "abs", Abs and one operand. parse_guide_formula casts the index it
// finds here to the enum.
constexpr std::array<std::string_view, kGuideOperationCount> kTokens = {
    "*/", "+-", "+/", "?:", "abs", "at2", "cat2", "cos", "max", "min", "mod", "pin", "sat2", "sin", "sqrt", "tan",
    "val",
};

// Only these five characters separate the tokens of a formula; any other byte, a vertical tab for
// example, becomes part of a token.
constexpr bool is_formula_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// 60000ths of a degree to radians.
constexpr double kRadiansPerUnit = std::numbers::pi / (180.0 * 60000.0);

}  // namespace

// The index is not checked, so `op` must be one of the enumerators.
std::string_view guide_operation_token(GuideOperation op) { return kTokens[static_cast<size_t>(op)]; }

// Tries the whole text as a number and falls back to a name, so "3cd4", where only the "3" parses,
// is a name.
Result<GeometryValue, GeometryError> parse_geometry_value(std::string_view text) {
  if (text.empty()) return Err(GeometryError::empty_guide_operand());
  std::string_view number = text;
  // from_chars takes a leading "-" but not "+".
  if (number.size() > 1 && number[0] == '+' && number[1] != '-' && number[1] != '+') number.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // An out-of-range number goes on to the next test, since from_chars still moves `end` past all
  // of it. A name keeps the text as written, sign included: "+x" stays "+x".
  if (end != number.data() + number.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
    return GeometryValue(GeometryGuideName{std::string(text)});
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way: an exponent that underflows is zero, one that overflows
    // is no finite value.
    const size_t e = number.find_first_of("eE");
    // "1e-400" becomes 0 and "-1e-400" becomes -0.0, while "1e400" is an error.
    if (e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-')
      return GeometryValue(GeometryLiteral{number[0] == '-' ? -0.0 : 0.0});
    return Err(GeometryError::non_finite_value(std::string(text)));
  }
  // from_chars reads "inf" and "nan" without an error, so they have to be caught here.
  if (!std::isfinite(value)) return Err(GeometryError::non_finite_value(std::string(text)));
  return GeometryValue(GeometryLiteral{value});
}

Result<GuideFormula, GeometryError> parse_guide_formula(const xml::Event& tag) {
  GuideFormula g;
  TAVRO_ASSIGN_OR_RETURN(g.name, detail::required_geometry_attribute(tag, "name"));
  TAVRO_ASSIGN_OR_RETURN(std::string fmla, detail::required_geometry_attribute(tag, "fmla"));
  std::vector<std::string_view> tokens;
  std::string_view rest = fmla;
  while (!rest.empty()) {
    size_t i = 0;
    while (i < rest.size() && is_formula_space(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !is_formula_space(rest[j])) ++j;
    // Trailing whitespace leaves i equal to j and adds no token. The tokens are views into `fmla`,
    // which must stay unchanged while they are in use.
    if (j > i) tokens.push_back(rest.substr(i, j - i));
    rest.remove_prefix(j);
  }
  if (tokens.empty()) return Err(GeometryError::empty_guide_formula());
  size_t op = kGuideOperationCount;
  for (size_t i = 0; i < kGuideOperationCount; ++i)
    if (kTokens[i] == tokens[0]) op = i;
  if (op == kGuideOperationCount) return Err(GeometryError::unknown_guide_operation(std::string(tokens[0])));
  g.operation = static_cast<GuideOperation>(op);
  for (size_t i = 1; i < tokens.size(); ++i) {
    TAVRO_ASSIGN_OR_RETURN(GeometryValue v, parse_geometry_value(tokens[i]));
    g.arguments.push_back(std::move(v));
  }
  // Checked after the operands are parsed, so a bad operand is reported before a wrong count. "+-
  // 1 2" fails here with 2 operands instead of 3.
  if (g.arguments.size() != kGuideArity[op])
    return Err(GeometryError::guide_arity(std::string(kTokens[op]), kGuideArity[op],
                                          static_cast<uint32_t>(g.arguments.size())));
  return g;
}

Result<GuideList, GeometryError> read_guide_list(xml::Reader& reader, std::string_view local) {
  GuideList list;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_geometry_child(reader, local));
    if (ev.is_end()) return list;
    if (xml::local_name(ev.name) == "gd") {
      TAVRO_ASSIGN_OR_RETURN(GuideFormula g, parse_guide_formula(ev));
      std::vector<RetainedChild> children;
      // An empty tag has no content to read, but its empty list is still pushed below, which keeps
      // guide_retained at the same index as guides.
      if (ev.is_start()) {
        TAVRO_ASSIGN_OR_RETURN(children, detail::read_geometry_retained_children(reader, "gd"));
      }
      list.guides.push_back(std::move(g));
      list.guide_retained.push_back(std::move(children));
      continue;
    }
    // The position is the number of guides read so far: a child between the second and third guide
    // gets 2.
    TAVRO_TRY(detail::retain_geometry_child(reader, ev, list.retained, static_cast<uint32_t>(list.guides.size())));
  }
}

Result<void, GeometryError> evaluate_guide_list(const GuideList& list, GuideValues& values) {
  for (const GuideFormula& g : list.guides) {
    const auto fail = [&] { return Err(GeometryError::non_finite_value(g.name)); };
    // Operands that a formula lacks stay 0, and any beyond the third are ignored.
    std::array<double, 3> a{};
    for (size_t i = 0; i < g.arguments.size() && i < a.size(); ++i) {
      if (const auto* lit = std::get_if<GeometryLiteral>(&g.arguments[i])) {
        a[i] = lit->value;
        continue;
      }
      // Only the caller's values and earlier guides are found, so a reference to a later guide
      // fails.
      const auto found = values.find(std::get<GeometryGuideName>(g.arguments[i]).name);
      if (found == values.end()) return fail();
      a[i] = found->second;
    }
    const auto [x, y, z] = a;
    double r = 0;
    switch (g.operation) {
      case GuideOperation::MulDiv:
        if (z == 0) return fail();
        // The product comes first and can overflow even when the quotient would fit; the check
        // after the switch then rejects it.
        r = x * y / z;
        break;
      case GuideOperation::AddSub: r = x + y - z; break;
      case GuideOperation::AddDiv:
        if (z == 0) return fail();
        r = (x + y) / z;
        break;
      case GuideOperation::IfElse: r = x > 0 ? y : z; break;
      case GuideOperation::Abs: r = std::fabs(x); break;
      // The second operand is the ordinate: x = 1 and y = 1 give 45 degrees, about 2700000 units.
      case GuideOperation::At2: r = std::atan2(y, x) / kRadiansPerUnit; break;
      // Scales x by the cosine of the angle of the point (y, z): 10, 3, 4 gives about 6, and Sat2
      // gives about 8.
      case GuideOperation::Cat2: r = x * std::cos(std::atan2(z, y)); break;
      case GuideOperation::Cos: r = x * std::cos(y * kRadiansPerUnit); break;
      case GuideOperation::Max: r = std::fmax(x, y); break;
      case GuideOperation::Min: r = std::fmin(x, y); break;
      case GuideOperation::Mod: r = std::sqrt(x * x + y * y + z * z); break;
      // Limits y to the range x to z, testing the lower bound first: 0, 7, 5 gives 5.
      case GuideOperation::Pin: r = y < x ? x : (y > z ? z : y); break;
      case GuideOperation::Sat2: r = x * std::sin(std::atan2(z, y)); break;
      case GuideOperation::Sin: r = x * std::sin(y * kRadiansPerUnit); break;
      case GuideOperation::Sqrt:
        if (x < 0) return fail();
        r = std::sqrt(x);
        break;
      case GuideOperation::Tan: r = x * std::tan(y * kRadiansPerUnit); break;
      case GuideOperation::Val: r = x; break;
    }
    if (!std::isfinite(r)) return fail();
    // Also replaces a value the caller supplied: a guide named "w" changes w for the guides after
    // it.
    values.insert_or_assign(g.name, r);
  }
  return Ok{};
}

}  // namespace tavro::drawing
