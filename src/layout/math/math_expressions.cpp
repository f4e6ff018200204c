// Tested by tests/cpp/layout/math/math_expressions_test.cpp.
//
// Bottom-up layout: each construct lays out its argument lists first (in the order
// that fixes the order of diagnostics), then places their boxes. Every constant is a
// multiple of the size s of the node being laid out; script-like children are laid out
// at 0.7 s with no lower bound. The first TextLayoutError met ends the walk, and the
// boxes made so far go with the unwinding.
#include "layout/math/math_expressions.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/str_cat.h"
#include "layout/paragraph/detail/units.h"

namespace tavro::layout {

namespace {

using document::TextLayoutError;
using oxml::MathArgument;
using oxml::MathElement;
using oxml::MathElementKind;
using BoxResult = Result<MathBox, TextLayoutError>;

// Geometry of the constructs, in multiples of the size.
constexpr double kScriptScale = 0.7;
// Equal to 0.7 * 0.7, the script scale applied twice.
constexpr double kDegreeScale = 0.49;
// How far the baseline of a superscript lies above that of its base; kSubscriptDrop is the
// distance below it for a subscript. Both are used for single scripts and for pairs, so changing
// one moves both forms alike.
constexpr double kSuperscriptRise = 0.43;
constexpr double kSubscriptDrop = 0.18;
constexpr double kScriptGap = 0.06;
constexpr double kLimitOverlap = 0.29;
constexpr double kRuleWidth = 0.055;
constexpr double kBarAccentDrop = 0.115;
// Half of kRuleWidth, so the two should change together; the same holds for kFractionRuleHalf.
constexpr double kBarAccentY = 0.0275;
constexpr double kAccentDrop = 0.262;
constexpr double kFractionPadding = 0.12;
constexpr double kFractionRuleGap = 0.55;
constexpr double kFractionRuleHalf = 0.0275;
constexpr double kDenominatorRise = 0.36;
constexpr double kFractionRuleInset = 0.03;
constexpr double kRadicalClearance = 0.12;
constexpr double kRadicalBaseRise = 0.175;
constexpr double kRadicalRuleRise = 0.06;
constexpr double kDegreeShift = 0.65;
constexpr double kRadicalCompression = 0.9;
constexpr double kMatrixColumnGap = 1.06;
constexpr double kNaryWidening = 1.89;
constexpr double kNaryLowerGap = 0.3;
constexpr double kNaryUpperGap = 0.482;
constexpr double kDelimiterGrowth = 1.08;

constexpr std::string_view kRadicalSign = "\u221A";
constexpr std::string_view kSlash = "/";

// These accents are drawn as a rule as wide as the base instead of as a glyph of fixed width. The
// whole string must match, so the same character with anything added goes the glyph way.
bool is_bar_accent(std::string_view c) { return c == "\u00AF" || c == "\u0305" || c == "\u0332"; }

std::string child_path(std::string_view path, std::string_view part) { return str_cat({path, part}); }

// `upper` above `lower`, each centred, `gap` between them; the baseline is the upper's
// or the lower's.
MathBox stack_centred(MathBox upper, MathBox lower, double gap, bool upper_baseline) {
  MathBox out;
  out.width = std::max(upper.width, lower.width);
  const double height = upper.height() + gap + lower.height();
  // With an upper box of ascent 8 and descent 2, a gap of 3 and a lower box of ascent 5 and
  // descent 1, the height is 19. The upper baseline gives ascent 8 and descent 11; the lower gives
  // 10 + 3 + 5 = 18 and 1.
  out.ascent = upper_baseline ? upper.ascent : upper.height() + gap + lower.ascent;
  out.descent = height - out.ascent;
  const double ux = (out.width - upper.width) / 2;
  const double lx = (out.width - lower.width) / 2;
  const double ly = upper.height() + gap;
  place_math_box(out, std::move(upper), ux, 0);
  place_math_box(out, std::move(lower), lx, ly);
  return out;
}

// The index must be that of the alternative the element holds; std::get throws on any other.
template <std::size_t I>
const auto& node_as(const MathElement& e) {
  return std::get<I>(e.node);
}

// Walks the tree by mutual recursion: list calls element for each entry, element picks the method
// of the construct, and that method calls arg, which leads back to list for each argument. Path,
// size and depth travel as parameters, so the context is the only state the calls share.
class ExpressionWalk {
 public:
  explicit ExpressionWalk(const MathContext& context) : c_(context) {}

