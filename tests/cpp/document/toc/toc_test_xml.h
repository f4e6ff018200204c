// Pieces of main-part XML that the table-of-contents tests build their fixtures from.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_TOC_TOC_TEST_XML_H_
#define TAVRO_TESTS_CPP_DOCUMENT_TOC_TOC_TEST_XML_H_

#include <string>
#include <string_view>

namespace tavro::document::toc_test {

inline constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A main part whose body holds `content`, its root declaring `extra_declarations` too.
inline std::string body(std::string_view content, std::string_view extra_declarations = "") {
  return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"" +
         std::string(extra_declarations) + "><w:body>" + std::string(content) + "</w:body></w:document>";
}
// A run holding one field character of `type` (begin, separate, end).
inline std::string chr(std::string_view type) {
  return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>";
}
inline std::string instr(std::string_view text) {
  return "<w:r><w:instrText>" + std::string(text) + "</w:instrText></w:r>";
}
inline std::string run(std::string_view text) { return "<w:r><w:t>" + std::string(text) + "</w:t></w:r>"; }
inline std::string para(std::string_view content) { return "<w:p>" + std::string(content) + "</w:p>"; }

}  // namespace tavro::document::toc_test

#endif  // TAVRO_TESTS_CPP_DOCUMENT_TOC_TOC_TEST_XML_H_
