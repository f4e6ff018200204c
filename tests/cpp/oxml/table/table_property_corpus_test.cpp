// Reads every w:tblPr, w:trPr and w:tcPr of every main document, header, footer and
// styles part of the corpus with the readers of src/oxml/table/table_properties.cpp,
// row_properties.cpp and cell_properties.cpp, and checks that whatever the models do
// not name was kept: every child of a container is either modelled, with each of its
// attributes named by the model or kept, or found among the retained fragments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/str_cat.h"
#include "support/corpus_parts.h"
#include "oxml/table/cell_properties.h"
#include "oxml/common/property_reading.h"
#include "oxml/table/row_properties.h"
#include "oxml/table/table_properties.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace table_property_corpus_test {

using testing::corpus_parts;
using Part = tavro::testing::CorpusPart;
using testing::Kept;
using testing::walk_containers;

// ---- What a record kept -------------------------------------------------------------

void keep(Kept& k, const std::vector<ExtraAttribute>& list) { k.keep_attributes(list); }
void keep(Kept& k, const std::vector<ModelledChildAttributes>& list) { k.keep_attributes(list); }
// Only the bytes are taken over and the slot is left out, so this test checks that a fragment was
// kept, not where it would be written.
void keep(Kept& k, const std::vector<TablePropertyFragment>& list) {
  for (const TablePropertyFragment& f : list) k.fragments.push_back(f.fragment);
}
void keep(Kept& k, const std::vector<std::string>& list) {
  for (const std::string& f : list) k.fragments.push_back(f);
}
// An absent optional adds nothing. If the source did hold the element, its attributes are then
// looked for in vain and reported.
void keep(Kept& k, const std::optional<CT_TblWidth>& w) {
  if (w) keep(k, w->extra_attributes);
}
void keep(Kept& k, const std::optional<CT_Shd>& s) {
  if (s) keep(k, s->extra_attributes);
}
// A border set keeps things on three levels: the attributes of its own tag, the children that are
// not edges, and the unnamed attributes of each edge that is set.
void keep(Kept& k, const std::optional<CT_TblBorders>& b) {
  if (!b) return;
  keep(k, b->attributes);
  keep(k, b->extra_xml);
  // The list holds pointers to the optionals, so the edges are visited without being copied. An
  // edge added to the model must be added here, or its kept attributes would be reported as lost.
  for (const auto* e : {&b->top, &b->bottom, &b->left, &b->right, &b->inside_h, &b->inside_v})
    if (*e) keep(k, (*e)->extra_attributes);
}
void keep(Kept& k, const std::optional<CT_TblCellMar>& m) {
  if (!m) return;
  keep(k, m->attributes);
  keep(k, m->extra_xml);
  // The lists are kept beside the widths and not inside them, so they are gathered for every edge,
  // including one without a width.
  for (const auto& list : m->edge_attributes) keep(k, list);
}

// Gathers all that the record holds beyond its named values, to be compared with the source
// afterwards. Any new member that retains source text must be collected here.
void collect(Kept& k, const CT_TblPr& p) {
  keep(k, p.extra_xml);
  keep(k, p.revision_xml);
  // The current change element counts as a fragment through its raw bytes, like the displaced ones
  // in revision_xml. That is why named_attributes has no entry for w:tblPrChange.
  if (p.change) k.fragments.push_back(p.change->raw_xml);
  keep(k, p.extra_attributes);
  keep(k, p.width);
  keep(k, p.indent);
  keep(k, p.shading);
  keep(k, p.borders);
  keep(k, p.cell_margin);
  if (p.look) keep(k, p.look->extra_attributes);
  if (p.jc_token) k.attributes.insert({"jc", *p.jc_token});
}

void collect(Kept& k, const CT_TrPr& p) {
  keep(k, p.extra_xml);
  keep(k, p.revision_xml);
  // Revision markers are matched by their raw bytes, so w:ins and w:del need no entry among the
  // named children of a row.
  for (const CT_Revision& r : p.revision_markers) k.fragments.push_back(r.raw_xml);
  keep(k, p.extra_attributes);
  if (p.jc_token) k.attributes.insert({"jc", *p.jc_token});
}