  BoxResult list(std::span<const MathElement> elements, std::string_view path, double s, double gap,
                 std::size_t depth) {
    // Bounds the recursion. Content that is too deep gives an empty box and a diagnostic rather
    // than an error, so the rest of the equation is still laid out.
    if (depth >= kMaxMathLayoutDepth) {
      c_.diagnostics.push_back(str_cat({"OfficeMath content at ", path, " nests more than ",
                                        std::to_string(kMaxMathLayoutDepth), " levels deep and was not drawn"}));
      return MathBox{};
    }
    std::vector<MathBox> boxes;
    boxes.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      // Paths grow by turns here and in arg, for example "/expression/0/numerator/expression/2"
      // below the starting path. The string is a local because element takes only a view of it.
      const std::string p = str_cat({path, "/expression/", std::to_string(i)});
      TAVRO_ASSIGN_OR_RETURN(MathBox b, element(elements[i], p, s, depth));
      boxes.push_back(std::move(b));
    }
    return join_math_boxes(std::move(boxes), gap);
  }

 private:
  // The one place where depth increases. The gap is 0, so the spacing given to the outermost list
  // is not repeated inside arguments.
  BoxResult arg(const MathArgument& a, std::string_view path, std::string_view part, double s, std::size_t depth) {
    return list(a.expressions, child_path(path, part), s, 0, depth + 1);
  }

  // Operators, delimiters and slashes are set upright and not bold, whatever the style of the runs
  // around them. They pass through the same text function, so they are widened and reported when
  // missing like other text.
  BoxResult glyph(std::string_view text, std::string_view path, double s) {
    return lay_out_math_text(text, c_, false, false, s, path);
  }

  // Coordinates are those of the box the line is added to. A line is therefore moved and scaled
  // with that box's content.
  text::Line rule(double x0, double y0, double x1, double y1, double width) const {
    text::Line line;
    line.from = {x0, y0};
    line.to = {x1, y1};
    line.width = width;
    line.color = c_.color;
    return line;
  }

  // The numbers given to node_as must follow the order of the alternatives in the element's
  // variant; a new kind needs both a case and the matching index.
  BoxResult element(const MathElement& e, std::string_view path, double s, std::size_t depth) {
    switch (e.kind()) {
      case MathElementKind::Run: return run(node_as<0>(e), path, s);
      case MathElementKind::Fraction: return fraction(node_as<1>(e), path, s, depth);
      case MathElementKind::Subscript: return script(node_as<2>(e), false, path, s, depth);
      case MathElementKind::Superscript: return script(node_as<3>(e), true, path, s, depth);
      case MathElementKind::SubSuperscript: return sub_superscript(node_as<4>(e), false, path, s, depth);
      case MathElementKind::PreSubSuperscript: return sub_superscript(node_as<5>(e), true, path, s, depth);
      case MathElementKind::Radical: return radical(node_as<6>(e), path, s, depth);
      case MathElementKind::Matrix: return matrix(node_as<7>(e), path, s, depth);
      case MathElementKind::LowerLimit: return limit(node_as<8>(e), false, path, s, depth);
      case MathElementKind::UpperLimit: return limit(node_as<9>(e), true, path, s, depth);
      case MathElementKind::Nary: return nary(node_as<10>(e), path, s, depth);
      case MathElementKind::Delimiter: return delimiter(node_as<11>(e), path, s, depth);
      case MathElementKind::Accent: return accent(node_as<12>(e), path, s, depth);
    }
    return MathBox{};
  }

