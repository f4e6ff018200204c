/*
 * Reads the direct formatting of runs and paragraphs into snapshots and writes it back through
 * change values. Lengths cross this interface in EMU and are stored in twips of 635 EMU, font
 * sizes cross in points and are stored in half-points, and line multiples are stored in 240ths of
 * a line. A change without a value clears its fields, and it must not create properties where
 * there were none. Paragraph changes have a separate check that refuses values the stored 32-bit
 * fields cannot hold, and it belongs before the call that applies them.
 */
#include "document/edit/formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tavro::document {
namespace formatting_test {

using oxml::CT_P;
using oxml::CT_PPr;
using oxml::CT_R;
using oxml::CT_RPr;
using oxml::ST_Underline;
using oxml::Twips;

// Both limits are held as 64-bit values so that products such as kI32Max * 635 are computed
// without overflow.
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();

CT_P paragraph_with(const CT_PPr& properties) {
  CT_P paragraph;
  paragraph.properties = properties;
  return paragraph;
}

// A run without properties gives a snapshot with nothing set. An explicit false is kept apart from
// an absent value: bold reads false while italic stays empty. The size is halved, so 21
// half-points read as 10.5 points.
TEST(FontSnapshot, CopiesTheRunsOwnFieldsOnly) {
  EXPECT_EQ(font_snapshot(CT_R{}), FontSnapshot{});

  CT_R run;
  // The reference points into the optional held by the run, so the fields set through it are the
  // ones the snapshot reads.
  CT_RPr& p = run.properties.emplace();
  p.font_east_asia = "MS Mincho";  // not the ascii font: the name stays absent
  p.sz = oxml::HalfPoint{21};
  p.color = "auto";
  p.bold = false;
  p.underline = ST_Underline::Thick;
  FontSnapshot snapshot = font_snapshot(run);
  EXPECT_EQ(snapshot.name, std::nullopt);
  EXPECT_EQ(snapshot.size, 10.5);
  EXPECT_EQ(snapshot.color, "auto");
  EXPECT_EQ(snapshot.bold, false);
  EXPECT_EQ(snapshot.italic, std::nullopt);
  EXPECT_EQ(snapshot.underline, 6);
}

TEST(FontChange, ClearingARunWithoutPropertiesCreatesNone) {
  const std::vector<FontChange> clears = {
      FontNameChange{}, FontSizeChange{}, FontColorChange{}, FontFlagChange{FontFlag::Bold, std::nullopt},
      FontFlagChange{FontFlag::Strike, std::nullopt}, FontUnderlineChange{},
      FontUnderlineChange{5},  // no underline style: nothing to write
  };
  // A new run for each change, so that properties created by one cannot hide behind another. The
  // printed index names the kind of change, not its row: the two flag changes share one number, as
  // do the two underline changes.
  for (const FontChange& change : clears) {
    CT_R run;
    apply_font_change(run, change);
    EXPECT_FALSE(run.properties.has_value()) << change.index();
  }
}

// Bold, italic and the font name are written together with their complex-script fields, so both
// kinds of text change alike. Neighbouring settings are left as they are: setting strike does not
// touch dstrike, and neither a font name nor a colour touches the theme field beside it.
TEST(FontChange, WritesTheFieldsOfEachProperty) {
  CT_R run;
  apply_font_change(run, FontFlagChange{FontFlag::Bold, false});
  ASSERT_TRUE(run.properties.has_value());
  EXPECT_EQ(run.properties->bold, false);
  EXPECT_EQ(run.properties->bold_cs, false);

  apply_font_change(run, FontFlagChange{FontFlag::Italic, true});
  EXPECT_EQ(run.properties->italic_cs, true);

  run.properties->dstrike = true;
  apply_font_change(run, FontFlagChange{FontFlag::Strike, true});
  EXPECT_EQ(run.properties->strike, true);
  EXPECT_EQ(run.properties->dstrike, true);

  run.properties->font_ascii_theme = "minorHAnsi";
  apply_font_change(run, FontNameChange{"Arial"});
  // This reference is used across the later changes, so they have to edit the existing properties
  // in place rather than replace the optional.
  const CT_RPr& p = *run.properties;
  EXPECT_EQ(p.font_ascii, "Arial");
  EXPECT_EQ(p.font_hansi, "Arial");
  EXPECT_EQ(p.font_east_asia, "Arial");
  EXPECT_EQ(p.font_cs, "Arial");
  EXPECT_EQ(p.font_ascii_theme, "minorHAnsi");
  // Without a name the change removes the font names, and the theme name set earlier still stays.
  apply_font_change(run, FontNameChange{});
  EXPECT_EQ(p.font_ascii, std::nullopt);
  EXPECT_EQ(p.font_cs, std::nullopt);
  EXPECT_EQ(p.font_ascii_theme, "minorHAnsi");

  run.properties->color_theme = "accent1";
  apply_font_change(run, FontColorChange{"FF8000"});
  EXPECT_EQ(p.color, "FF8000");
  EXPECT_EQ(p.color_theme, "accent1");
}

// Points are doubled and cut to a whole number: 133349 / 12700 is just under 10.5, doubled just
// under 21, and stored as 20. Negative values and NaN become 0 and huge ones stop at the 32-bit
// maximum. Such values need handling before the conversion, because casting a double that does not
// fit to an integer is undefined in C++.
TEST(FontChange, SizeInHalfPoints) {
  struct Case {
    double points;
    uint32_t half_points;
  };
  const Case cases[] = {
      {133350 / 12700.0, 21},  // 10.5 pt
      {133349 / 12700.0, 20},  // truncated, not rounded
      {-1.0, 0},
      {std::nan(""), 0},
      {1e300, std::numeric_limits<uint32_t>::max()},
  };
  for (const Case& c : cases) {
    CT_R run;
    apply_font_change(run, FontSizeChange{c.points});
    ASSERT_TRUE(run.properties.has_value());
    EXPECT_EQ(run.properties->sz, oxml::HalfPoint{c.half_points}) << c.points;
    EXPECT_EQ(run.properties->sz_cs, oxml::HalfPoint{c.half_points}) << c.points;
  }
  CT_R run;
  apply_font_change(run, FontSizeChange{133350 / 12700.0});
  EXPECT_EQ(font_snapshot(run).size, 10.5);
  apply_font_change(run, FontSizeChange{});
  EXPECT_EQ(run.properties->sz, std::nullopt);
  EXPECT_EQ(run.properties->sz_cs, std::nullopt);
}

// Codes 0 to 11 map to a style and back to the same code, except 5 and 8, which have none. The
// loop goes one step past each end to cover the limits.
TEST(FontChange, UnderlineCodes) {
  for (int32_t code = -1; code <= 12; ++code) {
    std::optional<ST_Underline> underline = underline_from_code(code);
    bool has_style = code >= 0 && code <= 11 && code != 5 && code != 8;
    EXPECT_EQ(underline.has_value(), has_style) << code;
    if (underline) {
      EXPECT_EQ(underline_code(*underline), code);
    }
  }

  CT_R run;
  CT_RPr& p = run.properties.emplace();
  p.underline_token = "dashLongHeavy";  // a style outside the model, kept as written
  // A code without a style changes nothing, so the kept token survives. Code 6 sets a style and
  // must drop the token, or the old spelling would remain beside the new value.
  apply_font_change(run, FontUnderlineChange{8});
  EXPECT_EQ(p.underline_token, "dashLongHeavy");
  apply_font_change(run, FontUnderlineChange{6});
  EXPECT_EQ(p.underline, ST_Underline::Thick);
  EXPECT_EQ(p.underline_token, std::nullopt);
  apply_font_change(run, FontUnderlineChange{0});
  EXPECT_EQ(font_snapshot(run).underline, 0);

  p.underline_token = "dashLongHeavy";
  // An empty change removes value and token alike. That is not the same as code 0, which stores a
  // style that reads back as 0.
  apply_font_change(run, FontUnderlineChange{});
  EXPECT_EQ(p.underline, std::nullopt);
  EXPECT_EQ(p.underline_token, std::nullopt);
}

// Lengths are multiplied by 635, so -1 twip reads as -635 EMU. Distribute shares code 3 with Both,
// so a snapshot cannot tell the two apart.
TEST(ParagraphFormatSnapshot, ReadsLengthsAlignmentAndLineSpacing) {
  EXPECT_EQ(paragraph_format_snapshot(CT_P{}), ParagraphFormatSnapshot{});

  CT_PPr p;
  p.space_before = Twips{-1};
  p.ind_start = Twips{720};  // w:start is neither left nor right indent
  p.ind_first_line = Twips{360};
  p.ind_hanging = Twips{720};  // the first-line indent wins
  p.jc = oxml::ST_Jc::Distribute;
  p.keep_next = true;
  ParagraphFormatSnapshot snapshot = paragraph_format_snapshot(paragraph_with(p));
  EXPECT_EQ(snapshot.space_before, -635);
  EXPECT_EQ(snapshot.left_indent, std::nullopt);
  EXPECT_EQ(snapshot.first_line_indent, 360 * 635);
  EXPECT_EQ(snapshot.alignment, 3);
  EXPECT_EQ(snapshot.keep_with_next, true);
  EXPECT_EQ(snapshot.widow_control, std::nullopt);

  struct Case {
    oxml::ST_Jc jc;
    uint8_t code;
  };
  for (Case c : {Case{oxml::ST_Jc::Start, 0}, Case{oxml::ST_Jc::Left, 0}, Case{oxml::ST_Jc::Center, 1},
                 Case{oxml::ST_Jc::End, 2}, Case{oxml::ST_Jc::Right, 2}, Case{oxml::ST_Jc::Both, 3}}) {
    CT_PPr q;
    q.jc = c.jc;
    EXPECT_EQ(paragraph_format_snapshot(paragraph_with(q)).alignment, c.code);
  }

  // A hanging indent reads as a negative first-line indent: 720 twips give -720 * 635 = -457200.
  CT_PPr hanging;
  hanging.ind_hanging = Twips{720};
  EXPECT_EQ(paragraph_format_snapshot(paragraph_with(hanging)).first_line_indent, -457200);
  // The negated 32-bit minimum does not fit in 32 bits, so the result stops at the maximum instead
  // of wrapping around to a negative number.
  hanging.ind_hanging = Twips{static_cast<int32_t>(kI32Min)};
  EXPECT_EQ(paragraph_format_snapshot(paragraph_with(hanging)).first_line_indent, kI32Max * 635);
}

// The rule decides which of the two results is filled. With "auto" or no rule the line value is a
// multiple, 276 / 240 = 1.15; with "atLeast" or "exact" it is a height, 300 * 635 = 190500 EMU. An
// unknown rule fills neither.
TEST(ParagraphFormatSnapshot, LineSpacingByRule) {
  struct Case {
    int32_t line;
    std::optional<std::string> rule;
    std::optional<double> multiple;
    std::optional<int64_t> height;
  };
  const Case cases[] = {
      {276, "auto", 1.15, std::nullopt},
      {240, std::nullopt, 1.0, std::nullopt},
      {300, "atLeast", std::nullopt, 190500},
      {300, "exact", std::nullopt, 190500},
      {300, "bogus", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    CT_PPr p;
    p.line_spacing = Twips{c.line};
    p.line_rule = c.rule;
    ParagraphFormatSnapshot snapshot = paragraph_format_snapshot(paragraph_with(p));
    EXPECT_EQ(snapshot.line_multiple, c.multiple) << c.line << " " << c.rule.value_or("-");
    EXPECT_EQ(snapshot.line_height, c.height) << c.line << " " << c.rule.value_or("-");
  }
}

// The sign after conversion picks the field: -457200 / 635 is -720 and becomes a hanging indent of
// 720, while -634 is cut to 0 and becomes a first-line indent of 0. The smallest value has no
// positive counterpart in 32 bits, so its hanging indent stops at the maximum.
TEST(ParagraphFormatChange, Indents) {
  struct Case {
    int64_t emu;
    std::optional<int32_t> first_line;
    std::optional<int32_t> hanging;
  };
  const Case cases[] = {
      {-457200, std::nullopt, 720},
      {-635, std::nullopt, 1},
      {634, 0, std::nullopt},
      {-634, 0, std::nullopt},  // truncated toward zero
      {kI32Min * 635, std::nullopt, static_cast<int32_t>(kI32Max)},
  };
  for (const Case& c : cases) {
    CT_PPr p;
    // Both fields start out filled to show that the one not written is cleared. Since a first-line
    // indent wins when read, a leftover one would hide the new hanging indent.
    p.ind_first_line = Twips{99};
    p.ind_hanging = Twips{99};
    CT_P paragraph = paragraph_with(p);
    ParagraphFormatChange change = FirstLineIndentChange{c.emu};
    ASSERT_EQ(check_paragraph_format_change(change), std::nullopt) << c.emu;
    apply_paragraph_format_change(paragraph, change);
    auto value = [](const std::optional<Twips>& t) { return t ? std::optional<int32_t>(t->value) : std::nullopt; };
    EXPECT_EQ(value(paragraph.properties->ind_first_line), c.first_line) << c.emu;
    EXPECT_EQ(value(paragraph.properties->ind_hanging), c.hanging) << c.emu;
  }

  CT_P paragraph;
  apply_paragraph_format_change(paragraph, FirstLineIndentChange{-457200});
  EXPECT_EQ(paragraph_format_snapshot(paragraph).first_line_indent, -457200);
  apply_paragraph_format_change(paragraph, FirstLineIndentChange{});
  EXPECT_EQ(paragraph.properties->ind_hanging, std::nullopt);

  // One EMU is less than a twip and is stored as 0, which is a set value and reads back as 0, not
  // as absent.
  apply_paragraph_format_change(paragraph, ParagraphLengthChange{ParagraphLength::SpaceBefore, 1});
  apply_paragraph_format_change(paragraph, ParagraphLengthChange{ParagraphLength::SpaceAfter, -635});
  apply_paragraph_format_change(paragraph, ParagraphLengthChange{ParagraphLength::RightIndent, 914400});
  EXPECT_EQ(paragraph.properties->space_before, Twips{0});
  EXPECT_EQ(paragraph.properties->space_after, Twips{-1});
  EXPECT_EQ(paragraph.properties->ind_right, Twips{1440});
  EXPECT_EQ(paragraph_format_snapshot(paragraph).space_before, 0);
}

// A multiple is stored times 240 with the rule "auto", so 1.5 gives 360. A height is divided by
// 635 and gets the rule "exact", so 152400 gives 240. The two can store similar numbers, and only
// the rule tells them apart.
TEST(ParagraphFormatChange, LineSpacing) {
  struct Case {
    ParagraphFormatChange change;
    int32_t line;
    const char* rule;
  };
  const Case cases[] = {
      {LineMultipleChange{1.5}, 360, "auto"},
      {LineMultipleChange{1.15}, 276, "auto"},
      {LineHeightChange{152400}, 240, "exact"},
      {LineHeightChange{12700}, 20, "exact"},
      {LineHeightChange{2}, 0, "exact"},  // an integer is a height, however small
  };
  for (const Case& c : cases) {
    CT_PPr p;
    // A rule from before must be overwritten, or the new number would be read under the wrong
    // meaning.
    p.line_rule = "atLeast";
    CT_P paragraph = paragraph_with(p);
    apply_paragraph_format_change(paragraph, c.change);
    EXPECT_EQ(paragraph.properties->line_spacing, Twips{c.line}) << c.line;
    EXPECT_EQ(paragraph.properties->line_rule, c.rule) << c.line;
  }
  CT_P paragraph;
  apply_paragraph_format_change(paragraph, LineHeightChange{12700});
  apply_paragraph_format_change(paragraph, LineHeightChange{});
  EXPECT_EQ(paragraph.properties->line_spacing, std::nullopt);
  EXPECT_EQ(paragraph.properties->line_rule, std::nullopt);
}

TEST(ParagraphFormatChange, ClearingAParagraphWithoutPropertiesCreatesNone) {
  const std::vector<ParagraphFormatChange> clears = {
      ParagraphLengthChange{ParagraphLength::LeftIndent, std::nullopt}, FirstLineIndentChange{},
      LineHeightChange{}, ParagraphFlagChange{ParagraphFlag::WidowControl, std::nullopt},
  };
  for (const ParagraphFormatChange& change : clears) {
    CT_P paragraph;
    apply_paragraph_format_change(paragraph, change);
    EXPECT_FALSE(paragraph.properties.has_value()) << change.index();
  }
  CT_P paragraph;
  // False is a value to store, not a clearing, so this change does create properties.
  apply_paragraph_format_change(paragraph, ParagraphFlagChange{ParagraphFlag::PageBreakBefore, false});
  ASSERT_TRUE(paragraph.properties.has_value());
  EXPECT_EQ(paragraph.properties->page_break_before, false);
}

// A length fits if it does so after being cut to twips: 634 EMU beyond the largest value is still
// accepted, a full 635 is not. NaN and infinity have their own answer; NaN compares false with any
// limit, so a range test alone could let it through. The multiple 1e10 is finite, but times 240 it
// exceeds 32 bits.
TEST(ParagraphFormatChange, ValuesThatDoNotFitAreRefused) {
  struct Case {
    ParagraphFormatChange change;
    std::optional<FormatValueProblem> problem;
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {ParagraphLengthChange{ParagraphLength::LeftIndent, kI32Max * 635 + 634}, std::nullopt},
      {ParagraphLengthChange{ParagraphLength::LeftIndent, kI32Min * 635 - 634}, std::nullopt},
      {ParagraphLengthChange{ParagraphLength::LeftIndent, std::nullopt}, std::nullopt},
      {LineMultipleChange{-2.0}, std::nullopt},
      // Former bugs: a huge indent wrapped around to a negative one in 32 bits.
      {ParagraphLengthChange{ParagraphLength::LeftIndent, (kI32Max + 1) * 635}, FormatValueProblem::LengthOutOfRange},
      {ParagraphLengthChange{ParagraphLength::SpaceAfter, (kI32Min - 1) * 635}, FormatValueProblem::LengthOutOfRange},
      {FirstLineIndentChange{std::numeric_limits<int64_t>::min()}, FormatValueProblem::LengthOutOfRange},
      {LineHeightChange{std::numeric_limits<int64_t>::max()}, FormatValueProblem::LineSpacingOutOfRange},
      {LineMultipleChange{kInf}, FormatValueProblem::LineSpacingNotFinite},
      {LineMultipleChange{std::nan("")}, FormatValueProblem::LineSpacingNotFinite},
      {LineMultipleChange{1e10}, FormatValueProblem::LineSpacingOutOfRange},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_paragraph_format_change(c.change), c.problem) << c.change.index();
  }
}

}  // namespace formatting_test
}  // namespace tavro::document
