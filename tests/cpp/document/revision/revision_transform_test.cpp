// Tests of src/document/compare/revision_transform.cpp.
#include "document/compare/revision_transform.h"

#include <gtest/gtest.h>

#include <string>

#include "revision_test_xml.h"

namespace tavro::document {
namespace {

using revision_test::body_xml;
using revision_test::resolve_body;
using revision_test::rev_empty;
using revision_test::rev_open;

// Checks the resolving of Word revisions as a rewriting of text: a fragment goes in, and the exact
// text expected after accepting or rejecting comes out. Most checks go through resolve_body, which
// wraps the fragment in a document root that declares w, scans it, resolves the selected revisions
// and cuts the body out again. On failure that helper returns the error's text, so a resolution
// that fails shows up as a mismatch of strings. The last test calls the tag helpers directly, with
// hand-written tags and declaration lists.
std::string transform_test_run(std::string_view text) { return revision_test::text_run(text); }
// Wraps the text in w:delText, the form it has inside w:del and w:moveFrom in these inputs. Where
// a deletion is rejected, the expected text holds the same run with w:t, which is what
// transform_test_run gives.
std::string transform_test_deleted(std::string_view text) { return revision_test::deleted_run(text); }

// Both results are body contents without the document root. An empty string is a real expectation:
// it says that nothing of the body is left, as when the only row of a table is rejected and the
// table goes with it.
struct TransformCase {
  std::string_view what;
  std::string input;
  std::string accepted;
  std::string rejected;
};

TEST(RevisionTransform, ResolvesEachKindOfContentRevision) {
  const std::string a = transform_test_run("a"), b = transform_test_run("b");
  // This is one cell with an empty paragraph, not a whole w:tr: the cases put the row tags and
  // w:trPr around it themselves.
  const std::string row = "<w:tc><w:p/></w:tc>";
  // A property element outlives its revision marker only if it has something else, child or
  // attribute: w:rPr with w:b stays, w:rPr with just the marker goes, and w:trPr with an attribute
  // stays as an empty pair of tags. The removal climbs: rejecting inserted numbering takes
  // w:numPr, then w:pPr unless w:pStyle is there. A table whose rows all go, one of them in a
  // content control, goes with its w:tblGrid. When an unwrapped w:ins declared x, the declaration
  // is written on the run and on x:a and x:b, with the ampersand still escaped once.
  const TransformCase cases[] = {
      {"inserted runs", "<w:p>" + rev_open("ins", 1) + a + "</w:ins>" + b + "</w:p>", "<w:p>" + a + b + "</w:p>",
       "<w:p>" + b + "</w:p>"},
      {"deleted runs, text restored with its attributes",
       "<w:p>" + rev_open("del", 1) + "<w:r><w:delText xml:space=\"preserve\">a </w:delText></w:r></w:del>" + b + "</w:p>",
       "<w:p>" + b + "</w:p>", "<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r>" + b + "</w:p>"},
      {"deleted text at depth",
       "<w:p>" + rev_open("del", 1) + "<w:hyperlink w:anchor=\"x\">" + transform_test_deleted("a") + "</w:hyperlink></w:del></w:p>",
       "<w:p></w:p>", "<w:p><w:hyperlink w:anchor=\"x\">" + a + "</w:hyperlink></w:p>"},
      {"deletion inside an insertion",
       "<w:p>" + rev_open("ins", 1) + a + rev_open("del", 2) + transform_test_deleted("b") + "</w:del></w:ins></w:p>",
       "<w:p>" + a + "</w:p>", "<w:p></w:p>"},
      {"moves", "<w:p>" + rev_open("moveFrom", 1) + transform_test_deleted("a") + "</w:moveFrom>" + rev_open("moveTo", 2) + b +
                    "</w:moveTo></w:p>",
       "<w:p>" + b + "</w:p>", "<w:p>" + a + "</w:p>"},
      {"a run marked deleted", "<w:p><w:r><w:rPr><w:b/>" + rev_empty("del", 1) + "</w:rPr><w:t>x</w:t></w:r></w:p>",
       "<w:p></w:p>", "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>"},
      {"a run marked inserted, properties emptied", "<w:p><w:r><w:rPr>" + rev_empty("ins", 1) + "</w:rPr><w:t>x</w:t></w:r></w:p>",
       "<w:p><w:r><w:t>x</w:t></w:r></w:p>", "<w:p></w:p>"},
      {"an inserted row", "<w:tbl><w:tr><w:trPr>" + rev_empty("ins", 1) + "</w:trPr>" + row + "</w:tr><w:tr>" + row +
                              "</w:tr></w:tbl>",
       "<w:tbl><w:tr>" + row + "</w:tr><w:tr>" + row + "</w:tr></w:tbl>", "<w:tbl><w:tr>" + row + "</w:tr></w:tbl>"},
      {"row properties with attributes stay", "<w:tbl><w:tr><w:trPr w:rsid=\"1\">" + rev_empty("ins", 1) + "</w:trPr>" + row +
                                                  "</w:tr></w:tbl>",
       "<w:tbl><w:tr><w:trPr w:rsid=\"1\"></w:trPr>" + row + "</w:tr></w:tbl>", ""},
      {"every row deleted",
       "<w:tbl><w:tblGrid/><w:tr><w:trPr>" + rev_empty("del", 1) + "</w:trPr>" + row + "</w:tr><w:sdt><w:sdtContent><w:tr><w:trPr>" +
           rev_empty("del", 2) + "</w:trPr>" + row + "</w:tr></w:sdtContent></w:sdt></w:tbl><w:p/>",
       "<w:p/>",
       "<w:tbl><w:tblGrid/><w:tr>" + row + "</w:tr><w:sdt><w:sdtContent><w:tr>" + row + "</w:tr></w:sdtContent></w:sdt></w:tbl><w:p/>"},
      {"inserted numbering",
       "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/>" + rev_empty("ins", 1) + "</w:numPr></w:pPr></w:p>",
       "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>", "<w:p></w:p>"},
      {"inserted numbering beside a paragraph style",
       "<w:p><w:pPr><w:pStyle w:val=\"L\"/><w:numPr><w:numId w:val=\"1\"/>" + rev_empty("ins", 1) + "</w:numPr></w:pPr></w:p>",
       "<w:p><w:pPr><w:pStyle w:val=\"L\"/><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>",
       "<w:p><w:pPr><w:pStyle w:val=\"L\"/></w:pPr></w:p>"},
      {"declarations move onto unwrapped content",
       "<w:p><w:ins w:id=\"1\" w:author=\"A\" xmlns:x=\"urn:x&amp;y\"><w:r><x:a/><x:b>t</x:b></w:r></w:ins></w:p>",
       "<w:p><w:r xmlns:x=\"urn:x&amp;y\"><x:a xmlns:x=\"urn:x&amp;y\"/><x:b xmlns:x=\"urn:x&amp;y\">t</x:b></w:r></w:p>",
       "<w:p></w:p>"},
      {"a run property change in a content control",
       "<w:p><w:sdt><w:sdtContent>" + rev_open("rPrChange", 1) + "<w:rPr><w:b/></w:rPr></w:rPrChange>" + a +
           "</w:sdtContent></w:sdt></w:p>",
       "<w:p><w:sdt><w:sdtContent>" + a + "</w:sdtContent></w:sdt></w:p>",
       "<w:p><w:sdt><w:sdtContent><w:rPr><w:b/></w:rPr>" + a + "</w:sdtContent></w:sdt></w:p>"},
      // Former fault: the rows' cells end in paragraphs whose marks go with the row, which
      // failed as a final paragraph mark that cannot be removed.
      {"a deleted row whose cell paragraph marks are deleted too",
       "<w:tbl><w:tr><w:trPr>" + rev_empty("del", 1) + "</w:trPr><w:tc><w:p><w:pPr><w:rPr>" + rev_empty("del", 2) +
           "</w:rPr></w:pPr>" + rev_open("del", 3) + transform_test_deleted("x") + "</w:del></w:p></w:tc></w:tr><w:tr>" + row +
           "</w:tr></w:tbl>",
       "<w:tbl><w:tr>" + row + "</w:tr></w:tbl>",
       "<w:tbl><w:tr><w:tc><w:p>" + transform_test_run("x") + "</w:p></w:tc></w:tr><w:tr>" + row + "</w:tr></w:tbl>"},
      {"an inserted row whose cell paragraph marks are inserted too",
       "<w:tbl><w:tr><w:trPr>" + rev_empty("ins", 1) + "</w:trPr><w:tc><w:p><w:pPr><w:rPr>" + rev_empty("ins", 2) +
           "</w:rPr></w:pPr>" + rev_open("ins", 3) + a + "</w:ins></w:p></w:tc></w:tr><w:tr>" + row + "</w:tr></w:tbl>",
       "<w:tbl><w:tr><w:tc><w:p>" + a + "</w:p></w:tc></w:tr><w:tr>" + row + "</w:tr></w:tbl>",
       "<w:tbl><w:tr>" + row + "</w:tr></w:tbl>"},
      // Revisions inside a hyperlink: one left without content goes with it.
      {"a hyperlink's only run inserted",
       "<w:p>" + a + "<w:hyperlink w:anchor=\"z\">" + rev_open("ins", 1) + b + "</w:ins></w:hyperlink></w:p>",
       "<w:p>" + a + "<w:hyperlink w:anchor=\"z\">" + b + "</w:hyperlink></w:p>", "<w:p>" + a + "</w:p>"},
      {"a hyperlink's only run deleted, white space around it",
       "<w:p><w:hyperlink w:anchor=\"x\">\n " + rev_open("del", 1) + transform_test_deleted("a") + "</w:del>\n</w:hyperlink></w:p>",
       "<w:p></w:p>", "<w:p><w:hyperlink w:anchor=\"x\">\n " + a + "\n</w:hyperlink></w:p>"},
      {"a hyperlink keeps the run that stays",
       "<w:p><w:hyperlink w:anchor=\"x\">" + rev_open("ins", 1) + a + "</w:ins>" + b + "</w:hyperlink></w:p>",
       "<w:p><w:hyperlink w:anchor=\"x\">" + a + b + "</w:hyperlink></w:p>",
       "<w:p><w:hyperlink w:anchor=\"x\">" + b + "</w:hyperlink></w:p>"},
      {"a hyperlink emptied inside a hyperlink goes, and so does the outer one",
       "<w:p><w:hyperlink w:anchor=\"x\"><w:hyperlink w:anchor=\"y\">" + rev_open("ins", 1) + a +
           "</w:ins></w:hyperlink></w:hyperlink></w:p>",
       "<w:p><w:hyperlink w:anchor=\"x\"><w:hyperlink w:anchor=\"y\">" + a + "</w:hyperlink></w:hyperlink></w:p>",
       "<w:p></w:p>"},
      {"an empty hyperlink with nothing to resolve stays", "<w:p><w:hyperlink w:anchor=\"x\"/>" + rev_open("ins", 1) + a +
                                                               "</w:ins></w:p>",
       "<w:p><w:hyperlink w:anchor=\"x\"/>" + a + "</w:p>", "<w:p><w:hyperlink w:anchor=\"x\"/></w:p>"},
      // An owner without children carries an empty revision of its side inside: it
      // stays, as an empty-element tag, where that revision stays and goes with it.
      {"an empty hyperlink holding an empty insertion",
       "<w:p>" + a + "<w:hyperlink w:anchor=\"x\">" + rev_empty("ins", 1) + "</w:hyperlink></w:p>",
       "<w:p>" + a + "<w:hyperlink w:anchor=\"x\"/></w:p>", "<w:p>" + a + "</w:p>"},
      {"an empty simple field holding an empty deletion",
       "<w:p>" + a + "<w:fldSimple w:instr=\" PAGE \">" + rev_empty("del", 1) + "</w:fldSimple></w:p>",
       "<w:p>" + a + "</w:p>", "<w:p>" + a + "<w:fldSimple w:instr=\" PAGE \"/></w:p>"},
      {"revisions outside the grammar stay",
       "<w:p><w:smartTag>" + rev_open("ins", 1) + a + "</w:ins></w:smartTag></w:p>",
       "<w:p><w:smartTag>" + rev_open("ins", 1) + a + "</w:ins></w:smartTag></w:p>",
       "<w:p><w:smartTag>" + rev_open("ins", 1) + a + "</w:ins></w:smartTag></w:p>"},
  };
  for (const TransformCase& c : cases) {
    // The second argument is reject, so false accepts. No selection is passed, and the default
    // takes all revisions.
    EXPECT_EQ(resolve_body(c.input, false), c.accepted) << c.what << " (accept)";
    EXPECT_EQ(resolve_body(c.input, true), c.rejected) << c.what << " (reject)";
  }
}

TEST(RevisionTransform, UnselectedRevisionsAreCopied) {
  // rev_open gives author A unless told otherwise, so the insertion is B's and the deletion is
  // A's.
  const std::string input = "<w:p>" + rev_open("ins", 1, "B") + transform_test_run("a") + "</w:ins>" + rev_open("del", 2) +
                            transform_test_deleted("b") + "</w:del></w:p>";
  // Rejecting A's revisions restores b with w:t and no w:del around it, while B's insertion keeps
  // its tags, id, author and date unchanged. Were the selection ignored, the run a would be gone.
  EXPECT_EQ(resolve_body(input, true, RevisionSelection::by_author("A")),
            "<w:p>" + rev_open("ins", 1, "B") + transform_test_run("a") + "</w:ins>" + transform_test_run("b") + "</w:p>");
}

TEST(RevisionTransform, TextAroundTheRootIsKept) {
  const std::string xml = "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>" +
                          body_xml("<w:p>" + rev_open("ins", 1) + transform_test_run("a") + "</w:ins></w:p>") +
                          "\n<!-- after -->";
  // Uses resolve_text, as resolve_body would cut away just the text around the root that this test
  // is about.
  const auto r = revision_test::resolve_text(xml, false);
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>" + body_xml("<w:p>" + transform_test_run("a") + "</w:p>") +
                        "\n<!-- after -->");
}

TEST(RevisionTransform, TagRules) {
  // The first value holds characters that need escaping in a quoted attribute, an empty prefix
  // means the default namespace, and w is also in own, so it must not be declared twice.
  const std::vector<RevisionNamespaceDeclaration> extra = {{"x", "u\"<&\t"}, {"", "d"}, {"w", "W"}};
  const std::vector<RevisionNamespaceDeclaration> own = {{"w", "W"}};
  // The additions come in the order of extra, before the closing of the tag. The tab is written as
  // a character reference because an XML reader turns a plain tab in an attribute value into a
  // space.
  EXPECT_EQ(redeclare_namespaces("<x:a/>", own, extra), "<x:a xmlns:x=\"u&quot;&lt;&amp;&#x9;\" xmlns=\"d\"/>");
  EXPECT_EQ(redeclare_namespaces("<x:a b=\"1\">", own, extra), "<x:a b=\"1\" xmlns:x=\"u&quot;&lt;&amp;&#x9;\" xmlns=\"d\">");
  EXPECT_EQ(redeclare_namespaces("<x:a>", {}, {}), "<x:a>");
  // The name is passed as it is spelled in the text; its prefix and the attributes after it stay,
  // and only the local name changes to t.
  EXPECT_EQ(rename_deleted_text_tag("<w:delText xml:space=\"preserve\">", "w:delText"), "<w:t xml:space=\"preserve\">");
  EXPECT_EQ(rename_deleted_text_tag("</delText>", "delText"), "</t>");
  // The second list wins for a prefix in both, in the place of the first: the default namespace
  // changes from d to e but stays second. The new prefix y goes to the end.
  EXPECT_EQ(merge_namespace_declarations(extra, std::vector<RevisionNamespaceDeclaration>{{"", "e"}, {"y", "f"}}),
            (std::vector<RevisionNamespaceDeclaration>{{"x", "u\"<&\t"}, {"", "e"}, {"w", "W"}, {"y", "f"}}));
  EXPECT_EQ(*start_tag_has_attributes("<w:pPr xmlns:a=\"b\">"), true);
  EXPECT_EQ(*start_tag_has_attributes("<w:pPr >"), false);
  // Text without a tag is an error, not a plain false, so a caller cannot mistake it for an owner
  // without attributes.
  EXPECT_EQ(error_text(start_tag_has_attributes("text").error()), "property owner XML has no start element");
}

}  // namespace
}  // namespace tavro::document
