// BaseDirection: the direction code of a paragraph and of a run's embedding.
#ifndef TAVRO_TEXT_BASE_DIRECTION_H_
#define TAVRO_TEXT_BASE_DIRECTION_H_

#include <cstdint>

namespace tavro::text {

// The codes are stored in laid-out records and restart keys; keep the values.
enum class BaseDirection : std::uint8_t {
  Auto = 0,         // paragraph: the first strong character decides; run: no embedding
  LeftToRight = 1,  // paragraph level 0
  RightToLeft = 2,  // paragraph level 1
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_BASE_DIRECTION_H_