  BoxResult run(const oxml::MathRun& r, std::string_view path, double s) {
    // A run that names no style is set in italic and not bold.
    bool bold = false;
    bool italic = true;
    if (const auto& style = r.properties.style) {
      bold = *style == oxml::MathRunStyle::Bold || *style == oxml::MathRunStyle::BoldItalic;
      italic = *style == oxml::MathRunStyle::Italic || *style == oxml::MathRunStyle::BoldItalic;
    }
    // Comes after the style because normal or literal text overrides it, clearing both bold and
    // italic.
    if (r.properties.normal.value_or(false) || r.properties.literal.value_or(false)) bold = italic = false;
    return lay_out_math_text(r.text, c_, bold, italic, s, path);
  }

  BoxResult script(const oxml::MathScript& e, bool superscript, std::string_view path, double s, std::size_t depth) {
    // The base is laid out before the script, so its diagnostics come first.
    TAVRO_ASSIGN_OR_RETURN(MathBox base, arg(e.base, path, "/base", s, depth));
    TAVRO_ASSIGN_OR_RETURN(MathBox sc, arg(e.script, path, "/script", kScriptScale * s, depth));
    return attach_math_script(std::move(base), std::move(sc), superscript, s);
  }

  BoxResult limit(const oxml::MathLimit& e, bool upper, std::string_view path, double s, std::size_t depth) {
    TAVRO_ASSIGN_OR_RETURN(MathBox b, arg(e.base, path, "/base", s, depth));
    TAVRO_ASSIGN_OR_RETURN(MathBox l, arg(e.limit, path, "/limit", kScriptScale * s, depth));
    MathBox out;
    out.width = std::max(b.width, l.width);
    const double bx = (out.width - b.width) / 2;
    const double lx = (out.width - l.width) / 2;
    // The limit's box reaches into the base's box by this much. At s = 10 that is 2.9: an upper
    // limit 7 high over a base of ascent 8 puts the base at y = 4.1 and the common baseline at
    // 12.1, which is the ascent.
    const double overlap = kLimitOverlap * s;
    if (upper) {
      out.ascent = b.ascent + l.height() - overlap;
      out.descent = b.descent;
      const double by = l.height() - overlap;
      place_math_box(out, std::move(l), lx, 0);
      place_math_box(out, std::move(b), bx, by);
    } else {
      out.ascent = b.ascent;
      // The base stays at the top, so its baseline is unchanged and only the descent grows.
      out.descent = b.descent + l.height() - overlap;
      const double ly = b.height() - overlap;
      place_math_box(out, std::move(b), bx, 0);
      place_math_box(out, std::move(l), lx, ly);
    }
    return out;
  }

  BoxResult accent(const oxml::MathAccent& e, std::string_view path, double s, std::size_t depth) {
    TAVRO_ASSIGN_OR_RETURN(MathBox b, arg(e.base, path, "/base", s, depth));
    MathBox out;
    if (is_bar_accent(e.character)) {
      out.width = b.width;
      out.ascent = b.ascent + kBarAccentDrop * s;
      out.descent = b.descent;
      // Moves the base down to make room for the rule: at s = 10 the base starts at 1.15 and the
      // rule runs at 0.275.
      place_math_box(out, std::move(b), 0, kBarAccentDrop * s);
      out.content.children.push_back(rule(0, kBarAccentY * s, out.width, kBarAccentY * s, kRuleWidth * s));
      return out;
    }
    // An accent that names no character gets the combining circumflex.
    const std::string_view ch = e.character.empty() ? oxml::kCombiningCircumflex : std::string_view(e.character);
    TAVRO_ASSIGN_OR_RETURN(MathBox a, lay_out_math_text(ch, c_, false, false, kScriptScale * s, path));
    out.width = std::max(b.width, a.width);
    out.ascent = b.ascent + kAccentDrop * s;
    out.descent = std::max(b.descent, a.descent);
    const double ax = (out.width - a.width) / 2;
    const double bx = (out.width - b.width) / 2;
    place_math_box(out, std::move(a), ax, 0);
    place_math_box(out, std::move(b), bx, kAccentDrop * s);
    return out;
  }

