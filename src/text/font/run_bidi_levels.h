// resolve_run_bidi_levels: the per-byte bidi levels of a run from its direction and
// the level of the paragraph around it.
// Tested by tests/cpp/text/font/run_bidi_levels_test.cpp.
//
//   auto levels = resolve_run_bidi_levels("abc", BaseDirection::LeftToRight, 1);
//   // {2, 2, 2}
#ifndef TAVRO_TEXT_FONT_RUN_BIDI_LEVELS_H_
#define TAVRO_TEXT_FONT_RUN_BIDI_LEVELS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/base_direction.h"

namespace tavro::text {

// The text is analysed as its own bidi paragraph at level 1 for a RightToLeft run and
// 0 otherwise, and every level is raised by the embedding level rounded to even (down
// for a right-to-left run, up otherwise). Returns one level per byte of `text`, or
// the Layout error "run direction exceeded the Unicode bidi level limit" when a level
// would exceed 126. Paragraph separators in the text count as spaces. Linear in the
// text.
[[nodiscard]] Result<std::vector<std::uint8_t>, document::TextLayoutError>
resolve_run_bidi_levels(std::string_view text, BaseDirection direction,
                        std::uint8_t embedding_level);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_RUN_BIDI_LEVELS_H_
