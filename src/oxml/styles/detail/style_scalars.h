// The scalar children of w:style in rank order, with the field of CT_Style that each
// fills, for the styles reader and writer. Internal to src/oxml/styles.
#ifndef TAVRO_OXML_STYLES_DETAIL_STYLE_SCALARS_H_
#define TAVRO_OXML_STYLES_DETAIL_STYLE_SCALARS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oxml/styles/styles.h"

namespace tavro::oxml::detail {

// One scalar child: a string (`text`), a toggle (`toggle`) or, for w:uiPriority,
// neither (the number lives in `priority`).
struct StyleScalar {
  uint8_t rank;
  std::string_view name;  // canonical qualified name
  std::optional<std::string> CT_Style::*text;
  std::optional<bool> CT_Style::*toggle;
};

inline constexpr std::array<StyleScalar, 11> kStyleScalars = {{
    {style_rank::kName, "w:name", &CT_Style::name, nullptr},
    {style_rank::kBasedOn, "w:basedOn", &CT_Style::based_on, nullptr},
    {style_rank::kNext, "w:next", &CT_Style::next_style, nullptr},
    {style_rank::kLink, "w:link", &CT_Style::linked_style, nullptr},
    {style_rank::kAutoRedefine, "w:autoRedefine", nullptr, &CT_Style::auto_redefine},
    {style_rank::kHidden, "w:hidden", nullptr, &CT_Style::hidden},
    {style_rank::kUiPriority, "w:uiPriority", nullptr, nullptr},
    {style_rank::kSemiHidden, "w:semiHidden", nullptr, &CT_Style::semi_hidden},
    {style_rank::kUnhideWhenUsed, "w:unhideWhenUsed", nullptr, &CT_Style::unhide_when_used},
    {style_rank::kQFormat, "w:qFormat", nullptr, &CT_Style::quick_format},
    {style_rank::kLocked, "w:locked", nullptr, &CT_Style::locked},
}};

// The index into kStyleScalars of each rank, or -1: every child of a style asks.
inline constexpr std::array<int8_t, style_rank::kOther + 1> kStyleScalarByRank = [] {
  std::array<int8_t, style_rank::kOther + 1> at{};
  at.fill(-1);
  for (size_t i = 0; i < kStyleScalars.size(); ++i) at[kStyleScalars[i].rank] = static_cast<int8_t>(i);
  return at;
}();

// The entry of a scalar rank, or nullptr.
inline const StyleScalar* find_style_scalar(uint8_t rank) {
  if (rank >= kStyleScalarByRank.size() || kStyleScalarByRank[rank] < 0) return nullptr;
  return &kStyleScalars[static_cast<size_t>(kStyleScalarByRank[rank])];
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_STYLES_DETAIL_STYLE_SCALARS_H_
