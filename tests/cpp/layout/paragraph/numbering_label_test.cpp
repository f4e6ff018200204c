/*
 * Numbering parts written as XML are read, indexed and walked paragraph by paragraph, and the
 * labels that come out are compared with expected texts. The counters are the state that ties the
 * calls together: number_paragraph reads and moves them, so paragraphs must be numbered in
 * document order and with one ListCounters per run. The label also carries a list context, which
 * is checked field by field and then recorded in a registry. The bullet and tab stop helpers at
 * the end take plain values and need neither an index nor counters.
 */
#include "layout/paragraph/numbering_label.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "layout/paragraph/numbering_fixtures.h"

namespace numbering_label_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::numbering_fixtures;

// Holds only the abstract numbering, so each case appends its own num(...) to make it usable.
// Level 1 shows both counters: with level 0 at 1 and level 1 at 2 its text is "1.2.".
const std::string kOutline = abstract(0, level(0, "decimal", "%1.") + level(1, "decimal", "%1.%2."));

// The labels of a run of paragraphs, "-" for a paragraph without one.
std::vector<std::string> labels(const oxml::CT_Numbering& numbering,
                                const std::vector<std::pair<std::uint32_t, std::uint32_t>>& paragraphs,
                                ListCounters* seed = nullptr) {
  // The seed is copied, so the caller's counters stay as they were and the run moves only this
  // local set.
  ListCounters counters;
  if (seed != nullptr) counters = *seed;
  const NumberingIndex index(numbering);
  std::vector<std::string> out;
  for (const auto& [num_id, ilvl] : paragraphs) {
    // An empty result becomes "-", yet the call may still have moved a counter, so paragraphs
    // without a label must be passed through here too.
    const std::optional<NumberingLabel> label = number_paragraph(index, num_id, ilvl, counters);
    out.push_back(label ? label->text : "-");
  }
  return out;
}

TEST(NumberingLabel, LabelsFollowCountersRestartsAndOverrides) {
  struct Case {
    const char* name;
    std::string numbering;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> paragraphs;  // (numId, ilvl)
    // One entry for each paragraph, in the same order.
    std::vector<std::string> expected;
  };
  // Traces of the less obvious rows: with lvlRestart 1, level 2 goes 1, 2 across the level 1
  // paragraph between them and returns to 1 only after the next level 0. In the override row the
  // abstract level starts at 4 and the replacing level says 9; "(D)" is the fourth letter, so the
  // 4 holds. In the unused level row no level 0 paragraph comes first, so %1 shows that level's
  // start, 7.
  const Case cases[] = {
      {"an outline: deeper levels restart under a new level 0", kOutline + num(1, 0),
       {{1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}}, {"1.", "1.1.", "1.2.", "2.", "2.1."}},
      {"lvlRestart 0: level 1 never restarts",
       abstract(0, level(0, "decimal", "%1.") + level(1, "decimal", "%1.%2.", "<w:lvlRestart w:val=\"0\"/>")) +
           num(1, 0),
       {{1, 0}, {1, 1}, {1, 0}, {1, 1}}, {"1.", "1.1.", "2.", "2.2."}},
      {"lvlRestart 1 on level 2 keeps counting under level 1",
       abstract(0, level(0, "decimal", "%1") + level(1, "decimal", "%1.%2") +
                       level(2, "decimal", "%3", "<w:lvlRestart w:val=\"1\"/>")) +
           num(1, 0),
       {{1, 0}, {1, 2}, {1, 1}, {1, 2}, {1, 0}, {1, 2}}, {"1", "1", "1.1", "2", "2", "1"}},
      {"startOverride 5", kOutline + num(1, 0, "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride>"),
       {{1, 0}, {1, 0}, {1, 1}}, {"5.", "6.", "6.1."}},
      {"two instances of one abstract numbering count apart", kOutline + num(1, 0) + num(2, 0),
       {{1, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}}, {"1.", "2.", "1.", "3.", "2."}},
      {"an override's level replaces the level but not its start",
       abstract(0, level(0, "decimal", "%1.", "<w:start w:val=\"4\"/>")) +
           num(1, 0, "<w:lvlOverride w:ilvl=\"0\">" + level(0, "upperLetter", "(%1)", "<w:start w:val=\"9\"/>") +
                         "</w:lvlOverride>"),
       {{1, 0}, {1, 0}}, {"(D)", "(E)"}},
      {"start values of unused levels", abstract(0, level(0, "decimal", "%1", "<w:start w:val=\"7\"/>") +
                                                       level(1, "lowerRoman", "%1.%2")) + num(1, 0),
       {{1, 1}, {1, 1}}, {"7.i", "7.ii"}},
      {"isLgl shows upper levels in decimal",
       abstract(0, level(0, "upperRoman", "%1.") + level(1, "decimal", "%1.%2", "<w:isLgl/>")) + num(1, 0),
       {{1, 0}, {1, 0}, {1, 1}}, {"I.", "II.", "2.1"}},
      {"bullets show their text", abstract(0, level(0, "bullet", "\xE2\x80\xA2")) + num(1, 0), {{1, 0}, {1, 0}},
       {"\xE2\x80\xA2", "\xE2\x80\xA2"}},
      {"format none: no label, the counter still moves",
       abstract(0, level(0, "none", "%1") + level(1, "decimal", "%2")) + num(1, 0),
       {{1, 0}, {1, 1}}, {"-", "1"}},
      {"a text showing a bullet level gives no label",
       abstract(0, level(0, "bullet", "x") + level(1, "decimal", "%1.%2")) + num(1, 0), {{1, 0}, {1, 1}},
       {"x", "-"}},
      {"missing instance, abstract numbering or level: no label", kOutline + num(1, 0) + num(2, 7),
       {{3, 0}, {2, 0}, {1, 4}, {1, 0}}, {"-", "-", "-", "1."}},
      {"no level text: %1.", abstract(0, "<w:lvl w:ilvl=\"0\"/>") + num(1, 0), {{1, 0}}, {"1."}},
      // Former faults: an ordinal level made no label, and a large start made Roman
      // labels millions of characters long.
      {"ordinal falls back to decimal and counts on", abstract(0, level(0, "ordinal", "%1")) + num(1, 0),
       {{1, 0}, {1, 0}}, {"1", "2"}},
      {"Roman numbering above 3999 is decimal",
       abstract(0, level(0, "upperRoman", "%1.", "<w:start w:val=\"2000000000\"/>")) + num(1, 0), {{1, 0}, {1, 0}},
       {"2000000000.", "2000000001."}},
  };
  for (const Case& c : cases) {
    // All rows fail at the same source line, so the trace names the row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(labels(numbering_of(c.numbering), c.paragraphs), c.expected);
  }
}

