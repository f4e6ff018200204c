// Tested by tests/cpp/text/font/run_bidi_levels_test.cpp.
#include "text/font/run_bidi_levels.h"

#include <cassert>

#include "text/detail/bidi_text.h"
#include "text/shaped_run.h"

namespace tavro::text {

namespace {

// Resolves bidi levels for a run as if it stood alone, then lifts them into the surrounding
// embedding. The lowest possible level is tested first, the text is analysed, and each byte's
// level is raised and tested again. Failures, including that of the analysis, return the one error
// built here.
document::TextLayoutError level_limit_error() {
  return {document::TextLayoutErrorKind::Layout,
          "run direction exceeded the Unicode bidi level limit"};
}

}  // namespace

Result<std::vector<std::uint8_t>, document::TextLayoutError> resolve_run_bidi_levels(
    std::string_view text, BaseDirection direction, std::uint8_t embedding_level) {
  const bool rtl = direction == BaseDirection::RightToLeft;
  const unsigned base = rtl ? (embedding_level | 1u) : ((embedding_level + 1u) & ~1u);
  // Callers pass the level of a paragraph, 0 or 1, so this holds by construction.
  assert(base <= kMaxBidiLevel && "one directional embedding fits the bidi level limit");
  if (base > kMaxBidiLevel) return Err(level_limit_error());
  auto paragraph = detail::BidiParagraph::analyse(text, static_cast<std::uint8_t>(rtl ? 1 : 0));
  if (!paragraph) return Err(level_limit_error());
  // The shift is even, so each level keeps its parity and with it its direction. For a
  // right-to-left run embedded at 2 the shift is 2, and level 1 becomes 3.
  const unsigned shift = rtl ? (embedding_level & ~1u) : ((embedding_level + 1u) & ~1u);
  std::vector<std::uint8_t> levels = paragraph->byte_levels();
  for (auto& level : levels) {
    const unsigned raised = level + shift;
    if (raised > kMaxBidiLevel) return Err(level_limit_error());
    level = static_cast<std::uint8_t>(raised);
  }
  return levels;
}

}  // namespace tavro::text