// Nothing here adds a revision list or a change, so a w:tcPrChange has to turn up in extra_xml to
// be found.
void collect(Kept& k, const CT_TcPr& p) {
  keep(k, p.extra_xml);
  keep(k, p.extra_attributes);
  keep(k, p.width);
  keep(k, p.shading);
  keep(k, p.borders);
  keep(k, p.cell_margin);
  if (p.v_align_token) k.attributes.insert({"vAlign", *p.v_align_token});
}

// ---- What the source holds ----------------------------------------------------------

using Named = std::map<std::string, std::set<std::string>>;

// Attribute local names the models name, per container and child local name.
const Named& named_attributes(std::string_view container) {
  // An empty set, as for tblBorders, is not the same as no entry: the child is modelled, but each
  // of its own attributes must be found among the kept ones. A child without an entry must have
  // been kept whole.
  static const Named tbl = {
      {"tblStyle", {"val"}}, {"tblW", {"w", "type"}}, {"jc", {"val"}}, {"tblLayout", {"type"}},
      {"tblInd", {"w", "type"}}, {"shd", {"val", "color", "fill"}},
      {"tblLook", {"val", "firstRow", "lastRow", "firstColumn", "lastColumn", "noHBand", "noVBand"}},
      {"tblBorders", {}}, {"tblCellMar", {}},
  };
  static const Named tr = {
      {"trHeight", {"val", "hRule"}}, {"jc", {"val"}}, {"gridBefore", {"val"}}, {"gridAfter", {"val"}},
      {"cnfStyle", {"val"}}, {"tblHeader", {"val"}}, {"cantSplit", {"val"}},
  };
  static const Named tc = {
      {"tcW", {"w", "type"}}, {"gridSpan", {"val"}}, {"hMerge", {"val"}}, {"vMerge", {"val"}},
      {"vAlign", {"val"}}, {"shd", {"val", "color", "fill"}}, {"cnfStyle", {"val"}}, {"noWrap", {"val"}},
      {"textDirection", {"val"}}, {"tcBorders", {}}, {"tcMar", {}},
  };
  static const Named borders = {
      {"top", {"val", "sz", "space", "color"}}, {"bottom", {"val", "sz", "space", "color"}},
      {"left", {"val", "sz", "space", "color"}}, {"right", {"val", "sz", "space", "color"}},
      {"start", {"val", "sz", "space", "color"}}, {"end", {"val", "sz", "space", "color"}},
      {"insideH", {"val", "sz", "space", "color"}}, {"insideV", {"val", "sz", "space", "color"}},
  };
  // Only the width is named for a margin edge. Its w:type therefore has to be found in
  // edge_attributes, or it is reported as lost.
  static const Named margins = {
      {"top", {"w"}}, {"bottom", {"w"}}, {"left", {"w"}}, {"right", {"w"}}, {"start", {"w"}}, {"end", {"w"}},
  };
  if (container == "tblPr") return tbl;
  if (container == "trPr") return tr;
  if (container == "tcPr") return tc;
  if (container == "tblBorders" || container == "tcBorders") return borders;
  // Serves tblCellMar and tcMar, the only other names that check_children passes in. A further
  // container needs a branch above.
  return margins;
}

// Works in two steps: collect first fills kept from the record that was read, then check_children
// walks the source again and writes a line to missing for whatever is not accounted for.
struct Checker {
  Kept kept;
  std::vector<std::string> missing;

