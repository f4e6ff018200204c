// Reads every w:pPr, w:rPr and w:sectPr of every main document, header, footer and
// styles part of the corpus with the readers of src/oxml/properties/paragraph_properties.cpp,
// run_properties.cpp and section_properties.cpp, and checks that whatever the models do
// not name was kept: every child of a container is either modelled, with each of its
// attributes named by the model or kept as an extra attribute, or found among the
// retained fragments of the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/str_cat.h"
#include "support/corpus_parts.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/common/property_reading.h"
#include "oxml/properties/run_properties.h"
#include "oxml/section/section_properties.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace property_corpus_test {

using testing::corpus_parts;
using Part = tavro::testing::CorpusPart;
using testing::Kept;
using testing::walk_containers;

// ---- What a record kept -------------------------------------------------------------

void collect(Kept& k, const CT_RPr& r) {
  // Fragments are pooled as source text, because check_children later asks for a child by the
  // content of its tag and not by its name or position.
  for (const std::string& f : r.revision_xml) k.fragments.push_back(f);
  for (const CT_Revision& m : r.revision_markers) k.fragments.push_back(m.raw_xml);
  if (r.change) k.fragments.push_back(r.change->raw_xml);
  k.keep_attributes(r.extra_attributes);
  k.keep_attributes(r.attributes);
  if (r.shading) k.keep_attributes(r.shading->extra_attributes);
  // An entry is a name and a value, without the child it came from. The check is therefore whether
  // an attribute was kept, not where the record keeps it.
  for (const auto& [n, v] : r.language_extra_attributes) k.attributes.insert({n, v});
}

void collect(Kept& k, const CT_SectPr& s) {
  for (const std::string& f : s.extra_xml) k.fragments.push_back(f);
  if (s.change) k.fragments.push_back(s.change->raw_xml);
  // Two tests are needed: the section may have no page number, and a page number may have no
  // source text of its own.
  if (s.page_number && s.page_number->raw_xml) k.fragments.push_back(*s.page_number->raw_xml);
  k.keep_attributes(s.extra_attributes);
  k.keep_attributes(s.attributes);
  for (const HdrFtrRef& r : s.header_refs) k.keep_attributes(r.extra_attributes);
  for (const HdrFtrRef& r : s.footer_refs) k.keep_attributes(r.extra_attributes);
  // The attributes and fragments of w:cols and its w:col children join the section's pool, because
  // check_children descends into w:cols with the same Checker.
  if (s.columns) {
    k.keep_attributes(s.columns->extra_attributes);
    for (const CT_Column& c : s.columns->columns) k.keep_attributes(c.extra_attributes);
    for (const std::string& f : s.columns->extra_xml) k.fragments.push_back(f);
  }
}

void collect(Kept& k, const CT_PPr& p) {
  for (const std::string& f : p.revision_xml) k.fragments.push_back(f);
  if (p.change) k.fragments.push_back(p.change->raw_xml);
  k.keep_attributes(p.extra_attributes);
  k.keep_attributes(p.attributes);
  if (p.shading) k.keep_attributes(p.shading->extra_attributes);
  if (p.borders) {
    k.keep_attributes(p.borders->attributes);
    for (const std::string& f : p.borders->extra_xml) k.fragments.push_back(f);
    // Walks pointers to the optional edges so that none is copied. `*e` is the optional, and an
    // edge the source did not have is skipped.
    for (const auto* e : {&p.borders->top, &p.borders->bottom, &p.borders->left, &p.borders->right,
                          &p.borders->between, &p.borders->bar})
      if (*e) k.keep_attributes((*e)->extra_attributes);
  }
  if (p.tabs) {
    k.keep_attributes(p.tabs->attributes);
    for (const std::string& f : p.tabs->extra_xml) k.fragments.push_back(f);
    for (const CT_TabStop& t : p.tabs->tabs) {
      k.keep_attributes(t.extra_attributes);
      // A tab stop can hold its whole source as well as its extra attributes. Both are pooled, so
      // it can be found either as a fragment or attribute by attribute.
      if (t.raw_xml) k.fragments.push_back(*t.raw_xml);
    }
  }
  if (p.num_ilvl_raw) k.fragments.push_back(p.num_ilvl_raw->xml);
  if (p.num_id_raw) k.fragments.push_back(p.num_id_raw->xml);
  for (const auto& f : p.num_pr_extra_xml) k.fragments.push_back(f.xml);
  for (const std::string& f : p.numbering_revision_xml) k.fragments.push_back(f);
  if (p.numbering_revision) k.fragments.push_back(p.numbering_revision->raw_xml);
  // These values are held as written in the source, so they are unescaped before they join the
  // pool: "b&amp;" goes in as "b&". A value that cannot be unescaped goes in unchanged.
  for (const auto& [n, v] : p.num_pr_extra_attributes) {
    auto d = xml::unescape(v);
    k.attributes.insert({n, d ? *d : v});
  }
  // Run and section properties inside the paragraph add to the same pool. This must agree with
  // is_nested_container, which sends the check into them without a new record.
  if (p.rpr) collect(k, *p.rpr);
  if (p.sect_pr) collect(k, *p.sect_pr);
}

