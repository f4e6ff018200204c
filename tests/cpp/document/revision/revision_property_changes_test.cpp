// Tests of src/document/compare/revision_property_changes.cpp.
#include "document/compare/revision_property_changes.h"

#include <gtest/gtest.h>

#include <string>

#include "revision_test_xml.h"

namespace tavro::document {
namespace {

using revision_test::resolve_body;
using revision_test::rev_empty;
using revision_test::rev_open;

// A change record sits inside the current properties and holds the prior ones. Accepting cuts out
// the record and keeps what surrounds it; rejecting puts the prior element in place of the current
// one. In the first case bold is current and italic prior, so accept gives bold and reject gives
// italic.
TEST(RevisionPropertyChanges, AcceptDropsTheRecordAndRejectRestoresThePrior) {
  const std::string t = "<w:t>x</w:t>";
  // The part of the table after its properties, the same before and after, so the table cases
  // differ only in tblPr.
  const std::string grid = "<w:tblGrid/><w:tr><w:tc><w:p/></w:tc></w:tr>";
  struct Case {
    std::string_view what;
    // The helpers write author A unless told otherwise. Selecting A therefore resolves the change
    // but leaves a marker written for B, and selecting B leaves a change of A untouched in both
    // modes.
    RevisionSelection selection;
    std::string input;
    // Accepting removes the record and nothing else, so properties that held only the record stay
    // behind as an empty tblPr element.
    std::string accepted;
    // Rejecting drops the properties element altogether if the prior one has neither content nor
    // attributes; a lone line break counts as no content. A prior with an attribute is kept, even
    // when it is otherwise empty.
    std::string rejected;
  };
  // Some current children outlive a rejected change: the mark's run properties, a paragraph's
  // section, header and footer references, a cell's merge record and unselected markers. They are
  // carried into the prior element at their proper place, so references come before pgSz but
  // cellMerge after tcW. An empty prior written as one tag is first opened to take them, keeping
  // its inner space. References are carried only if the prior has none: with h current and g
  // prior, reject gives g alone.
  const Case cases[] = {
      {"run properties: bold was italic", RevisionSelection::all(),
       "<w:p><w:r><w:rPr><w:b/>" + rev_open("rPrChange", 1) + "<w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr>" + t + "</w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/></w:rPr>" + t + "</w:r></w:p>", "<w:p><w:r><w:rPr><w:i/></w:rPr>" + t + "</w:r></w:p>"},
      {"paragraph properties carry an unselected mark marker", RevisionSelection::by_author("A"),
       "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr>" + rev_empty("ins", 1, "B") + "</w:rPr>" + rev_open("pPrChange", 2) +
           "<w:pPr><w:ind w:left=\"10\"/></w:pPr></w:pPrChange></w:pPr></w:p>",
       "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr>" + rev_empty("ins", 1, "B") + "</w:rPr></w:pPr></w:p>",
       "<w:p><w:pPr><w:ind w:left=\"10\"/><w:rPr>" + rev_empty("ins", 1, "B") + "</w:rPr></w:pPr></w:p>"},
      {"paragraph properties that were none", RevisionSelection::all(),
       "<w:p><w:pPr><w:jc w:val=\"center\"/>" + rev_open("pPrChange", 2) + "<w:pPr/></w:pPrChange></w:pPr></w:p>",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>", "<w:p></w:p>"},
      {"table properties that were empty", RevisionSelection::all(),
       "<w:tbl><w:tblPr><w:tblW w:w=\"0\"/>" + rev_open("tblPrChange", 1) + "<w:tblPr>\n</w:tblPr></w:tblPrChange></w:tblPr>" +
           grid + "</w:tbl>",
       "<w:tbl><w:tblPr><w:tblW w:w=\"0\"/></w:tblPr>" + grid + "</w:tbl>", "<w:tbl>" + grid + "</w:tbl>"},
      {"prior table properties with attributes", RevisionSelection::all(),
       "<w:tbl><w:tblPr>" + rev_open("tblPrChange", 1) + "<w:tblPr w:x=\"1\"/></w:tblPrChange></w:tblPr>" + grid + "</w:tbl>",
       "<w:tbl><w:tblPr></w:tblPr>" + grid + "</w:tbl>", "<w:tbl><w:tblPr w:x=\"1\"/>" + grid + "</w:tbl>"},
      {"an empty prior opened for carried markers", RevisionSelection::by_author("A"),
       "<w:p><w:r><w:rPr><w:b/>" + rev_empty("del", 1, "B") + rev_open("rPrChange", 2) +
           "<w:rPr /></w:rPrChange></w:rPr>" + t + "</w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/>" + rev_empty("del", 1, "B") + "</w:rPr>" + t + "</w:r></w:p>",
       "<w:p><w:r><w:rPr >" + rev_empty("del", 1, "B") + "</w:rPr>" + t + "</w:r></w:p>"},
      {"section properties", RevisionSelection::all(),
       "<w:p/><w:sectPr><w:pgSz w:w=\"2\"/>" + rev_open("sectPrChange", 1) +
           "<w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr></w:sectPrChange></w:sectPr>",
       "<w:p/><w:sectPr><w:pgSz w:w=\"2\"/></w:sectPr>", "<w:p/><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr>"},
      // Former faults: the prior properties have no element for these, so the current
      // ones stay instead of vanishing with the rejected change.
      {"a paragraph's mark properties and section survive", RevisionSelection::all(),
       "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr>" +
           rev_open("pPrChange", 1) + "<w:pPr/></w:pPrChange></w:pPr></w:p><w:p/>",
       "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr></w:pPr></w:p><w:p/>",
       "<w:p><w:pPr><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr></w:pPr></w:p><w:p/>"},
      {"a section's header and footer references survive", RevisionSelection::all(),
       "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/><w:footerReference w:type=\"default\" "
       "r:id=\"f\"/><w:pgSz w:w=\"2\"/>" +
           rev_open("sectPrChange", 1) + "<w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr></w:sectPrChange></w:sectPr>",
       "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/><w:footerReference w:type=\"default\" "
       "r:id=\"f\"/><w:pgSz w:w=\"2\"/></w:sectPr>",
       "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/><w:footerReference w:type=\"default\" "
       "r:id=\"f\"/><w:pgSz w:w=\"1\"/></w:sectPr>"},
      {"prior references are not doubled", RevisionSelection::all(),
       "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/>" + rev_open("sectPrChange", 1) +
           "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"g\"/></w:sectPr></w:sectPrChange></w:sectPr>",
       "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/></w:sectPr>",
       "<w:p/><w:sectPr><w:headerReference w:type=\"first\" r:id=\"g\"/></w:sectPr>"},
      {"a cell's merge record stays with the cell", RevisionSelection::all(),
       "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"1\"/><w:cellMerge w:id=\"5\" w:author=\"A\" w:vMerge=\"rest\"/>" +
           rev_open("tcPrChange", 1) + "<w:tcPr><w:tcW w:w=\"2\"/></w:tcPr></w:tcPrChange></w:tcPr><w:p/></w:tc></w:tr></w:tbl>",
       "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"1\"/><w:cellMerge w:id=\"5\" w:author=\"A\" w:vMerge=\"rest\"/></w:tcPr>"
       "<w:p/></w:tc></w:tr></w:tbl>",
       "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"2\"/><w:cellMerge w:id=\"5\" w:author=\"A\" w:vMerge=\"rest\"/></w:tcPr>"
       "<w:p/></w:tc></w:tr></w:tbl>"},
      {"a change of another author stays", RevisionSelection::by_author("B"),
       "<w:p><w:r><w:rPr><w:b/>" + rev_open("rPrChange", 1) + "<w:rPr/></w:rPrChange></w:rPr>" + t + "</w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/>" + rev_open("rPrChange", 1) + "<w:rPr/></w:rPrChange></w:rPr>" + t + "</w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/>" + rev_open("rPrChange", 1) + "<w:rPr/></w:rPrChange></w:rPr>" + t + "</w:r></w:p>"},
  };
  // Both modes start from the same input, so each case shows the two outcomes of one change.
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_body(c.input, false, c.selection), c.accepted) << c.what << " (accept)";
    EXPECT_EQ(resolve_body(c.input, true, c.selection), c.rejected) << c.what << " (reject)";
  }
}

// Accepting does not need the prior value for its output, but the record is checked all the same.
// A malformed change thus fails the same way whichever mode is chosen.
TEST(RevisionPropertyChanges, MalformedChangesFailInEitherMode) {
  struct Case {
    std::string input;
    // One message serves both modes.
    std::string message;
  };
  // The first two cases break the count, with two prior elements and with none, and are told that
  // exactly one is required. The last two have one element of the wrong kind: pPr inside a run
  // property change, and a tblPr whose local name fits but whose namespace is not the main one.
  const Case cases[] = {
      {"<w:p><w:r><w:rPr>" + rev_open("rPrChange", 1) + "<w:rPr/><w:rPr/></w:rPrChange></w:rPr></w:r></w:p>",
       "selected property revision requires exactly one prior w:rPr value"},
      {"<w:p><w:r><w:rPr>" + rev_empty("rPrChange", 1) + "</w:rPr></w:r></w:p>",
       "selected property revision requires exactly one prior w:rPr value"},
      {"<w:p><w:r><w:rPr>" + rev_open("rPrChange", 1) + "<w:pPr/></w:rPrChange></w:rPr></w:r></w:p>",
       "selected property revision requires a prior w:rPr value"},
      {"<w:tbl><w:tblPr>" + rev_open("tblPrChange", 1) + "<x:tblPr xmlns:x=\"urn:x\"/></w:tblPrChange></w:tblPr></w:tbl>",
       "selected property revision requires a prior w:tblPr value"},
  };
  for (const Case& c : cases) {
    // On failure resolve_body returns the error text in place of a body, so the message can be
    // compared directly. No selection is passed, and the default covers these changes.
    EXPECT_EQ(resolve_body(c.input, false), c.message) << c.input;
    EXPECT_EQ(resolve_body(c.input, true), c.message) << c.input;
  }
}

}  // namespace
}  // namespace tavro::document
