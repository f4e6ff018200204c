// Numbering parts for the tests of numbering labels and their numbers: levels,
// abstract numberings and instances written as XML and read by the part's reader.
#ifndef TAVRO_TESTS_CPP_LAYOUT_PARAGRAPH_NUMBERING_FIXTURES_H_
#define TAVRO_TESTS_CPP_LAYOUT_PARAGRAPH_NUMBERING_FIXTURES_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "oxml/numbering/numbering.h"

namespace tavro::layout::numbering_fixtures {

// The part of these children of w:numbering; an empty part (and a test failure) when
// it does not read.
inline oxml::CT_Numbering numbering_of(const std::string& children) {
  const std::string xml =
      "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + children +
      "</w:numbering>";
  auto numbering = oxml::read_numbering_part(xml);
  EXPECT_TRUE(numbering.ok());
  return numbering.ok() ? std::move(*numbering) : oxml::CT_Numbering{};
}

// A level of format `fmt` and level text `text`; `extra` goes first (start, restart...).
inline std::string level(int ilvl, const std::string& fmt, const std::string& text, const std::string& extra = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\">" + extra + "<w:numFmt w:val=\"" + fmt +
         "\"/><w:lvlText w:val=\"" + text + "\"/></w:lvl>";
}

inline std::string abstract(int id, const std::string& levels) {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + levels + "</w:abstractNum>";
}

inline std::string num(int id, int abstract_id, const std::string& overrides = "") {
  return "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" + std::to_string(abstract_id) +
         "\"/>" + overrides + "</w:num>";
}

}  // namespace tavro::layout::numbering_fixtures

#endif  // TAVRO_TESTS_CPP_LAYOUT_PARAGRAPH_NUMBERING_FIXTURES_H_
