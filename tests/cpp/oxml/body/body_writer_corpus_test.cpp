// Writes word/document.xml of every corpus document that reads back with
// write_document_part and checks that the written part reads into an equal model and
// that writing that model again gives the same bytes. With TAVRO_BODY_ROUNDTRIP_DUMP
// naming a directory, the source and written parts are left there as N.in.xml and
// N.out.xml, for comparing the trees outside the test.
//
// The attributes of the tags are compared between the source and the written part too:
// those of w:document (other than declarations) and of every w:p and w:r must come
// back; for the other elements the documents that differ are counted by element name
// and listed, as the differences that remain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "oxml/section/section_properties_writer.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/math/office_math_writer.h"
#include "xml/attributes.h"
#include "support/corpus_archives.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace body_writer_corpus_test {

void dump(const std::filesystem::path& dir, size_t n, std::string_view suffix, std::string_view bytes) {
  std::ofstream out(dir / (std::to_string(n) + std::string(suffix)), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the written part may differ in, made equal before the comparison:
// - the written root declares w, r, mc and wp first (and wp and mc even when the source
//   did not), so the scope a bookmark records lists the same bindings in another order,
//   plus those declarations, and the root's kept declarations gain xmlns:wp;
// - an empty w:rPr (of a run or of the paragraph mark) is not written (an empty container never is);
// - the prefixes a w:pgNumType reserves are those the root declares, which now include
//   the written root's own.
// Every paragraph of the body, those in table cells (at any depth) included, in document
// order of the tables met. An explicit stack: nesting is bounded only by the reader.
template <typename F>
void for_each_paragraph(std::vector<BodyItem>& items, F f) {
  std::vector<CT_Tbl*> tables;
  for (BodyItem& item : items) {
    if (CT_P* p = std::get_if<CT_P>(&item)) f(*p);
    if (CT_Tbl* t = std::get_if<CT_Tbl>(&item)) tables.push_back(t);
  }
  while (!tables.empty()) {
    CT_Tbl* t = tables.back();
    tables.pop_back();
    for (CT_Row& row : t->rows)
      for (CT_Tc& cell : row.cells)
        for (CellItem& c : cell.content) {
          if (CT_P* p = std::get_if<CT_P>(&c)) f(*p);
          if (CT_Tbl* n = std::get_if<CT_Tbl>(&c)) tables.push_back(n);
        }
  }
}

void normalize(DocumentBody& doc, const DocumentBody& source) {
  const bool source_has_wp = std::any_of(source.extra_namespaces.begin(), source.extra_namespaces.end(),
                                         [](const auto& d) { return d.first == "xmlns:wp"; });
  if (!source_has_wp)
    std::erase_if(doc.extra_namespaces, [](const auto& d) { return d.first == "xmlns:wp"; });
  if (doc.body.section_properties && doc.body.section_properties->page_number)
    doc.body.section_properties->page_number->reserved_insertion_prefixes.clear();
  // The section properties keep the spelling of the prefix of their own attributes
  // (ns0:type), written back under w: compared by what they write.
  if (doc.body.section_properties && source.body.section_properties) {
    std::string mine;
    std::string theirs;
    xml::Writer a(mine);
    xml::Writer b(theirs);
    if (write_section_properties(a, *doc.body.section_properties) &&
        write_section_properties(b, *source.body.section_properties) && mine == theirs)
      doc.body.section_properties = source.body.section_properties;
  }
  for_each_paragraph(doc.body.items, [](CT_P& paragraph) {
    CT_P* p = &paragraph;
    // An equation's first write settles its spelling: both models are compared in the
    // form one more write and read gives them, the source fragment being that written form.
    for (ParagraphEquation& e : p->equations) {
      std::string canonical;
      xml::Writer w(canonical);
      if (!write_office_math_content(w, e.content)) continue;
      size_t k = 0;
      for (ParagraphFragment& f : p->extra_xml)
        if (f.run_index == e.run_index && k++ == e.fragment_index) f.xml = canonical;
      if (auto reread = read_office_math_content(canonical, {})) e.content = std::move(*reread);
    }
    for (BookmarkMarker& m : p->bookmark_markers) {
      WordPrefixScope::Entries entries = m.word_prefixes.entries();
      std::erase_if(entries, [](const std::string& e) {
        return e.starts_with(std::string_view("\0mc\0", 4)) || e.starts_with(std::string_view("\0wp\0", 4)) ||
               e.starts_with(std::string_view("\0r\0", 3)) || e.starts_with(std::string_view("\0w\0", 3)) ||
               e == "w";
      });
      std::sort(entries.begin(), entries.end());
      m.word_prefixes = std::move(entries);
    }
  });
}

// Where two tables first differ (the outer levels; a nested table is named as a block).
std::string table_difference(const CT_Tbl& a, const CT_Tbl& b) {
  if (a.properties != b.properties) return "w:tblPr";
  if (a.grid != b.grid) return "w:tblGrid";
  if (a.extra_xml != b.extra_xml) return "table retained children";
  if (a.rows.size() != b.rows.size()) return "row count";
  for (size_t r = 0; r < a.rows.size(); ++r) {
    const CT_Row& x = a.rows[r];
    const CT_Row& y = b.rows[r];
    const std::string row = "row " + std::to_string(r) + ": ";
    if (x.properties != y.properties) return row + "w:trPr";
    if (x.table_property_exception != y.table_property_exception) return row + "w:tblPrEx";
    if (x.extra_xml != y.extra_xml) return row + "retained children";
    if (x.cells.size() != y.cells.size()) return row + "cell count";
    for (size_t c = 0; c < x.cells.size(); ++c) {
      const CT_Tc& u = x.cells[c];
      const CT_Tc& v = y.cells[c];
      const std::string cell = row + "cell " + std::to_string(c) + ": ";
      if (u.properties != v.properties) return cell + "w:tcPr";
      if (u.extra_xml != v.extra_xml) return cell + "retained children";
      if (u.content.size() != v.content.size()) return cell + "block count";
      for (size_t i = 0; i < u.content.size(); ++i)
        if (u.content[i] != v.content[i])
          return cell + "block " + std::to_string(i) + (std::holds_alternative<CT_P>(u.content[i]) ? " (w:p)" : " (w:tbl)");
    }
  }
  return "nothing";
}

// Where two models first differ, for the failure message.
std::string first_difference(const DocumentBody& a, const DocumentBody& b) {
  if (a.extra_namespaces != b.extra_namespaces) {
    std::string d;
    for (const auto& [n, v] : a.extra_namespaces) d += n + "=" + v + " ";
    d += "vs ";
    for (const auto& [n, v] : b.extra_namespaces) d += n + "=" + v + " ";
    return "root declarations " + d;
  }
  if (a.background != b.background || a.extra_xml != b.extra_xml) return "root children";
  if (a.body.section_properties != b.body.section_properties) return "body w:sectPr";
  if (a.body.items.size() != b.body.items.size()) return "block count";
  for (size_t i = 0; i < a.body.items.size(); ++i) {
    if (a.body.items[i] == b.body.items[i]) continue;
    const std::string at = "block " + std::to_string(i) + ": ";
    const CT_P* p = std::get_if<CT_P>(&a.body.items[i]);
    const CT_P* q = std::get_if<CT_P>(&b.body.items[i]);
    const CT_Tbl* s = std::get_if<CT_Tbl>(&a.body.items[i]);
    const CT_Tbl* t = std::get_if<CT_Tbl>(&b.body.items[i]);
    if (s != nullptr && t != nullptr) return at + "table: " + table_difference(*s, *t);
    if (p == nullptr || q == nullptr) return at + "retained block or kind";
    if (p->properties != q->properties) {
      if (!p->properties || !q->properties) return at + "w:pPr presence";
      const CT_PPr& x = *p->properties;
      const CT_PPr& y = *q->properties;
      if (x.revision_xml != y.revision_xml) return at + "w:pPr retained children";
      if (x.revision_xml_positions != y.revision_xml_positions) return at + "w:pPr retained positions";
      if (x.rpr != y.rpr) return at + "w:pPr w:rPr";
      if (x.extra_attributes != y.extra_attributes) return at + "w:pPr child attributes";
      return at + "w:pPr fields";
    }
    if (p->runs.size() != q->runs.size()) return at + "run count";
    for (size_t r = 0; r < p->runs.size(); ++r) {
      const CT_R& x = p->runs[r];
      const CT_R& y = q->runs[r];
      if (x == y) continue;
      const std::string run = at + "run " + std::to_string(r) + ": ";
      if (x.properties != y.properties) {
        if (!x.properties || !y.properties) return run + "w:rPr presence";
        if (x.properties->revision_xml != y.properties->revision_xml) return run + "w:rPr retained children";
        if (x.properties->revision_xml_positions != y.properties->revision_xml_positions)
          return run + "w:rPr retained positions";
        return run + "w:rPr fields";
      }
      if (x.content != y.content) return run + "content";
      if (x.extra_xml != y.extra_xml) return run + "retained children";
      if (x.extra_xml_positions != y.extra_xml_positions) return run + "retained positions";
      return run + "content attributes";
    }
    if (p->hyperlinks != q->hyperlinks) return at + "hyperlinks";
    if (p->comment_ranges != q->comment_ranges) return at + "comment ranges";
    if (p->bookmark_markers != q->bookmark_markers) return at + "bookmark markers";
    if (p->extra_xml != q->extra_xml) return at + "retained children";
  }
  return "nothing";
}

// The tags of a part: for each element, its local name and its attributes other than
// declarations, Word prefixes spelled "w", values decoded, in order.
struct TagAttributes {
  std::vector<std::string> root;
  std::vector<std::pair<std::string, std::vector<std::string>>> tags;  // document order
};

TagAttributes tag_attributes(std::string_view part) {
  TagAttributes out;
  std::set<std::string, std::less<>> word_prefixes;
  xml::Reader reader(part);
  bool first = true;
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) break;
    if (!ev->is_tag()) continue;
    std::vector<std::string> attrs;
    xml::Attributes list(*ev);
    std::vector<std::pair<std::string, std::string>> raw;
    for (;;) {
      auto a = list.next();
      if (!a || !a->has_value()) break;
      std::string_view prefix;
      if (xml::is_namespace_declaration((*a)->name, &prefix)) {
        if (xml::unescape((*a)->value).value_or("") == kWordMainNamespace) word_prefixes.insert(std::string(prefix));
        continue;
      }
      raw.emplace_back(std::string((*a)->name), xml::unescape((*a)->value).value_or("?"));
    }
    for (auto& [name, value] : raw) {
      const std::string_view prefix = xml::name_prefix(name);
      const bool word = name.find(':') != std::string::npos && word_prefixes.contains(prefix);
      attrs.push_back((word ? "w:" + std::string(xml::local_name(name)) : name) + "=" + value);
    }
    if (first) {
      out.root = std::move(attrs);
      first = false;
    } else {
      out.tags.emplace_back(std::string(xml::local_name(ev->name)), std::move(attrs));
    }
  }
  return out;
}

