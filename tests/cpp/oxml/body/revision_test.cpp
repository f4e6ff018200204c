// Tests of src/oxml/body/revision.cpp.
#include "oxml/body/revision.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <variant>

#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/section/section_properties.h"
#include "oxml/table/table_properties.h"
#include "support/model_dump.h"

namespace tavro::oxml {
namespace revision_test {

// Hands single tracked-change elements to the revision readers as strings and checks the model,
// the error or the limit that results. Successful reads are mostly compared through `dump`, which
// flattens a revision and its nested ones into one line, while failures are compared by the start
// of their message. `run`, `del_run` and `nested` build the XML. The later tests look at what the
// dump leaves out: the contents of prior properties, the content paragraph, copying, and the name
// and attribute helpers.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

using testing::revision_kind_token;

// Deleted text gets a leading "-", so `w:delText` and `w:t` stay apart in the expected strings;
// other run content leaves no trace.
std::string run_text(const CT_R& r) {
  std::string out;
  for (const RunContent& c : r.content) {
    if (const auto* t = std::get_if<RunText>(&c)) out += t->value.text;
    if (const auto* d = std::get_if<RunDeletedText>(&c)) out.append("-").append(d->value.text);
  }
  return out;
}

// The separator is added only once there is output, so runs a and b give "a|b", but a textless run
// at the front doesn't show.
std::string runs_text(std::span<const CT_R> runs) {
  std::string out;
  for (const CT_R& r : runs) {
    if (!out.empty()) out += '|';
    out += run_text(r);
  }
  return out;
}

// A compact, canonical form of a revision:
//   kind id [by author] [at date] content [para[runs; n rev]] [{run index:nested ...}]
std::string dump(const CT_Revision& r) {
  // An absent author or date is left out entirely, so an expected string without " by " also
  // asserts that the author is empty.
  std::string out = std::string(revision_kind_token(r.kind)) + " " + std::to_string(r.id);
  if (!r.author.empty()) out += " by " + r.author;
  if (r.timestamp) out += " at " + *r.timestamp;
  // `std::visit` needs an overload for each alternative of the content, so a new kind of content
  // has to be given its token here before this compiles.
  struct Content {
    std::string operator()(const RevisionMarker&) const { return "marker"; }
    std::string operator()(const RevisionRuns& r) const { return "runs[" + runs_text(*r.runs) + "]"; }
    std::string operator()(const PriorRunProperties&) const { return "rPr"; }
    std::string operator()(const PriorParagraphProperties&) const { return "pPr"; }
    std::string operator()(const PriorTableProperties&) const { return "tblPr"; }
    std::string operator()(const PriorSectionProperties&) const { return "sectPr"; }
  };
  out += " " + std::visit(Content{}, r.content);
  if (r.content_paragraph) {
    // The first `*` opens the optional, the second the holder inside it. Only the number of the
    // paragraph's revisions is printed, which can differ from the number of nested revisions
    // below.
    const CT_P& p = **r.content_paragraph;
    out += " para[" + runs_text(p.runs);
    if (!p.revisions.empty()) out += "; " + std::to_string(p.revisions.size()) + " rev";
    out += "]";
  }
  if (!r.nested_revisions.empty()) {
    out += " {";
    // The number before the colon is the count of this revision's runs that come before the nested
    // change. With run a, a deletion and run c it is 1; for a change ahead of all runs it is 0.
    for (size_t i = 0; i < r.nested_revisions.size(); ++i)
      out += (i ? ", " : "") + std::to_string(r.nested_revisions[i].run_index) + ":" +
             dump(r.nested_revisions[i].revision);
    out += "}";
  }
  return out;
}

// The text goes in unescaped, so it must already be valid XML character data.
std::string run(std::string_view text) { return "<w:r><w:t>" + std::string(text) + "</w:t></w:r>"; }
std::string del_run(std::string_view text) {
  return "<w:r><w:delText>" + std::string(text) + "</w:delText></w:r>";
}

TEST(Revision, ReadsElementsIntoTheirModel) {
  struct Case {
    std::string xml;
    std::string dump;
  };
  const std::string id = " w:id=\"1\" w:author=\"A\"";
  // An insertion written as an empty element gives "marker" with no paragraph, while a start and
  // end tag with nothing between give "marker para[]". The same split holds for property children:
  // `<w:sectPr/>` is passed over, but `<w:sectPr></w:sectPr>` is read as prior properties. In the
  // case with runs a and c around a deletion, the deletion shows up twice, as "1 rev" in the
  // paragraph and as "{1:del ...}" among the nested revisions.
  const Case cases[] = {
      {"<w:ins w:id=\"1\" w:author=\"A\" w:date=\"2016-04-16T08:20:00Z\"/>", "ins 1 by A at 2016-04-16T08:20:00Z marker"},
      {"<w:rPrChange w:id=\"-3\" w:author=\"A&amp;B\" w:date=\"x &lt; y\"/>", "rPrChange -3 by A&B at x < y marker"},
      // Only insertions and moves to get a content paragraph.
      {"<w:del" + id + ">" + del_run("a") + del_run("b") + "</w:del>", "del 1 by A runs[-a|-b]"},
      {"<w:moveFrom" + id + ">" + run("a") + "</w:moveFrom>", "moveFrom 1 by A runs[a]"},
      {"<w:moveTo" + id + ">" + run("a") + "</w:moveTo>", "moveTo 1 by A runs[a] para[a]"},
      {"<w:ins" + id + ">" + run("a") + "<w:del w:id=\"2\" w:author=\"B\">" + del_run("b") + "</w:del>" + run("c") +
           "</w:ins>",
       "ins 1 by A runs[a|c] para[a|c; 1 rev] {1:del 2 by B runs[-b]}"},
      {"<w:ins" + id + "><w:del w:id=\"2\" w:author=\"B\">" + del_run("b") + "</w:del></w:ins>",
       "ins 1 by A marker para[; 1 rev] {0:del 2 by B runs[-b]}"},
      {"<w:ins" + id + ">" + run("a") + "<w:del w:id=\"2\" w:author=\"B\"/></w:ins>",
       "ins 1 by A runs[a] para[a; 1 rev] {1:del 2 by B marker}"},
      // Nested elements always need an author; the paragraph of the insertion does not.
      {"<w:ins" + id + "><w:del w:id=\"2\">" + del_run("b") + "</w:del>" + run("c") + "</w:ins>",
       "ins 1 by A runs[c] para[c; 1 rev]"},
      {"<w:ins" + id + "></w:ins>", "ins 1 by A marker para[]"},
      // Hyperlinks give their runs (nested ones too) and tracked changes; the rest is skipped.
      {"<w:ins" + id + "><w:hyperlink r:id=\"rId1\" xmlns:r=\"urn:r\">" + run("a") + run("b") + "</w:hyperlink></w:ins>",
       "ins 1 by A runs[a|b] para[a|b]"},
      {"<w:del" + id + "><w:hyperlink>" + del_run("a") + "<w:hyperlink>" + del_run("b") +
           "<w:ins w:id=\"5\" w:author=\"C\"/></w:hyperlink><w:x>" + del_run("skipped") + "</w:x></w:hyperlink>" +
           del_run("c") + "</w:del>",
       "del 1 by A runs[-a|-b|-c] {2:ins 5 by C marker}"},
      {"<w:ins" + id + "><w:fldSimple w:instr=\"PAGE\">" + run("1") + "</w:fldSimple><w:sdt><w:sdtContent>" + run("s") +
           "</w:sdtContent></w:sdt><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" + run("a") + "</w:ins>",
       "ins 1 by A runs[a] para[a]"},
      // Property changes read their property child with its own reader, and stop there.
      {"<w:rPrChange" + id + "><w:rPr><w:b/></w:rPr></w:rPrChange>", "rPrChange 1 by A rPr"},
      {"<w:rPrChange" + id + "><w:rPr/></w:rPrChange>", "rPrChange 1 by A marker"},
      {"<w:pPrChange" + id + "><w:rPr><w:b/></w:rPr></w:pPrChange>", "pPrChange 1 by A marker"},
      {"<w:pPrChange" + id + "><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:pPrChange>", "pPrChange 1 by A pPr"},
      {"<w:tblPrChange" + id + "><w:tblPr><w:tblStyle w:val=\"T\"/></w:tblPr></w:tblPrChange>",
       "tblPrChange 1 by A tblPr"},
      {"<w:sectPrChange" + id + "><w:sectPr><w:pgSz w:w=\"100\" w:h=\"200\"/></w:sectPr></w:sectPrChange>",
       "sectPrChange 1 by A sectPr"},
      {"<w:sectPrChange" + id + "><w:pPr/><w:del w:id=\"2\" w:author=\"B\"/><w:sectPr></w:sectPr></w:sectPrChange>",
       "sectPrChange 1 by A sectPr {0:del 2 by B marker}"},
      // An empty-element property child is not read.
      {"<w:sectPrChange" + id + "><w:sectPr/></w:sectPrChange>", "sectPrChange 1 by A marker"},
      // Names are recognised through the scope, not as written.
      {"<v:ins xmlns:v=\"" + std::string(kW) + "\" v:id=\"4\" v:author=\"A\"><v:r><v:t>x</v:t></v:r></v:ins>",
       "ins 4 by A runs[x] para[x]"},
      {"<ins xmlns=\"" + std::string(kW) + "\" xmlns:w=\"" + std::string(kW) +
           "\" w:id=\"4\" w:author=\"A\"><r><t>x</t></r></ins>",
       "ins 4 by A runs[x] para[x]"},
      {"<w:ins w:id=\"+7\" w:author=\"A\"/>", "ins 7 by A marker"},
      // Leading comments, processing instructions and white space are skipped.
      {"<!-- c --><?pi x?>\n  <w:del" + id + "/>", "del 1 by A marker"},
  };
  for (const Case& c : cases) {
    // Most fragments don't declare `w`; the scope {"w"} passed here is what makes the prefix
    // Word's.
    auto r = read_revision_element(c.xml, {"w"}, true);
    ASSERT_TRUE(r) << c.xml << ": " << r.error().to_string();
    EXPECT_EQ(dump(*r), c.dump) << c.xml;
    // The raw XML is the whole input, including a comment or white space in front of the element,
    // as in the last case.
    EXPECT_EQ(r->raw_xml, c.xml);
  }
}

TEST(Revision, Failures) {
  struct Case {
    std::string xml;
    // True in each case of the table; the reading without a required author is checked after the
    // loop.
    bool require_author;
    // The opening of the expected message; the actual one may go on with more detail.
    std::string_view text;
  };
  // The ids probe the edges of a 32-bit signed integer: 2147483648 is one more than the largest
  // value, 2147483647. A trailing blank as in "7 " is refused, although a leading plus sign is
  // accepted in the test above.
  const Case cases[] = {
      {"", true, "missing required element: revision element"},
      {"<!-- only a comment -->", true, "missing required element: revision element"},
      {"<w:foo w:id=\"1\"/>", true, "invalid value: unsupported revision element"},
      {"<w:p w:id=\"1\" w:author=\"a\"/>", true, "invalid value: unsupported revision element"},
      {"<x:ins xmlns:x=\"urn:other\" x:id=\"1\" x:author=\"a\"/>", true, "invalid value: unsupported revision element"},
      {"<w:ins w:author=\"a\"/>", true, "missing required element: w:id attribute"},
      // An id in another namespace, or unprefixed, is no Word id.
      {"<w:ins xmlns:x=\"urn:other\" x:id=\"1\" w:author=\"a\"/>", true, "missing required element: w:id attribute"},
      {"<w:ins id=\"1\" w:author=\"a\"/>", true, "missing required element: w:id attribute"},
      {"<w:ins w:id=\"x\" w:author=\"a\"/>", true, "parse int error: invalid digit found in string"},
      {"<w:ins w:id=\"7 \" w:author=\"a\"/>", true, "parse int error: invalid digit found in string"},
      {"<w:ins w:id=\"\" w:author=\"a\"/>", true, "parse int error: cannot parse integer from empty string"},
      {"<w:ins w:id=\"2147483648\" w:author=\"a\"/>", true, "parse int error: number too large to fit in target type"},
      {"<w:ins w:id=\"1\"/>", true, "missing required element: w:author attribute"},
      // The id is checked before the author.
      {"<w:ins w:id=\"x\"/>", true, "parse int error: invalid digit found in string"},
      {"<w:ins w:id=\"1\" w:author=\"a\" w:author=\"b\"/>", true, "XML attribute error: duplicate attribute"},
      {"<w:ins w:id=\"1\" w:author=\"a&bogus;\"/>", true, "XML error: unknown entity"},
      {"<w:ins w:id=\"1\" w:author=\"a\"><w:r></w:ins>", true, "XML error: mismatched end tag"},
      // A run that does not read fails the whole change...
      {"<w:del w:id=\"1\" w:author=\"a\"><w:r><w:commentReference/></w:r></w:del>", true,
       "missing required element: id attribute"},
      // ... and so does the paragraph of an insertion that cannot be framed.
      {"<w:ins w:id=\"1\" w:author=\"a\">", true, "missing required element: insertion close tag"},
  };
  for (const Case& c : cases) {
    auto r = read_revision_element(c.xml, {"w"}, c.require_author);
    ASSERT_FALSE(r) << c.xml;
    // `substr` cuts at the end of a shorter message, so a message that is too short fails the
    // comparison and doesn't throw.
    EXPECT_EQ(r.error().to_string().substr(0, c.text.size()), c.text) << c.xml << " gave " << r.error().to_string();
  }
  // The same element that fails above with "w:author attribute" reads when the author is not
  // required, and the author is then the empty string.
  auto no_author = read_revision_element("<w:ins w:id=\"1\"/>", {"w"}, false);
  ASSERT_TRUE(no_author);
  EXPECT_EQ(no_author->author, "");
  // The lenient reader and `revision_xml_is_readable` take no such flag, and both insist on the
  // author.
  EXPECT_FALSE(read_revision_element_lenient("<w:ins w:id=\"1\"/>", {"w"}));
  EXPECT_TRUE(read_revision_element_lenient("<w:ins w:id=\"1\" w:author=\"a\"/>", {"w"}));
  EXPECT_FALSE(revision_xml_is_readable("<w:ins w:id=\"1\"/>", {"w"}));
  EXPECT_TRUE(revision_xml_is_readable("<w:ins w:id=\"1\" w:author=\"a\"/>", {"w"}));
  // With an empty scope nothing is Word's.
  EXPECT_FALSE(revision_xml_is_readable("<w:ins w:id=\"1\" w:author=\"a\"/>", {}));
}

// Wraps `innermost` in `n` equal elements. With nothing inside, the deepest is still a start and
// end tag, not an empty element, and so counts as opened content.
std::string nested(std::string_view local, int n, std::string_view innermost = "") {
  std::string xml;
  for (int i = 0; i < n; ++i) xml += "<w:" + std::string(local) + " w:id=\"1\" w:author=\"a\">";
  xml += innermost;
  for (int i = 0; i < n; ++i) xml += "</w:" + std::string(local) + ">";
  return xml;
}

TEST(Revision, NestingLimit) {
  // 32 levels is the most that reads; the run sits in the deepest one to show that nothing was
  // dropped on the way.
  auto deepest = read_revision_element(nested("del", 32, "<w:r><w:delText>x</w:delText></w:r>"), {"w"}, true);
  ASSERT_TRUE(deepest) << deepest.error().to_string();
  const CT_Revision* r = &*deepest;
  // Takes 31 steps, from the outermost change at level 1 to the one at level 32.
  for (int depth = 1; depth < 32; ++depth) {
    ASSERT_EQ(r->nested_revisions.size(), 1u);
    r = &r->nested_revisions[0].revision;
  }
  EXPECT_EQ(dump(*r), "del 1 by a runs[-x]");
  // All three are one level too deep. The second puts an insertion inside 32 deletions, which
  // shows that the kinds share one count.
  for (const std::string& xml : {nested("del", 33), nested("del", 32, "<w:ins w:id=\"1\" w:author=\"a\"/>"),
                                 nested("rPrChange", 33)}) {
    auto deep = read_revision_element(xml, {"w"}, true);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().to_string(), "invalid value: revision nesting depth exceeds reader limit");
  }
  // A deep chain through the run and run-properties readers reads too: 16 deletions and
  // 15 property changes, each deletion but the innermost holding a run whose properties
  // changed, the prior properties holding the next deletion.
  std::string chain = "<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>x</w:delText></w:r></w:del>";
  // Each pass wraps the chain in a property change and a deletion, so the depth is 1 + 15 * 2 =
  // 31, one short of the limit.
  for (int i = 0; i < 15; ++i)
    chain = "<w:del w:id=\"1\" w:author=\"a\"><w:r><w:rPr><w:rPrChange w:id=\"2\" w:author=\"b\"><w:rPr>" + chain +
            "</w:rPr></w:rPrChange></w:rPr></w:r></w:del>";
  auto through = read_revision_element(chain, {"w"}, true);
  ASSERT_TRUE(through) << through.error().to_string();
  int levels = 1;
  // Goes down one deletion per round, through its run's property change to the marker in the prior
  // properties. The loop has no condition of its own: it ends at the innermost deletion, whose run
  // has no properties.
  for (const CT_Revision* at = &*through;;) {
    const CT_R& run = (*std::get<RevisionRuns>(at->content).runs)[0];
    if (!run.properties) break;
    ASSERT_TRUE(run.properties->change);
    const CT_RPr& prior = *std::get<PriorRunProperties>(run.properties->change->content).properties;
    ASSERT_EQ(prior.revision_markers.size(), 1u);
    at = &prior.revision_markers[0];
    // One for the property change and one for the deletion inside it, which makes 31 after 15
    // rounds.
    levels += 2;
  }
  EXPECT_EQ(levels, 31);
  const std::string ins = "<w:ins w:id=\"1\" w:author=\"a\">";
  // One insertion around the chain makes 32 levels and reads; a second makes 33 and fails. The
  // depth therefore carries over through the run and run-properties readers and doesn't start
  // again in them.
  EXPECT_TRUE(read_revision_element(ins + chain + "</w:ins>", {"w"}, true));
  auto over = read_revision_element(ins + ins + chain + "</w:ins></w:ins>", {"w"}, true);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().to_string(), "invalid value: revision nesting depth exceeds reader limit");

