// Telling a part written in the strict vocabulary of the format from a transitional one.
// Tested by tests/cpp/oxml/common/strict_vocabulary_test.cpp.
//
// The strict vocabulary names every namespace under its own stem (the WordprocessingML
// main namespace is "http://purl.oclc.org/ooxml/wordprocessingml/main") and allows
// values the transitional readers do not (lengths with units such as "72pt"). No reader
// models it: the document keeps such a part as read instead, so nothing in it is lost.
//
//   if (is_strict_vocabulary_part(bytes)) { /* keep the part, build no model */ }
//
// Reads only up to the first element: constant memory, linear in the bytes before it.
#ifndef TAVRO_OXML_COMMON_STRICT_VOCABULARY_H_
#define TAVRO_OXML_COMMON_STRICT_VOCABULARY_H_

#include <string_view>

namespace tavro::oxml {

// The stem shared by every namespace of the strict vocabulary.
inline constexpr std::string_view kStrictVocabularyStem = "http://purl.oclc.org/ooxml/";
inline constexpr std::string_view kStrictWordMainNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// True when the first element of `bytes` is in a namespace of the strict vocabulary,
// bound on that element itself (a root element declares its own namespace). False for
// anything else, including bytes that are not well-formed up to the first element: the
// part's reader then reports what is wrong.
bool is_strict_vocabulary_part(std::string_view bytes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_STRICT_VOCABULARY_H_
