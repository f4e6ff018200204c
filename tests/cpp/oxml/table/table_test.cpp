// Tests src/oxml/table/table.cpp: the shape read from tables, rows and cells (empty
// forms, repeated containers, the grid), positions of retained children, the nesting
// limit and the errors of the grid.
#include "oxml/table/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "support/model_dump.h"
#include "oxml/body/document_part.h"
#include "table_property_test_util.h"

namespace tavro::oxml {
namespace table_test {

using testing::kWordNs;
using testing::read_first;
using testing::word_declaration;

// Fragments completed with the w binding read shorter without it.
std::string without_w_declaration(std::string xml) {
  const std::string decl = word_declaration();
  for (size_t at = xml.find(decl); at != std::string::npos; at = xml.find(decl)) xml.erase(at, decl.size());
  return xml;
}

// The canonical dump without the w declaration that completion adds to fragments.
std::string dump(const CT_Tbl& t) { return without_w_declaration(testing::dump_table(t)); }
std::string dump(const CT_Tc& c) { return without_w_declaration(testing::dump_table_cell(c)); }

Result<CT_Tbl, xml::OxmlError> read_at(std::string_view xml, size_t depth) {
  return read_first(xml, [depth](xml::Reader& r, const WordPrefixScope& s, const std::vector<NamespaceBinding>& b) {
    return read_table(r, s, b, depth);
  });
}

std::string table(std::string_view children) { return str_cat({"<w:tbl", word_declaration(), ">", children, "</w:tbl>"}); }

TEST(ReadTable, Shapes) {
  const testing::DumpCase cases[] = {
      // Empty forms: an empty row has no cells, an empty-element cell one paragraph, a
      // cell written with start and end tag nothing; empty property tags are ignored.
      {"<w:tblPr/><w:tblGrid/><w:tr/><w:tr><w:trPr/><w:tc/><w:tc></w:tc><w:tc><w:tcPr/></w:tc></w:tr>",
       "tbl(grid: tr() tr(tc(p) tc() tc(pr[])))"},
      {"<w:tblPr><w:tblStyle w:val=\"A\"/></w:tblPr><w:tr><w:trPr><w:cantSplit/></w:trPr>"
       "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>",
       "tbl(pr[style_id=A] tr(pr[cant_split=1] tc(pr[no_wrap=1] p)))"},
      // The last grid wins, also when it is empty; widths as written, signs included.
      {"<w:tblGrid><w:gridCol w:w=\"1\"/></w:tblGrid>"
       "<w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"+1440\"/><w:gridCol w:w=\"-5\"/></w:tblGrid>",
       "tbl(grid:2880,1440,-5)"},
      {"<w:tblGrid><w:gridCol w:w=\"1\"/></w:tblGrid><w:tblGrid/>", "tbl(grid:)"},
      // Leading zeros, nine and ten digits, and a unit.
      {"<w:tblGrid><w:gridCol w:w=\"0001440\"/><w:gridCol w:w=\"999999999\"/><w:gridCol w:w=\"2147483647\"/>"
       "<w:gridCol w:w=\"1in\"/><w:gridCol w:w=\"0\"/></w:tblGrid>",
       "tbl(grid:1440,999999999,2147483647,1440,0)"},
      // No w:w, an unprefixed w: width 0; a column's children are dropped.
      {"<w:tblGrid><w:gridCol/><w:gridCol w=\"5\"/><w:gridCol w:w=\"7\"><w:x/></w:gridCol></w:tblGrid>",
       "tbl(grid:0,0,7)"},
      // An empty grid change is an ordinary child of the grid; the full one is the change.
      {"<w:tblGrid><w:tblGridChange/><w:tblGridChange w:id=\"1\"><w:tblGrid/></w:tblGridChange>"
       "<w:gridCol w:w=\"3\"/><w:foo>t</w:foo></w:tblGrid>",
       "tbl(grid:3 chg=<w:tblGridChange w:id=\"1\"><w:tblGrid/></w:tblGridChange> x=<w:tblGridChange/> "
       "x=<w:foo>t</w:foo>)"},
      // Properties and grid count wherever they stand; the last start tag wins.
      {"<w:tr/><w:tblPr><w:jc w:val=\"center\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"9\"/></w:tblGrid>",
       "tbl(pr[jc=center] grid:9 tr())"},
      // Positions among rows: a bookmark after the first row, a control around the third.
      {"<w:tr/><w:bookmarkStart w:id=\"0\" w:name=\"a\"/><w:tr/><w:sdt><w:sdtContent><w:tr/></w:sdtContent></w:sdt>"
       "<w:bookmarkEnd w:id=\"0\"/><w:tr/>",
       "tbl(tr() tr() tr() @1:<w:bookmarkStart w:id=\"0\" w:name=\"a\"/> @2:<w:bookmarkEnd w:id=\"0\"/> sdt@2.0)"},
      // The first row exception is the row's; a second one stays at its cell position.
      {"<w:tr><w:tblPrEx><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPrEx><w:tc/><w:tblPrEx/>"
       "<w:sdt><w:sdtContent><w:tc/></w:sdtContent></w:sdt></w:tr>",
       "tbl(tr(ex=<w:tblPrEx><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPrEx> tc(p) @1:<w:tblPrEx/> sdt@1.1))"},
      // A control that does not read stays at its place.
      {"<w:tr/><w:sdt><w:sdtPr><w:tag/></w:sdtPr></w:sdt>",
       "tbl(tr() @1:<w:sdt><w:sdtPr><w:tag/></w:sdtPr></w:sdt>)"},
      {"<w:tr><w:tblPrEx/><w:tblPrEx><w:jc/></w:tblPrEx></w:tr>", "tbl(tr(ex=<w:tblPrEx/> @0:<w:tblPrEx><w:jc/></w:tblPrEx>))"},
      // Cell content: paragraphs, nested tables (empty ones too), retained blocks.
      {"<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:bookmarkStart w:id=\"1\"/><w:tbl><w:tr><w:tc><w:p/></w:tc>"
       "</w:tr></w:tbl><w:tbl/><w:sdt/><w:customXml><w:p/></w:customXml></w:tc></w:tr>",
       "tbl(tr(tc(p(R(T(a);)) tbl(tr(tc(p))) tbl() @1:<w:bookmarkStart w:id=\"1\"/> @3:<w:sdt/> "
       "@3:<w:customXml><w:p/></w:customXml>)))"},
      // Rows are given room for a cell per grid column: fewer, as many and more cells.
      {"<w:tblGrid><w:gridCol w:w=\"1\"/><w:gridCol w:w=\"2\"/></w:tblGrid><w:tr/><w:tr><w:tc/></w:tr>"
       "<w:tr><w:tc/><w:tc><w:p/><w:p/></w:tc></w:tr><w:tr><w:tc/><w:tc></w:tc><w:tc><w:p/></w:tc></w:tr>",
       "tbl(grid:1,2 tr() tr(tc(p)) tr(tc(p) tc(p p)) tr(tc(p) tc() tc(p)))"},
      // Text, comments and processing instructions between the children are dropped.
      {"x<!-- c --><?pi?><w:tr> <!-- c --><w:tc>y<?pi?><w:p/></w:tc></w:tr>", "tbl(tr(tc(p)))"},
      // A tblGrid of another namespace is retained; elements of other namespaces too.
      {"<x:tblGrid xmlns:x=\"urn:x\"><w:gridCol/></x:tblGrid><w:tr><v:x xmlns:v=\"urn:v\"/></w:tr>",
       "tbl(tr(@0:<v:x xmlns:v=\"urn:v\"/>) @0:<x:tblGrid xmlns:x=\"urn:x\"><w:gridCol/></x:tblGrid>)"},
      // End tags match by local name whatever their prefix; the scope rebinding w
      // inside a row leaves its cells Word-prefixed under the new prefix.
      {"<w:tr><q:tc xmlns:q=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><q:p/></q:tc></w:tr>",
       "tbl(tr(tc(p)))"},
  };
  testing::expect_dumps(
      cases, [](std::string_view children) { return read_at(table(children), 0); },
      [](const CT_Tbl& t) { return dump(t); });
}

TEST(ReadTable, EndOfInputReturnsWhatWasRead) {
  struct Case {
    std::string_view children;
    std::string_view expected;
  };
  const Case cases[] = {
      {"<w:tr><w:tc><w:p/>", "tbl(tr(tc(p)))"},
      {"<w:tr/><w:tr>", "tbl(tr() tr())"},
      {"<w:tblGrid><w:gridCol w:w=\"4\"/>", "tbl(grid:4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    auto t = read_at(str_cat({"<w:tbl", word_declaration(), ">", c.children}), 0);
    ASSERT_TRUE(t.ok()) << t.error().to_string();
    EXPECT_EQ(dump(*t), c.expected);
  }
}

TEST(ReadTable, ContainerTagAttributesAreKept) {
  auto t = read_at(table("<w:tblPr w:rsidR=\"00A1\"/><w:tblPr w:rsidR=\"00A2\"><w:jc w:val=\"left\"/></w:tblPr>"
                         "<w:tr><w:trPr w:rsidR=\"00B1\"><w:cantSplit/></w:trPr>"
                         "<w:tc><w:tcPr w:rsidR=\"00C1\"></w:tcPr></w:tc></w:tr>"),
                   0);
  ASSERT_TRUE(t.ok()) << t.error().to_string();
  EXPECT_EQ(dump(*t), "tbl(pr[jc=left attributes[w:rsidR=00A2(w)]] tr(pr[cant_split=1 attributes[w:rsidR=00B1(w)]]"
                      " tc(pr[attributes[w:rsidR=00C1(w)]])))");
}

// A cell's paragraphs are read where they stay: the first in the cell, one after it on
// the walk's list of blocks. A content control in the paragraph holds a table with several
// paragraphs in a cell, whose walk grows the lists the outer walk keeps: both places give
// the same paragraph.
TEST(ReadTable, ACellsFirstParagraphReadsAsOneAfterIt) {
  const std::string paragraph =
      "<w:p w:rsidR=\"00AB\"><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtContent><w:tbl><w:tr>"
      "<w:tc><w:p/><w:p><w:r><w:t>b</w:t></w:r></w:p><w:p/></w:tc><w:tc><w:p/><w:p/></w:tc>"
      "</w:tr></w:tbl></w:sdtContent></w:sdt><w:r><w:t>c</w:t></w:r></w:p>";
  auto first = read_at(table(str_cat({"<w:tr><w:tc>", paragraph, "<w:p/></w:tc></w:tr>"})), 0);
  auto second = read_at(table(str_cat({"<w:tr><w:tc><w:p/>", paragraph, "</w:tc></w:tr>"})), 0);
  ASSERT_TRUE(first.ok()) << first.error().to_string();
  ASSERT_TRUE(second.ok()) << second.error().to_string();
  const auto& a = first->rows[0].cells[0].content;
  const auto& b = second->rows[0].cells[0].content;
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  const CT_P& in_place = std::get<CT_P>(a[0]);
  EXPECT_EQ(in_place, std::get<CT_P>(b[1]));
  EXPECT_EQ(in_place.runs.size(), 2u);
  EXPECT_EQ(in_place.content_controls.size(), 1u);
}

// Open rows, cells and nested tables are read where they stand on the walk's lists while
// what is read inside them adds many more items after them, and each still reads whole:
// a nested table as a cell's second block, with rows of many cells of two paragraphs,
// and a cell's first paragraph whose content control holds such a table too.
TEST(ReadTable, OpenItemsHoldWhileInnerReadsAddMany) {
  std::string inner_rows;
  std::string inner_dump;
  for (int r = 0; r < 3; ++r) {
    inner_rows += "<w:tr>";
    inner_dump += r == 0 ? "tr(" : " tr(";
    for (int c = 0; c < 45; ++c) {
      inner_rows += "<w:tc><w:p/><w:p/></w:tc>";
      inner_dump += c == 0 ? "tc(p p)" : " tc(p p)";
    }
    inner_rows += "</w:tr>";
    inner_dump += ")";
  }
  const std::string inner = str_cat({"<w:tbl>", inner_rows, "</w:tbl>"});
  auto t = read_at(table(str_cat({"<w:tr><w:tc><w:p/>", inner, "<w:p/><w:p/></w:tc><w:tc/></w:tr><w:tr><w:tc>",
                                  inner, "</w:tc></w:tr>"})),
                   0);
  ASSERT_TRUE(t.ok()) << t.error().to_string();
  EXPECT_EQ(dump(*t), str_cat({"tbl(tr(tc(p tbl(", inner_dump, ") p p) tc(p)) tr(tc(tbl(", inner_dump, "))))"}));

  const std::string paragraph =
      str_cat({"<w:p><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtContent>", inner, "</w:sdtContent></w:sdt></w:p>"});
  auto in_control = read_at(table(str_cat({"<w:tr><w:tc>", paragraph, "<w:p/></w:tc><w:tc><w:p/>", paragraph,
                                           "</w:tc></w:tr>"})),
                            0);
  ASSERT_TRUE(in_control.ok()) << in_control.error().to_string();
  const auto& cells = in_control->rows[0].cells;
  ASSERT_EQ(cells.size(), 2u);
  ASSERT_EQ(cells[0].content.size(), 2u);
  ASSERT_EQ(cells[1].content.size(), 2u);
  const CT_P& first = std::get<CT_P>(cells[0].content[0]);
  EXPECT_EQ(first, std::get<CT_P>(cells[1].content[1]));
  EXPECT_EQ(first.content_controls.size(), 1u);
  EXPECT_EQ(std::get<CT_P>(cells[0].content[1]), CT_P{});
}

TEST(ReadTable, Errors) {
  struct Case {
    std::string_view children;
    std::string_view error;
  };
  const Case cases[] = {
      {"<w:tblGrid><w:tblGridChange w:id=\"1\"/><w:tblGridChange w:id=\"1\"></w:tblGridChange>"
       "<w:tblGridChange w:id=\"2\"></w:tblGridChange></w:tblGrid>",
       "invalid value: duplicate w:tblGridChange"},
      {"<w:tblGrid><w:gridCol w:w=\"1440.0\"/></w:tblGrid>", "parse int error: invalid digit found in string"},
      {"<w:tblGrid><w:gridCol w:w=\"\"/></w:tblGrid>", "parse int error: cannot parse integer from empty string"},
      {"<w:tblGrid><w:gridCol w:w=\" 5\"/></w:tblGrid>", "parse int error: invalid digit found in string"},
      {"<w:tblGrid><w:gridCol w:w=\"2147483648\"></w:gridCol></w:tblGrid>",
       "parse int error: number too large to fit in target type"},
      {"<w:tblGrid><w:gridCol w:w=\"-2147483649\"/></w:tblGrid>",
       "parse int error: number too small to fit in target type"},
      {"<w:tr><w:tc><w:p></w:tc></w:tr>", ""},  // mismatched end tag: the reader's error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    auto t = read_at(table(c.children), 0);
    ASSERT_FALSE(t.ok());
    if (c.error.empty()) {
      EXPECT_EQ(t.error().kind(), xml::OxmlError::Kind::Xml) << t.error().to_string();
    } else {
      EXPECT_EQ(t.error().to_string(), c.error);
    }
  }
}

TEST(ReadGridColumnWidth, Attributes) {
  const WordPrefixScope w{"w"};
  struct Case {
    std::string_view tag;
    WordPrefixScope scope;
    int32_t width;
  };
  const Case cases[] = {
      {"w:gridCol w:w=\"1\" w:w2=\"3\"", w, 1},
      {"w:gridCol", w, 0},
      {"w:gridCol w=\"9\"", w, 0},
      {"w:gridCol x:w=\"9\"", w, 0},
      {"w:gridCol w:w=\"9\" q:w=\"4\"", WordPrefixScope{"w", "q"}, 4},  // the last that counts
      {"w:gridCol w:w=\"9\"", WordPrefixScope{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto width = read_grid_column_width(c.tag, c.scope);
    ASSERT_TRUE(width.ok()) << width.error().to_string();
    EXPECT_EQ(*width, c.width);
  }
  // Values are read as written: a character reference is not a digit.
  auto ref = read_grid_column_width("w:gridCol w:w=\"&#49;\"", w);
  ASSERT_FALSE(ref.ok());
  EXPECT_EQ(ref.error().to_string(), "parse int error: invalid digit found in string");
  // Malformed or repeated attributes fail, with an empty scope as well.
  for (const WordPrefixScope& scope : {w, WordPrefixScope{}}) {
    auto dup = read_grid_column_width("w:gridCol w:w=\"1\" w:w=\"2\"", scope);
    ASSERT_FALSE(dup.ok());
    EXPECT_EQ(dup.error().kind(), xml::OxmlError::Kind::XmlAttr);
  }
  auto bad = read_grid_column_width("w:gridCol w:w=\"\xff\"", w);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::Utf8);
}

TEST(ScopeBindingsWithoutWordDefault, DropsOnlyTheMainW) {
  auto scope = extend_namespace_scope(
      str_cat({"w:tblGrid xmlns:w=\"", kWordNs, "\" xmlns:x=\"urn:x\" xmlns:q=\"", kWordNs, "\""}), {});
  ASSERT_TRUE(scope.ok());
  const std::vector<NamespaceBinding> got = scope_bindings_without_word_default(*scope);
  const std::vector<NamespaceBinding> expected = {{"x", "urn:x"}, {"q", std::string(kWordNs)}};
  EXPECT_EQ(got, expected);
  auto other = extend_namespace_scope("w:tblGrid xmlns:w=\"urn:other\"", {});
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(scope_bindings_without_word_default(*other), (std::vector<NamespaceBinding>{{"w", "urn:other"}}));
}

// `levels` tables, each but the last holding the next in its only cell.
std::string nested(size_t levels) {
  std::string out;
  for (size_t i = 0; i < levels; ++i) out += "<w:tbl><w:tr><w:tc>";
  for (size_t i = 0; i < levels; ++i) out += "<w:p/></w:tc></w:tr></w:tbl>";
  return out;
}

TEST(ReadTable, NestingLimit) {
  // Depth 31 reads; 32 fails before any event is taken.
  auto at31 = read_at(table("<w:tr/>"), kMaxTableDepth);
  ASSERT_TRUE(at31.ok()) << at31.error().to_string();
  EXPECT_EQ(at31->rows.size(), 1u);
  const std::string bytes = table("<w:tr/>");
  xml::Reader reader(bytes);
  ASSERT_TRUE(reader.next().ok());
  auto at32 = read_table(reader, {"w"}, {}, kMaxTableDepth + 1);
  ASSERT_FALSE(at32.ok());
  EXPECT_EQ(at32.error().to_string(), "invalid value: recognized model nesting exceeds table limit");
  auto next = reader.next();
  ASSERT_TRUE(next.ok());
  EXPECT_TRUE(next->is_empty());
  EXPECT_EQ(next->name, "w:tr");

  // A cell read on its own at the deepest depth takes an empty-element table, which
  // opens nothing, but not a table with content.
  const auto cell_at_limit = [](std::string_view content) {
    return read_first(str_cat({"<w:tc", word_declaration(), ">", content, "</w:tc>"}),
                      [](xml::Reader& r, const WordPrefixScope& s, const std::vector<NamespaceBinding>& b) {
                        return read_table_cell(r, s, b, kMaxTableDepth);
                      });
  };
  auto empty_nested = cell_at_limit("<w:tbl/>");
  ASSERT_TRUE(empty_nested.ok()) << empty_nested.error().to_string();
  EXPECT_EQ(dump(*empty_nested), "tc(tbl())");
  auto full_nested = cell_at_limit("<w:tbl></w:tbl>");
  ASSERT_FALSE(full_nested.ok());
  EXPECT_EQ(full_nested.error().to_string(), "invalid value: recognized model nesting exceeds table limit");

  // A body table holding tables 31 levels deep reads; one more level fails the story.
  const auto body = [](size_t levels) {
    return str_cat({"<w:document", word_declaration(), "><w:body>", nested(levels), "</w:body></w:document>"});
  };
  auto deep = read_document_part(body(kMaxTableDepth + 1));
  ASSERT_TRUE(deep.ok()) << deep.error().to_string();
  const CT_Tbl* t = std::get_if<CT_Tbl>(&deep->body.items.at(0));
  size_t levels = 0;
  while (t != nullptr) {
    ++levels;
    const CellContent& content = t->rows.at(0).cells.at(0).content;
    t = std::get_if<CT_Tbl>(&content.at(0));
  }
  EXPECT_EQ(levels, kMaxTableDepth + 1);
  auto too_deep = read_document_part(body(kMaxTableDepth + 2));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error().to_string(), "invalid value: recognized model nesting exceeds table limit");
}

TEST(ReadTable, FragmentsStandAloneWithTheDeclarationsAbove) {
  // Declarations of the body, of the table and of a nested table's tag reach the
  // fragments that use them; w itself comes from the document root.
  auto d = read_document_part(str_cat({"<w:document", word_declaration(), "><w:body xmlns:v=\"urn:v\">",
                                   "<w:tbl xmlns:q=\"urn:q\"><q:a/><w:tr><v:b/><w:tc><w:tbl xmlns:z=\"urn:z\">",
                                   "<w:tr><w:tc><z:c><v:d/></z:c></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>",
                                   "</w:body></w:document>"}));
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  const CT_Tbl& t = std::get<CT_Tbl>(d->body.items.at(0));
  EXPECT_EQ(dump(t), "tbl(tr(tc(tbl(tr(tc(@0:<z:c xmlns:v=\"urn:v\" xmlns:z=\"urn:z\"><v:d/></z:c>)))) "
                     "@0:<v:b xmlns:v=\"urn:v\"/>) @0:<q:a xmlns:q=\"urn:q\"/>)");
}

TEST(ReadTable, ForeignGridTakesTheBindingsOfItsScope) {
  // The root's declarations are the writer's to make, so an ordinary fragment is not
  // completed with them; a grid of another namespace carries every binding its scope
  // records, the main w excepted.
  auto d = read_document_part(str_cat({"<w:document", word_declaration(), " xmlns:x=\"urn:x\"><w:body><w:tbl>",
                                   "<x:tblGrid/><x:other/></w:tbl></w:body></w:document>"}));
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  EXPECT_EQ(dump(std::get<CT_Tbl>(d->body.items.at(0))), "tbl(@0:<x:tblGrid xmlns:x=\"urn:x\"/> @0:<x:other/>)");
}

TEST(ReadTable, ErrorsInsideCellsEndTheRead) {
  // A property error inside a cell ends the table read.
  auto t = read_at(table("<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"0\"/></w:tcPr></w:tc></w:tr>"), 0);
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().to_string(), "invalid value: w:gridSpan must be positive");
}

// Rows, cells and blocks wait on lists the thread keeps until their container closes: a
// read that fails with containers open at several depths leaves nothing there for the
// next read, which holds only its own items, in order.
TEST(ReadTable, AFailedReadLeavesNothingForTheNext) {
  auto failed = read_at(table("<w:tr><w:tc><w:p/></w:tc><w:tc><w:p/><w:tbl><w:tr><w:tc><w:p/><w:p/></w:tc>"
                              "<w:tc><w:tcPr><w:gridSpan w:val=\"0\"/></w:tcPr></w:tc></w:tr></w:tbl></w:tc></w:tr>"),
                        0);
  ASSERT_FALSE(failed.ok());
  auto t = read_at(table("<w:tr><w:tc><w:p/><w:p/></w:tc></w:tr><w:tr/><w:tr><w:tc/></w:tr>"), 0);
  ASSERT_TRUE(t.ok()) << t.error().to_string();
  EXPECT_EQ(dump(*t), "tbl(tr(tc(p p)) tr() tr(tc(p)))");
}

}  // namespace table_test
}  // namespace tavro::oxml