  BoxResult fraction(const oxml::MathFraction& e, std::string_view path, double s, std::size_t depth) {
    // Numerator and denominator keep the full size s; they are not reduced like scripts.
    TAVRO_ASSIGN_OR_RETURN(MathBox n, arg(e.numerator, path, "/numerator", s, depth));
    TAVRO_ASSIGN_OR_RETURN(MathBox d, arg(e.denominator, path, "/denominator", s, depth));
    using oxml::MathFractionType;
    // Both types are set as one row, numerator, slash, denominator, on a common baseline.
    if (e.fraction_type == MathFractionType::Skewed || e.fraction_type == MathFractionType::Linear) {
      TAVRO_ASSIGN_OR_RETURN(MathBox slash, glyph(kSlash, path, s));
      std::vector<MathBox> row;
      row.push_back(std::move(n));
      row.push_back(std::move(slash));
      row.push_back(std::move(d));
      return join_math_boxes(std::move(row), 0);
    }
    MathBox out;
    out.width = std::max(n.width, d.width) + kFractionPadding * s;
    // The ascent is also the height at which the rule lies. At s = 10 a numerator 12 high gives 12
    // + 5.5 + 0.275 = 17.775.
    out.ascent = n.height() + kFractionRuleGap * s + kFractionRuleHalf * s;
    // The denominator's box starts 0.36 s above the rule, so only the rest counts below it: a box
    // 12 high at s = 10 gives 8.4. The maximum keeps a very low denominator from giving a negative
    // descent.
    out.descent = std::max(d.height() - kDenominatorRise * s, 0.0);
    const double nx = (out.width - n.width) / 2;
    const double dx = (out.width - d.width) / 2;
    place_math_box(out, std::move(n), nx, 0);
    place_math_box(out, std::move(d), dx, out.ascent - kDenominatorRise * s);
    // Without a bar only the line is left out; positions and size stay the same.
    if (e.fraction_type != MathFractionType::NoBar) {
      const double inset = kFractionRuleInset * s;
      out.content.children.push_back(rule(inset, out.ascent, out.width - inset, out.ascent, kRuleWidth * s));
    }
    return out;
  }

  BoxResult sub_superscript(const oxml::MathSubSuperscript& e, bool pre, std::string_view path, double s,
                            std::size_t depth) {
    TAVRO_ASSIGN_OR_RETURN(MathBox b, arg(e.base, path, "/base", s, depth));
    TAVRO_ASSIGN_OR_RETURN(MathBox sub, arg(e.subscript, path, "/subscript", kScriptScale * s, depth));
    TAVRO_ASSIGN_OR_RETURN(MathBox sup, arg(e.superscript, path, "/superscript", kScriptScale * s, depth));
    MathBox out;
    // Each script is placed by its baseline, measured from that of the base. At s = 10 a base of
    // ascent 8 with a superscript of ascent 5 gives max(8, 4.3 + 5) = 9.3, so the superscript
    // starts at y = 0 and the base at 1.3.
    out.ascent = std::max(b.ascent, kSuperscriptRise * s + sup.ascent);
    out.descent = std::max(b.descent, kSubscriptDrop * s + sub.descent);
    // Both scripts start at the same x, so the wider one sets the room they take.
    const double w = std::max(sub.width, sup.width);
    out.width = b.width + kScriptGap * s + w;
    // Scripts placed in front push the base to the right: with w = 4 and s = 10 the base starts at
    // 4.6.
    const double base_x = pre ? w + kScriptGap * s : 0;
    const double scripts_x = pre ? 0 : b.width + kScriptGap * s;
    const double base_y = out.ascent - b.ascent;
    const double sup_y = out.ascent - kSuperscriptRise * s - sup.ascent;
    const double sub_y = out.ascent + kSubscriptDrop * s - sub.ascent;
    place_math_box(out, std::move(b), base_x, base_y);
    place_math_box(out, std::move(sup), scripts_x, sup_y);
    place_math_box(out, std::move(sub), scripts_x, sub_y);
    return out;
  }

