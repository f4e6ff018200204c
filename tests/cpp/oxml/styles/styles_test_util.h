// Test helper of the styles tests: a styles part around some content, with the root
// binding w and r as the writer does.
#ifndef TAVRO_TESTS_OXML_STYLES_STYLES_TEST_UTIL_H_
#define TAVRO_TESTS_OXML_STYLES_STYLES_TEST_UTIL_H_

#include <string>
#include <string_view>

namespace tavro::oxml {

inline constexpr std::string_view kStylesRootOpen =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

inline std::string styles_part(std::string_view body) {
  std::string out(kStylesRootOpen);
  out.append(body).append("</w:styles>");
  return out;
}

}  // namespace tavro::oxml

#endif  // TAVRO_TESTS_OXML_STYLES_STYLES_TEST_UTIL_H_
