// Tested by tests/cpp/layout/math/paragraph_math_test.cpp.
//
// Equations are taken in document order (by run boundary, then raw child), so the
// selection is a single forward cursor. The model is only copied when the settings
// fill in limit locations; otherwise the paragraph's own content is laid out as it is.
#include "layout/math/paragraph_math.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/str_cat.h"
#include "layout/paragraph/detail/units.h"
#include "layout/math/math_box.h"
#include "layout/math/math_expressions.h"
#include "oxml/math/unrenderable_math.h"

namespace tavro::layout {

namespace {

using document::TextLayoutError;
using oxml::CT_MathPr;
using oxml::CT_OMath;
using oxml::CT_OMathPara;
using oxml::MathElement;

constexpr double kDefaultMathSize = 11.0;
// A fraction of the font size, so the gap grows with the text: at 11 points, neighbouring elements
// stand 1.177 points apart, inline and display alike.
constexpr double kEquationGapScale = 0.107;
constexpr double kDefaultPreSpace = 8.36;  // points above display math without settings

// Only an absent value takes the fallback. A stored 0 stays 0, so a document can set spacing to
// nothing; 720 twips give 36 points.
double twips_or(const std::optional<std::uint32_t>& v, double fallback) {
  return v ? static_cast<double>(*v) / detail::kTwipsPerPoint : fallback;
}

// The match is by substring, so a longer string that holds one of the signs counts too. Office
// Math draws an n-ary operator with no character given as an integral, hence the empty case.
bool is_integral(std::string_view c) {
  if (c.empty()) return true;
  for (const std::string_view sign : {"\u222B", "\u222C", "\u222D", "\u222E"}) {
    if (c.find(sign) != std::string_view::npos) return true;
  }
  return false;
}

// Equations of an earlier boundary are taken whatever the mode, which picks up those that previous
// calls left behind. With boundary 3, mode 1 and limit 2, the equation at (3, 1) is taken and the
// one at (3, 2) waits for a later position.
bool takes(const oxml::ParagraphEquation& e, const MathPosition& p) {
  if (e.run_index < p.run_boundary) return true;
  if (e.run_index != p.run_boundary) return false;
  return p.mode == 2 || (p.mode == 1 && e.fragment_index < p.limit);
}

// Lays each equation out on its own, joins the boxes, then wraps the result in an outer box that
// carries the margins, the justification and the space above and below. The outer box is at least
// as wide as the line, so the horizontal position is fixed here and not by the caller.
Result<MathBox, TextLayoutError> lay_out_display(const CT_OMathPara& para, const MathContext& context,
                                                 const std::string& location, double s, double width,
                                                 const CT_MathPr* settings) {
  std::vector<MathBox> boxes;
  for (std::size_t j = 0; j < para.equations.size(); ++j) {
    TAVRO_ASSIGN_OR_RETURN(MathBox b,
                           lay_out_math_expressions(para.equations[j].expressions, context,
                                                    str_cat({location, "/equation/", std::to_string(j)}), s,
                                                    kEquationGapScale * s));
    boxes.push_back(std::move(b));
  }
  // Read before the move on the next statement, after which the vector's contents can no longer be
  // relied on.
  const bool any = !boxes.empty();
  MathBox joined = join_math_boxes(std::move(boxes), settings != nullptr ? twips_or(settings->inter_sp, 0) : 0);
  const double lm = settings != nullptr ? twips_or(settings->l_margin, 0) : 0;
  const double rm = settings != nullptr ? twips_or(settings->r_margin, 0) : 0;
  const double intra = settings != nullptr ? twips_or(settings->intra_sp, 0) : 0;
  const double post = settings != nullptr ? twips_or(settings->post_sp, 0) : 0;
  // The default space above applies both without settings and with settings that leave it out; the
  // other distances fall back to 0.
  const double pre = settings != nullptr ? twips_or(settings->pre_sp, kDefaultPreSpace) : kDefaultPreSpace;
  // Clamped at 0 because margins wider than the line would otherwise give a negative width.
  const double available = std::max(width - lm - rm, 0.0);
  const double w = joined.width;
  std::optional<oxml::MathJustification> jc = para.properties.justification;
  // The paragraph's own justification wins; the document default only fills a gap.
  if (!jc && settings != nullptr) jc = settings->def_jc;
  // Centred unless the justification is left or right. With width 468, margins of 36 and a 100
  // point equation, 396 is available and x is 36 + 148 = 184. An equation wider than the space
  // starts at the left margin and runs over on the right.
  double x = lm + std::max((available - w) / 2, 0.0);
  if (jc == oxml::MathJustification::Left) {
    x = lm + intra;
  } else if (jc == oxml::MathJustification::Right) {
    // With the same numbers and an intra spacing of 10, x is 36 + 396 - 100 - 10 = 322.
    x = lm + std::max(available - w - intra, 0.0);
  }
  MathBox out;
  out.width = std::max(width, w);
  // The space above counts as ascent, so the baseline moves down by the same amount as the
  // equation placed at that offset below.
  out.ascent = pre + joined.ascent;
  out.descent = joined.descent + post;
  // With no equations nothing is placed, and the box keeps only its width and spacing.
  if (any) place_math_box(out, std::move(joined), x, pre);
  return out;
}

}  // namespace

Result<void, TextLayoutError> lay_out_paragraph_math(std::span<const oxml::ParagraphEquation> equations,
                                                     std::size_t& cursor, MathPosition position,
                                                     std::vector<text::RichTextItem>& items,
                                                     const MathRequest& request,
                                                     std::vector<std::string>& diagnostics) {
  // Leaves before the font context is dereferenced, so a call with nothing to emit does no work
  // beyond this test.
  if (cursor >= equations.size() || !takes(equations[cursor], position)) return Ok();
  // Infinity would pass the comparison with 0, so finiteness is tested as well.
  const double s =
      std::isfinite(request.font_size) && request.font_size > 0 ? request.font_size : kDefaultMathSize;
  const CT_MathPr* settings = request.settings;
  std::string family;
  if (settings != nullptr && settings->math_font) family = *settings->math_font;
  const MathContext context{*request.fonts, family, request.color, diagnostics};
  // The cursor advances only at the end of a full pass, so an error return inside the body leaves
  // it on the failing equation, while items already appended for earlier ones stay.
  for (; cursor < equations.size() && takes(equations[cursor], position); ++cursor) {
    const oxml::ParagraphEquation& equation = equations[cursor];
    const std::string location = str_cat({"paragraph/run-boundary/", std::to_string(equation.run_index),
                                          "/raw-child/", std::to_string(equation.fragment_index)});
    // The copy the settings complete; without settings the content is laid out as read.
    std::optional<oxml::OfficeMathContent> completed;
    if (settings != nullptr) {
      // The equations are read-only here and the resolver writes in place, so it needs a copy of
      // its own. This must happen before layout, which reads the completed content.
      completed = equation.content;
      if (auto* inline_math = std::get_if<CT_OMath>(&*completed)) {
        resolve_nary_limit_locations(inline_math->expressions, *settings);
      } else {
        for (CT_OMath& m : std::get<CT_OMathPara>(*completed).equations) {
          resolve_nary_limit_locations(m.expressions, *settings);
        }
      }
    }
    const oxml::OfficeMathContent& content = completed ? *completed : equation.content;
    // Reported ahead of layout, so the message is kept even when layout then fails.
    if (oxml::office_math_has_unrenderable_preservation(equation.content)) {
      diagnostics.push_back(str_cat({"OfficeMath content at ", location, " was preserved but could not be rendered"}));
    }
    const bool display = std::holds_alternative<CT_OMathPara>(content);
    MathBox box;
    if (display) {
      TAVRO_ASSIGN_OR_RETURN(box, lay_out_display(std::get<CT_OMathPara>(content), context, location, s,
                                                  request.available_width, settings));
    } else {
      TAVRO_ASSIGN_OR_RETURN(box, lay_out_math_expressions(std::get<CT_OMath>(content).expressions, context,
                                                           location, s, kEquationGapScale * s));
    }
    // No break is added at the start of the paragraph or after an existing one. Two display
    // equations in a row therefore share the single break that the first one left behind it.
    if (display && !items.empty() && !std::holds_alternative<text::rich_item::LineBreak>(items.back())) {
      items.push_back(text::rich_item::LineBreak{});
    }
    text::rich_item::InlineDrawing drawing;
    drawing.baseline = box.ascent;
    drawing.width = box.width;
    drawing.height = box.ascent + box.descent;
    // A box without children still yields a drawing, so its width and height keep their place on
    // the line.
    if (!box.content.children.empty()) drawing.items.push_back(std::move(box.content));
    items.push_back(std::move(drawing));
    if (display) items.push_back(text::rich_item::LineBreak{});
  }
  return Ok();
}

void resolve_nary_limit_locations(std::vector<MathElement>& elements, const CT_MathPr& settings) {
  // The stack holds pointers into the model. They stay valid because the walk only assigns limit
  // locations and never adds or removes elements in a list.
  std::vector<std::vector<MathElement>*> stack{&elements};
  auto push = [&stack](oxml::MathArgument& a) { stack.push_back(&a.expressions); };
  while (!stack.empty()) {
    std::vector<MathElement>* list = stack.back();
    stack.pop_back();
    for (MathElement& e : *list) {
      // Node types without a branch here are passed over. A new construct with argument lists
      // needs its own branch, or the n-ary operators nested in it keep their unset locations.
      std::visit(
          [&](auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, oxml::MathFraction>) {
              push(node.numerator);
              push(node.denominator);
            } else if constexpr (std::is_same_v<T, oxml::MathScript>) {
              push(node.base);
              push(node.script);
            } else if constexpr (std::is_same_v<T, oxml::MathSubSuperscript>) {
              push(node.base);
              push(node.subscript);
              push(node.superscript);
            } else if constexpr (std::is_same_v<T, oxml::MathRadical>) {
              push(node.degree);
              push(node.base);
            } else if constexpr (std::is_same_v<T, oxml::MathMatrix>) {
              for (oxml::MathMatrixRow& row : node.rows) {
                for (oxml::MathArgument& cell : row.cells) push(cell);
              }
            } else if constexpr (std::is_same_v<T, oxml::MathLimit>) {
              push(node.base);
              push(node.limit);
            } else if constexpr (std::is_same_v<T, oxml::MathNary>) {
              // A location given by the operator itself is kept; its arguments are walked either
              // way, since they can hold further operators.
              if (!node.limit_location) {
                node.limit_location = is_integral(node.character) ? settings.int_lim : settings.nary_lim;
              }
              push(node.base);
              push(node.subscript);
              push(node.superscript);
            } else if constexpr (std::is_same_v<T, oxml::MathDelimiter>) {
              for (oxml::MathArgument& a : node.arguments) push(a);
            } else if constexpr (std::is_same_v<T, oxml::MathAccent>) {
              push(node.base);
            }
          },
          e.node);
    }
  }
}

}  // namespace tavro::layout
