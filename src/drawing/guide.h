// Guide formulas of DrawingML geometries: the operands (GeometryValue), one a:gd
// (GuideFormula), a list a:avLst or a:gdLst (GuideList), their readers, and the
// evaluation of a list against known values. Tested by tests/cpp/drawing/guide_test.cpp.
//
// Reading checks form only: the operation token, the operand count and that literal
// operands are finite; names are not resolved. The formula text is not kept: the
// writer (drawing/geometry_writer.h) spells it again from operation and operands.
//
//   TAVRO_ASSIGN_OR_RETURN(GuideFormula g, parse_guide_formula(ev));
#ifndef TAVRO_DRAWING_GUIDE_H_
#define TAVRO_DRAWING_GUIDE_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/retained_child.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::drawing {

// A finite number, or the name of a guide, adjust value or built-in value as written.
struct GeometryLiteral {
  double value = 0;
  friend bool operator==(const GeometryLiteral&, const GeometryLiteral&) = default;
};
struct GeometryGuideName {
  std::string name;
  friend bool operator==(const GeometryGuideName&, const GeometryGuideName&) = default;
};
using GeometryValue = std::variant<GeometryLiteral, GeometryGuideName>;

enum class GuideOperation : uint8_t {
  MulDiv, AddSub, AddDiv, IfElse, Abs, At2, Cat2, Cos, Max, Min, Mod, Pin, Sat2, Sin, Sqrt, Tan, Val,
};
inline constexpr size_t kGuideOperationCount = 17;
// The operand count of each operation, indexed by its number.
inline constexpr std::array<uint32_t, kGuideOperationCount> kGuideArity = {3, 3, 3, 3, 1, 2, 3, 2, 2,
                                                                           2, 3, 3, 3, 2, 1, 2, 1};

// "*/", "+-", "+/", "?:", "abs", ... "val".
std::string_view guide_operation_token(GuideOperation op);

struct GuideFormula {
  std::string name;  // as read; may be empty or repeat
  GuideOperation operation = GuideOperation::Val;
  std::vector<GeometryValue> arguments;  // exactly kGuideArity of the operation
  friend bool operator==(const GuideFormula&, const GuideFormula&) = default;
};

struct GuideList {
  std::vector<GuideFormula> guides;
  std::vector<std::vector<RetainedChild>> guide_retained;  // one list per guide: its children, position 0
  std::vector<RetainedChild> retained;                     // other children; position = guides before
  friend bool operator==(const GuideList&, const GuideList&) = default;
};

// A number (optional sign, digits, fraction, exponent; the infinity and not-a-number
// spellings parse too) or else a name.
// Errors: EmptyGuideOperand for an empty text; NonFiniteValue (text as written) for a
// number that is not finite or overflows.
[[nodiscard]] Result<GeometryValue, GeometryError> parse_geometry_value(std::string_view text);

// `name` and `fmla` of an a:gd tag.
// Errors: MissingAttribute gd/name, gd/fmla; EmptyGuideFormula; UnknownGuideOperation
// (token as written, case-sensitive); an operand's error; GuideArity.
[[nodiscard]] Result<GuideFormula, GeometryError> parse_guide_formula(const xml::Event& tag);

// The content of a list whose start tag (local name `local`, "avLst" or "gdLst") the
// reader has just returned, up to its end tag.
// Errors: those of parse_guide_formula; Xml "missing closing a:{local}" or the reader's
// error text.
[[nodiscard]] Result<GuideList, GeometryError> read_guide_list(xml::Reader& reader, std::string_view local);

// Named values in and out of evaluation: the shape's built-in values (w, h, ...) and
// adjust values first, then every guide as it is computed.
using GuideValues = std::map<std::string, double, std::less<>>;

// Evaluates the guides in order, each seeing the values before it, and stores each
// result under its name (a later guide of the same name replaces it). Angles are in
// 60000ths of a degree, as in the file. Bounded by the list: no recursion, no loop.
// Errors: NonFiniteValue with the guide name for an operand name that is not known, a
// division by zero, the square root of a negative number, or any result that is not
// finite (overflow). The values computed before the failing guide stay in `values`.
[[nodiscard]] Result<void, GeometryError> evaluate_guide_list(const GuideList& list, GuideValues& values);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_GUIDE_H_
