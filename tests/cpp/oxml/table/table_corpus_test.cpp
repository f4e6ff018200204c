// Reads word/document.xml of every corpus document with read_document_part and checks
// that every table of the body, and every table nested in their cells, was read into
// the model without loss: each child element of a w:tbl, w:tr and w:tc is modelled or
// retained, apart from what the table reader drops by design (an empty-element w:tblPr,
// w:trPr or w:tcPr, an earlier w:tblPr, w:tblGrid, w:trPr or w:tcPr replaced by a
// later one). An empty-element w:tc reads as a cell holding one paragraph.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "oxml/body/document_part.h"
#include "support/corpus_archives.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace table_corpus_test {

// Kept child counts of the tables, rows and cells the model reads, each list in the
// order of the containers' start tags.
struct TableCounts {
  std::vector<size_t> tables;
  std::vector<size_t> rows;
  std::vector<size_t> cells;
  friend bool operator==(const TableCounts&, const TableCounts&) = default;
};

TableCounts count_source(std::string_view xml) {
  enum class Kind { Document, Body, Tbl, Tr, Tc, Other };
  struct Frame {
    Kind kind;
    size_t slot = 0;  // index of the container's entry in its list
    size_t children = 0;
    size_t property_tags = 0;    // w:tblPr / w:trPr / w:tcPr, start or empty
    size_t property_starts = 0;  // of which start tags
    size_t grids = 0;            // w:tblGrid, start or empty
  };
  TableCounts out;
  std::vector<Frame> stack;
  xml::Reader reader(xml);
  const auto child_kind = [&](std::string_view local) {
    const Kind parent = stack.empty() ? Kind::Other : stack.back().kind;
    if (stack.empty() && local == "document") return Kind::Document;
    if (parent == Kind::Document && local == "body") return Kind::Body;
    if ((parent == Kind::Body || parent == Kind::Tc) && local == "tbl") return Kind::Tbl;
    if (parent == Kind::Tbl && local == "tr") return Kind::Tr;
    if (parent == Kind::Tr && local == "tc") return Kind::Tc;
    return Kind::Other;
  };
  const auto list_of = [&](Kind kind) -> std::vector<size_t>* {
    switch (kind) {
      case Kind::Tbl: return &out.tables;
      case Kind::Tr: return &out.rows;
      case Kind::Tc: return &out.cells;
      default: return nullptr;
    }
  };
  const auto property_name = [](Kind kind) -> std::string_view {
    switch (kind) {
      case Kind::Tbl: return "tblPr";
      case Kind::Tr: return "trPr";
      case Kind::Tc: return "tcPr";
      default: return {};
    }
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) break;
    if (ev->is_tag()) {
      const std::string_view local = xml::local_name(ev->name);
      const Kind kind = child_kind(local);
      if (!stack.empty()) {
        Frame& parent = stack.back();
        ++parent.children;
        if (!property_name(parent.kind).empty() && local == property_name(parent.kind)) {
          ++parent.property_tags;
          if (ev->is_start()) ++parent.property_starts;
        }
        if (parent.kind == Kind::Tbl && local == "tblGrid") ++parent.grids;
      }
      std::vector<size_t>* list = list_of(kind);
      if (ev->is_empty()) {
        if (list != nullptr) list->push_back(kind == Kind::Tc ? 1 : 0);
        continue;
      }
      Frame f{kind};
      if (list != nullptr) {
        f.slot = list->size();
        list->push_back(0);
      }
      stack.push_back(f);
    } else if (ev->is_end() && !stack.empty()) {
      const Frame f = stack.back();
      stack.pop_back();
      std::vector<size_t>* list = list_of(f.kind);
      if (list == nullptr) continue;
      // Of the property start tags only the last is kept; empty property tags count only
      // in a cell without a start tag (an empty w:tcPr is kept).
      const bool kept = f.property_starts > 0 || (f.kind == Kind::Tc && f.property_tags > 0);
      size_t dropped = f.property_tags - (kept ? 1 : 0);
      if (f.grids > 1) dropped += f.grids - 1;
      (*list)[f.slot] = f.children - dropped;
    }
  }
  return out;
}

void count_table(const CT_Tbl& root, TableCounts& out) {
  // Tables, rows and cells in the order of their start tags: each container's items
  // are pushed in reverse, so the first is taken next.
  using Node = std::variant<const CT_Tbl*, const CT_Row*, const CT_Tc*>;
  std::vector<Node> pending{&root};
  while (!pending.empty()) {
    const Node node = pending.back();
    pending.pop_back();
    if (const CT_Tbl* const* t = std::get_if<const CT_Tbl*>(&node)) {
      const CT_Tbl& tbl = **t;
      out.tables.push_back((tbl.properties ? 1 : 0) + (tbl.grid ? 1 : 0) + tbl.rows.size() + tbl.extra_xml.size() +
                           tbl.content_controls.size());
      for (auto it = tbl.rows.rbegin(); it != tbl.rows.rend(); ++it) pending.emplace_back(&*it);
    } else if (const CT_Row* const* r = std::get_if<const CT_Row*>(&node)) {
      const CT_Row& row = **r;
      out.rows.push_back((row.properties ? 1 : 0) + (row.table_property_exception ? 1 : 0) + row.cells.size() +
                         row.extra_xml.size() + row.content_controls.size());
      for (auto it = row.cells.rbegin(); it != row.cells.rend(); ++it) pending.emplace_back(&*it);
    } else {
      const CT_Tc& cell = *std::get<const CT_Tc*>(node);
      out.cells.push_back((cell.properties ? 1 : 0) + cell.content.size() + cell.extra_xml.size());
      for (auto it = cell.content.rbegin(); it != cell.content.rend(); ++it)
        if (const CT_Tbl* inner = std::get_if<CT_Tbl>(&*it)) pending.emplace_back(inner);
    }
  }
}

TableCounts count_model(const DocumentBody& doc) {
  TableCounts out;
  for (const BodyItem& item : doc.body.items)
    if (const CT_Tbl* t = std::get_if<CT_Tbl>(&item)) count_table(*t, out);
  return out;
}

constexpr std::string_view kStrictWordNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";

TEST(TableCorpus, EveryTableReadsAndKeepsItsChildren) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::vector<tavro::testing::CorpusMainPart> parts = tavro::testing::corpus_main_parts();
  ASSERT_FALSE(parts.empty());
  size_t tables = 0;
  for (const tavro::testing::CorpusMainPart& main : parts) {
    SCOPED_TRACE(main.file.filename().string());
    const std::string_view part = main.xml;
    if (part.find(kStrictWordNamespace) != std::string_view::npos &&
        part.find(kWordMainNamespace) == std::string_view::npos)
      continue;  // refused by the body reader, as its own check shows
    auto doc = read_document_part(part);
    ASSERT_TRUE(doc.ok()) << doc.error().to_string();
    const TableCounts source = count_source(part);
    const TableCounts model = count_model(*doc);
    EXPECT_EQ(model.tables, source.tables);
    EXPECT_EQ(model.rows, source.rows);
    EXPECT_EQ(model.cells, source.cells);
    tables += source.tables.size();
  }
  EXPECT_GT(tables, 0u);
}

}  // namespace table_corpus_test
}  // namespace tavro::oxml
