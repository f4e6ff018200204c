// Tests of src/document/field/field_evaluation.cpp.
#include "document/field/field_evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_test_document.h"

namespace tavro::document {
namespace field_evaluation_test {

using field_test::Evaluation;
using field_test::document_of;
using field_test::mark;
using field_test::nested_field;
using field_test::paragraph;
using field_test::part;
using field_test::shown;

// Runs field instructions through the evaluator and compares the complete results, from the checks
// common to all fields to caller inputs, nesting and structured payloads. Most tests wrap a small
// document in an Evaluation, then run instruction text or evaluate a field assembled from parts.
// State such as sequence counts and the merge record carries over from one field to the next
// within an Evaluation. Table tests therefore make a new one for each row, while the tests about
// carry-over reuse one on purpose. A failed field shows as a message that ends with the suffix
// below.
constexpr std::string_view kKept = ", stored display retained";

// Bookmark x covers the only run of the second paragraph: it starts before run 0 and ends before
// run 1, and the shared id 1 pairs the two marks. The paragraph ahead of it gives a field
// somewhere to stand before the bookmark, so that a relative reference can answer "below".
WordDocument one_bookmark() {
  auto p = paragraph({"target text"});
  mark(p, true, 1, 0, "x");
  mark(p, false, 1, 1);
  return document_of({paragraph({"field here"}), p});
}

TEST(EvaluateField, CommonChecksAndDispatch) {
  struct Case {
    std::string_view instruction;
    std::string shown;
  };
  // Rows with two faults fix the order of the checks: unclosed quoting is reported before an
  // unknown field name, and an unknown name before its switch. The huge upper bound for "=" is the
  // largest 64-bit size_t, so it means no limit. PAGEREF X fails where PAGEREF x is deferred, so
  // names are case-sensitive and the target is looked up before deferring. Format switches apply
  // in order: 14 becomes xiv, then XIV. IF compares 9 and 10 as numbers; as text, 9 would sort
  // last.
  const Case cases[] = {
      {"", "field instruction has no name, stored display retained"},
      // Switches are checked before operands; NEXT accepts none at all.
      {"REF x \\z", "field REF uses unsupported switch \\z, stored display retained"},
      {"NEXT \\x", "field NEXT uses unsupported switch \\x, stored display retained"},
      {"FOO \\z \"a", "field FOO has unclosed quoting, stored display retained"},
      {"FOO \\z", "field FOO is unsupported, stored display retained"},
      {"IF 1 = 1 yes", "field IF requires 5 positional operands, stored display retained"},
      {"INCLUDETEXT a b c", "field INCLUDETEXT requires 1 through 2 positional operands, stored display retained"},
      {"=", "field = requires 1 through 18446744073709551615 positional operands, stored display retained"},
      {"DATE \\@", "field DATE switch \\@ requires a text argument, stored display retained"},
      {"REF x \\r \"1\"", "field REF switch \\r does not take an argument, stored display retained"},
      // Page numbers wait for pagination and take no format switch.
      {"PAGE", "<deferred>"},
      {"NUMPAGES \\* roman", "<deferred>"},
      {"PAGEREF x \\h", "<deferred>"},
      {"PAGEREF X", "PAGEREF target X was not found, stored display retained"},
      // Each evaluator reached through the dispatch, text results through the switches.
      {"= 14 \\* roman \\* upper", "XIV"},
      {"= (1 + 2) * 3", "9"},
      {"IF 9 < 10 yes no", "yes"},
      {"IF a => b yes no", "IF operator => is unsupported, stored display retained"},
      {"REF x \\* upper", "TARGET TEXT"},
      {"REF x \\p", "below"},
      {"STYLEREF Heading1", "STYLEREF target Heading1 was not found, stored display retained"},
      {"SEQ Figure \\* roman", "i"},
      {"DATE", "DATE requires an explicit date and time, stored display retained"},
      {"FILENAME", "FILENAME name was not supplied, stored display retained"},
      {"AUTHOR", "AUTHOR metadata was not found, stored display retained"},
      {"DOCPROPERTY Title", "DOCPROPERTY target Title was not found or is ambiguous, stored display retained"},
      {"DOCVARIABLE v", "DOCVARIABLE target v was not found or is ambiguous, stored display retained"},
      {"MERGEFIELD Name", "MERGEFIELD input Name was not supplied, stored display retained"},
      {"INCLUDETEXT report Intro", "INCLUDETEXT input report#Intro was not supplied, stored display retained"},
      {"NEXT", "NEXT requires an explicit merge record number, stored display retained"},
      {"SKIPIF 1 = 1", "SKIPIF requires an explicit merge record number, stored display retained"},
      {"NEXTIF 1 => 1", "NEXTIF operator => is unsupported, stored display retained"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    // A new Evaluation for each row keeps the rows independent, so the SEQ row can expect its
    // first number, i.
    Evaluation e(one_bookmark());
    EXPECT_EQ(e.run(c.instruction), c.shown);
  }
}

TEST(EvaluateField, CallerInputsReachTheirEvaluators) {
  struct Case {
    std::string_view instruction;
    FieldDateTime when;
    std::string shown;
  };
  const FieldDateTime leap{2024, 2, 29, 13, 5, 9};
  // A date supplied by the caller is still validated, so February 30 fails. The name of /a/b/ is
  // b, with the final slash skipped, while \p gives the whole path. An empty merge value drops its
  // \b text too, so no stray "Dear " remains. The converter row has no input under the plain name
  // report, yet it reports the converter: that check comes before the lookup.
  const Case cases[] = {
      {"DATE", leap, "2/29/2024"},
      {"TIME", leap, "1:05:09 PM"},
      {"DATE", FieldDateTime{2024, 2, 30, 0, 0, 0}, "field date and time is invalid, stored display retained"},
      {"DATE \\@ \"yyyy\"", leap, "2024"},
      {"FILENAME", leap, "b"},
      {"FILENAME \\p \\* Upper", leap, "/A/B/"},
      {"MERGEFIELD Name \\b \"Dear \" \\f \",\"", leap, "Dear Smith,"},
      {"MERGEFIELD Empty \\b \"Dear \"", leap, ""},
      {"INCLUDETEXT report Intro", leap, "included"},
      {"INCLUDETEXT report \\c x", leap, "INCLUDETEXT converter selection is unsupported, stored display retained"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    FieldEvaluationInputs inputs;
    inputs.date_time = c.when;
    inputs.file_path = "/a/b/";
    inputs.merge_fields = {{"Name", "Smith"}, {"Empty", ""}};
    // The key joins the file name and the bookmark with a #, as INCLUDETEXT does when it looks its
    // text up.
    inputs.include_texts = {{"report#Intro", "included"}};
    Evaluation e(one_bookmark(), inputs);
    EXPECT_EQ(e.run(c.instruction), c.shown);
  }
}

TEST(EvaluateField, MergeCursorLivesInTheContext) {
  FieldEvaluationInputs inputs;
  inputs.merge_record = 1;
  Evaluation e(document_of({paragraph({})}), inputs);
  // NEXT moves the cursor from 1 to 2 and returns the new number; MERGEREC then reads 2 without
  // moving it.
  const auto next = e.evaluate(oxml::new_field_from_instruction("NEXT"));
  // std::get throws when the variant holds another alternative, so the type is asserted first.
  ASSERT_TRUE(std::holds_alternative<MergeRecordAction>(next));
  EXPECT_EQ(std::get<MergeRecordAction>(next).number, 2u);
  const auto rec = e.evaluate(oxml::new_field_from_instruction("MERGEREC"));
  EXPECT_EQ(std::get<MergeRecordAction>(rec).number, 2u);
  // A fresh context starts the cursor again, sharing the index.
  FieldEvaluationContext fresh = e.context.fresh_context();
  // Compares the pointers: both contexts must use the very same index, not equal copies.
  EXPECT_EQ(fresh.bookmarks, e.context.bookmarks);
  const auto again = evaluate_field(fresh, oxml::new_field_from_instruction("MERGEREC"), e.paragraphs, 0);
  EXPECT_EQ(std::get<MergeRecordAction>(again).number, 1u);
}

TEST(EvaluateField, BookmarkTextsAreSharedByFreshContexts) {
  Evaluation e(one_bookmark());
  // A reference into the shared index, so the checks below see its text being filled in by
  // whichever context first needs it.
  const BookmarkTarget& x = *e.context.bookmarks->find("x");
  EXPECT_FALSE(x.text.has_value());
  EXPECT_EQ(e.run("PAGEREF x"), "<deferred>");  // no text needed
  EXPECT_FALSE(x.text.has_value());
  FieldEvaluationContext next = e.context.fresh_context();  // as for the next TOC field
  EXPECT_EQ(shown(evaluate_field(next, oxml::new_field_from_instruction("REF x"), e.paragraphs, 0)), "target text");
  ASSERT_TRUE(x.text.has_value());
  const std::string* built = &*x.text;
  EXPECT_EQ(e.run("REF x"), "target text");
  EXPECT_EQ(&*x.text, built);  // built once, for both contexts
}

TEST(EvaluateField, NestedFieldsAreEvaluatedOnceBeforeTheirParent) {
  // One Evaluation serves the whole test, so the count of sequence a runs on through it: 1 after
  // the failed PAGE, then 2 and 3 from the two fields nested in the IF.
  Evaluation e(one_bookmark());
  // PAGE takes no operand, so it fails; its nested SEQ counted all the same, once.
  EXPECT_EQ(shown(e.evaluate(nested_field({part("PAGE "), part(oxml::new_field_from_instruction("SEQ a"))}))),
            "field PAGE requires 0 positional operands, stored display retained");
  // The \c switch repeats the current number without counting, so it can inspect the sequence
  // without disturbing it.
  EXPECT_EQ(e.run("SEQ a \\c"), "1");
  // IF reads its chosen branch from the frame: each nested SEQ counts once, in order.
  const oxml::Field if_field = nested_field({part("IF 1 = 1 "), part(oxml::new_field_from_instruction("SEQ a")), part(" "),
                                             part(oxml::new_field_from_instruction("SEQ a"))});
  // The condition holds, so the result is the first branch, numbered 2. The second branch is not
  // shown but has already taken number 3, as the next line confirms.
  EXPECT_EQ(shown(e.evaluate(if_field)), "2");
  EXPECT_EQ(e.run("SEQ a \\c"), "3");
  // Formulas over nested results.
  EXPECT_EQ(shown(e.evaluate(nested_field(
                {part("= "), part(oxml::new_field_from_instruction("= 2 * 3")), part(" + 1")}))),
            "7");
}

TEST(EvaluateField, NestedFailuresCarryBothSuffixes) {
  struct Case {
    const char* what;
    oxml::Field field;
    std::string shown;
  };
  // A nested diagnostic already ends with the suffix and the parent adds its own, so it appears
  // twice. A nested page number is no diagnostic, so there the suffix appears once. A nested
  // failure matters only when the parent reads that result, which is why IF can ignore the branch
  // it does not take. The long formula has 4100 digits, past the 4096-byte limit, and fails before
  // its nested PAGE is read.
  const Case cases[] = {
      {"a nested REF to a missing bookmark",
       nested_field({part("IF "), part(oxml::new_field_from_instruction("REF y")), part(" = 1 a b")}),
       "nested field was not resolved: REF target y was not found, stored display retained, stored display retained"},
      {"a nested PAGE",
       nested_field({part("IF "), part(oxml::new_field_from_instruction("PAGE")), part(" = 1 a b")}),
       "nested field requires deferred pagination, stored display retained"},
      {"a nested merge cursor field",
       nested_field({part("IF "), part(oxml::new_field_from_instruction("MERGEREC")), part(" = 1 a b")}),
       "nested field was not resolved: MERGEREC requires an explicit merge record number, stored display retained, "
       "stored display retained"},
      {"the branch not taken may fail",
       nested_field({part("IF 1 = 1 yes "), part(oxml::new_field_from_instruction("REF y"))}), "yes"},
      {"the branch taken may not",
       nested_field({part("IF 1 = 2 yes "), part(oxml::new_field_from_instruction("REF y"))}),
       "nested field was not resolved: REF target y was not found, stored display retained, stored display retained"},
      {"a formula argument",
       nested_field({part("= 1 + "), part(oxml::new_field_from_instruction("PAGE"))}),
       "nested field requires deferred pagination, stored display retained"},
      {"an over-long formula fails before a later argument does",
       nested_field({part("= " + std::string(4100, '1') + " "), part(oxml::new_field_from_instruction("PAGE"))}),
       "formula exceeds the 4096-byte limit, stored display retained"},
      {"a nested field as REF's name counts as no name",
       nested_field({part("REF "), part(oxml::new_field_from_instruction("= 1"))}),
       "REF requires a bookmark name, stored display retained"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Evaluation e(one_bookmark());
    EXPECT_EQ(shown(e.evaluate(c.field)), c.shown);
  }
}

// "= " nested `depth` levels deep around "= 1".
oxml::Field formula_tower(size_t depth) {
  // The innermost formula is already one level, so the loop starts at 1: a depth of 3 adds two
  // wrappers around "= 1".
  oxml::Field f = oxml::new_field_from_instruction("= 1");
  for (size_t i = 1; i < depth; ++i) f = nested_field({part("= "), part(std::move(f))});
  return f;
}

TEST(EvaluateField, NestingIsBounded) {
  // The same Evaluation is used for all three towers, so anything a failed evaluation left behind
  // would reach the next one.
  Evaluation e(one_bookmark());
  // Exactly the maximum depth still evaluates; the limit is inclusive.
  EXPECT_EQ(shown(e.evaluate(formula_tower(oxml::kMaxFieldNestingDepth))), "1");
  // One level more fails at the innermost field, and each enclosing formula then puts its own
  // prefix before the message.
  const std::string deep = shown(e.evaluate(formula_tower(oxml::kMaxFieldNestingDepth + 1)));
  // rfind with position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(deep.rfind("nested field was not resolved: nested field was not resolved: ", 0), 0u) << deep;
  EXPECT_NE(deep.find("field nesting exceeds the 64-level limit, stored display retained"), std::string::npos);
  EXPECT_TRUE(deep.ends_with(kKept));
  // Each frame holds the nested results of a field being evaluated, so all must be gone after a
  // failure as well as after a success.
  EXPECT_TRUE(e.context.frames.empty());
  // Deeper than any reader builds: the levels below the bound are not evaluated.
  EXPECT_TRUE(shown(e.evaluate(formula_tower(100))).ends_with(kKept));
}

TEST(EvaluateField, ReferencesThroughBookmarksCannotLoop) {
  // Bookmark a holds a REF to b, and b a REF to a: each shows the other's stored result.
  oxml::CT_P pa;
  pa.runs.push_back(oxml::new_text_run("A:"));
  // The field carries both its instruction and the display stored with it, and the two differ so
  // that the result shows which was used.
  pa.runs.push_back(field_test::field_run(field_test::read_field("REF b", "stored b")));
  // Bookmark a covers both runs, the text and the field, so its end mark stands at 2, after the
  // last of them.
  mark(pa, true, 1, 0, "a");
  mark(pa, false, 1, 2);
  oxml::CT_P pb;
  pb.runs.push_back(field_test::field_run(field_test::read_field("REF a", "stored a")));
  mark(pb, true, 2, 0, "b");
  mark(pb, false, 2, 1);
  Evaluation e(document_of({pa, pb, paragraph({"here"})}));
  // The bookmark's text is built from its runs, with a field inside it giving its stored display.
  // REF b is not evaluated on the way, so the chain stops after one step.
  EXPECT_EQ(e.run("REF a", 2), "A:stored b");
  EXPECT_EQ(e.run("REF b", 2), "stored a");
  // The document was built from copies of pa and pb, so pa still holds its runs and the nested
  // field can be taken from it.
  const oxml::Field& inner = *std::get<Box<oxml::Field>>(pa.runs[1].content[0]);
  // Evaluating the inner REF b directly, from its own paragraph, reads bookmark b, whose only run
  // is the field displaying "stored a".
  EXPECT_EQ(shown(e.evaluate(inner, 0)), "stored a");
}

TEST(FieldNeedsParagraphNumbers, RefNumberSwitchesAnywhereInTheField) {
  struct Case {
    const char* what;
    oxml::Field field;
    bool needs;
  };
  // Only a REF that passes the common checks can need numbers. One with an unsupported switch or
  // no operand fails before reaching them, so the answer is false. STYLEREF gives false even with
  // \n, and a REF nested in another field counts for the whole field.
  const Case cases[] = {
      {"REF \\n", oxml::new_field_from_instruction("REF x \\n"), true},
      {"REF \\r \\t", oxml::new_field_from_instruction("REF x \\r \\t"), true},
      {"REF \\w", oxml::new_field_from_instruction("REF x \\w"), true},
      {"REF alone", oxml::new_field_from_instruction("REF x \\p"), false},
      {"REF failing its checks", oxml::new_field_from_instruction("REF x \\n \\z"), false},
      {"REF without its operand", oxml::new_field_from_instruction("REF \\n"), false},
      {"STYLEREF \\n", oxml::new_field_from_instruction("STYLEREF x \\n"), false},
      {"nested in IF", nested_field({part("IF "), part(oxml::new_field_from_instruction("REF x \\w")), part(" = 1 a b")}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(field_needs_paragraph_numbers(c.field), c.needs);
  }
}

TEST(EvaluateField, TocTcAndBarcodeGiveTheirPayloads) {
  // The merge value keeps its leading zero because it is carried as text; the barcode result below
  // must be 0123, not 123.
  Evaluation e(one_bookmark(), {.merge_fields = {{"Code", "0123"}}});

  const FieldEvaluation toc = e.evaluate(oxml::new_field_from_instruction("TOC \\o \"1-3\" \\h \\p \"-\""));
  ASSERT_TRUE(std::holds_alternative<TocOptions>(toc)) << shown(toc);
  const auto& options = std::get<TocOptions>(toc);
  // The range is optional, so its presence is asserted before first and last are read.
  ASSERT_TRUE(options.heading_levels);
  EXPECT_EQ(options.heading_levels->first, 1);
  EXPECT_EQ(options.heading_levels->last, 3);
  EXPECT_TRUE(options.hyperlinks);
  EXPECT_EQ(options.page_separator, "-");

  const FieldEvaluation tc = e.evaluate(oxml::new_field_from_instruction("TC \"Intro\" \\l 2 \\f B \\n"));
  // The expected values are the entry text, the \f identifier, the \l level and the \n flag, in
  // that order.
  EXPECT_EQ(tc, (FieldEvaluation{TcFieldResult{"Intro", "B", 2, true}})) << shown(tc);

  const FieldEvaluation merged = e.evaluate(oxml::new_field_from_instruction("MERGEBARCODE Code CODE39 \\d"));
  ASSERT_TRUE(std::holds_alternative<BarcodeFieldResult>(merged)) << shown(merged);
  EXPECT_EQ(std::get<BarcodeFieldResult>(merged).value, "0123");
  EXPECT_EQ(std::get<BarcodeFieldResult>(merged).kind, BarcodeKind::CODE39);
  EXPECT_TRUE(std::get<BarcodeFieldResult>(merged).d_flag);
}

TEST(EvaluateField, TocTcAndBarcodeReadNestedArgumentsAndReportTheirErrors) {
  // A nested field's result is the argument; a nested page number cannot be one.
  {
    Evaluation e(one_bookmark());
    const FieldEvaluation tc =
        e.evaluate(nested_field({part("TC "), part(oxml::new_field_from_instruction("REF x")), part(" \\l 3")}));
    // Without \f the identifier is empty rather than a default letter, and without \n the flag is
    // false.
    EXPECT_EQ(tc, (FieldEvaluation{TcFieldResult{"target text", std::nullopt, 3, false}})) << shown(tc);
  }
  struct Case {
    std::string_view instruction;
    std::string shown;
  };
  // Each row breaks one rule by a small step: a range that runs backwards, two separator
  // characters instead of one, level 10 just past 9, an unknown barcode type, and a merge field
  // nobody supplied.
  const Case cases[] = {
      {"TOC \\o \"3-1\"", "TOC heading range starts after it ends" + std::string(kKept)},
      {"TOC \\p \"ab\"", "TOC page-number separator must contain exactly one character" + std::string(kKept)},
      {"TC \"x\" \\l 10", "TC level must be from 1 through 9" + std::string(kKept)},
      {"DISPLAYBARCODE 12345 FOO", "DISPLAYBARCODE barcode type FOO is unsupported" + std::string(kKept)},
      {"MERGEBARCODE Missing QR", "MERGEBARCODE input Missing was not supplied" + std::string(kKept)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    Evaluation e(one_bookmark());
    EXPECT_EQ(e.run(c.instruction), c.shown);
  }
  Evaluation e(one_bookmark());
  // PAGE has no text before pagination, so TC cannot take it as its entry text and must fail
  // rather than be deferred itself.
  const std::string paged = shown(
      e.evaluate(nested_field({part("TC "), part(oxml::new_field_from_instruction("PAGE")), part(" \\l 3")})));
  EXPECT_TRUE(paged.ends_with(kKept)) << paged;
}

}  // namespace field_evaluation_test
}  // namespace tavro::document