  // Other elements between them do not count.
  std::string mixed = "<w:del w:id=\"1\" w:author=\"a\">";
  // 40 is more than the 32 levels allowed for changes, so this would fail if plain elements were
  // counted.
  for (int i = 0; i < 40; ++i) mixed += "<w:x>";
  for (int i = 0; i < 40; ++i) mixed += "</w:x>";
  EXPECT_TRUE(read_revision_element(mixed + "</w:del>", {"w"}, true));
}

TEST(Revision, ReadBudgetStopsInsertionsNestedInInsertions) {
  // Each insertion reads its content twice, so nesting them doubles the work per level.
  auto shallow = read_revision_element(nested("ins", 4, run("x")), {"w"}, true);
  ASSERT_TRUE(shallow) << shallow.error().to_string();
  // Three steps down from the outermost of four insertions reach the innermost, the only one that
  // holds the run directly.
  EXPECT_EQ(dump(shallow->nested_revisions[0].revision.nested_revisions[0].revision.nested_revisions[0].revision),
            "ins 1 by a runs[x] para[x]");
  // Both depths are within the nesting limit of 32, so the budget is what stops them. Doubling per
  // level makes about 16 times the work at depth 4, but about 4096 times at depth 12.
  for (int depth : {12, 32}) {
    auto deep = read_revision_element(nested("ins", depth, run("x")), {"w"}, true);
    ASSERT_FALSE(deep) << depth;
    EXPECT_EQ(deep.error().to_string(), "invalid value: revision content exceeds reader limit");
  }
  // The same through the run properties reader: the change stays retained XML.
  std::string chain = run("x");
  // With the insertion added around it below, this is 21 insertions deep, still under the nesting
  // limit, so depth is not what refuses it.
  for (int i = 0; i < 20; ++i) chain = "<w:r><w:rPr><w:ins w:id=\"1\" w:author=\"a\">" + chain + "</w:ins></w:rPr></w:r>";
  EXPECT_FALSE(read_revision_element("<w:ins w:id=\"1\" w:author=\"a\">" + chain + "</w:ins>", {"w"}, true));
  // Many changes side by side stay well within it, and a later call starts afresh.
  std::string wide = "<w:ins w:id=\"1\" w:author=\"a\">";
  // Side by side, the cost grows with the number of changes and doesn't double with each one.
  for (int i = 0; i < 2000; ++i) wide += "<w:del w:id=\"2\" w:author=\"b\">" + del_run("d") + "</w:del>";
  auto many = read_revision_element(wide + "</w:ins>", {"w"}, true);
  ASSERT_TRUE(many) << many.error().to_string();
  EXPECT_EQ(many->nested_revisions.size(), 2000u);
  // The content paragraph is a second reading of the same XML, so it must hold as many changes as
  // the nested list.
  EXPECT_EQ((*many->content_paragraph)->revisions.size(), 2000u);
  // Reads after the refusals above, which shows that the budget they used up is not carried into
  // the next call.
  EXPECT_TRUE(read_revision_element(nested("ins", 2, run("x")), {"w"}, true));
}