  BoxResult radical(const oxml::MathRadical& e, std::string_view path, double s, std::size_t depth) {
    TAVRO_ASSIGN_OR_RETURN(MathBox b, arg(e.base, path, "/base", s, depth));
    TAVRO_ASSIGN_OR_RETURN(MathBox r, glyph(kRadicalSign, path, s));
    // Must come before the sign is placed, since stretching resets its transform. At s = 10 a base
    // 12 high asks for 12 + 1.2 + 0.55 = 13.75; a sign already that tall is left alone.
    stretch_math_box(r, b.height() + kRadicalClearance * s + kRuleWidth * s);
    // Stays at zero size when the degree is hidden, which makes the offset below 0 and skips its
    // placement.
    MathBox dg;
    if (!e.hide_degree) {
      TAVRO_ASSIGN_OR_RETURN(dg, arg(e.degree, path, "/degree", kDegreeScale * s, depth));
    }
    // The sign starts at 0.65 of the degree's width, so the two overlap: a degree 4 wide moves the
    // sign by 2.6.
    const double ox = std::max(kDegreeShift * dg.width, 0.0);
    MathBox out;
    out.ascent = std::max(r.ascent, b.ascent + kRadicalBaseRise * s);
    out.descent = std::max(r.descent, b.descent);
    // Widths are taken before the boxes are moved away, because the rule and the total width still
    // need them.
    const double rw = r.width;
    const double bw = b.width;
    const double rule_y = out.ascent - b.ascent - kRadicalRuleRise * s;
    const double r_y = out.ascent - r.ascent;
    const double b_y = out.ascent - b.ascent;
    place_math_box(out, std::move(r), ox, r_y);
    place_math_box(out, std::move(b), ox + rw, b_y);
    out.content.children.push_back(rule(ox + rw, rule_y, ox + rw + bw, rule_y, kRuleWidth * s));
    if (dg.width > 0) place_math_box(out, std::move(dg), 0, 0);
    // Narrows sign, base, rule and degree together, so the width below carries the same factor: an
    // offset of 2.6, a sign of 6 and a base of 10 give 0.9 * 18.6 = 16.74.
    out.content.transform = text::Transform{kRadicalCompression, 0, 0, 1, 0, 0};
    out.width = kRadicalCompression * (ox + rw + bw);
    return out;
  }

