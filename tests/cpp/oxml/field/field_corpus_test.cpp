// Every paragraph of every main document, header and footer part of the corpus: read
// with its fields, written, read again. The two models must be equal and the second
// write must give the bytes of the first. Counts the fields modelled and the begin
// characters left in runs: fields that span paragraphs (tables of contents, indexes),
// which each paragraph keeps as read, and those of paragraphs inside retained drawings.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "oxml/body/paragraph.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/field/field_assembly.h"
#include "support/corpus.h"
#include "support/corpus_parts.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace field_corpus_test {

using testing::corpus_parts;

Result<CT_P, xml::OxmlError> read_one(std::string_view bytes, const WordPrefixScope& parent) {
  xml::Reader reader(bytes);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(ev.error()));
    if (ev->is_eof()) return CT_P{};
    if (!ev->is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev->content, parent));
    return read_paragraph_element(reader, *ev, scope, {});
  }
}

Result<std::string, xml::OxmlError> write_one(const CT_P& p) {
  std::string out;
  xml::Writer w(out);
  TAVRO_TRY(write_paragraph(w, p, std::nullopt));
  return out;
}

size_t count_fields(const CT_P& p) {
  size_t n = 0;
  std::vector<const Field*> stack;
  for (const CT_R& r : p.runs)
    if (const Field* f = sole_field_of(r)) stack.push_back(f);
  while (!stack.empty()) {
    const Field* f = stack.back();
    stack.pop_back();
    ++n;
    for (const FieldArgument& a : f->instruction.arguments)
      if (const auto* b = std::get_if<Box<Field>>(&a)) stack.push_back(&**b);
    for (const FieldSwitch& s : f->instruction.switches)
      if (s.argument)
        if (const auto* b = std::get_if<Box<Field>>(&*s.argument)) stack.push_back(&**b);
  }
  return n;
}

size_t count_retained_begins(const CT_P& p) {
  size_t n = 0;
  for (const CT_R& r : p.runs)
    for (const std::string& x : r.extra_xml) n += x.find("fldCharType=\"begin\"") != std::string::npos;
  return n;
}

// What the paragraph writer does not give back by design: an empty w:rPr in w:pPr or
// in a run is not written (the run's fragments then count one child fewer before them).
// The attributes of the w:p tag depend on the declarations of the part's root, which a
// paragraph read alone does not have; the body writer's corpus test checks them.
void normalize(CT_P& p) {
  p.extra_attributes.clear();
  if (p.properties && p.properties->rpr && *p.properties->rpr == CT_RPr{}) p.properties->rpr.reset();
  for (CT_R& r : p.runs) {
    if (!r.properties || *r.properties != CT_RPr{}) continue;
    r.properties.reset();
    for (uint64_t& pos : r.extra_xml_positions)
      if ((pos & kRunPositionMask) > 0) --pos;
  }
}

std::string first_difference(const CT_P& a, const CT_P& b) {
  if (a.properties != b.properties) return "w:pPr";
  if (a.runs.size() != b.runs.size()) return "run count";
  for (size_t i = 0; i < a.runs.size(); ++i)
    if (!(a.runs[i] == b.runs[i])) return "run " + std::to_string(i) + (sole_field_of(a.runs[i]) ? " (a field)" : "");
  if (a.extra_xml != b.extra_xml) return "fragments";
  if (a.bookmark_markers != b.bookmark_markers) return "bookmarks";
  if (a.extra_attributes != b.extra_attributes) return "attributes";
  if (a.hyperlinks != b.hyperlinks) return "hyperlinks";
  if (a.revisions != b.revisions) return "revisions";
  return "comment ranges";
}

TEST(FieldCorpus, EveryStoryParagraphRoundTripsWithItsFields) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::vector<tavro::testing::CorpusPart>& parts = corpus_parts();
  size_t paragraphs = 0;
  size_t fields = 0;
  size_t unassembled = 0;
  std::vector<std::string> failures;
  for (const tavro::testing::CorpusPart& part : parts) {
    if (part.where.find("styles") != std::string::npos) continue;
    testing::walk_containers(part, {"p"}, failures,
                             [&](std::string_view, const std::string& where, const std::string& bytes,
                                 const WordPrefixScope& parent) {
                               if (!is_word_qname("w:p", "p", parent)) return;  // w means something else here
                               auto first = read_one(bytes, parent);
                               if (!first) return;  // the paragraph reader's own tests judge refusals
                               ++paragraphs;
                               fields += count_fields(*first);
                               unassembled += count_retained_begins(*first);
                               auto written = write_one(*first);
                               ASSERT_TRUE(written) << where << ": " << written.error().to_string();
                               auto again = read_one(*written, parent);
                               ASSERT_TRUE(again) << where << ": " << again.error().to_string();
                               auto twice = write_one(*again);
                               ASSERT_TRUE(twice) << where;
                               EXPECT_EQ(*twice, *written) << where;
                               // An equation's first write settles its spelling, so a paragraph
                               // holding one is compared from the second reading on.
                               if (!first->equations.empty()) {
                                 auto third = read_one(*twice, parent);
                                 ASSERT_TRUE(third) << where;
                                 first = std::move(again);
                                 again = std::move(third);
                               }
                               normalize(*first);
                               normalize(*again);
                               EXPECT_TRUE(*again == *first) << where << ": " << first_difference(*first, *again);
                             });
  }
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_GT(fields, 0u);
  std::cout << paragraphs << " paragraphs, " << fields << " fields modelled, " << unassembled
            << " begin characters left in runs\n";
}

}  // namespace field_corpus_test
}  // namespace tavro::oxml
