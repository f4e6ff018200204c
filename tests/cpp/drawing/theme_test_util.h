// Test helpers of the theme tests: a small valid theme part, text substitution and
// the written form of style list entries.
#ifndef TAVRO_TESTS_DRAWING_THEME_TEST_UTIL_H_
#define TAVRO_TESTS_DRAWING_THEME_TEST_UTIL_H_

#include <string>
#include <string_view>

#include "drawing/effect_list.h"
#include "drawing/fill.h"
#include "drawing/line_properties.h"

namespace tavro::drawing::testing {

// A complete theme part with every required element once, each in the smallest form
// the reader accepts, and one entry in each style list.
extern const std::string_view kMinimalTheme;

// `text` with the first occurrence of `from` replaced by `to`; an absent `from` is a
// fault of the test and aborts it.
std::string replaced(std::string_view text, std::string_view from, std::string_view to);

// The XML the writers give for a style list entry, or "error: " and the error text.
std::string written(const Fill& fill);
std::string written(const LineProperties& line);
std::string written(const EffectList& effects);

}  // namespace tavro::drawing::testing

#endif  // TAVRO_TESTS_DRAWING_THEME_TEST_UTIL_H_
