// Text forms of numbers shared by writers and messages.
// Tested by tests/cpp/core/number_format_test.cpp.
#ifndef TAVRO_CORE_NUMBER_FORMAT_H_
#define TAVRO_CORE_NUMBER_FORMAT_H_

#include <string>

namespace tavro {

// The shortest decimal text that reads back as the same double, written positionally
// without an exponent: 1.5 -> "1.5", 2.0 -> "2", -0.0 -> "-0", 1e21 -> "1" and 21
// zeros, 1e-7 -> "0.0000001". Non-finite values give "NaN", "inf" and "-inf";
// callers with other spellings handle them first.
std::string format_double_shortest(double value);

}  // namespace tavro

#endif  // TAVRO_CORE_NUMBER_FORMAT_H_
