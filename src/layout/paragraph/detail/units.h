// The units paragraph layout converts from: the model's twips, EMU and 240ths of a
// line, all to points.
#ifndef TAVRO_LAYOUT_PARAGRAPH_DETAIL_UNITS_H_
#define TAVRO_LAYOUT_PARAGRAPH_DETAIL_UNITS_H_

#include <optional>

#include "oxml/common/property_values.h"

namespace tavro::layout::detail {

inline constexpr double kTwipsPerPoint = 20.0;
inline constexpr double kEmuPerPoint = 12700.0;
inline constexpr double kAutoLineUnit = 240.0;  // w:line under the automatic rule

// A twips value in points; 0 when absent.
inline double points(const std::optional<oxml::Twips>& t) { return t ? t->value / kTwipsPerPoint : 0.0; }

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_PARAGRAPH_DETAIL_UNITS_H_
