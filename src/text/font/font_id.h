// FontId: a loaded face of one font context, numbered in loading order from 0.
#ifndef TAVRO_TEXT_FONT_FONT_ID_H_
#define TAVRO_TEXT_FONT_FONT_ID_H_

#include <cstdint>

namespace tavro::text {

// Every attempt to load a face takes the next id, also one that fails, so a failed
// load leaves a gap. An id means nothing in another context.
using FontId = uint32_t;

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_FONT_ID_H_
