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
//
// A kept main part is still worth reading for what it shows: `strict_part_as_transitional`
// gives its bytes with every strict namespace declaration renamed to its transitional
// twin, which the transitional readers accept. The model read from it is a view for
// reading and layout only; the part stays kept as read.
#ifndef TAVRO_OXML_COMMON_STRICT_VOCABULARY_H_
#define TAVRO_OXML_COMMON_STRICT_VOCABULARY_H_

#include <optional>
#include <string>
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

// The transitional twin of a strict namespace name: "http://purl.oclc.org/ooxml/A/B" is
// "http://schemas.openxmlformats.org/A/2006/B". Nothing for a name outside the strict
// stem or without the two steps.
std::optional<std::string> transitional_namespace_of_strict(std::string_view uri);

// `bytes` with the value of every namespace declaration that names a strict namespace
// replaced by its transitional twin, everything else byte for byte. Nothing when the
// bytes are not well-formed enough to find the declarations. Linear in the bytes.
std::optional<std::string> strict_part_as_transitional(std::string_view bytes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_STRICT_VOCABULARY_H_