TEST(Revision, PriorPropertiesAreReadWithTheirReaders) {
  // An insertion inside `w:rPr` marks the run properties themselves, so it is looked for in their
  // `revision_markers` and not among the nested revisions of the change.
  auto rpr = read_revision_element(
      "<w:rPrChange w:id=\"1\" w:author=\"A\"><w:rPr><w:b/><w:ins w:id=\"2\" w:author=\"B\"/></w:rPr></w:rPrChange>",
      {"w"}, true);
  ASSERT_TRUE(rpr);
  const CT_RPr& prior_rpr = *std::get<PriorRunProperties>(rpr->content).properties;
  EXPECT_EQ(prior_rpr.bold, true);
  ASSERT_EQ(prior_rpr.revision_markers.size(), 1u);
  EXPECT_EQ(prior_rpr.revision_markers[0].author, "B");

  auto ppr = read_revision_element(
      "<w:pPrChange w:id=\"1\" w:author=\"A\"><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:pPrChange>", {"w"}, true);
  ASSERT_TRUE(ppr);
  EXPECT_EQ(std::get<PriorParagraphProperties>(ppr->content).properties->jc, ST_Jc::Center);

  auto tblpr = read_revision_element(
      "<w:tblPrChange w:id=\"1\" w:author=\"A\"><w:tblPr><w:tblStyle w:val=\"T\"/></w:tblPr></w:tblPrChange>", {"w"},
      true);
  ASSERT_TRUE(tblpr);
  EXPECT_EQ(std::get<PriorTableProperties>(tblpr->content).properties->style_id, "T");

  auto sectpr = read_revision_element(
      "<w:sectPrChange w:id=\"1\" w:author=\"A\"><w:sectPr><w:pgSz w:w=\"100\" w:h=\"200\"/></w:sectPr>"
      "</w:sectPrChange>",
      {"w"}, true);
  ASSERT_TRUE(sectpr);
  // The attribute's number is taken as twips without conversion.
  EXPECT_EQ(std::get<PriorSectionProperties>(sectpr->content).properties->page_width, Twips{100});

  // The property readers' own errors end the call.
  EXPECT_FALSE(read_revision_element(
      "<w:sectPrChange w:id=\"1\" w:author=\"A\"><w:sectPr><w:pgSz w:w=\"x\"/></w:sectPr></w:sectPrChange>", {"w"},
      true));
}

