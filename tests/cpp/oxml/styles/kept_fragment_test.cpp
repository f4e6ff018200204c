// Rewriting the value of a kept scalar child of a style.
#include "oxml/styles/kept_fragment.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/writer.h"

namespace tavro::oxml {
namespace kept_fragment_test {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; on an error the
// caller still compares whatever was written.
std::string rewrite(std::string_view fragment, std::string_view value) {
  std::string out;
  xml::Writer w(out);
  auto r = rewrite_fragment_with_val(w, fragment, value);
  EXPECT_TRUE(r.ok()) << r.error().to_string();
  return out;
}

TEST(KeptFragment, Rewrite) {
  // Binds a second prefix to the Word namespace, to show that val is found by namespace and not by
  // the letter w.
  const std::string x_decl = "xmlns:x=\"" + std::string(kW) + "\"";
  const std::string default_decl = "xmlns=\"" + std::string(kW) + "\"";
  struct Case {
    std::string fragment, value, want;
  };
  // A second val of the same namespace under another prefix is dropped. An attribute without a
  // prefix is in no namespace, so a default declaration does not help and a plain val is left
  // alone. Where the fragment binds w to something else, a new prefix is declared, numbered if the
  // name is taken: tavroStyle, then tavroStyle1. The new value is escaped, while the kept "&amp;"
  // is not escaped twice.
  const Case cases[] = {
      {"<w:name w:val=\"Old\" w:custom=\"x\"/>", "New", "<w:name w:val=\"New\" w:custom=\"x\"/>"},
      {"<w:name w:val=\"a\" x:val=\"b\" " + x_decl + "/>", "c", "<w:name w:val=\"c\" " + x_decl + "/>"},
      {"<x:qFormat " + x_decl + "/>", "0", "<x:qFormat " + x_decl + " x:val=\"0\"/>"},
      {"<qFormat " + default_decl + "/>", "0", "<qFormat " + default_decl + " w:val=\"0\"/>"},
      {"<qFormat xmlns:w=\"urn:o\"/>", "0",
       "<qFormat xmlns:w=\"urn:o\" xmlns:tavroStyle=\"" + std::string(kW) + "\" tavroStyle:val=\"0\"/>"},
      {"<qFormat xmlns:w=\"urn:o\" xmlns:tavroStyle=\"urn:p\"/>", "0",
       "<qFormat xmlns:w=\"urn:o\" xmlns:tavroStyle=\"urn:p\" xmlns:tavroStyle1=\"" + std::string(kW) +
           "\" tavroStyle1:val=\"0\"/>"},
      {"<w:name w:val=\"A\"><!--c--></w:name>", "B", "<w:name w:val=\"B\"><!--c--></w:name>"},
      {"<w:name val=\"A\"/>", "B", "<w:name val=\"A\" w:val=\"B\"/>"},
      {"<w:name w:val=\"A\" w:k=\"&amp;\"/>", "<&>", "<w:name w:val=\"&lt;&amp;&gt;\" w:k=\"&amp;\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    EXPECT_EQ(rewrite(c.fragment, c.value), c.want);
  }
}

TEST(KeptFragment, ReadValue) {
  struct Case {
    std::string_view fragment;
    std::optional<std::string> want;
  };
  // The value comes back unescaped, a comment before the element is skipped, and an empty fragment
  // is no error but simply has no value.
  const Case cases[] = {
      {"<w:name w:val=\"a&amp;b\"/>", "a&b"},
      {"<w:name val=\"a\"/>", std::nullopt},
      {"", std::nullopt},
      {"<!--c--><w:name w:val=\"x\"></w:name>", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    auto v = read_fragment_val(c.fragment);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(*v, c.want);
  }
  // A repeated attribute is not well-formed XML, so the read fails instead of picking one of the
  // two.
  EXPECT_FALSE(read_fragment_val("<w:name w:val=\"a\" w:val=\"b\"/>").ok());
}

}  // namespace kept_fragment_test
}  // namespace tavro::oxml