  // Checks the children of the container whose start tag the reader has just read.
  void check_children(xml::Reader& reader, std::string_view container, const std::string& where) {
    for (;;) {
      auto ev = reader.next();
      // Nested elements are consumed whole further down, by a capture or by the recursive call, so
      // an end tag met here is that of the container itself.
      if (!ev || ev->is_eof() || ev->is_end()) return;
      if (!ev->is_tag()) continue;
      const std::string local(xml::local_name(ev->name));
      // Asked before the name table, because a child with a modelled name can also be retained
      // whole, as an empty w:tblBorders is.
      if (kept.take_fragment(ev->content)) {
        // Moves the reader past the end tag, so that what the fragment contains is not taken for
        // children of this container.
        if (ev->is_start()) (void)xml::capture_element_as_raw_xml(reader, *ev);
        continue;
      }
      const Named& table = named_attributes(container);
      const auto named = table.find(local);
      if (named == table.end()) {
        missing.push_back(str_cat({where, ": child ", ev->name, " neither modelled nor kept"}));
        if (ev->is_start()) (void)xml::capture_element_as_raw_xml(reader, *ev);
        continue;
      }
      // A row's local-name rules take their values whatever the attribute prefix.
      const bool any_prefix = container == "trPr" && local != "gridBefore" && local != "gridAfter";
      // Outside rows an attribute counts as modelled only with a prefix. A bare val on w:jc must
      // be among the kept attributes instead, just as the table reader retains it.
      const auto modelled = [&](std::string_view name) {
        const bool prefixed = name.find(':') != std::string_view::npos;
        return named->second.count(std::string(xml::local_name(name))) && (prefixed || any_prefix);
      };
      kept.take_attributes(ev->content, modelled, where, ev->name, missing);
      if (!ev->is_start()) continue;
      if (local == "tblBorders" || local == "tcBorders" || local == "tblCellMar" || local == "tcMar") {
        // The reader stands directly behind the nested start tag, as this method requires, and
        // returns behind its end tag, so the loop goes on with the next sibling.
        check_children(reader, local, where);
        continue;
      }
      // A modelled start tag: in a cell, one without content is read; anything else
      // would have been kept.
      auto bytes = xml::capture_element_as_raw_xml(reader, *ev);
      // If the capture or the content check fails, the element counts as having content and is
      // reported.
      const bool empty = bytes && fragment_has_no_content(*bytes).value_or(false);
      if (!(container == "tcPr" && empty)) missing.push_back(str_cat({where, ": child with content ", ev->name}));
    }
  }
};

// The numbers of containers found serve the lower bounds at the end of the test and the printed
// summary.
struct Totals {
  size_t parts = 0, tbl = 0, tr = 0, tc = 0;
};

TEST(TablePropertyCorpus, EveryContainerReadsAndKeepsWhatTheModelDoesNotName) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::vector<Part>& parts = corpus_parts();
  ASSERT_FALSE(parts.empty());
  Totals totals;
  std::vector<std::string> failures;
  for (const Part& part : parts) {
    ++totals.parts;
    // The callback runs once for every container found, with its bytes and the prefix scope of its
    // parent, which is needed to tell which prefixes mean Word inside the cut-out bytes.
    walk_containers(part, {"tblPr", "trPr", "tcPr"}, failures,
                    [&](std::string_view local, const std::string& where, const std::string& bytes,
                        const WordPrefixScope& parent) {
      const bool tbl = local == "tblPr";
      const bool tr = local == "trPr";
      testing::OpenedContainer c(bytes);
      // Inside the callback a failed assertion leaves only the callback, so the remaining
      // containers are still checked.
      ASSERT_TRUE(testing::open_container(c, parent)) << where;
      // One checker for each container: what one container kept must not make up for a loss in
      // another.
      Checker checker;
      std::string error;
      if (tbl) {
        ++totals.tbl;
        auto r = read_table_properties(c.reader, c.scope, c.bindings);
        if (r) collect(checker.kept, *r); else error = r.error().to_string();
      } else if (tr) {
        ++totals.tr;
        auto r = read_row_properties(c.reader, c.scope, c.bindings);
        if (r) collect(checker.kept, *r); else error = r.error().to_string();
      } else {
        ++totals.tc;
        auto r = read_table_cell_properties(c.reader, c.scope, c.bindings);
        if (r) collect(checker.kept, *r); else error = r.error().to_string();
      }
      // A container that does not read is recorded once by its error. Comparing its children as
      // well would report each of them, since nothing was collected.
      if (!error.empty()) {
        failures.push_back(str_cat({where, ": ", error}));
        return;
      }
      // The first reader has been used up by the property reader, so the same bytes are read a
      // second time. The root tag is consumed here because check_children starts behind it.
      xml::Reader again(bytes);
      auto root = again.next();
      ASSERT_TRUE(root) << where;
      checker.check_children(again, xml::local_name(root->name), where);
      for (std::string& m : checker.missing) failures.push_back(std::move(m));
    });
  }
  testing::report_failures(failures);
  // Without lower bounds the test would also pass if the walk found no containers at all.
  EXPECT_GT(totals.tbl, 100u);
  EXPECT_GT(totals.tr, 10u);
  EXPECT_GT(totals.tc, 100u);
  std::printf("[ corpus   ] %zu parts, %zu tblPr, %zu trPr, %zu tcPr\n", totals.parts, totals.tbl, totals.tr,
              totals.tc);
}

}  // namespace table_property_corpus_test
}  // namespace tavro::oxml
