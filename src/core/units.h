// Length units shared by the model and the binding: the model keeps lengths in twips
// (twentieths of a point) and Python sees them in EMU (English Metric Units), 914400 to
// the inch, so one twip is 914400 / 1440 = 635 EMU.
#ifndef TAVRO_CORE_UNITS_H_
#define TAVRO_CORE_UNITS_H_

#include <cstdint>

namespace tavro {

inline constexpr int64_t kEmuPerTwip = 635;
static_assert(kEmuPerTwip * 1440 == 914400, "an inch is 1440 twips and 914400 EMU");

}  // namespace tavro

#endif  // TAVRO_CORE_UNITS_H_
