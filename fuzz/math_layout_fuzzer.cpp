// Reads bytes as one equation (m:oMath or m:oMathPara, m bound to its namespace) and
// lays it out in a paragraph line twice, with and without math settings: layout either
// fails with a text layout error or gives items of finite size, and never crashes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/math/paragraph_math.h"
#include "oxml/math/office_math.h"
#include "oxml/math/math_preservation.h"
#include "text/font/builtin_fonts.h"

namespace math_layout_fuzzer {

void check_items(const std::vector<tavro::text::RichTextItem>& items) {
  for (const tavro::text::RichTextItem& item : items) {
    const auto* d = std::get_if<tavro::text::rich_item::InlineDrawing>(&item);
    if (d == nullptr) continue;
    if (!std::isfinite(d->width) || !std::isfinite(d->height) || !d->baseline || !std::isfinite(*d->baseline)) {
      std::abort();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  static text::FontContext fonts(text::load_builtin_fonts());
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const oxml::MathBindings bindings{{"m", std::string(oxml::kMathNamespace)}};
  std::optional<oxml::OfficeMathContent> content = oxml::read_office_math_content(raw, bindings);
  if (!content) return 0;
  const std::vector<oxml::ParagraphEquation> equations{{0, 0, std::move(*content)}, {1, 0, {}}};
  oxml::CT_MathPr settings;
  settings.int_lim = oxml::MathLimitLocation::UnderOver;
  settings.l_margin = 1440;
  settings.inter_sp = 200;
  const oxml::CT_MathPr* const choices[] = {nullptr, &settings};
  for (const oxml::CT_MathPr* s : choices) {
    std::vector<text::RichTextItem> items;
    std::vector<std::string> diagnostics;
    std::size_t cursor = 0;
    const layout::MathRequest request{11.0, 300.0, text::Color{}, &fonts, s};
    auto first = layout::lay_out_paragraph_math(equations, cursor, {1, 0, 0}, items, request, diagnostics);
    if (first) {
      if (cursor != 1) std::abort();  // the equation at boundary 0 only
      (void)layout::lay_out_paragraph_math(equations, cursor, layout::kAfterLastRun, items, request, diagnostics);
    }
    check_items(items);
  }
  return 0;
}

}  // namespace math_layout_fuzzer
