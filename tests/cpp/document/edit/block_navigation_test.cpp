/*
 * Checks the order in which block paragraphs, tables and runs are counted when content controls
 * are nested among them. A control counts in place: its paragraphs join the order where the
 * control stands, including those in the cells of its tables. A table that stands directly in the
 * body or cell being searched adds itself to the table order but none of its paragraphs, and a
 * table inside a cell adds nothing. Collecting, counting and looking up by index must agree, since
 * an index taken from one is used with another. The last test covers how paragraph properties are
 * gathered along a chain of styles.
 */
#include "document/edit/block_navigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "document/stories/accepted_text.h"
#include "oxml/body/document_part.h"
#include "oxml/content_control/content_control.h"

namespace tavro::document {
namespace block_navigation_test {

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Wraps the given markup in a document and parses it with the real reader, so the tests see the
// same model as a loaded file. A parse failure is reported and an empty body returned, which lets
// the test go on to fail on its own checks.
oxml::DocumentBody read_body(std::string_view inner) {
  auto body = oxml::read_document_part(str_cat({"<w:document ", kW, "><w:body>", inner, "</w:body></w:document>"}));
  EXPECT_TRUE(body.ok()) << body.error().to_string();
  return body.ok() ? std::move(*body) : oxml::DocumentBody{};
}

// These small builders nest like the elements they write, so a case such as tbl(tr(tc(p("x"))))
// shows its structure in one line.
std::string p(std::string_view text) { return str_cat({"<w:p><w:r><w:t>", text, "</w:t></w:r></w:p>"}); }
std::string sdt(std::string_view content) { return str_cat({"<w:sdt><w:sdtContent>", content, "</w:sdtContent></w:sdt>"}); }
std::string tc(std::string_view content) { return str_cat({"<w:tc>", content, "</w:tc>"}); }
std::string tr(std::string_view cells) { return str_cat({"<w:tr>", cells, "</w:tr>"}); }
std::string tbl(std::string_view rows) { return str_cat({"<w:tbl>", rows, "</w:tbl>"}); }

// The paragraphs' texts joined by "|".
std::string texts(const std::vector<const oxml::CT_P*>& paragraphs) {
  std::string out;
  for (const oxml::CT_P* paragraph : paragraphs) {
    // The separator depends on the text so far being non-empty, so an empty paragraph at the front
    // would leave no trace. The cases therefore give their paragraphs visible text.
    if (!out.empty()) out += '|';
    out += accepted_paragraph_text(*paragraph);
  }
  return out;
}

// The reference points into the given body, so the body must outlive its use. A body that does not
// start with a table holding a cell makes the access throw.
const oxml::CT_Tc& first_cell(const oxml::DocumentBody& body) {
  return std::get<oxml::CT_Tbl>(body.body.items.at(0)).rows.at(0).cells.at(0);
}

struct BlockOrderCase {
  std::string name;
  std::string body;
  // Texts joined by "|", so a wrong order and a missing paragraph both show up in the failure
  // message.
  std::string paragraphs;  // block paragraph order
  // Counts tables directly in the body and tables inside controls at any depth, but not tables
  // inside cells.
  size_t tables;           // block table order
};

// Each case is checked twice: against the expected text, and against an order put together item by
// item from what the controls report. In "tables of controls at any depth" the first table stands
// in the body, so its paragraph 1 is skipped, while 2 and 3 are in controls and give "2|3". All
// three tables still count.
TEST(BlockNavigation, BodyOrders) {
  const std::vector<BlockOrderCase> cases = {
      {"table skipped", p("a") + tbl(tr(tc(p("x")))) + p("b"), "a|b", 1},
      {"control counted in place", p("a") + sdt(p("b") + p("c")) + p("d"), "a|b|c|d", 0},
      {"table in a control gives its cells", p("a") + sdt(tbl(tr(tc(p("x") + p("y")) + tc(p("z"))))) + p("b"),
       "a|x|y|z|b", 1},
      {"nested controls", sdt(p("a") + sdt(sdt(p("b")) + tbl(tr(tc(p("c")))))) + p("d"), "a|b|c|d", 1},
      {"table in a cell of a control table skipped", sdt(tbl(tr(tc(p("x") + tbl(tr(tc(p("deep")))))))), "x", 1},
      {"block control in a cell of a control table", sdt(tbl(tr(tc(sdt(p("x")) + p("y"))))), "x|y", 1},
      {"row-level control in a control table",
       sdt(tbl(tr(tc(p("r0"))) + sdt(tr(tc(p("c0")) + tc(p("c1")))) + tr(tc(p("r2"))))), "r0|c0|c1|r2", 1},
      {"cell-level control in a control table", sdt(tbl(tr(tc(p("a")) + sdt(tc(p("b"))) + tc(p("c"))))), "a|b|c",
       1},
      {"tables of controls at any depth", tbl(tr(tc(p("1")))) + sdt(tbl(tr(tc(p("2")))) + sdt(tbl(tr(tc(p("3")))))),
       "2|3", 3},
      {"empty body", "", "", 0},
  };
  for (const BlockOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const oxml::DocumentBody body = read_body(c.body);
    const auto& items = body.body.items;
    EXPECT_EQ(texts(collect_block_paragraphs(items)), c.paragraphs);
    const size_t count = count_block_paragraphs(items);
    EXPECT_EQ(count, collect_block_paragraphs(items).size());
    // Pointers are compared, not texts, so the lookup must find the very same paragraph and not
    // one that reads alike.
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(nth_block_paragraph(items, i), collect_block_paragraphs(items)[i]);
    // The count itself is the first index out of range, and it must give null. For the empty body
    // this is already index 0.
    EXPECT_EQ(nth_block_paragraph(items, count), nullptr);
    EXPECT_EQ(collect_block_tables(items).size(), c.tables);
    // What each control contributes in its place adds up to the body's orders.
    std::vector<const oxml::CT_P*> assembled;
    std::vector<const oxml::CT_Tbl*> tables;
    for (const oxml::BodyItem& item : items) {
      if (const auto* paragraph = std::get_if<oxml::CT_P>(&item)) assembled.push_back(paragraph);
      if (const auto* table = std::get_if<oxml::CT_Tbl>(&item)) tables.push_back(table);
      const auto* control = oxml::body_item_control(item);
      // Plain paragraphs and tables were taken above, so from here on the item is a control and
      // contributes its whole content at this position.
      if (control == nullptr) continue;
      const size_t inside = count_content_control_paragraphs(*control);
      for (size_t i = 0; i < inside; ++i) assembled.push_back(nth_content_control_paragraph(*control, i));
      // A lookup inside one control must stop at its end and not run on into the items after it.
      EXPECT_EQ(nth_content_control_paragraph(*control, inside), nullptr);
      for (const oxml::CT_Tbl* table : collect_content_control_tables(*control)) tables.push_back(table);
    }
    EXPECT_EQ(assembled, collect_block_paragraphs(items));
    EXPECT_EQ(tables, collect_block_tables(items));
  }
}

// Edits go through the mutable lookups with indexes that came from the read-only ones, so a
// difference between the two would change the wrong paragraph. The body gives a, x and b as
// paragraphs and skips t, whose table is in the body itself. It still has two tables.
TEST(BlockNavigation, MutableLookupsCountAsTheReadOnlyOnes) {
  oxml::DocumentBody body = read_body(p("a") + sdt(tbl(tr(tc(p("x")))) + p("b")) + tbl(tr(tc(p("t")))));
  auto& items = body.body.items;
  const std::vector<const oxml::CT_P*> paragraphs = collect_block_paragraphs(items);
  ASSERT_EQ(paragraphs.size(), 3u);
  for (size_t i = 0; i < paragraphs.size(); ++i) EXPECT_EQ(nth_block_paragraph_mut(items, i), paragraphs[i]);
  EXPECT_EQ(nth_block_paragraph_mut(items, 3), nullptr);
  const std::vector<const oxml::CT_Tbl*> tables = collect_block_tables(items);
  ASSERT_EQ(tables.size(), 2u);
  for (size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(nth_block_table_mut(items, i), tables[i]);
  EXPECT_EQ(nth_block_table_mut(items, 2), nullptr);
}

TEST(BlockNavigation, CellBlockAndDirectOrders) {
  // A block control of two paragraphs, then a plain paragraph, then a nested table.
  oxml::DocumentBody body = read_body(tbl(tr(tc(sdt(p("a") + p("b")) + p("c") + tbl(tr(tc(p("nested"))))))));
  oxml::CT_Tc& cell = std::get<oxml::CT_Tbl>(body.body.items.at(0)).rows.at(0).cells.at(0);
  // The three entries are the control, the plain paragraph and the nested table. The control
  // yields two paragraphs, so c has block index 2 but direct index 0.
  ASSERT_EQ(cell.content.size(), 3u);
  EXPECT_EQ(texts(collect_block_paragraphs(cell.content)), "a|b|c");
  EXPECT_EQ(count_block_paragraphs(cell.content), 3u);
  EXPECT_EQ(accepted_paragraph_text(*nth_block_paragraph(cell.content, 2)), "c");
  EXPECT_EQ(nth_block_paragraph_mut(cell.content, 2), nth_block_paragraph(cell.content, 2));
  EXPECT_EQ(nth_block_paragraph(cell.content, 3), nullptr);
  // The direct order sees only the plain paragraph.
  EXPECT_EQ(accepted_paragraph_text(*nth_direct_paragraph(cell.content, 0)), "c");
  EXPECT_EQ(nth_direct_paragraph(cell.content, 1), nullptr);
  // A cell without content gives an empty order, not an error. The parsed body is a temporary that
  // lives until the end of this statement, long enough for the reference into it.
  EXPECT_EQ(texts(collect_block_paragraphs(first_cell(read_body(tbl(tr(tc(""))))).content)), "");
}

TEST(BlockNavigation, DeeplyNestedControls) {
  // Built in memory, where no reader bounds the depth.
  constexpr size_t kDepth = 2000;
  oxml::CT_Sdt innermost;
  oxml::CT_P paragraph;
  paragraph.runs.push_back(oxml::new_text_run("deep"));
  innermost.content.emplace_back(paragraph);
  oxml::CT_Sdt control = innermost;
  // Each pass puts the chain so far into one more control. With the innermost one, the paragraph
  // ends up under 2001 controls, a depth at which the search must still find it.
  for (size_t i = 0; i < kDepth; ++i) {
    oxml::CT_Sdt outer;
    outer.content.emplace_back(Box<oxml::CT_Sdt>(std::move(control)));
    control = std::move(outer);
  }
  std::vector<oxml::BodyItem> items;
  items.emplace_back(Box<oxml::CT_Sdt>(std::move(control)));
  EXPECT_EQ(texts(collect_block_paragraphs(items)), "deep");
}

TEST(BlockNavigation, ParagraphRunOrder) {
  // Runs r0 and r1 with an inline control holding c (and a nested control holding n)
  // before r1, and one more control after the last run.
  const oxml::DocumentBody body = read_body(
      "<w:p><w:r><w:t>r0</w:t></w:r>"
      "<w:sdt><w:sdtContent><w:r><w:t>c</w:t></w:r>"
      "<w:sdt><w:sdtContent><w:r><w:t>n</w:t></w:r></w:sdtContent></w:sdt></w:sdtContent></w:sdt>"
      "<w:r><w:t>r1</w:t></w:r>"
      "<w:sdt><w:sdtContent><w:r><w:t>end</w:t></w:r></w:sdtContent></w:sdt></w:p>");
  const auto& paragraph = std::get<oxml::CT_P>(body.body.items.at(0));
  // The paragraph's own list holds only r0 and r1. The runs c, n and end belong to the controls,
  // so a loop over this list alone would miss them.
  ASSERT_EQ(paragraph.runs.size(), 2u);
  std::string order;
  // The order is that of the document: a control's runs come before the run that follows it, and a
  // control after the last run comes at the end.
  for (const oxml::CT_R* run : collect_paragraph_runs(paragraph)) order += accepted_run_text(run->content) + ";";
  EXPECT_EQ(order, "r0;c;n;r1;end;");
  EXPECT_EQ(accepted_paragraph_text(paragraph), "r0cnr1end");
  EXPECT_EQ(accepted_paragraph_text(oxml::CT_P{}), "");
}

// Sets keep_next even when the value is false, because a style that says false must override a
// true from its base, which an unset value would not do.
oxml::CT_Style paragraph_style(std::string id, std::optional<std::string> based_on, bool keep_next_value) {
  oxml::CT_Style style;
  style.style_id = std::move(id);
  style.based_on = std::move(based_on);
  style.paragraph_properties.emplace().keep_next = keep_next_value;
  return style;
}

TEST(BlockNavigation, StyleParagraphProperties) {
  oxml::CT_Styles styles;
  styles.doc_defaults.emplace().paragraph_properties.emplace().widow_control = true;
  // No id and no default paragraph style: the document defaults alone.
  oxml::CT_PPr defaults = resolve_style_paragraph_properties(std::nullopt, styles);
  EXPECT_EQ(defaults.widow_control, true);
  EXPECT_FALSE(defaults.keep_next);

  // A based on B, B based on A: a request for A applies B, then A, once each.
  styles.styles.push_back(paragraph_style("A", "B", true));
  styles.styles.push_back(paragraph_style("B", "A", false));
  // Only B sets keep_lines, so finding it in the result for A shows that the base was applied.
  styles.styles.back().paragraph_properties->keep_lines = true;
  oxml::CT_PPr a = resolve_style_paragraph_properties("A", styles);
  EXPECT_EQ(a.keep_next, true);
  EXPECT_EQ(a.keep_lines, true);
  EXPECT_EQ(a.widow_control, true);
  // The same loop entered from the other side: A is applied first with true, then B with false, so
  // the requested style has the last word.
  EXPECT_EQ(resolve_style_paragraph_properties("B", styles).keep_next, false);
  // At this point no default paragraph style exists, so an unknown id leaves just the document
  // defaults.
  EXPECT_EQ(resolve_style_paragraph_properties("missing", styles), defaults);

  // Without an id the default paragraph style starts the chain.
  styles.styles.push_back(paragraph_style("Normal", std::nullopt, true));
  styles.styles.back().is_default = true;
  // Goes against the document default of true, which shows that the style is applied after the
  // defaults.
  styles.styles.back().paragraph_properties->widow_control = false;
  oxml::CT_PPr normal = resolve_style_paragraph_properties(std::nullopt, styles);
  EXPECT_EQ(normal.widow_control, false);
  EXPECT_EQ(normal.keep_next, true);
}

}  // namespace block_navigation_test
}  // namespace tavro::document
