// Shared by the equation tests: sources under the canonical m binding, and the model
// written back as text.
#ifndef TAVRO_TESTS_CPP_OXML_MATH_MATH_TEST_SUPPORT_H_
#define TAVRO_TESTS_CPP_OXML_MATH_MATH_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "oxml/math/office_math.h"
#include "oxml/math/office_math_writer.h"
#include "xml/writer.h"

namespace tavro::oxml::math_test {

inline const MathBindings& m_bindings() {
  static const MathBindings b{{"m", std::string(kMathNamespace)}};
  return b;
}

// The element `raw` read under m_bindings(); a test failure when it is not modelled.
inline MathElement read_element(std::string_view raw) {
  auto e = read_math_element(raw, m_bindings());
  EXPECT_TRUE(e.ok()) << raw << ": " << (e.ok() ? "" : e.error().to_string());
  EXPECT_TRUE(e.ok() && e->has_value()) << raw << " was not modelled";
  return e.ok() && e->has_value() ? **e : MathElement{};
}

// What `write` puts on a fresh writer, or "error: " and the error's text.
template <class Write>
std::string capture(Write write) {
  std::string out;
  xml::Writer w(out);
  auto r = write(w);
  if (!r) return "error: " + r.error().to_string();
  return out;
}

inline std::string written(const MathElement& e) {
  return capture([&](xml::Writer& w) { return write_math_element(w, e); });
}
inline std::string written(const CT_OMath& eq, bool declare) {
  return capture([&](xml::Writer& w) { return write_office_math(w, eq, declare); });
}
inline std::string written(const OfficeMathContent& c) {
  return capture([&](xml::Writer& w) { return write_office_math_content(w, c); });
}

// `inner` wrapped in an m:oMath that declares m.
inline std::string equation(std::string_view inner) {
  return "<m:oMath xmlns:m=\"" + std::string(kMathNamespace) + "\">" + std::string(inner) + "</m:oMath>";
}

}  // namespace tavro::oxml::math_test

#endif  // TAVRO_TESTS_CPP_OXML_MATH_MATH_TEST_SUPPORT_H_
