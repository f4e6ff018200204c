// Test helpers of the theme tests: a small valid theme part and text substitution.
#ifndef TAVRO_TESTS_DRAWING_THEME_TEST_UTIL_H_
#define TAVRO_TESTS_DRAWING_THEME_TEST_UTIL_H_

#include <string>
#include <string_view>

namespace tavro::drawing::testing {

// A complete theme part with every required element once, each in the smallest form
// the reader accepts, and one entry in each style list.
extern const std::string_view kMinimalTheme;

// `text` with the first occurrence of `from` replaced by `to`; an absent `from` is a
// fault of the test and aborts it.
std::string replaced(std::string_view text, std::string_view from, std::string_view to);

}  // namespace tavro::drawing::testing

#endif  // TAVRO_TESTS_DRAWING_THEME_TEST_UTIL_H_
