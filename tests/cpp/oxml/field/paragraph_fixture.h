// Reading a paragraph from its inner XML and writing it back, for the field tests.
#ifndef TAVRO_TESTS_OXML_FIELD_PARAGRAPH_FIXTURE_H_
#define TAVRO_TESTS_OXML_FIELD_PARAGRAPH_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/paragraph_writer.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml::testing {

inline constexpr std::string_view kWordDeclaration =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Reads `<w:p xmlns:w=...>inner</w:p>` in the scope of that tag.
inline Result<CT_P, xml::OxmlError> read_paragraph_xml(std::string_view inner) {
  const std::string bytes = str_cat({"<w:p ", kWordDeclaration, ">", inner, "</w:p>"});
  xml::Reader reader(bytes);
  auto start = reader.next();
  EXPECT_TRUE(start.ok());
  auto scope = extend_namespace_scope(start->content, {});
  EXPECT_TRUE(scope.ok());
  return read_paragraph(reader, *scope);  // the model owns its bytes
}

// The paragraph written, without its w:p tags.
inline std::string write_paragraph_xml(const CT_P& p) {
  std::string out;
  xml::Writer w(out);
  auto ok = write_paragraph(w, p, std::nullopt);
  EXPECT_TRUE(ok.ok()) << ok.error().to_string();
  if (out.starts_with("<w:p>") && out.ends_with("</w:p>")) return out.substr(5, out.size() - 11);
  return out;
}

// The field of run `i`, or null.
inline Field* field_at(CT_P& p, size_t i) {
  if (i >= p.runs.size() || p.runs[i].content.size() != 1) return nullptr;
  auto* box = std::get_if<Box<Field>>(&p.runs[i].content[0]);
  return box == nullptr ? nullptr : &**box;
}

}  // namespace tavro::oxml::testing

#endif  // TAVRO_TESTS_OXML_FIELD_PARAGRAPH_FIXTURE_H_