// The local names of the elements whose attribute lists differ between the source and
// the written part (as multisets per name, so that elements the writer leaves out, such
// as an empty w:rPr, count only for their own name).
std::set<std::string> differing_tags(const TagAttributes& source, const TagAttributes& written) {
  std::map<std::string, std::multiset<std::vector<std::string>>> a;
  std::map<std::string, std::multiset<std::vector<std::string>>> b;
  for (const auto& [name, attrs] : source.tags) a[name].insert(attrs);
  for (const auto& [name, attrs] : written.tags) b[name].insert(attrs);
  std::set<std::string> out;
  for (const auto& [name, set] : a)
    if (b[name] != set) out.insert(name);
  for (const auto& [name, set] : b)
    if (a[name] != set) out.insert(name);
  return out;
}

// The tables of a body, nested ones included.
size_t count_tables(const std::vector<BodyItem>& items) {
  std::vector<const CT_Tbl*> tables;
  for (const BodyItem& item : items)
    if (const CT_Tbl* t = std::get_if<CT_Tbl>(&item)) tables.push_back(t);
  size_t n = 0;
  while (!tables.empty()) {
    const CT_Tbl* t = tables.back();
    tables.pop_back();
    ++n;
    for (const CT_Row& row : t->rows)
      for (const CT_Tc& cell : row.cells)
        for (const CellItem& c : cell.content)
          if (const CT_Tbl* nested = std::get_if<CT_Tbl>(&c)) tables.push_back(nested);
  }
  return n;
}