// ---- What the source holds ----------------------------------------------------------

// Attribute local names the models name, per container and child local name.
const std::map<std::string, std::set<std::string>>& named_attributes(std::string_view container) {
  // One table per kind of container, since a local name can mean different things: w:spacing names
  // before, after and line here, but only val in the run table. Border edges and tab stops are
  // listed here too, because w:pBdr and w:tabs share this table.
  static const std::map<std::string, std::set<std::string>> ppr = {
      {"pStyle", {"val"}}, {"keepNext", {"val"}}, {"keepLines", {"val"}}, {"pageBreakBefore", {"val"}},
      {"widowControl", {"val"}}, {"suppressAutoHyphens", {"val"}}, {"bidi", {"val"}}, {"jc", {"val"}},
      {"outlineLvl", {"val"}}, {"shd", {"val", "color", "fill"}},
      {"spacing", {"before", "after", "line", "lineRule", "beforeAutospacing", "afterAutospacing"}},
      {"ind", {"left", "right", "start", "end", "firstLine", "hanging"}},
      {"top", {"val", "sz", "space", "color"}}, {"bottom", {"val", "sz", "space", "color"}},
      {"left", {"val", "sz", "space", "color"}}, {"right", {"val", "sz", "space", "color"}},
      {"start", {"val", "sz", "space", "color"}}, {"end", {"val", "sz", "space", "color"}},
      {"between", {"val", "sz", "space", "color"}}, {"bar", {"val", "sz", "space", "color"}},
      {"tab", {"val", "pos", "leader"}},
  };
  // An attribute missing from a child's set is not an error in itself, but it must then be found
  // among the kept ones. For w:rFonts that applies to cstheme, for example.
  static const std::map<std::string, std::set<std::string>> rpr = {
      {"rStyle", {"val"}}, {"b", {"val"}}, {"bCs", {"val"}}, {"i", {"val"}}, {"iCs", {"val"}}, {"u", {"val"}},
      {"strike", {"val"}}, {"dstrike", {"val"}}, {"sz", {"val"}}, {"szCs", {"val"}}, {"highlight", {"val"}},
      {"caps", {"val"}}, {"smallCaps", {"val"}}, {"vertAlign", {"val"}}, {"spacing", {"val"}}, {"w", {"val"}},
      {"kern", {"val"}}, {"position", {"val"}}, {"vanish", {"val"}}, {"rtl", {"val"}}, {"color", {"val", "themeColor"}},
      {"shd", {"val", "color", "fill"}}, {"lang", {"val", "eastAsia", "bidi"}},
      {"rFonts", {"ascii", "hAnsi", "eastAsia", "cs", "asciiTheme", "hAnsiTheme"}},
  };
  static const std::map<std::string, std::set<std::string>> sect = {
      {"pgSz", {"w", "h", "orient"}},
      {"pgMar", {"top", "right", "end", "bottom", "left", "start", "gutter", "header", "footer"}},
      {"type", {"val"}}, {"titlePg", {"val"}}, {"headerReference", {"type", "id"}},
      {"footerReference", {"type", "id"}}, {"cols", {"num", "space", "equalWidth", "sep"}}, {"col", {"w", "space"}},
  };
  // Any name not tested here gets the section table, so a new kind of container needs its own
  // branch.
  if (container == "pPr" || container == "pBdr" || container == "tabs") return ppr;
  return container == "rPr" ? rpr : sect;
}

// The containers whose children are checked against the same record, one level down.
bool is_nested_container(std::string_view container, std::string_view local) {
  if (container == "pPr") return local == "pBdr" || local == "tabs" || local == "rPr" || local == "sectPr";
  if (container == "sectPr") return local == "cols";
  return false;
}

// Serves one container: `kept` is filled by collect before the check starts, and `missing` gathers
// what the source has and the record does not.
struct Checker {
  Kept kept;
  std::vector<std::string> missing;

