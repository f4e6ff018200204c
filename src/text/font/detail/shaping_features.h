// The features every shaping call of the text primitives passes to the engine.
#ifndef TAVRO_TEXT_FONT_DETAIL_SHAPING_FEATURES_H_
#define TAVRO_TEXT_FONT_DETAIL_SHAPING_FEATURES_H_

#include <hb.h>

namespace tavro::text::detail {

// Pair kerning is what a run asks for with w:kern, and only at or above the size that
// names; every other run is set unkerned, so the engine's default kerning is turned
// off unless the run's kerning flag is set. Every other feature keeps its default
// (ligatures, marks, contextual forms).
inline constexpr hb_feature_t kNoKerning = {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START,
                                            HB_FEATURE_GLOBAL_END};
inline constexpr hb_feature_t kKerning = {HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START,
                                          HB_FEATURE_GLOBAL_END};

// The one feature a shaping call passes, for a run kerned or not.
inline const hb_feature_t* kerning_feature(bool kerning) { return kerning ? &kKerning : &kNoKerning; }

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_FONT_DETAIL_SHAPING_FEATURES_H_
