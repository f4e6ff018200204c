// The value grammars of DrawingML attributes: decimal integers of fixed widths,
// booleans and token lists. Tested through the readers (tests/cpp/drawing/fill_test.cpp,
// line_test.cpp, effect_list_test.cpp, shape_properties_test.cpp).
#ifndef TAVRO_DRAWING_DETAIL_VALUES_H_
#define TAVRO_DRAWING_DETAIL_VALUES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavro::drawing::detail {

// An optional single "+" or "-", then digits only, within the width.
std::optional<int32_t> parse_decimal_int32(std::string_view text);
std::optional<int64_t> parse_decimal_int64(std::string_view text);
// An optional "+", then digits only; no "-".
std::optional<uint32_t> parse_decimal_uint32(std::string_view text);
// "true" and "1" are true, "false" and "0" false; nothing else.
std::optional<bool> parse_xsd_boolean(std::string_view text);

// The index of `text` in `tokens` (exact bytes), or nothing.
std::optional<size_t> token_index(std::span<const std::string_view> tokens, std::string_view text);

// "1" or "0".
inline std::string_view boolean_text(bool b) { return b ? "1" : "0"; }

// ST_RectAlignment, in the order of RectAlignment; a tile's algn takes the same tokens.
inline constexpr std::array<std::string_view, 9> kRectAlignmentTokens = {"tl", "t",  "tr", "l", "ctr",
                                                                         "r",  "bl", "b",  "br"};
// ST_PathShadeType, in the order of PathShadeType; the reader and writer share it.
inline constexpr std::array<std::string_view, 3> kPathShadeTokens = {"shape", "circle", "rect"};

}  // namespace tavro::drawing::detail

#endif  // TAVRO_DRAWING_DETAIL_VALUES_H_