TEST(Revision, ContentParagraphKeepsWhatTheRunsDoNot) {
  auto r = read_revision_element(
      "<w:ins w:id=\"1\" w:author=\"A\"><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" + run("a") +
          "<w:hyperlink w:anchor=\"t\">" + run("b") + "</w:hyperlink></w:ins>",
      {"w"}, true);
  ASSERT_TRUE(r);
  const CT_P& p = **r->content_paragraph;
  // The run inside the hyperlink joins the paragraph's flat run list in document order, while the
  // link itself is kept apart with its anchor.
  EXPECT_EQ(runs_text(p.runs), "a|b");
  ASSERT_EQ(p.hyperlinks.size(), 1u);
  EXPECT_EQ(p.hyperlinks[0].anchor, "t");
  ASSERT_EQ(p.bookmark_markers.size(), 1u);
  EXPECT_EQ(p.bookmark_markers[0].name, "b");
  // The insertion holds no `w:pPr`, so its paragraph has no properties.
  EXPECT_FALSE(p.properties);
}

TEST(Revision, IsAPlainValue) {
  auto r = read_revision_element(
      "<w:ins w:id=\"1\" w:author=\"A\">" + run("a") + "<w:rPrChange w:id=\"2\" w:author=\"B\"><w:rPr><w:i/></w:rPr>" +
          "</w:rPrChange></w:ins>",
      {"w"}, true);
  ASSERT_TRUE(r);
  // The copy must be deep: prior properties and the content paragraph sit behind holders, and the
  // edits below reach through them.
  CT_Revision copy = *r;
  EXPECT_EQ(copy, *r);
  std::get<PriorRunProperties>(copy.nested_revisions[0].revision.content).properties->italic = false;
  // Equality has to look into the held values of nested revisions; comparing only the outer fields
  // or the raw XML would still say equal.
  EXPECT_FALSE(copy == *r);
  EXPECT_EQ(std::get<PriorRunProperties>(r->nested_revisions[0].revision.content).properties->italic, true);
  (*copy.content_paragraph)->runs.clear();
  EXPECT_EQ((*r->content_paragraph)->runs.size(), 1u);
  // Gives back the XML as it was read, although the model in `copy` has been edited since. `copy`
  // is moved from here and not used again.
  EXPECT_EQ(take_read_value(std::move(copy)), r->raw_xml);
  // A revision made without reading holds no content.
  EXPECT_TRUE(std::holds_alternative<RevisionMarker>(CT_Revision{}.content));
}

