// The WordprocessingML parts of the real-document corpus that the property corpus
// checks walk: every main document, template, header, footer and styles part, read
// entry by entry so that one unreadable part leaves the rest of its archive.
#ifndef TAVRO_TESTS_OXML_CORPUS_PARTS_H_
#define TAVRO_TESTS_OXML_CORPUS_PARTS_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::oxml::testing {

// Concatenation by appending (GCC 12 warns falsely on chains of operator+).
std::string cat(std::initializer_list<std::string_view> pieces);

struct CorpusPart {
  std::string where;  // "file.docx!word/document.xml"
  std::string bytes;
};

// Read once and kept for the test program's life; parts above 64 MiB are skipped.
const std::vector<CorpusPart>& corpus_parts();

}  // namespace tavro::oxml::testing

#endif  // TAVRO_TESTS_OXML_CORPUS_PARTS_H_