TEST(BodyWriterCorpus, EveryReadableMainPartSurvivesAWriteAndARead) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::vector<tavro::testing::CorpusMainPart> parts = tavro::testing::corpus_main_parts();
  ASSERT_FALSE(parts.empty());
  const char* dump_dir = std::getenv("TAVRO_BODY_ROUNDTRIP_DUMP");
  size_t read = 0;
  std::map<std::string, size_t> difference_kinds;  // element name: documents that differ
  size_t tables = 0;
  for (size_t n = 0; n < parts.size(); ++n) {
    const std::filesystem::path& f = parts[n].file;
    const std::string_view part = parts[n].xml;
    auto doc = read_document_part(part);
    if (!doc) continue;  // refusals are the reader's business, checked by its own tests
    ++read;
    tables += count_tables(doc->body.items);
    auto written = write_document_part(*doc);
    ASSERT_TRUE(written) << f << ": " << written.error().to_string();
    if (dump_dir != nullptr) {
      dump(dump_dir, n, ".in.xml", part);
      dump(dump_dir, n, ".out.xml", *written);
    }
    const TagAttributes in_tags = tag_attributes(part);
    const TagAttributes out_tags = tag_attributes(*written);
    std::vector<std::string> root_in = in_tags.root;
    std::vector<std::string> root_out = out_tags.root;
    EXPECT_EQ(root_out, root_in) << f << ": root attributes";
    for (const std::string& name : differing_tags(in_tags, out_tags)) ++difference_kinds[name];
    auto again = read_document_part(*written);
    ASSERT_TRUE(again) << f << ": " << again.error().to_string();
    const DocumentBody source = *doc;
    normalize(*doc, source);
    normalize(*again, source);
    EXPECT_TRUE(*again == *doc) << f << ": " << first_difference(*doc, *again);
    auto twice = write_document_part(*again);  // scopes are not written
    ASSERT_TRUE(twice) << f;
    EXPECT_EQ(*twice, *written) << f;
  }
  EXPECT_GT(read, 0u);
  // Paragraphs, runs and rows keep every attribute; the table lists what else still differs.
  EXPECT_EQ(difference_kinds.count("p"), 0u);
  EXPECT_EQ(difference_kinds.count("r"), 0u);
  EXPECT_EQ(difference_kinds.count("tr"), 0u);
  std::string table;
  for (const auto& [name, count] : difference_kinds) table += "  " + name + ": " + std::to_string(count) + "\n";
  std::cout << read << " parts written; documents whose tags differ in attributes, by element:\n" << table;
  EXPECT_GT(tables, 0u) << "the corpus round trip must hold tables";
  std::cout << "round trip: " << read << " parts, " << tables << " tables\n";
}

}  // namespace body_writer_corpus_test
}  // namespace tavro::oxml