TEST(Revision, Classification) {
  EXPECT_EQ(classify_revision_element("w:sectPrChange", {"w"}), RevisionKind::SectionPropertyChange);
  EXPECT_EQ(classify_revision_element("w:ins", {"w"}), RevisionKind::Insertion);
  // Local names are matched with their case.
  EXPECT_EQ(classify_revision_element("w:Ins", {"w"}), std::nullopt);
  EXPECT_EQ(classify_revision_element("x:ins", {"w"}), std::nullopt);
  EXPECT_EQ(classify_revision_element("ins", {"w"}), std::nullopt);
  // An empty prefix in the scope stands for unprefixed names, so "moveTo" is recognised here,
  // while "ins" under {"w"} above is not.
  EXPECT_EQ(classify_revision_element("moveTo", {""}), RevisionKind::MoveTo);
  // The prefix is Word's, but this change has no revision kind, which gives no value.
  EXPECT_EQ(classify_revision_element("w:trPrChange", {"w"}), std::nullopt);
}

TEST(Revision, WordAttributeValues) {
  const WordPrefixScope w{"w"};
  // The first argument is the inside of a start tag, without angle brackets; the value comes back
  // with its entities resolved.
  EXPECT_EQ(*read_word_attribute_value("w:ins w:date=\"a&amp;b\"", "date", w), "a&b");
  // The call succeeds and holds no value: a missing attribute is no error here. Neither the
  // unprefixed `date` nor `x:date` counts, as only `w` is in scope.
  EXPECT_EQ(*read_word_attribute_value("w:ins date=\"x\" x:date=\"y\"", "date", w), std::nullopt);
  EXPECT_EQ(*read_word_attribute_value("w:ins v:date=\"x\"", "date", {"w", "v"}), "x");
  // The repeated `a` is not the attribute asked for, yet it fails the call.
  auto dup = read_word_attribute_value("w:ins a=\"1\" a=\"2\" w:date=\"x\"", "date", w);
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().kind(), xml::OxmlError::Kind::XmlAttr);
  auto missing = require_word_attribute_value("v:ins v:id=\"1\"", "author", {"v"});
  ASSERT_FALSE(missing);
  // The message names the attribute with `w:` even though the tag and scope use `v`.
  EXPECT_EQ(missing.error().to_string(), "missing required element: w:author attribute");
  EXPECT_EQ(*require_word_attribute_value("v:ins v:id=\"1\"", "id", {"v"}), "1");
}

}  // namespace revision_test
}  // namespace tavro::oxml