  BoxResult matrix(const oxml::MathMatrix& e, std::string_view path, double s, std::size_t depth) {
    MathBox out;
    // Also guards the front() and back() calls further down, which need at least one row.
    if (e.rows.empty()) return out;
    std::size_t columns = 0;
    // The longest row sets the number of columns. Shorter rows are accepted and leave their last
    // columns blank.
    for (const oxml::MathMatrixRow& row : e.rows) columns = std::max(columns, row.cells.size());
    std::vector<std::vector<MathBox>> cells(e.rows.size());
    std::vector<double> widths(columns, 0.0);
    std::vector<double> ascents(e.rows.size(), 0.0);
    std::vector<double> descents(e.rows.size(), 0.0);
    // All cells are measured before any is placed, because a cell's position depends on the widest
    // cell of its column and the tallest of its row.
    for (std::size_t r = 0; r < e.rows.size(); ++r) {
      for (std::size_t c = 0; c < e.rows[r].cells.size(); ++c) {
        const std::string part = str_cat({"/row/", std::to_string(r), "/cell/", std::to_string(c)});
        TAVRO_ASSIGN_OR_RETURN(MathBox cell, arg(e.rows[r].cells[c], path, part, s, depth));
        widths[c] = std::max(widths[c], cell.width);
        ascents[r] = std::max(ascents[r], cell.ascent);
        descents[r] = std::max(descents[r], cell.descent);
        cells[r].push_back(std::move(cell));
      }
    }
    // A spacing in the properties is in twips, twenty to the point, so 240 means 12 points.
    // Without one the column gap follows the size, 10.6 at s = 10, and rows touch.
    const double g =
        e.properties.column_spacing ? *e.properties.column_spacing / detail::kTwipsPerPoint : kMatrixColumnGap * s;
    const double q = e.properties.row_spacing ? *e.properties.row_spacing / detail::kTwipsPerPoint : 0.0;
    double width = 0;
    for (const double w : widths) width += w;
    // The test keeps columns - 1 from wrapping round when all rows are empty.
    if (columns > 0) width += g * static_cast<double>(columns - 1);
    double top = 0;
    for (std::size_t r = 0; r < cells.size(); ++r) {
      double x = 0;
      for (std::size_t c = 0; c < cells[r].size(); ++c) {
        MathBox& cell = cells[r][c];
        // Centres the cell in its column; the next line sets it on the baseline of its row.
        const double cx = x + (widths[c] - cell.width) / 2;
        const double cy = top + ascents[r] - cell.ascent;
        place_math_box(out, std::move(cell), cx, cy);
        x += widths[c] + g;
      }
      // The row gap is added between rows only, so the last row ends at the matrix's full height.
      top += ascents[r] + descents[r] + (r + 1 < cells.size() ? q : 0.0);
    }
    const double h = top;
    // Half the height, shifted by the first row's own imbalance. One row of ascent 8 and descent 2
    // gives 5 + 3 = 8, its own baseline; two such rows give 10 + 3 = 13.
    double baseline = h / 2 + (ascents.front() - descents.front()) / 2;
    if (e.properties.base_justification == oxml::MathBaseJustification::Top) {
      baseline = ascents.front();
    } else if (e.properties.base_justification == oxml::MathBaseJustification::Bottom) {
      baseline = h - descents.back();
    }
    out.width = width;
    out.ascent = baseline;
    out.descent = h - baseline;
    return out;
  }

  BoxResult nary(const oxml::MathNary& e, std::string_view path, double s, std::size_t depth) {
    const std::string_view ch = e.character.empty() ? oxml::kIntegralSign : std::string_view(e.character);
    TAVRO_ASSIGN_OR_RETURN(MathBox op, glyph(ch, path, s));
    if (e.grow.value_or(true)) {
      // Assigned while the operator is still unplaced, since the new transform replaces the old
      // one entirely. An operator with no grow setting counts as growing.
      op.content.transform = text::Transform{kNaryWidening, 0, 0, 1, 0, 0};
      op.width *= kNaryWidening;
    }
    // The base is drawn last but laid out before the limits, which fixes the order of diagnostics.
    TAVRO_ASSIGN_OR_RETURN(MathBox b, arg(e.base, path, "/base", s, depth));
    const bool under_over = e.limit_location == oxml::MathLimitLocation::UnderOver;
    // Collects the operator with its limits. The superscript is joined to whatever the subscript
    // step left here, so the order of the two blocks affects the result.
    MathBox c = std::move(op);
    // A hidden or empty limit is skipped entirely; joining an empty box would still add the gap.
    if (!e.hide_subscript && !e.subscript.expressions.empty()) {
      TAVRO_ASSIGN_OR_RETURN(MathBox sub, arg(e.subscript, path, "/subscript", kScriptScale * s, depth));
      if (under_over) {
        // The operator is the upper box here and keeps its baseline. The superscript step below
        // passes false, which takes the baseline of the lower box, so the operator's survives both
        // steps.
        c = stack_centred(std::move(c), std::move(sub), kNaryLowerGap * s, true);
      } else {
        c = attach_math_script(std::move(c), std::move(sub), false, s);
      }
    }
    if (!e.hide_superscript && !e.superscript.expressions.empty()) {
      TAVRO_ASSIGN_OR_RETURN(MathBox sup, arg(e.superscript, path, "/superscript", kScriptScale * s, depth));
      if (under_over) {
        c = stack_centred(std::move(sup), std::move(c), kNaryUpperGap * s, false);
      } else {
        c = attach_math_script(std::move(c), std::move(sup), true, s);
      }
    }
    std::vector<MathBox> row;
    row.push_back(std::move(c));
    row.push_back(std::move(b));
    return join_math_boxes(std::move(row), 0);
  }

