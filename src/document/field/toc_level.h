// The outline levels that TOC and TC switches name: single levels ("2") and ranges
// ("1-3"), each level from 1 to 9.
// Tested by tests/cpp/document/field/toc_switches_test.cpp.
//
//   parse_toc_level_range(" 2 - 4 ", "TOC heading") == TocLevelRange{2, 4}
//   parse_toc_level("10", "TC") fails with "TC level must be from 1 through 9"
#ifndef TAVRO_DOCUMENT_FIELD_TOC_LEVEL_H_
#define TAVRO_DOCUMENT_FIELD_TOC_LEVEL_H_

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "document/field/field_error.h"

namespace tavro::document {

inline constexpr uint8_t kMinTocLevel = 1;
inline constexpr uint8_t kMaxTocLevel = 9;

// Levels `first` to `last`, both included; first is never above last.
struct TocLevelRange {
  uint8_t first = kMinTocLevel;
  uint8_t last = kMaxTocLevel;

  friend bool operator==(const TocLevelRange&, const TocLevelRange&) = default;
};

// The text trimmed of White_Space, an optional single '+', then ASCII digits (leading
// zeros allowed) valued 1 to 9. Anything else fails with TocLevel carrying `label`.
[[nodiscard]] Result<uint8_t, FieldError> parse_toc_level(std::string_view text, std::string_view label);

// One level n (the range n-n), or two levels split at the first '-', each read by
// parse_toc_level. Fails with its errors, or with TocLevelRangeOrder carrying `label`
// when the first level is above the last.
[[nodiscard]] Result<TocLevelRange, FieldError> parse_toc_level_range(std::string_view text, std::string_view label);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_TOC_LEVEL_H_
