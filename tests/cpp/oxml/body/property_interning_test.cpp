// Tests of src/oxml/body/detail/property_interning.h, through the body reader that
// installs it.
#include "oxml/body/detail/property_interning.h"

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/str_cat.h"
#include "oxml/body/document_part.h"
#include "oxml/body/paragraph.h"
#include "oxml/table/table.h"
#include "support/corpus.h"
#include "support/corpus_parts.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace property_interning_test {

// Builds small WordprocessingML parts as strings, reads them with `read_document_part`, and asks
// of two body items both whether their properties compare equal and whether they hold one shared
// value. The helpers at the top make the XML and dig out one kind of properties per item. The
// tests then check that sharing never changes what is read, that an edit stays with one item, when
// a table is in force, and how sharing ends once the table is full.
constexpr std::string_view kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Binds only the prefix `w`, so body content that uses another prefix has to declare it itself.
std::string doc(std::string_view body_inner) {
  return str_cat({"<w:document xmlns:w=\"", kWordNs, "\"><w:body>", body_inner, "</w:body></w:document>"});
}

// A failed read is recorded and yields an empty body, so callers check the item count before
// indexing. `bytes` dies on return while the body lives on, so the tests rely on the model keeping
// no view into the source.
CT_Body read_body(std::string_view body_inner) {
  const std::string bytes = doc(body_inner);
  auto d = read_document_part(bytes);
  EXPECT_TRUE(d.ok()) << d.error().to_string();
  return d.ok() ? std::move(d->body) : CT_Body{};
}

// `std::get` throws when the item is no table, and `at` when it has no row or cell; the repeat
// test catches both.
const CT_Tc& first_cell(const BodyItem& item) { return std::get<CT_Tbl>(item).rows.at(0).cells.at(0); }

// Whether two items' properties of one kind share one value.
using Shares = bool (*)(const BodyItem&, const BodyItem&);
// Asks whether the two hold the same stored value, which is stricter than equality: separately
// read properties can be equal and still give false here.
bool ppr(const BodyItem& a, const BodyItem& b) {
  return std::get<CT_P>(a).properties.shares_value_with(std::get<CT_P>(b).properties);
}
// Looks at the first run of each paragraph only, and throws if either has none.
bool rpr(const BodyItem& a, const BodyItem& b) {
  return std::get<CT_P>(a).runs.at(0).properties.shares_value_with(std::get<CT_P>(b).runs.at(0).properties);
}
bool tblpr(const BodyItem& a, const BodyItem& b) {
  return std::get<CT_Tbl>(a).properties.shares_value_with(std::get<CT_Tbl>(b).properties);
}
bool trpr(const BodyItem& a, const BodyItem& b) {
  return std::get<CT_Tbl>(a).rows.at(0).properties.shares_value_with(std::get<CT_Tbl>(b).rows.at(0).properties);
}
bool tcpr(const BodyItem& a, const BodyItem& b) {
  return first_cell(a).properties.shares_value_with(first_cell(b).properties);
}
// The paragraph of a table's first cell against a body paragraph.
bool cell_ppr(const BodyItem& a, const BodyItem& b) {
  // The order of arguments matters: `a` must be the table and `b` the paragraph, or `std::get`
  // throws.
  return std::get<CT_P>(first_cell(a).content.at(0)).properties.shares_value_with(std::get<CT_P>(b).properties);
}

// Makes a table of one row and one cell. `tbl_attrs` is pasted straight after the tag name, so a
// non-empty value must bring its own leading blank, as in " xmlns:x=...".
std::string table(std::string_view tbl_attrs, std::string_view tbl_pr, std::string_view tr_pr, std::string_view tc_pr,
                  std::string_view cell_p = "<w:p/>") {
  return str_cat({"<w:tbl", tbl_attrs, ">", tbl_pr, "<w:tr>", tr_pr, "<w:tc>", tc_pr, cell_p, "</w:tc></w:tr></w:tbl>"});
}