// A counter at the top of its 32-bit range must stay there, since one more step would wrap round
// to 0.
TEST(NumberingLabel, CounterSaturates) {
  const oxml::CT_Numbering numbering = numbering_of(kOutline + num(1, 0));
  // 4294967295 is the largest 32-bit unsigned value, set for level 0 of instance 1 before the
  // first paragraph is numbered. Both paragraphs then print it.
  ListCounters counters{{ListCounterKey{1, 0}, 4294967295u}};
  EXPECT_EQ(labels(numbering, {{1, 0}, {1, 0}}, &counters), (std::vector<std::string>{"4294967295.", "4294967295."}));
}

// Checks the variants of a paragraph's number that the context keeps side by side, each without
// the label's closing full stop: the label "1.2." gives "1.2".
TEST(NumberingLabel, ListContextsGiveTheNumbersRefPrints) {
  struct Case {
    const char* name;
    std::string numbering;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> before;  // paragraphs before the one looked at
    // Level of the paragraph looked at, which is numbered after those in `before` and always under
    // instance 1.
    std::uint32_t ilvl;
    // One number per level from 0 down to the paragraph's own, each in its level's format and
    // without literal text.
    std::vector<std::string> level_numbers;
    // Entry i is the number as written from level i downwards, so the first is the full number and
    // the last starts at the paragraph's own level.
    std::vector<std::string> relative_texts;
    // Leaves out words such as "Article" but keeps brackets, as in "(a)".
    const char* level_number;
    const char* level_text;
    const char* full_text;
    // True in the row whose own level text already shows the upper level, false where it shows
    // only its own number.
    bool relative_flag;
  };
  // In the second row one level 0 paragraph gives "I", then the first level 1 paragraph gives "a".
  // Its text "(%2)" lacks the upper number, so the full text puts "I." before it: "I.(a)".
  const Case cases[] = {
      {"an outline's second level", kOutline + num(1, 0), {{1, 0}, {1, 1}}, 1, {"1", "2"}, {"1.2", "2"}, "1.2", "1.2",
       "1.2", true},
      {"a level text showing only its own number",
       abstract(0, level(0, "upperRoman", "%1.") + level(1, "lowerLetter", "(%2)")) + num(1, 0), {{1, 0}}, 1,
       {"I", "a"}, {"I.(a)", "(a)"}, "(a)", "(a)", "I.(a)", false},
      {"a top level with literal text", abstract(0, level(0, "decimal", "Article %1.")) + num(1, 0), {{1, 0}}, 0,
       {"2"}, {"2"}, "2", "Article 2", "Article 2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const oxml::CT_Numbering part = numbering_of(c.numbering);
    const NumberingIndex numbering(part);
    ListCounters counters;
    // Called only to move the counters; the labels are dropped.
    for (const auto& [n, l] : c.before) (void)number_paragraph(numbering, n, l, counters);
    const std::optional<NumberingLabel> label = number_paragraph(numbering, 1, c.ilvl, counters);
    // Stops the test here, because the lines below dereference the label.
    ASSERT_TRUE(label);
    const ListContext& context = label->context;
    // The instance's id, 1, and not the abstract numbering's, which is 0.
    EXPECT_EQ(context.list_id, 1u);
    EXPECT_EQ(context.level_numbers, c.level_numbers);
    EXPECT_EQ(context.relative_texts, c.relative_texts);
    EXPECT_EQ(context.full_number, c.relative_texts.front());
    EXPECT_EQ(context.level_number, c.level_number);
    EXPECT_EQ(context.level_text, c.level_text);
    EXPECT_EQ(context.full_text, c.full_text);
    EXPECT_EQ(context.relative_flag, c.relative_flag);
  }
}

TEST(NumberingLabel, ContextsAreRecordedBySourceAndBookmark) {
  const oxml::CT_Numbering part = numbering_of(kOutline + num(1, 0));
  const NumberingIndex numbering(part);
  ListCounters counters;
  const std::optional<NumberingLabel> label = number_paragraph(numbering, 1, 0, counters);
  ASSERT_TRUE(label);
  oxml::CT_P paragraph;
  oxml::BookmarkMarker start;
  start.start = true;
  // The two markers are paired by this id; only the start carries the name.
  start.id = 1;
  start.name = "first";
  oxml::BookmarkMarker end;
  end.id = 1;
  paragraph.bookmark_markers = {start, end};
  ParagraphLayoutRegistry registry;
  // Source id 0 leaves the map by source id empty, while the bookmark is still recorded.
  record_list_context(*label, paragraph, 0, registry);
  EXPECT_TRUE(registry.list_contexts_by_source_id.empty());
  EXPECT_EQ(registry.list_contexts_by_bookmark.size(), 1u);
  record_list_context(*label, paragraph, 12, registry);
  // Must hold before the at() below, which throws for a key that is not there.
  ASSERT_TRUE(registry.list_contexts_by_source_id.contains(12));
  EXPECT_EQ(registry.list_contexts_by_source_id.at(12).level_text, "1");
}

TEST(NumberingLabel, BulletsOfSymbolFontsAreDrawnAsTheirSigns) {
  struct Case {
    const char* text;
    // Without a family the text is kept, as with a font that is not a symbol font.
    std::optional<std::string> family;
    const char* expected;
  };
  // A symbol font's code may come with an offset of 0xF000 or without it, and both forms must give
  // the same sign: U+F0B7 less the offset is 0xB7.
  const Case cases[] = {
      {"\xEF\x82\xB7", "Symbol", "\xE2\x80\xA2"},     // U+F0B7: a bullet
      {"\xC2\xB7", "Symbol", "\xE2\x80\xA2"},          // the same code without the offset
      {"\xEF\x82\xA7", "Wingdings", "\xE2\x96\xAA"},  // U+F0A7: a small square
      {"\xC2\xA7", "Wingdings", "\xE2\x96\xAA"},
      {"\xEF\x83\x98", "Wingdings", "\xE2\x9E\xA2"},  // an arrowhead
      {"\xEF\x82\xB7", "Arial", "\xEF\x82\xB7"},     // other fonts keep their text
      {"o", "Courier New", "o"},
      {"\xC2\xA7", std::nullopt, "\xC2\xA7"},
      {"\xEF\x80\xA3", "Symbol", "\xEF\x80\xA3"},    // a code without an entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(bullet_display_text(c.text, c.family), c.expected);
  }
}

TEST(NumberingLabel, TheLabelTabStopsAtTheLeftIndent) {
  struct Case {
    const char* name;
    std::vector<double> stops;
    double hanging;
    std::vector<double> expected;
  };
  // A hanging indent of 18 puts a stop at 18, in sorted place between 10 and 36. A stop already
  // there is not doubled, and a hanging indent of 0 adds nothing.
  const Case cases[] = {
      {"no stops", {}, 18, {18}},
      {"stops around it", {10, 36}, 18, {10, 18, 36}},
      {"one there already", {18}, 18, {18}},
      {"no hanging indent", {36}, 0, {36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<text::TabStop> stops;
    // Only the position matters here; the other two values are the same for every stop and are not
    // compared.
    for (double position : c.stops) stops.push_back(text::TabStop{position, 1, 0});
    add_label_tab_stop(stops, c.hanging);
    std::vector<double> positions;
    for (const text::TabStop& stop : stops) positions.push_back(stop.position);
    EXPECT_EQ(positions, c.expected);
  }
}

}  // namespace numbering_label_test
