// The features every shaping call of the text primitives passes to the engine.
#ifndef TAVRO_TEXT_FONT_DETAIL_SHAPING_FEATURES_H_
#define TAVRO_TEXT_FONT_DETAIL_SHAPING_FEATURES_H_

#include <hb.h>

namespace tavro::text::detail {

// Pair kerning is what a run asks for with w:kern; the model does not read it, and a
// run without it is set unkerned, so the engine's default kerning is turned off.
// Every other feature keeps its default (ligatures, marks, contextual forms).
inline constexpr hb_feature_t kNoKerning = {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START,
                                            HB_FEATURE_GLOBAL_END};

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_FONT_DETAIL_SHAPING_FEATURES_H_
