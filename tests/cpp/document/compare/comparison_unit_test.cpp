// Tests of src/document/compare/comparison_unit.cpp.
#include "document/compare/comparison_unit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/overloaded.h"

namespace tavro::document {
namespace {

// Builds the runs that the tests below split into units. Properties stay unset unless asked for,
// and that matters: a run without content survives as a unit only when it has properties, and
// fragment positions shift by one when properties are present.
oxml::CT_R unit_test_run(std::vector<oxml::RunContent> content, bool with_properties = false) {
  oxml::CT_R run;
  for (auto& item : content) run.content.emplace_back(std::move(item));
  if (with_properties) run.properties.emplace().bold = true;
  return run;
}

// Leaves preserve_space false, which the text signature expected further down spells out.
oxml::RunContent unit_test_text(std::string text) { return oxml::RunText{{std::move(text), false}}; }

// Each unit as its item ("ab", tab, field, comment, empty) with "@run", "~" when
// ignorable, "!" when it does not survive and "+fragment@position" per fragment.
std::string unit_dump(const std::vector<ComparisonUnit>& units) {
  std::string out;
  for (const ComparisonUnit& u : units) {
    if (!out.empty()) out += ' ';
    // Must come before the visit, which reads the first content item and would go out of bounds on
    // a unit without content.
    if (u.content.empty()) {
      out += "empty";
    } else {
      // Only the first item is printed. The generic lambda is a template, so overload resolution
      // takes it only for types that none of the exact lambdas accept.
      std::visit(Overloaded{
                     [&out](const oxml::RunText& t) { out += "'" + t.value.text + "'"; },
                     [&out](const oxml::RunDeletedText& t) { out += "del'" + t.value.text + "'"; },
                     [&out](const oxml::RunTab&) { out += "tab"; },
                     [&out](const Box<oxml::Field>&) { out += "field"; },
                     [&out](const oxml::CommentReference&) { out += "comment"; },
                     [&out](const auto&) { out += "item"; },
                 },
                 u.content.data()[0]);
    }
    out += "@" + std::to_string(u.run_index);
    if (u.ignorable) out += "~";
    if (!comparison_unit_survives(u)) out += "!";
    // The two vectors run in parallel: position k belongs to fragment k.
    for (size_t k = 0; k < u.extra_xml.size(); ++k) out += "+" + u.extra_xml[k] + "@" + std::to_string(u.extra_xml_positions[k]);
  }
  return out;
}

ComparisonOptions unit_options(ComparisonGranularity granularity, bool ignore_whitespace = false) {
  ComparisonOptions o;
  o.granularity = granularity;
  o.ignore_whitespace = ignore_whitespace;
  return o;
}

TEST(ComparisonUnits, SplitText) {
  using G = ComparisonGranularity;
  struct Case {
    std::string_view text;
    G granularity;
    bool ignore_whitespace;
    std::vector<std::string> pieces;
  };
  // Ignoring whitespace makes a whole run split at blanks but not at punctuation: "ab cd" gives
  // three pieces while "a!!b" stays whole. An enum value outside the named ones splits by
  // character, and empty text gives one empty piece, not none.
  const Case cases[] = {
      {"ab cd", G::Words, false, {"ab", " ", "cd"}},
      {"ab cd", G::WholeRun, true, {"ab", " ", "cd"}},
      {"ab cd", G::WholeRun, false, {"ab cd"}},
      // Punctuation stays together; digits and the low line are word characters.
      {"a!!b", G::Words, false, {"a", "!!", "b"}},
      {"x_1, 2", G::Words, false, {"x_1", ",", " ", "2"}},
      {"a!!b", G::WholeRun, true, {"a!!b"}},
      // Unicode classes: letters of any script, other numbers, White_Space beyond ASCII.
      {"\u00e9t\u00e9\u00a0\u00bd\u3000\u4e2d", G::Words, false, {"\u00e9t\u00e9", "\u00a0", "\u00bd", "\u3000", "\u4e2d"}},
      {"a\u2014b", G::Words, false, {"a", "\u2014", "b"}},
      {"ab\u00e9", G::Characters, false, {"a", "b", "\u00e9"}},
      {"ab", static_cast<G>(7), false, {"a", "b"}},
      {"", G::Words, false, {""}},
      {"", G::Characters, true, {""}},
      {"  ", G::WholeRun, true, {"  "}},
  };
  for (const Case& c : cases) {
    // The input sets preserve_space, so that the check below can show that each piece inherits the
    // flag.
    const std::vector<oxml::CT_Text> pieces = split_text_into_units({std::string(c.text), true}, c.ignore_whitespace, c.granularity);
    std::vector<std::string> texts;
    for (const oxml::CT_Text& p : pieces) {
      texts.push_back(p.text);
      EXPECT_TRUE(p.preserve_space) << c.text;
    }
    EXPECT_EQ(texts, c.pieces) << c.text;
  }
}

// The pieces of any text, under every granularity, are non-empty and give the text
// back when joined; a byte that is not UTF-8 is a character of its own.
TEST(ComparisonUnits, SplitPiecesJoinToTheText) {
  // Mixes ASCII classes, multi-byte characters, a combining accent and the lone byte \xff, which
  // is not valid UTF-8 and must come through unchanged.
  const std::string_view alphabet[] = {"a", "Z", "7", "_", " ", "\t", "!", ",", "\u00a0", "\u00e9", "\u4e2d", "\u2014", "\xff", "\u0301"};
  // The fixed seed makes a failing text come up again on the next run, as the standard defines the
  // sequence of mt19937.
  std::mt19937 rng(103);
  for (int round = 0; round < 500; ++round) {
    std::string text;
    // Gives 1 to 12 characters. Zero is left out because empty text yields an empty piece, which
    // would break the non-empty check.
    const size_t length = 1 + rng() % 12;
    for (size_t k = 0; k < length; ++k) text += alphabet[rng() % std::size(alphabet)];
    for (const auto granularity : {ComparisonGranularity::WholeRun, ComparisonGranularity::Words,
                                   ComparisonGranularity::Characters}) {
      for (const bool ignore_whitespace : {false, true}) {
        std::string joined;
        for (const oxml::CT_Text& piece : split_text_into_units({text, false}, ignore_whitespace, granularity)) {
          EXPECT_FALSE(piece.text.empty());
          joined += piece.text;
        }
        EXPECT_EQ(joined, text);
      }
    }
  }
}

TEST(ComparisonUnits, BuildUnits) {
  using G = ComparisonGranularity;
  ComparisonOptions whitespace;
  whitespace.ignore_whitespace = true;
  struct Case {
    std::string_view name;
    std::vector<oxml::CT_R> runs;
    ComparisonOptions options;
    std::string dump;
  };
  // Filled step by step, not as one table, because some cases first need a run with fragments
  // attached.
  std::vector<Case> cases;
  cases.push_back({"words", {unit_test_run({unit_test_text("ab cd")}, true)}, unit_options(G::Words), "'ab'@0 ' '@0 'cd'@0"});
  // The blank becomes a unit of its own, marked ignorable and not surviving, while the words
  // around it keep their place.
  cases.push_back(
      {"whole run, whitespace", {unit_test_run({unit_test_text("ab cd")})}, whitespace, "'ab'@0 ' '@0~! 'cd'@0"});
  cases.push_back({"whole run", {unit_test_run({unit_test_text("ab cd")})}, {}, "'ab cd'@0"});
  // Empty text still is a content item and gives a text unit. The next case has no item at all:
  // its units are empty, and the one from the run without properties does not survive.
  cases.push_back({"empty text", {unit_test_run({unit_test_text("")})}, {}, "''@0"});
  cases.push_back({"no content", {unit_test_run({}, true), unit_test_run({})}, {}, "empty@0 empty@1!"});
  cases.push_back({"no-break spaces", {unit_test_run({unit_test_text("\u00a0\u00a0")})}, whitespace, "'\u00a0\u00a0'@0~!"});
  cases.push_back({"deleted text splits too",
                   {unit_test_run({oxml::RunDeletedText{{"a b", false}}, oxml::RunTab{}})},
                   unit_options(G::Words),
                   "del'a'@0 del' '@0 del'b'@0 tab@0"});
  // The index names the source run, not the unit, so the three characters of the second run share
  // index 1.
  cases.push_back({"run indexes", {unit_test_run({unit_test_text("a")}), unit_test_run({unit_test_text("b c")})},
                   unit_options(G::Characters), "'a'@0 'b'@1 ' '@1 'c'@1"});
  {
    // Properties count as child 0: a fragment at 0 stays first; one at 3 follows the
    // second content item and moves to its last unit at 2. The top bit stays.
    oxml::CT_R run = unit_test_run({unit_test_text("x"), unit_test_text("y z")}, true);
    run.extra_xml = {"<a/>", "<b/>", "<c/>"};
    // With properties as child 0, x is child 1 and "y z" is child 2. Position 2 thus falls after x
    // and position 3 after "y z". In a unit holding the properties and one item, the place after
    // the item is 2. The flag bit is left out when the place is worked out and is still there in
    // the result.
    run.extra_xml_positions = {0, 3, 2 | oxml::kHorizontalRuleBit};
    cases.push_back({"fragments", {run}, unit_options(G::Words),
                     "'x'@0+<a/>@0+<c/>@" + std::to_string(2 | oxml::kHorizontalRuleBit) + " 'y'@0 ' '@0 'z'@0+<b/>@2"});
  }
  {
    // Without properties a fragment at 0 stays at 0; one past the last item goes to it.
    oxml::CT_R run = unit_test_run({unit_test_text("x")});
    run.extra_xml = {"<a/>", "<b/>"};
    // Without properties x itself is child 0, so the place after it is 1, and the out-of-range 9
    // is brought down to that.
    run.extra_xml_positions = {0, 9};
    cases.push_back({"fragments without properties", {run}, {}, "'x'@0+<a/>@0+<b/>@1"});
  }
  {
    const std::string marker = "<tavrocmp:textBoxHost0 xmlns:tavrocmp=\"urn:tavro:comparison:private\"/>";
    oxml::CT_R run = unit_test_run({unit_test_text("a b"), oxml::RunTab{}});
    run.extra_xml = {marker, "<k/>"};
    // Both fragments lie between the text and the tab. The ordinary one joins the last text unit,
    // while the marker gets an empty unit of its own, at position 0 there. That unit survives, so
    // the marker stays in order between the two items.
    run.extra_xml_positions = {1, 1};
    cases.push_back({"text-box host between items", {run}, unit_options(G::Words),
                     "'a'@0 ' '@0 'b'@0+<k/>@1 empty@0+" + marker + "@0 tab@0"});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(unit_dump(build_comparison_units(c.runs, c.options)), c.dump) << c.name;
  }
}

TEST(ComparisonUnits, IgnorableContent) {
  ComparisonOptions fields;
  fields.ignore_fields = true;
  ComparisonOptions comments;
  comments.ignore_comments = true;
  ComparisonOptions whitespace;
  whitespace.ignore_whitespace = true;
  const oxml::RunContent field = Box<oxml::Field>();
  const oxml::RunContent comment = oxml::CommentReference{4, 0};
  // Holds references, so the items and options are named locals that outlive the table.
  struct Case {
    const oxml::RunContent& item;
    const ComparisonOptions& options;
    bool ignorable;
  };
  const ComparisonOptions none;
  const oxml::RunContent blank = unit_test_text(" \t");
  const oxml::RunContent empty = unit_test_text("");
  const oxml::RunContent word = unit_test_text(" a ");
  const oxml::RunContent tab = oxml::RunTab{};
  // Each option affects its own sort of content only. Empty text counts as whitespace and so does
  // a text of blank and tab characters, but a tab item does not, nor does " a ", which has a
  // letter between its blanks.
  const Case cases[] = {
      {field, fields, true},        {field, none, false},     {field, whitespace, false},
      {comment, comments, true},    {comment, fields, false}, {blank, whitespace, true},
      {blank, fields, false},       {empty, whitespace, true}, {word, whitespace, false},
      {tab, whitespace, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_ignorable_run_content(c.item, c.options), c.ignorable);
}

TEST(ComparisonUnits, Signatures) {
  ComparisonOptions all;
  all.ignore_fields = true;
  all.ignore_comments = true;
  all.ignore_whitespace = true;
  oxml::CT_R fields = unit_test_run({Box<oxml::Field>(), oxml::CommentReference{7, 0}, unit_test_text(" ")});
  const std::vector<ComparisonUnit> ignored = build_comparison_units(std::span(&fields, 1), all);
  // Ignored content keeps a unit and a signature that names only its sort. The comment id 7 is
  // gone, so two ignored comments with different ids would read the same.
  EXPECT_EQ(unit_signatures(ignored),
            (std::vector<std::string>{"ignored:field:[]:[]:[]", "ignored:comment:[]:[]:[]", "ignored:whitespace:[]:[]:[]"}));

  // A comment reference alone carries its run's properties; nothing else does.
  ComparisonOptions words;
  words.granularity = ComparisonGranularity::Words;
  oxml::CT_R plain = unit_test_run({oxml::CommentReference{7, 0}, unit_test_text("a")});
  oxml::CT_R bold = unit_test_run({oxml::CommentReference{7, 0}, unit_test_text("a")}, true);
  const auto plain_units = unit_signatures(build_comparison_units(std::span(&plain, 1), words));
  const auto bold_units = unit_signatures(build_comparison_units(std::span(&bold, 1), words));
  // Stops the test here on a wrong count, since the lines below index both vectors.
  ASSERT_EQ(plain_units.size(), 2u);
  ASSERT_EQ(bold_units.size(), 2u);
  // The id and the absent properties, shown as None, are part of the signature; the bold run must
  // therefore differ here.
  EXPECT_EQ(plain_units[0], "comment:7:None:[]:[]");
  EXPECT_NE(plain_units[0], bold_units[0]);
  // Bold does not reach the signature of a text unit, so a change of formatting alone leaves the
  // text matching.
  EXPECT_EQ(plain_units[1], bold_units[1]);
  EXPECT_EQ(plain_units[1], "[Text(CT_Text { text: \"a\", preserve_space: false })]:[]:[]");
}

TEST(ComparisonUnits, ProjectedIndex) {
  ComparisonOptions words;
  words.granularity = ComparisonGranularity::Words;
  const std::vector<oxml::CT_R> runs = {unit_test_run({unit_test_text("a b")}), unit_test_run({}),
                                        unit_test_run({unit_test_text("c")})};
  // Entry i is the number of surviving units before run i. "a b" gives three, the run with neither
  // content nor properties gives none, and "c" gives one: 0, 3, 3, 4. Positions past the last run
  // stay at the total of 4.
  const size_t expected[] = {0, 3, 3, 4, 4, 4};
  for (size_t position = 0; position < std::size(expected); ++position) {
    EXPECT_EQ(projected_unit_index(runs, position, words), expected[position]) << position;
  }
  // The list form has one entry per run and a closing total, four for three runs, and must agree
  // with the single lookups above.
  EXPECT_EQ(projected_unit_indexes(runs, words), (std::vector<size_t>{0, 3, 3, 4}));
}

}  // namespace
}  // namespace tavro::document
