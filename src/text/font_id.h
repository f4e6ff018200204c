// FontId: the id of a loaded face within one font context.
#ifndef TAVRO_TEXT_FONT_ID_H_
#define TAVRO_TEXT_FONT_ID_H_

#include <cstdint>

namespace tavro::text {

// Handed out in loading order from 0, also for loads that fail; it names a face only
// within the context that loaded it.
using FontId = std::uint32_t;

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_ID_H_
