// The value vocabulary of the OfficeMath property containers (`m:rPr`, `m:fPr`, ...,
// `m:oMathParaPr`, `m:mathPr`): the closed enumerations with their tokens, the ST_OnOff
// parser, the value a child takes when present without `m:val`, the tables of which
// children each container models and holds in schema order, and the judgement of
// whether one value can be held as a typed value without loss.
// Tested by tests/cpp/oxml/math/math_property_values_test.cpp.
//
// Kept apart from the equation model so that the settings part can use the same
// values for `m:mathPr`. Everything here is fixed data and pure functions; token
// matching is exact and case-sensitive.
//
//   parse_math_justification("centerGroup") == MathJustification::CenterGroup
//   implied_math_property_value("mPr", "rSp") == "0"
#ifndef TAVRO_OXML_MATH_MATH_PROPERTY_VALUES_H_
#define TAVRO_OXML_MATH_MATH_PROPERTY_VALUES_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavro::oxml {

enum class MathFractionType : uint8_t { Bar, Skewed, Linear, NoBar };      // m:type
enum class MathLimitLocation : uint8_t { SubSuperscript, UnderOver };     // m:limLoc
enum class MathRunStyle : uint8_t { Plain, Bold, Italic, BoldItalic };    // m:sty
enum class MathRunScript : uint8_t { Roman, Script, Fraktur, DoubleStruck, SansSerif, Monospace };  // m:scr
enum class MathBaseJustification : uint8_t { Top, Center, Bottom };       // m:baseJc
enum class MathJustification : uint8_t { Left, Center, Right, CenterGroup };  // m:jc, m:defJc

// ST_OnOff: "1", "on", "true" give true; "0", "off", "false" give false; else nothing.
// The common parse_on_off_token, under the name the math readers use.
std::optional<bool> parse_on_off(std::string_view token);
// "1" or "0", as the writers put on/off values.
std::string_view on_off_token(bool value);

std::optional<MathFractionType> parse_fraction_type(std::string_view token);
std::optional<MathLimitLocation> parse_math_limit_location(std::string_view token);
std::optional<MathRunStyle> parse_math_style(std::string_view token);
std::optional<MathRunScript> parse_math_script(std::string_view token);
std::optional<MathBaseJustification> parse_math_base_justification(std::string_view token);
std::optional<MathJustification> parse_math_justification(std::string_view token);

std::string_view math_token(MathFractionType v);
std::string_view math_token(MathLimitLocation v);
std::string_view math_token(MathRunStyle v);
std::string_view math_token(MathRunScript v);
std::string_view math_token(MathBaseJustification v);
std::string_view math_token(MathJustification v);

// The value of (container, child) present without its value attribute, or nothing.
std::optional<std::string_view> implied_math_property_value(std::string_view container, std::string_view child);

// The local name of the attribute that carries the value: alnAt for brk in rPr, else val.
std::string_view math_property_value_attribute(std::string_view container, std::string_view child);

// Whether `value` (nothing: no attribute and no implied value) is one that (container,
// child) accepts as a typed value. Pairs the table does not name accept anything.
bool math_property_value_accepted(std::string_view container, std::string_view child,
                                  std::optional<std::string_view> value);

// The children of a container that the model holds as typed values, and every child
// the container may hold, in schema order; empty for an unknown container.
std::span<const std::string_view> math_property_known_children(std::string_view container);
std::span<const std::string_view> math_property_schema_children(std::string_view container);

// The number of Unicode scalar values of a UTF-8 text (bytes that are not continuation
// bytes).
size_t count_unicode_scalars(std::string_view text);

// Decimal text with an optional leading "+", at most `max`; nothing otherwise.
std::optional<uint64_t> parse_math_decimal(std::string_view text, uint64_t max);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_MATH_MATH_PROPERTY_VALUES_H_
