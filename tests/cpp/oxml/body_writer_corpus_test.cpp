// Writes word/document.xml of every corpus document that reads back with
// write_document_part and checks that the written part reads into an equal model and
// that writing that model again gives the same bytes. With TAVRO_BODY_ROUNDTRIP_DUMP
// naming a directory, the source and written parts are left there as N.in.xml and
// N.out.xml, for comparing the trees outside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "oxml/document_part_reader.h"
#include "oxml/document_part_writer.h"
#include "xml/corpus_archives.h"

namespace tavro::oxml {
namespace {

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
  for (BodyItem& item : doc.body.items) {
    CT_P* p = std::get_if<CT_P>(&item);
    if (p == nullptr) continue;
    if (p->properties && p->properties->rpr && *p->properties->rpr == CT_RPr{}) p->properties->rpr.reset();
    for (CT_R& r : p->runs) {
      if (!r.properties || *r.properties != CT_RPr{}) continue;
      // The fragments after it no longer count it among the children before them.
      r.properties.reset();
      for (uint64_t& pos : r.extra_xml_positions)
        if ((pos & kRunPositionMask) > 0) --pos;
    }
    for (BookmarkMarker& m : p->bookmark_markers) {
      std::erase_if(m.word_prefixes, [](const std::string& e) {
        return e.starts_with(std::string_view("\0mc\0", 4)) || e.starts_with(std::string_view("\0wp\0", 4)) ||
               e.starts_with(std::string_view("\0r\0", 3)) || e.starts_with(std::string_view("\0w\0", 3)) ||
               e == "w";
      });
      std::sort(m.word_prefixes.begin(), m.word_prefixes.end());
    }
  }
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
    if (p == nullptr || q == nullptr) return at + "retained block";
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

TEST(BodyWriterCorpus, EveryReadableMainPartSurvivesAWriteAndARead) {
  const std::vector<std::filesystem::path> files = testing::corpus_documents();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const char* dump_dir = std::getenv("TAVRO_BODY_ROUNDTRIP_DUMP");
  size_t read = 0;
  for (size_t n = 0; n < files.size(); ++n) {
    const std::filesystem::path& f = files[n];
    auto package = opc::read_package_from_path(f.string());
    if (!package) continue;
    const std::optional<std::string_view> part = opc::part_data(*package, "/word/document.xml");
    if (!part) continue;
    auto doc = read_document_part(*part);
    if (!doc) continue;  // refusals are the reader's business, checked by its own tests
    ++read;
    auto written = write_document_part(*doc);
    ASSERT_TRUE(written) << f << ": " << written.error().to_string();
    if (dump_dir != nullptr) {
      dump(dump_dir, n, ".in.xml", *part);
      dump(dump_dir, n, ".out.xml", *written);
    }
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
}

}  // namespace
}  // namespace tavro::oxml
