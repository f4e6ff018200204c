// Equations in paragraphs: read at their place among the fragments, written from the
// model in the fragment's place, and left retained exactly as read when they do not read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "oxml/body/paragraph.h"
#include "oxml/body/paragraph_writer.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace paragraph_equations_test {

// Declared on the wrapping paragraph and not on the equations, so an equation written from the
// model has to bring its own declaration of m.
const std::string kDecls =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";

// Wraps the inner markup in a paragraph and reads it. The input sits in a static string that
// outlives the call but is overwritten by the next one.
CT_P read(const std::string& inner) {
  static std::string bytes;
  bytes = "<w:p " + kDecls + ">" + inner + "</w:p>";
  xml::Reader reader(bytes);
  // The start tag is consumed here because read_paragraph takes over behind it; the declarations
  // in the tag reach it through the scope.
  auto start = reader.next();
  EXPECT_TRUE(start.ok());
  auto scope = extend_namespace_scope(start->content, {});
  EXPECT_TRUE(scope.ok());
  auto p = read_paragraph(reader, *scope);
  EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().to_string());
  return p.ok() ? *p : CT_P{};
}

// A failed write is returned as text, so it shows up as a mismatch with its message in the
// comparison.
std::string written(const CT_P& p) {
  std::string out;
  xml::Writer w(out);
  auto r = write_paragraph(w, p, std::nullopt);
  if (!r) return "error: " + r.error().to_string();
  return out;
}

// The depth includes m:oMath itself, which is why both loops start at 1: a depth of 128 gives 127
// boxes.
std::string nested_boxes(size_t depth) {
  std::string s = "<m:oMath>";
  for (size_t i = 1; i < depth; ++i) s += "<m:box>";
  for (size_t i = 1; i < depth; ++i) s += "</m:box>";
  return s + "</m:oMath>";
}

TEST(ParagraphEquations, ReadInPlaceAndWrittenFromTheModel) {
  const CT_P p = read("<w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><!--c-->"
                      "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>"
                      "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath/></m:oMathPara>");
  ASSERT_EQ(p.equations.size(), 2u);
  // One run stands before the equation. Among the fragments the bookmark is 0 and the comment 1,
  // so the two equations are 2 and 3.
  EXPECT_EQ(p.equations[0].run_index, 1u);
  EXPECT_EQ(p.equations[0].fragment_index, 2u);
  EXPECT_EQ(p.equations[1].fragment_index, 3u);
  EXPECT_EQ(p.extra_xml.size(), 4u);  // the sources stay among the fragments
  ASSERT_EQ(p.equations[1].content.index(), 1u);
  EXPECT_EQ(std::get<1>(p.equations[1].content).properties.justification, MathJustification::Left);

  // The fragments in the copy still hold the old sources, with x and left. The output must show y
  // and right, which proves that the writer takes the equation from the model and uses the
  // fragment just for its place.
  CT_P edited = p;
  std::get<0>(std::get<0>(edited.equations[0].content).expressions[0].node).text = "y";
  std::get<1>(edited.equations[1].content).properties.justification = MathJustification::Right;
  const std::string m = "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";
  EXPECT_EQ(written(edited), "<w:p><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><!--c-->"
                             "<m:oMath " + m + "><m:r><m:t>y</m:t></m:r></m:oMath>"
                             "<m:oMathPara " + m + "><m:oMathParaPr><m:jc m:val=\"right\"/></m:oMathParaPr>"
                             "<m:oMath></m:oMath></m:oMathPara></w:p>");
}

// An equation that fails a check stays in its paragraph exactly as read.
TEST(ParagraphEquations, UnreadableEquationsStayRetained) {
  // The first four rows fail for nesting one level too deep, an unknown entity, the prefix m bound
  // to another namespace, and properties placed after the equation.
  const std::string cases[] = {
      nested_boxes(129),
      "<m:oMath><m:r><m:t>&nbsp;</m:t></m:r></m:oMath>",
      "<m:oMath><m:r xmlns:m=\"urn:other\"/></m:oMath>",
      "<m:oMathPara><m:oMath/><m:oMathParaPr/></m:oMathPara>",
      // Former bugs: read, but refused by the writer when it took the source apart again.
      "<m:oMath><m:acc><m:accPr><m:chr m:val=\"~\" q:x=\"&bad;\" xmlns:q=\"urn:q\"/></m:accPr><m:e/></m:acc></m:oMath>",
      "<m:oMath><m:acc><m:accPr><m:chr m:val=\"~\" q:\xff=\"1\" xmlns:q=\"urn:q\"/></m:accPr><m:e/></m:acc></m:oMath>",
  };
  for (const std::string& eq : cases) {
    // The equation stands between two runs, so the comparison also shows that it keeps its place
    // and that no declaration is added to it.
    const std::string inner = "<w:r><w:t>a</w:t></w:r>" + eq + "<w:r><w:t>b</w:t></w:r>";
    const CT_P p = read(inner);
    EXPECT_TRUE(p.equations.empty()) << eq;
    EXPECT_EQ(p.runs.size(), 2u) << eq;
    EXPECT_EQ(written(p), "<w:p>" + inner + "</w:p>") << eq;
  }
  // The deepest nesting that still reads, one level less than in the first row above.
  EXPECT_EQ(read(nested_boxes(128)).equations.size(), 1u);
}

}  // namespace paragraph_equations_test
}  // namespace tavro::oxml