  BoxResult delimiter(const oxml::MathDelimiter& e, std::string_view path, double s, std::size_t depth) {
    std::vector<MathBox> middle;
    for (std::size_t i = 0; i < e.arguments.size(); ++i) {
      // Separators stand only between arguments. An empty character means none is drawn, unlike
      // the operator and accent characters, which have a default.
      if (i > 0 && !e.separator_character.empty()) {
        TAVRO_ASSIGN_OR_RETURN(MathBox sep, glyph(e.separator_character, path, s));
        middle.push_back(std::move(sep));
      }
      TAVRO_ASSIGN_OR_RETURN(MathBox a, arg(e.arguments[i], path, str_cat({"/argument/", std::to_string(i)}), s,
                                            depth));
      middle.push_back(std::move(a));
    }
    MathBox m = join_math_boxes(std::move(middle), 0);
    // Anything but an explicit false lets the delimiters grow. Content 20 high asks for 21.6, so a
    // glyph 12 high is stretched by 1.8. With no content the target is 0 and the glyphs keep their
    // natural height, as stretching does not shrink them.
    const double target = e.grow == false ? s : kDelimiterGrowth * m.height();
    std::vector<MathBox> row;
    if (!e.begin_character.empty()) {
      TAVRO_ASSIGN_OR_RETURN(MathBox open, glyph(e.begin_character, path, s));
      stretch_math_box(open, target);
      row.push_back(std::move(open));
    }
    // Moved only now, after its height has set the target for both delimiters.
    row.push_back(std::move(m));
    if (!e.end_character.empty()) {
      TAVRO_ASSIGN_OR_RETURN(MathBox close, glyph(e.end_character, path, s));
      stretch_math_box(close, target);
      row.push_back(std::move(close));
    }
    return join_math_boxes(std::move(row), 0);
  }

  // Held by reference and const, yet diagnostics can be appended, because that member is itself a
  // reference to the caller's vector.
  const MathContext& c_;
};

}  // namespace

// Starts the walk at depth 0. The gap applies between the outermost expressions only.
Result<MathBox, TextLayoutError> lay_out_math_expressions(std::span<const MathElement> elements,
                                                         const MathContext& context, std::string_view path,
                                                         double size, double gap) {
  return ExpressionWalk(context).list(elements, path, size, gap, 0);
}

// Places one script to the right of its base, for plain scripts and for the side limits of large
// operators. The size is that of the base, not the reduced one the script was laid out in.
MathBox attach_math_script(MathBox base, MathBox script, bool superscript, double size) {
  const double u = kSuperscriptRise * size;
  const double v = kSubscriptDrop * size;
  MathBox out;
  double script_y = 0;
  if (superscript) {
    // At size 10 a base of ascent 8 and a script of ascent 5 give 4.3 + 5 = 9.3, so the script
    // starts at y = 0 and the base at 1.3.
    out.ascent = std::max(base.ascent, u + script.ascent);
    out.descent = std::max(base.descent, std::max(script.descent - u, 0.0));
    script_y = out.ascent - u - script.ascent;
  } else {
    // A subscript adds to the ascent only if it rises above the base: with the same boxes 5 - 1.8
    // = 3.2 stays below 8, and the script starts at 8 + 1.8 - 5 = 4.8.
    out.ascent = std::max(base.ascent, std::max(script.ascent - v, 0.0));
    out.descent = std::max(base.descent, v + script.descent);
    script_y = out.ascent + v - script.ascent;
  }
  const double script_x = base.width + kScriptGap * size;
  out.width = script_x + script.width;
  const double base_y = out.ascent - base.ascent;
  place_math_box(out, std::move(base), 0, base_y);
  place_math_box(out, std::move(script), script_x, script_y);
  return out;
}

}  // namespace tavro::layout
