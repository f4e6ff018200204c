// A compact, printable dump of the model, so that a reader test can be a table of
// {xml, dump} rows that compare the whole record instead of a list of field checks:
// every field not at its default shows, so a row also fails when the reader sets a
// field it should have left alone.
//
//   dump_run_properties(rpr) == "bold=1 sz=24 color=FF0000"
//
// Fields show under their names in the model, in declaration order, separated by one
// space; absent optionals and empty lists are left out. Values show as stored: on/off
// as 1 or 0, enumerations by their token, units by their number. Attributes kept beyond
// the model show as `name=value`, with `(w)` after a Word attribute; extra attributes of
// modelled children as `extra@<slot>[...]`; retained fragments as
// `retained[<slot>:<occurrence>[L|S]=<xml> | ...]` (L: live copy, S: superseded copy).
//
// A run shows as its items in order, each ended by ';': "rPr[...]", "T(text)" ("T(text,p)"
// with xml:space="preserve"), "D(...)" for deleted text, "Tab", "Br(line|page|column)",
// "Fn(id)", "En(id)", "Cr(id,raw_before)", an item's kept attributes in braces after it,
// and each retained fragment as "[position]xml" where its position puts it (H: the
// horizontal-rule mark), or at the end when its position does not follow the items.
//
// A paragraph shows as "pPr[...]", then its runs "R(...)" and retained fragments "{xml}"
// in document order (a fragment whose run index is out of step as "{@index:xml}"),
// then its hyperlink spans, comment ranges ("commentRangeStart=id@run.raw_before"),
// bookmarks, tracked changes ("revision[run/owner ...]") and start-tag attributes.
//
// A table shows as "tbl(pr[...] grid:<widths> [chg=<grid change>] [x=<other grid child>]
// tr(...) ... @<position>:<fragment> ...)", a row as "tr(attributes[...] pr[...] ex=<row
// exception> tc(...) ... @<position>:<fragment>)", a cell as "tc(pr[...] p p(<paragraph>)
// tbl(...) ... @<position>:<fragment>)" (an empty paragraph as "p"). Nested tables are
// dumped by recursion: for the small tables of tests, not for deep ones.
//
// Table properties show their retained children as "retained[slot=xml | ...]" and
// the other w:tblPrChange elements as "revision_xml[...]".
//
// Nested records (borders, tabs, shading, the mark's run properties) show in brackets.
// A tracked change shows in short, as it has tests of its own: `<kind>#<id> by <author>
// at <date>` and the kind of content it read ("content=runs", ...; its raw XML and the
// content itself are left out).
#ifndef TAVRO_TESTS_SUPPORT_MODEL_DUMP_H_
#define TAVRO_TESTS_SUPPORT_MODEL_DUMP_H_

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "oxml/section/section_properties.h"
#include "oxml/table/table.h"
#include "oxml/table/table_properties.h"

namespace tavro::oxml::testing {

// One row of a reader test: the input and the dump of what it must read into.
struct DumpCase {
  std::string_view input;
  std::string_view dump;
};

// Reads each row's input with `read` (giving a Result) and compares `dump` of the record
// with the row's dump; a read that fails ends the rows with a failure.
template <class Read, class Dump>
void expect_dumps(std::span<const DumpCase> cases, Read read, Dump dump) {
  for (const DumpCase& c : cases) {
    SCOPED_TRACE(c.input);
    auto record = read(c.input);
    ASSERT_TRUE(record.ok()) << record.error().to_string();
    EXPECT_EQ(dump(*record), c.dump);
  }
}

std::string dump_run_properties(const CT_RPr& r);
std::string dump_paragraph_properties(const CT_PPr& p);
std::string dump_run(const CT_R& r);
std::string dump_paragraph(const CT_P& p);
std::string dump_table_properties(const CT_TblPr& p);
std::string dump_section_properties(const CT_SectPr& s);
std::string dump_row_properties(const CT_TrPr& p);
std::string dump_cell_properties(const CT_TcPr& p);
std::string dump_table(const CT_Tbl& t);
std::string dump_table_row(const CT_Row& r);
std::string dump_table_cell(const CT_Tc& c);

// The parts the dumps above are built from, for tests of the smaller records.
std::string dump_shading(const CT_Shd& s);
std::string dump_border_edge(const CT_BorderEdge& e);
std::string dump_table_width(const CT_TblWidth& w);    // "w/type" and kept attributes
std::string dump_table_borders(const CT_TblBorders& b);
std::string dump_cell_margins(const CT_TblCellMar& m);
std::string dump_table_look(const CT_TblLook& l);
// "slot=xml" per retained child of a table, row or cell property container.
std::string dump_table_fragments(const std::vector<TablePropertyFragment>& list);
std::string dump_revision(const CT_Revision& r);
// The element name of a change: "ins", "del", "moveFrom", ..., "sectPrChange".
std::string_view revision_kind_token(RevisionKind k);
std::string dump_extra_attributes(std::span<const ExtraAttribute> attributes);
std::string dump_extra_attributes(const StartTagAttributes& attributes);
// A section's retained children, " | " between them: "S<slot>.<occurrence>=xml" at a
// schema slot, "H(<before>,<after>)=xml" between header references (each
// "<type>/<id>#<occurrence>" or "-"), "F(...)" between footer references.
std::string dump_section_retained(const CT_SectPr& s);
std::string dump_retained_children(const std::vector<std::string>& fragments,
                                   const std::vector<RetainedChildPosition>& positions);

}  // namespace tavro::oxml::testing

#endif  // TAVRO_TESTS_SUPPORT_MODEL_DUMP_H_
