/*
 * Checks which math elements count as holding preserved content that can't be rendered. Each
 * source is read into a model first, and the predicate then looks through that model, nested
 * arguments included. Some states the reader would not produce are set on the model by hand. The
 * last test asks the same question of display equations, which wrap their math in a paragraph
 * element with properties of its own.
 */
#include "oxml/math/unrenderable_math.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math_test_support.h"

namespace tavro::oxml {
namespace unrenderable_math_test {

using math_test::m_bindings;
using math_test::read_element;

const std::string kNs = std::string(kMathNamespace);
// A plain numerator and denominator, so that only the rest of each m:f decides its result.
const std::string kArgs = "<m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den>";

TEST(UnrenderableMath, Elements) {
  struct Case {
    std::string source;
    bool unrenderable;
  };
  // Namespace declarations, a different prefix for the math namespace, blank text and xml:space
  // don't count. Foreign attributes, comments, m:ctrlPr and m:aln do. The last three cases place
  // the content deeper, in a second m:e, a matrix row and an accent's argument, and the outer
  // element must still report it.
  const std::vector<Case> cases = {
      {"<m:f xmlns:m=\"" + kNs + "\">" + kArgs + "</m:f>", false},
      {"<m:f><m:fPr><m:type m:val=\"lin\"/></m:fPr>" + kArgs + "</m:f>", false},
      {"<m:f><m:fPr><m:type m:val=\"lin\"/><m:ctrlPr/></m:fPr>" + kArgs + "</m:f>", true},
      {"<m:f><m:fPr><m:type q:val=\"lin\" xmlns:q=\"" + kNs + "\"/></m:fPr>" + kArgs + "</m:f>", false},
      {"<m:f><m:fPr><m:type m:val=\"lin\"><!--c--></m:type></m:fPr>" + kArgs + "</m:f>", true},
      {"<m:f><m:fPr><m:type m:val=\"lin\">\n </m:type></m:fPr>" + kArgs + "</m:f>", false},
      {"<m:f w:a=\"1\" xmlns:w=\"urn:w\">" + kArgs + "</m:f>", true},
      {"<m:f>" + kArgs + "<!--c--></m:f>", true},
      {"<m:r><m:rPr><m:brk m:alnAt=\"2\"/></m:rPr><m:t>x</m:t></m:r>", false},
      {"<m:r><m:rPr><m:aln/></m:rPr><m:t>x</m:t></m:r>", true},
      {"<m:r><m:t xml:space=\"preserve\">x</m:t></m:r>", false},
      {"<m:r><m:t w:a=\"1\" xmlns:w=\"urn:w\">x</m:t></m:r>", true},
      {"<m:d><m:e/><m:e w:a=\"1\" xmlns:w=\"urn:w\"/></m:d>", true},
      {"<m:m><m:mr><m:e/><!--c--></m:mr></m:m>", true},
      {"<m:acc><m:e><m:box/></m:e></m:acc>", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(math_element_has_unrenderable_preservation(read_element(c.source)), c.unrenderable) << c.source;

  // A run whose brk carries m:val instead of m:alnAt; a container that cannot be read.
  MathElement run = read_element("<m:r><m:t>x</m:t></m:r>");
  // Index 0 of node holds the run; index 1, used below, holds the fraction.
  new_preserved_child(std::get<0>(run.node).properties.preservation, "brk", "<m:brk m:val=\"1\"/>", m_bindings());
  EXPECT_TRUE(math_element_has_unrenderable_preservation(run));
  // Containers the reader would not model, set on a model by hand.
  for (const std::string fpr : {"<m:fPr><broken", "<m:fPr><m:type w:val=\"lin\" xmlns:w=\"urn:w\"/></m:fPr>",
                                "<m:fPr><m:type val=\"lin\"/></m:fPr>"}) {
    // Read afresh for each text, so that a container set in one round can't decide the next.
    MathElement f = read_element("<m:f>" + kArgs + "</m:f>");
    new_preserved_child(std::get<1>(f.node).preservation, "fPr", fpr, m_bindings());
    EXPECT_TRUE(math_element_has_unrenderable_preservation(f)) << fpr;
  }
}

TEST(UnrenderableMath, DisplayEquations) {
  const std::string ns = " xmlns:m=\"" + kNs + "\"";
  const auto display = [&](const std::string& props) {
    // The prefix is declared on the element itself, so no outer bindings are passed.
    auto p = read_office_math_paragraph("<m:oMathPara" + ns + ">" + props + "<m:oMath/></m:oMathPara>", {});
    EXPECT_TRUE(p.ok());
    return office_math_has_unrenderable_preservation(OfficeMathContent(std::in_place_index<1>, *p));
  };
  // A modelled m:jc alone is fine; a foreign attribute on its container, or a comment beside the
  // equation, is enough to change the answer.
  EXPECT_FALSE(display("<m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr>"));
  EXPECT_TRUE(display("<m:oMathParaPr w:a=\"1\" xmlns:w=\"urn:w\"><m:jc m:val=\"left\"/></m:oMathParaPr>"));
  EXPECT_TRUE(display("<!--c-->"));
}

}  // namespace unrenderable_math_test
}  // namespace tavro::oxml
