/*
 * Checks what a field shows during layout, and the helpers that supply it. The fixture builds a
 * small document, derives the field lookups from it and fills the numbering registry by hand, so
 * no paragraph has to be laid out first. Each instruction is parsed and handed with a context
 * pointing at that shared state to the display function, which returns final text, a placeholder
 * tied to a page number, or nothing. The remaining tests call the anchor, number-shortening and
 * second-pass helpers directly.
 */
#include "layout/fields/layout_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "layout/fields/field_fixtures.h"
#include "layout/fields/number_ref_scan.h"
#include "layout/fields/pageref_anchors.h"
#include "layout/fields/ref_paragraph_number.h"
#include "layout/support/docx_fixture.h"
#include "oxml/field/field_instruction.h"
#include "text/font/builtin_fonts.h"

namespace layout_field_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;
using namespace tavro::layout::field_fixtures;

// The source repeats the current instruction and result, so the field reads as unchanged since it
// was loaded. The instruction must be parsed before it is copied there.
oxml::Field field_of(const std::string& instruction, const std::string& result) {
  oxml::Field f;
  f.instruction = oxml::parse_field_instruction(instruction);
  f.cached_result = result;
  oxml::ParsedFieldSource source;
  source.original_instruction = f.instruction;
  source.original_cached_result = result;
  f.source = std::move(source);
  return f;
}

// A target "t" in a numbered paragraph (source 2) between two others (1 and 3), a
// bookmark "u" in an unnumbered one (4), and a PAGEREF naming "t".
class LayoutFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DocxFixture f;
    // Paragraph order matters: the ids 1 to 5 registered below follow it. As the PAGEREF names "t"
    // alone, "t" gets page key 0 and "u" gets none.
    f.body_xml = p(r("first")) + p(bookmark(1, "t", r("Target"))) + p(r("third")) + p(bookmark(2, "u", r("Plain"))) +
                 p(simple_field("PAGEREF t \\h"));
    input_ = build_layout_input(open_fixture(f));
    // Reads the finished input, so it has to come after the line that builds it.
    lookups_ = build_field_lookups(input_);
    // Positions for \p are judged against these ids. The ids 0 and 40 used by some cases are
    // absent, so no "above" or "below" can be given for them.
    registry_.body_source_ids = {1, 2, 3, 4, 5};
    registry_.bookmark_sources = {{"t", 2}, {"u", 4}};
    ListContext target;
    target.list_id = 1;
    // Levels count from zero: level 1 is the second entry of level_numbers.
    target.level = 1;
    target.level_numbers = {"1", "b"};
    // The index is the number of leading levels left out: entry 0 is the whole "1.b", entry 1
    // drops the shared "1" and leaves "b".
    target.relative_texts = {"1.b", "b"};
    target.full_number = "1.b";
    target.full_text = "1.(b)";
    target.level_number = "b";
    target.level_text = "(b)";
    target.relative_flag = true;
    registry_.list_contexts_by_bookmark["t"] = target;
    registry_.list_contexts_by_source_id[2] = target;
    ListContext sibling = target;
    // Same list and same first number as the target, but "c" against "b" at the second level.
    // Exactly one level is shared, which is why \r from paragraph 3 gives "(b)" and not "1.(b)".
    sibling.level_numbers = {"1", "c"};
    registry_.list_contexts_by_source_id[3] = sibling;
    // The registry keeps a plain pointer, valid because both objects are members of the same
    // fixture.
    registry_.fields = &lookups_;
  }

  std::optional<FieldDisplay> show(const std::string& instruction, std::uint32_t source_id,
                                   const std::string& stored = "stored") {
    // The context points at the fixture's own members, so messages pile up in diagnostics_ over
    // several calls until a test clears it.
    const FieldLayoutContext context{&lookups_, &registry_, &diagnostics_, source_id};
    return layout_field_display(field_of(instruction, stored), context);
  }

  LayoutInput input_;
  FieldLookups lookups_;
  ParagraphLayoutRegistry registry_;
  std::vector<std::string> diagnostics_;
};

