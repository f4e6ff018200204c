// Reads word/document.xml of every corpus document and checks that every tracked change
// of the body's paragraphs reads: the tracked-change elements of each paragraph that
// stand in modelled containers (the paragraph, its hyperlinks, runs, property
// containers and the tracked changes themselves) are counted in the source and in the
// model, which must hold as many, with the text of the runs they wrap.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "oxml/body/document_part.h"
#include "support/corpus_archives.h"
#include "xml/event.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace revision_corpus_test {

constexpr std::string_view kChangeNames[] = {"ins",       "del",       "moveFrom",    "moveTo",
                                             "rPrChange", "pPrChange", "tblPrChange", "sectPrChange"};
constexpr std::string_view kContainers[] = {"hyperlink", "r", "rPr", "pPr", "numPr", "sectPr"};

bool is_change(std::string_view local) {
  for (std::string_view n : kChangeNames)
    if (local == n) return true;
  return false;
}
bool is_container(std::string_view local) {
  for (std::string_view n : kContainers)
    if (local == n) return true;
  return is_change(local);
}

// Per body paragraph: the number of tracked-change elements and the text (w:t and
// w:delText) inside the paragraph's own tracked changes, in document order.
struct Counts {
  std::vector<size_t> changes;
  std::vector<std::string> changed_text;
  friend bool operator==(const Counts&, const Counts&) = default;
};

Counts count_source(std::string_view xml) {
  Counts out;
  xml::Reader reader(xml);
  std::vector<std::string_view> path;  // local names of the open elements
  size_t in_paragraph = 0;             // depth of the body paragraph, 0 outside one
  size_t modelled_depth = 0;           // open elements, from the paragraph, all modelled
  size_t change_depth = 0;             // depth of the paragraph's own change being read
  bool in_text = false;
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) break;
    if (ev->is_tag()) {
      const std::string_view local = xml::local_name(ev->name);
      if (in_paragraph == 0 && local == "p" && path.size() == 2 && path[1] == "body") {
        out.changes.push_back(0);
        out.changed_text.emplace_back();
        if (ev->is_empty()) continue;
        in_paragraph = path.size() + 1;
        modelled_depth = path.size() + 1;
      } else if (in_paragraph != 0 && modelled_depth == path.size() && is_container(local)) {
        if (is_change(local)) {
          ++out.changes.back();
          const bool own = path.size() == in_paragraph || (path.size() == in_paragraph + 1 && path.back() == "hyperlink");
          if (own && ev->is_start() && local != "rPrChange" && local != "pPrChange") change_depth = path.size() + 1;
        }
        if (ev->is_start()) modelled_depth = path.size() + 1;
      }
      if (ev->is_start()) {
        path.push_back(local);
        in_text = change_depth != 0 && (local == "t" || local == "delText");
      }
    } else if (ev->is_end()) {
      if (path.size() == change_depth) change_depth = 0;
      if (path.size() == modelled_depth) --modelled_depth;
      if (path.size() == in_paragraph) in_paragraph = modelled_depth = 0;
      path.pop_back();
      in_text = false;
    } else if (in_text && ev->kind == xml::EventKind::Text) {
      auto text = xml::unescape(ev->content);
      out.changed_text.back() += text ? *text : std::string(ev->content);
    }
  }
  return out;
}

size_t count_revision(const CT_Revision& r);

size_t count_rpr(const CT_RPr& rpr) {
  size_t n = rpr.revision_markers.size();
  for (const CT_Revision& m : rpr.revision_markers) n += count_revision(m) - 1;
  return n + (rpr.change ? count_revision(*rpr.change) : 0);
}

size_t count_sectpr(const CT_SectPr& s) { return s.change ? count_revision(*s.change) : 0; }

size_t count_ppr(const CT_PPr& ppr) {
  size_t n = ppr.rpr ? count_rpr(*ppr.rpr) : 0;
  if (ppr.sect_pr) n += count_sectpr(*ppr.sect_pr);
  if (ppr.numbering_revision) n += count_revision(*ppr.numbering_revision);
  return n + (ppr.change ? count_revision(*ppr.change) : 0);
}

size_t count_runs(std::span<const CT_R> runs) {
  size_t n = 0;
  for (const CT_R& r : runs) n += r.properties ? count_rpr(*r.properties) : 0;
  return n;
}

// The revision itself, what its content holds and its nested changes; the content
// paragraph is another view of the same elements and is not counted again.
size_t count_revision(const CT_Revision& r) {
  size_t n = 1;
  if (const auto* runs = std::get_if<RevisionRuns>(&r.content)) n += count_runs(*runs->runs);
  if (const auto* p = std::get_if<PriorRunProperties>(&r.content)) n += count_rpr(*p->properties);
  if (const auto* p = std::get_if<PriorParagraphProperties>(&r.content)) n += count_ppr(*p->properties);
  if (const auto* p = std::get_if<PriorSectionProperties>(&r.content)) n += count_sectpr(*p->properties);
  for (const NestedRevision& nested : r.nested_revisions) n += count_revision(nested.revision);
  return n;
}

std::string revision_text(const CT_Revision& r) {
  std::string out;
  const auto* runs = std::get_if<RevisionRuns>(&r.content);
  if (runs == nullptr) return out;
  for (const CT_R& run : *runs->runs)
    for (const RunContent& c : run.content) {
      if (const auto* t = std::get_if<RunText>(&c)) out += t->value.text;
      if (const auto* d = std::get_if<RunDeletedText>(&c)) out += d->value.text;
    }
  return out;
}

Counts count_model(const DocumentBody& doc) {
  Counts out;
  for (const BodyItem& item : doc.body.items) {
    const CT_P* p = std::get_if<CT_P>(&item);
    if (p == nullptr) continue;
    size_t n = (p->properties ? count_ppr(*p->properties) : 0) + count_runs(p->runs);
    std::string text;
    for (const ParagraphRevision& r : p->revisions) {
      n += count_revision(r.revision);
      text += revision_text(r.revision);
    }
    out.changes.push_back(n);
    out.changed_text.push_back(text);
  }
  return out;
}

TEST(RevisionCorpus, EveryTrackedChangeOfTheBodyReads) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::vector<tavro::testing::CorpusMainPart> parts = tavro::testing::corpus_main_parts();
  ASSERT_FALSE(parts.empty());
  size_t changes = 0;
  for (const tavro::testing::CorpusMainPart& main : parts) {
    SCOPED_TRACE(main.file.filename().string());
    auto doc = read_document_part(main.xml);
    if (!doc) continue;  // parts the body reader refuses are the body check's concern
    const Counts source = count_source(main.xml);
    const Counts model = count_model(*doc);
    EXPECT_EQ(model, source);
    for (size_t n : source.changes) changes += n;
    // A change of the paragraph keeps its element as the fragment its owner names.
    for (const BodyItem& item : doc->body.items) {
      const CT_P* p = std::get_if<CT_P>(&item);
      if (p == nullptr) continue;
      for (const ParagraphRevision& r : p->revisions) {
        if (r.owner & kHyperlinkRevisionOwner) continue;
        size_t k = 0;
        const ParagraphFragment* own = nullptr;
        for (const ParagraphFragment& frag : p->extra_xml)
          if (frag.run_index == r.run_index && k++ == r.owner) own = &frag;
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->xml, r.revision.raw_xml);
      }
    }
  }
  EXPECT_GE(changes, 10u);  // the corpus holds insertions, deletions and moves
}

}  // namespace revision_corpus_test
}  // namespace tavro::oxml
