// The room the styles reader reserves for the styles of a part. Internal to
// src/oxml/styles; tested by tests/cpp/oxml/styles/styles_test.cpp.
#ifndef TAVRO_OXML_STYLES_DETAIL_STYLE_COUNT_H_
#define TAVRO_OXML_STYLES_DETAIL_STYLE_COUNT_H_

#include <cstddef>
#include <string_view>

namespace tavro::oxml::detail {

// Bounds the room reserved for styles, so that a part of mostly "<w:style" in comments
// reserves no more than a large real style set needs.
inline constexpr size_t kMaxReservedStyles = 4096;

// The count of "<w:style" in `bytes`, at most kMaxReservedStyles: near the count of
// styles for parts that use the usual prefix; merely a reservation either way. Linear in
// the bytes, and stops at the bound.
size_t estimated_style_count(std::string_view bytes);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_STYLES_DETAIL_STYLE_COUNT_H_