TEST_F(LayoutFieldTest, RefPrintsTextNumbersAndPositions) {
  struct Case {
    const char* instruction;
    std::uint32_t source_id;  // of the paragraph holding the field
    const char* expected;
  };
  // With \t the punctuation goes: "1.(b)" becomes "1.b" and "(b)" becomes "b". A \p alone prints
  // the position word in place of the text, while next to \n it follows the number after a space.
  const Case cases[] = {
      {"REF t", 3, "Target"},
      {"REF t \\h", 3, "Target"},
      {"REF t \\w", 3, "1.(b)"},
      {"REF t \\w \\t", 3, "1.b"},
      {"REF t \\n", 3, "(b)"},
      {"REF t \\n \\t", 3, "b"},
      {"REF t \\r \\w", 3, "1.(b)"},  // \w is looked for first
      {"REF t \\r", 5, "1.(b)"},      // from an unnumbered paragraph: nothing shared
      {"REF t \\r", 3, "(b)"},        // from a sibling: the first level is shared
      {"REF t \\r \\t", 3, "b"},
      {"REF t \\p", 3, "above"},
      {"REF t \\p", 1, "below"},
      {"REF t \\p", 2, "above"},      // the same paragraph
      {"REF t \\n \\p", 1, "(b) below"},
      {"REF t \\p", 0, "Target"},     // a paragraph outside the body
      {"REF t \\p", 40, "Target"},
      {"REF u \\n", 3, "Plain"},      // an unnumbered target: its text
      {"REF u \\n \\p", 3, "Plain below"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction + std::string(" from ") + std::to_string(c.source_id));
    const std::optional<FieldDisplay> shown = show(c.instruction, c.source_id);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, c.expected);
    // Text of a REF is final; the empty alternative means no page number has to be filled in
    // later.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(shown->number));
  }
  // Nothing clears the list inside the loop, so this covers every case: falling back to the
  // target's text is not reported.
  EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(LayoutFieldTest, PageFieldsAndStoredResults) {
  struct Case {
    const char* instruction;
    // An empty optional means the field supplies no display and the stored result stays.
    std::optional<FieldDisplay> expected;
    std::vector<std::string> diagnostics;
  };
  // PAGE and NUMPAGES ignore the stored "7" and measure as "99", whereas a PAGEREF with a known
  // target measures as its stored result. A missing bookmark is reported, but one that exists
  // without a page key is passed over silently.
  const std::vector<Case> cases = {
      {"PAGE", FieldDisplay{"99", text::CurrentPage{}}, {}},
      {"NUMPAGES", FieldDisplay{"99", text::TotalPages{}}, {}},
      // Former fault: a page reference measured and stayed "99" when its target never
      // reached a page; it now stands as the stored result until the page is known.
      {"PAGEREF t \\h", FieldDisplay{"7", text::KeyedPage{0}}, {}},
      {"PAGEREF u", std::nullopt, {}},  // a bookmark no PAGEREF of the body names
      {"PAGEREF gone", std::nullopt, {"PAGEREF target gone was not found, stored display retained"}},
      {"PAGEREF", std::nullopt, {}},
      {"REF gone \\n", std::nullopt, {"REF target gone was not found, stored display retained"}},
      {"DATE \\@ \"yyyy\"", std::nullopt, {}},
      {"SEQ Figure \\* ARABIC", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    // Each case compares the whole list, so messages of the case before must go first.
    diagnostics_.clear();
    EXPECT_EQ(show(c.instruction, 3, "7"), c.expected);
    EXPECT_EQ(diagnostics_, c.diagnostics);
  }
  // Without a stored result the reference measures as the placeholder.
  EXPECT_EQ(show("PAGEREF t", 3, ""), (FieldDisplay{"99", text::KeyedPage{0}}));
  // A stored number in another form measures as it is; the target page's form is
  // applied when its number is known.
  EXPECT_EQ(show("PAGEREF t \\h", 3, "iv"), (FieldDisplay{"iv", text::KeyedPage{0}}));
  // The format switches travel with the number.
  EXPECT_EQ(show("PAGEREF t \\* roman", 3, ""), (FieldDisplay{"99", text::KeyedPage{0, {{}, {"roman"}}}}));
  EXPECT_EQ(show("PAGE \\# \"0#\" \\* Upper", 3),
            (FieldDisplay{"99", text::CurrentPage{{std::string("0#"), {"Upper"}}}}));
  // The stored text is taken as it is, with its surrounding spaces.
  EXPECT_EQ(show("PAGEREF t", 3, " 12 "), (FieldDisplay{" 12 ", text::KeyedPage{0}}));
}

// PAGE needs nothing from the document, so it works with null lookups and registry. REF has
// nowhere to find its target and yields no display.
TEST_F(LayoutFieldTest, WithoutLookupsOnlyPageNumbersAreShown) {
  const FieldLayoutContext context{nullptr, nullptr, &diagnostics_, 3};
  EXPECT_EQ(layout_field_display(field_of("REF t \\n", "x"), context), std::nullopt);
  EXPECT_EQ(layout_field_display(field_of("PAGE", "x"), context), (FieldDisplay{"99", text::CurrentPage{}}));
}

TEST_F(LayoutFieldTest, AnchorsMarkTargetsWhereTheyStart) {
  text::FontContext fonts(text::load_builtin_fonts());
  // Items count from zero, so 1 and 3 are the second and fourth paragraphs, holding "t" and "u".
  // get_if gives null for another kind of item, hence the check before use.
  const auto* target = std::get_if<oxml::CT_P>(&input_.body.body.items[1]);
  const auto* plain = std::get_if<oxml::CT_P>(&input_.body.body.items[3]);
  ASSERT_TRUE(target && plain);
  std::vector<text::RichTextItem> items;
  // The bookmark encloses the paragraph's single run, so it starts at position 0 and ends at 1.
  // All three calls append to the same vector, and the final size of 1 therefore counts their
  // joint result.
  ASSERT_TRUE(append_pageref_target_anchors(target->bookmark_markers, 1, false, lookups_, fonts, items).ok());
  EXPECT_TRUE(items.empty());  // a start elsewhere, and an end, add nothing
  ASSERT_TRUE(append_pageref_target_anchors(target->bookmark_markers, 0, false, lookups_, fonts, items).ok());
  ASSERT_TRUE(append_pageref_target_anchors(plain->bookmark_markers, 0, false, lookups_, fonts, items).ok());
  ASSERT_EQ(items.size(), 1u);  // "u" is no target
  const auto* anchor = std::get_if<text::rich_item::Text>(&items[0]);
  ASSERT_NE(anchor, nullptr);
  // U+2060 is the word joiner: invisible, and it allows no line break at its place. With zero
  // width and advance the anchor cannot shift the text around it.
  EXPECT_EQ(anchor->run.text, "\u2060");
  EXPECT_EQ(anchor->run.width, 0);
  EXPECT_EQ(anchor->run.advances, std::vector<double>{0.0});
  // Key 0 is the one PAGEREF t carries in its KeyedPage, which ties the reference to the page this
  // anchor lands on.
  EXPECT_EQ(anchor->run.dynamic_number, text::DynamicNumber(text::PageReferenceTarget{0}));
}

// The target is 2.1.3. A referrer at 2.4 shares one level, so entry 1 of relative_texts, "1.3", is
// chosen; without suppression its last number takes the level text, giving "1.(3)". A referrer at
// 2.1.5 shares two levels and leaves "3".
TEST(RefParagraphNumber, SharedLevelsAreLeftOut) {
  ListContext target;
  target.list_id = 1;
  target.level_numbers = {"2", "1", "3"};
  target.relative_texts = {"2.1.3", "1.3", "3"};
  target.full_number = "2.1.3";
  target.level_number = "3";
  target.level_text = "(3)";
  target.relative_flag = true;
  ListContext same_list = target;
  same_list.level_numbers = {"2", "1", "5"};
  ListContext first_shared = target;
  first_shared.level_numbers = {"2", "4"};
  ListContext other_list = same_list;
  // Its numbers equal those of same_list, so the list id alone must prevent the shortening.
  other_list.list_id = 2;
  ListContext flat = target;
  flat.relative_flag = false;
  struct Case {
    const char* name;
    const ListContext* target;
    // Null stands for a referrer without a number.
    const ListContext* referrer;
    bool suppress;
    const char* expected;
  };
  const Case cases[] = {
      {"unnumbered referrer", &target, nullptr, false, "2.1.(3)"},
      {"another list", &target, &other_list, true, "2.1.3"},
      {"one level shared", &target, &first_shared, false, "1.(3)"},
      {"all higher levels shared", &target, &same_list, true, "3"},
      {"without the flag nothing is shortened", &flat, &first_shared, true, "2.1.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_ref_paragraph_number(*c.target, c.referrer, c.suppress), c.expected);
  }
}

// A switch asking for a number or a position calls for a second pass; \h or no switch does not.
// The last case requires the search to descend through a content control, a table and its cell.
TEST(NumberRefScan, FindsNumberReferencesWherever) {
  struct Case {
    const char* name;
    std::string body;
    bool expected;
  };
  const Case cases[] = {
      {"REF with \\h only", p(simple_field("REF bm1 \\h")), false},
      {"REF with \\n", p(simple_field("REF bm1 \\n")), true},
      {"REF with \\p", p(simple_field("REF bm1 \\p")), true},
      {"no switch", p(simple_field("REF bm1")), false},
      {"in a table in a content control",
       "<w:sdt><w:sdtContent><w:tbl><w:tr><w:tc>" + p(simple_field("REF bm1 \\r")) +
           "</w:tc></w:tr></w:tbl></w:sdtContent></w:sdt>",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocxFixture f;
    f.body_xml = c.body;
    EXPECT_EQ(needs_second_pass(build_layout_input(open_fixture(f))), c.expected);
  }
}

}  // namespace layout_field_test