// Two blocks read in one body: the second reads exactly as it does alone, and shares
// the first one's properties only where its element repeats the first's bytes in the
// same context.
TEST(PropertyInterning, RepeatsShareAndNearRepeatsReadAsAlone) {
  // Binds `v` to Word's namespace. Where the other block binds `v` to urn:x, the same bytes `<v:jc
  // .../>` are a Word element in one block and a foreign one in the other, so a match on bytes
  // alone would be wrong.
  const std::string other = str_cat({"xmlns:v=\"", kWordNs, "\""});
  struct Case {
    const char* name;
    std::string first;
    std::string second;
    Shares shares;
    bool shared;
  };
  // Each near repeat defeats a different shortcut: "centex" has the length of "center", the longer
  // element begins with the same bytes, and the tracked change contains an inner `</w:pPr>` before
  // the outer one. The end tag with a blank is a true repeat that is nevertheless expected not to
  // share.
  const Case cases[] = {
      {"paragraph properties repeated", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>", ppr, true},
      {"one byte differs", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>",
       "<w:p><w:pPr><w:jc w:val=\"centex\"/></w:pPr></w:p>", ppr, false},
      {"a longer element", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>",
       "<w:p><w:pPr><w:jc w:val=\"center\"/><w:keepNext/></w:pPr></w:p>", ppr, false},
      {"another prefix binding", "<w:p xmlns:v=\"urn:x\"><w:pPr><v:jc v:val=\"center\"/></w:pPr></w:p>",
       str_cat({"<w:p ", other, "><w:pPr><v:jc v:val=\"center\"/></w:pPr></w:p>"}), ppr, false},
      {"a declaration inside", "<w:p xmlns:v=\"urn:x\"><w:pPr><v:jc v:val=\"center\"/></w:pPr></w:p>",
       str_cat({"<w:p xmlns:v=\"urn:x\"><w:pPr ", other, "><v:jc v:val=\"center\"/></w:pPr></w:p>"}), ppr, false},
      {"a comment inside", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>",
       "<w:p><w:pPr><!--c--><w:jc w:val=\"center\"/></w:pPr></w:p>", ppr, false},
      {"an end tag with a blank", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr ></w:p>",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr ></w:p>", ppr, false},
      {"a tracked change holding the name", "<w:p><w:pPr><w:pPrChange w:id=\"1\"><w:pPr><w:jc w:val=\"left\"/></w:pPr>"
       "</w:pPrChange></w:pPr></w:p>",
       "<w:p><w:pPr><w:pPrChange w:id=\"1\"><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:pPrChange></w:pPr></w:p>", ppr,
       true},
      {"run properties repeated", "<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr><w:t>a</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr><w:t>b</w:t></w:r></w:p>", rpr, true},
      {"run properties in another run scope",
       "<w:p><w:r xmlns:v=\"urn:x\"><w:rPr><v:b/></w:rPr><w:t>a</w:t></w:r></w:p>",
       str_cat({"<w:p><w:r ", other, "><w:rPr><v:b/></w:rPr><w:t>a</w:t></w:r></w:p>"}), rpr, false},
      {"cell properties repeated", table("", "", "", "<w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr>"),
       table("", "", "", "<w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr>"), tcpr, true},
      {"cell properties one byte apart", table("", "", "", "<w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr>"),
       table("", "", "", "<w:tcPr><w:tcW w:w=\"1441\" w:type=\"dxa\"/></w:tcPr>"), tcpr, false},
      // A retained child is completed with the bindings in force, which differ.
      {"cell properties under other bindings", table(" xmlns:x=\"urn:a\"", "", "", "<w:tcPr><x:y/></w:tcPr>"),
       table(" xmlns:x=\"urn:b\"", "", "", "<w:tcPr><x:y/></w:tcPr>"), tcpr, false},
      {"row properties repeated", table("", "", "<w:trPr><w:cantSplit/></w:trPr>", ""),
       table("", "", "<w:trPr><w:cantSplit/></w:trPr>", ""), trpr, true},
      {"table properties repeated", table("", "<w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>", "", ""),
       table("", "<w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>", "", ""), tblpr, true},
      {"table properties in another scope",
       table(" xmlns:v=\"urn:x\"", "<w:tblPr><v:tblW v:w=\"0\" v:type=\"auto\"/></w:tblPr>", "", ""),
       table(str_cat({" ", other}), "<w:tblPr><v:tblW v:w=\"0\" v:type=\"auto\"/></w:tblPr>", "", ""), tblpr, false},
      // Read in a cell, deeper than in the body: the same bytes read the same.
      {"a cell paragraph repeating a body one",
       table("", "", "", "", "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:p>"),
       "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:p>", cell_ppr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both blocks go into one part, so the second can meet what the first left in the table.
    const CT_Body both = read_body(c.first + c.second);
    {
      // Interning is off only while this guard lives; the full comparison shows that it adds no
      // difference to the model.
      detail::PropertyInterningOff off;
      EXPECT_EQ(read_body(c.first + c.second), both);
    }
    // Each block is now a part of its own, so the second has nothing of the first's to share.
    const CT_Body first = read_body(c.first);
    const CT_Body second = read_body(c.second);
    ASSERT_EQ(both.items.size(), 2u);
    ASSERT_EQ(first.items.size(), 1u);
    ASSERT_EQ(second.items.size(), 1u);
    EXPECT_EQ(both.items[0], first.items[0]);
    EXPECT_EQ(both.items[1], second.items[0]);
    // The accessors throw on an unexpected item; catching here keeps the remaining cases running.
    try {
      EXPECT_EQ(c.shares(both.items[0], both.items[1]), c.shared);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not the items expected: " << e.what();
    }
  }
}

// Shared properties stay values: changing one paragraph's leaves the other's.
TEST(PropertyInterning, EditingSharedPropertiesChangesOneItem) {
  CT_Body body = read_body(
      "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>");
  ASSERT_EQ(body.items.size(), 2u);
  // Without sharing to begin with, the edit below would prove nothing.
  ASSERT_TRUE(ppr(body.items[0], body.items[1]));
  // Writing through the non-const `->` has to give this item its own value first, or the first
  // paragraph would turn Right as well.
  std::get<CT_P>(body.items[1]).properties->jc = ST_Jc::Right;
  EXPECT_EQ(std::get<CT_P>(body.items[0]).properties->jc, ST_Jc::Center);
  EXPECT_EQ(std::get<CT_P>(body.items[1]).properties->jc, ST_Jc::Right);
}

// Without a table (a paragraph read on its own), nothing is shared and nothing changes.
TEST(PropertyInterning, NoTableOutsideAPart) {
  EXPECT_EQ(detail::current_intern_table(), nullptr);
  const std::string bytes = str_cat({"<w:p xmlns:w=\"", kWordNs, "\"><w:r><w:rPr><w:b/></w:rPr></w:r>",
                                     "<w:r><w:rPr><w:b/></w:rPr></w:r></w:p>"});
  xml::Reader reader(bytes);
  // Takes the paragraph's start tag off the reader, since its declarations are needed for the
  // scope and `read_paragraph` goes on from the content.
  auto start = reader.next();
  ASSERT_TRUE(start.ok());
  auto scope = extend_namespace_scope(start->content, {});
  ASSERT_TRUE(scope.ok());
  auto p = read_paragraph(reader, *scope);
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  ASSERT_EQ(p->runs.size(), 2u);
  // The two runs have identical bytes, so equal but unshared values show that sharing depends on
  // the table.
  EXPECT_EQ(p->runs[0].properties, p->runs[1].properties);
  EXPECT_FALSE(p->runs[0].properties.shares_value_with(p->runs[1].properties));
  {
    detail::PropertyInterningScope outer;
    detail::InternTable* table = detail::current_intern_table();
    ASSERT_NE(table, nullptr);
    {
      // An inner scope keeps the table already in force and leaves it there when it ends; only the
      // end of the outer one brings back null.
      detail::PropertyInterningScope inner;
      EXPECT_EQ(detail::current_intern_table(), table);
    }
    EXPECT_EQ(detail::current_intern_table(), table);
  }
  EXPECT_EQ(detail::current_intern_table(), nullptr);
}

// Every main part of the corpus reads to the same model with and without interning.
TEST(PropertyInterning, CorpusMainPartsReadAsWithout) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  // Counts real comparisons, so the test can't pass merely because no part matched the name or
  // every part failed to read.
  size_t compared = 0;
  for (const tavro::testing::CorpusPart& part : testing::corpus_parts()) {
    if (!part.where.ends_with("word/document.xml")) continue;
    SCOPED_TRACE(part.where);
    auto interned = read_document_part(part.bytes);
    // Declared outside the block so that the result outlives the guard under which it is read.
    std::optional<Result<DocumentBody, xml::OxmlError>> plain;
    {
      detail::PropertyInterningOff off;
      plain.emplace(read_document_part(part.bytes));
    }
    ASSERT_EQ(interned.ok(), plain->ok());
    if (!interned.ok()) {
      // A part refused both ways must be refused for the same reason; it doesn't count as
      // compared.
      EXPECT_EQ(interned.error().to_string(), plain->error().to_string());
      continue;
    }
    EXPECT_TRUE(*interned == **plain);
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

// A part whose properties do not repeat fills the table only up to its bound: an
// element met before that still shares, one met after reads as usual.
TEST(PropertyInterning, TableStopsGrowingAtItsBound) {
  const std::string style(1000, 's');
  // The index after the long style name makes each element distinct, and the same index gives
  // identical bytes again.
  const auto paragraph = [&](size_t i) {
    return str_cat({"<w:p><w:pPr><w:pStyle w:val=\"", style, std::to_string(i), "\"/></w:pPr></w:p>"});
  };
  // More distinct elements than fit: each costs its bytes and more.
  const size_t distinct = detail::kMaxInternedBytes / style.size();
  std::string body;
  for (size_t i = 0; i < distinct; ++i) body += paragraph(i);
  // The repeats land at index `distinct` (of item 0) and `distinct + 1` (of the last distinct
  // item).
  body += paragraph(0) + paragraph(distinct - 1);
  const CT_Body read = read_body(body);
  ASSERT_EQ(read.items.size(), distinct + 2);
  EXPECT_TRUE(ppr(read.items[0], read.items[distinct]));
  // The last distinct element came when the table was full, so its repeat finds nothing to share,
  // yet it still reads equal.
  EXPECT_FALSE(ppr(read.items[distinct - 1], read.items[distinct + 1]));
  EXPECT_EQ(read.items[distinct - 1], read.items[distinct + 1]);
}

}  // namespace property_interning_test
}  // namespace tavro::oxml