  // Checks the children of the container whose start tag the reader has just read.
  void check_children(xml::Reader& reader, std::string_view container, const std::string& where) {
    for (;;) {
      auto ev = reader.next();
      // Each child with content is consumed through its end tag below, so the first end event met
      // here closes this container. An empty container runs straight into the end of input. Reader
      // faults also just stop the loop, as the bytes were already parsed once by the property
      // reader.
      if (!ev || ev->is_eof() || ev->is_end()) return;
      if (!ev->is_tag()) continue;
      const std::string local(xml::local_name(ev->name));
      const bool empty = ev->is_empty();
      // Asked before the table, because a child the model names may still have been kept whole,
      // such as a tab stop with children. A fragment covers the attributes and content together,
      // so the rest of the element is only read past.
      if (kept.take_fragment(ev->content)) {
        if (!empty) (void)xml::capture_element_as_raw_xml(reader, *ev);
        continue;
      }
      const auto& table = named_attributes(container);
      const auto named = table.find(local);
      // Decides whether the model accounts for an attribute. It needs a prefix as well as a listed
      // local name: w:val on w:jc passes, while a bare val is in no namespace and must be found
      // among the kept attributes.
      const auto modelled = [&](std::string_view name) {
        return named != table.end() && named->second.count(std::string(xml::local_name(name))) &&
               name.find(':') != std::string_view::npos;
      };
      kept.take_attributes(ev->content, modelled, where, ev->name, missing);
      if (!empty) {
        if (is_nested_container(container, local)) {
          // w:cols goes in under the name sectPr because its w:col children are listed in the
          // section table. The other nested containers go in under their own names.
          check_children(reader, local == "cols" ? "sectPr" : local, where);
        } else if (local == "numPr" || local == "lang" || local == "rtl" || local == "bidi") {
          (void)xml::capture_element_as_raw_xml(reader, *ev);  // read and kept by their own rules
        } else {
          (void)xml::capture_element_as_raw_xml(reader, *ev);
          // Content that was neither kept as a fragment nor checked one level down is accounted
          // for by nothing, so it counts as lost.
          if (local != "cols") missing.push_back(str_cat({where, ": child with content ", ev->name}));
        }
      }
    }
  }
};

struct Totals {
  size_t parts = 0, ppr = 0, rpr = 0, sectpr = 0;
};

TEST(PropertyCorpus, EveryContainerReadsAndKeepsWhatTheModelDoesNotName) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::vector<Part>& parts = corpus_parts();
  ASSERT_FALSE(parts.empty());
  Totals totals;
  // Failures are gathered over the whole corpus and reported together, so one bad container does
  // not hide the others.
  std::vector<std::string> failures;
  for (const Part& part : parts) {
    ++totals.parts;
    walk_containers(part, {"pPr", "rPr", "sectPr"}, failures,
                    [&](std::string_view local, const std::string& where, const std::string& bytes,
                        const WordPrefixScope& parent) {
      const bool ppr = local == "pPr";
      const bool rpr = local == "rPr";
      // A new Checker for each container, so that what one record kept cannot vouch for another.
      Checker checker;
      std::string error;
      if (ppr) {
        ++totals.ppr;
        auto r = parse_paragraph_properties_fragment(bytes, parent);
        if (r) collect(checker.kept, *r); else error = r.error().to_string();
      } else if (rpr) {
        ++totals.rpr;
        auto r = parse_run_properties_fragment(bytes, parent, {});
        if (r) collect(checker.kept, *r); else error = r.error().to_string();
      } else {
        ++totals.sectpr;
        testing::OpenedContainer c(bytes);
        // An ASSERT in this lambda returns from the lambda only; the walk itself is not ended by
        // it.
        ASSERT_TRUE(testing::open_container(c, parent)) << where;
        auto r = read_section_properties_element(c.reader, c.start_tag, c.scope, c.bindings);
        if (r) collect(checker.kept, *r); else error = r.error().to_string();
      }
      // A container that could not be read has no record to compare, so it is reported once and
      // its children are not checked.
      if (!error.empty()) {
        failures.push_back(str_cat({where, ": ", error}));
        return;
      }
      // A second, independent pass over the same bytes. The container's own start tag has to be
      // read first, since check_children expects the reader to stand just after it.
      xml::Reader again(bytes);
      auto root = again.next();
      ASSERT_TRUE(root) << where;
      // The container's own attributes.
      checker.kept.take_attributes(
          root->content, [](std::string_view) { return false; }, where, "the container", checker.missing);
      checker.check_children(again, xml::local_name(root->name), where);
      for (std::string& m : checker.missing) failures.push_back(std::move(m));
    });
  }
  testing::report_failures(failures);
  // Without these floors the test would pass if the walk found no containers at all.
  EXPECT_GT(totals.ppr, 1000u);
  EXPECT_GT(totals.rpr, 1000u);
  EXPECT_GT(totals.sectpr, 50u);
  std::printf("[ corpus   ] %zu parts, %zu pPr, %zu rPr, %zu sectPr\n", totals.parts, totals.ppr, totals.rpr,
              totals.sectpr);
}

}  // namespace property_corpus_test
}  // namespace tavro::oxml
