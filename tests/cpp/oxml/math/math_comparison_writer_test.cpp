/*
 * Checks that the comparison variants of the math writers give the same bytes and the same errors
 * as the writers used for saving. One equation paragraph is read, then each pair of writers is run
 * on the same model and the results are compared.
 */
#include "oxml/math/math_comparison_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/math/math_test_support.h"
#include "oxml/math/office_math.h"
#include "oxml/math/office_math_writer.h"

namespace tavro::oxml {
namespace math_comparison_writer_test {

using math_test::capture;
using math_test::m_bindings;

// The comparison instances append what the save path writes on an unindented writer.
TEST(MathWritersForComparison, WriteWhatTheSavePathWrites) {
  const std::string m = std::string(kMathNamespace);
  // m:keep and m:unknown are there to check that children outside the model are carried along too.
  auto display = read_office_math_paragraph(
      "<m:oMathPara xmlns:m=\"" + m +
          "\"><m:oMathParaPr><m:jc m:val=\"left\"/><m:keep/></m:oMathParaPr>"
          "<m:oMath><m:f><m:num><m:r><m:t>1</m:t></m:r></m:num><m:den><m:r><m:t>2</m:t></m:r></m:den></m:f>"
          "<m:unknown/></m:oMath></m:oMathPara>",
      m_bindings());
  ASSERT_TRUE(display.ok()) << display.error().to_string();
  const CT_OMath& equation = display->equations.at(0);
  for (const bool declare : {true, false}) {
    // Starts with text in the string to show that the writer appends to it and does not clear it.
    std::string lent = "<x/>";
    ASSERT_TRUE(write_office_math_for_comparison(lent, equation, declare).ok());
    EXPECT_EQ(lent, "<x/>" + capture([&](xml::Writer& w) { return write_office_math(w, equation, declare); }));
  }
  std::string lent;
  ASSERT_TRUE(write_math_paragraph_properties_for_comparison(lent, display->properties).ok());
  EXPECT_EQ(lent, capture([&](xml::Writer& w) { return write_math_paragraph_properties(w, display->properties); }));
  EXPECT_NE(lent.find("<m:keep/>"), std::string::npos) << lent;

  // Errors are the save path's.
  CT_OMath bad = equation;
  // Swaps the fraction for a matrix without rows, which neither writer accepts.
  bad.expressions.at(0).node = MathMatrix{};  // no rows
  std::string out;
  const auto r = write_office_math_for_comparison(out, bad, true);
  ASSERT_FALSE(r.ok());
  // On a failed write capture returns the message with "error: " in front, so the same prefix is
  // added here.
  EXPECT_EQ("error: " + r.error().to_string(),
            capture([&](xml::Writer& w) { return write_office_math(w, bad, true); }));
}

}  // namespace math_comparison_writer_test
}  // namespace tavro::oxml
