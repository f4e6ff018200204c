// Tests of src/xml/declaration.cpp.
#include "xml/declaration.h"

#include <gtest/gtest.h>

#include <vector>

#include "xml/reader.h"

namespace tavro::xml {
namespace declaration_test {

// Flattens the first event's declaration into one string. Optional fields appear only when
// present, so a table row also proves their absence.
std::string dump(std::string_view in) {
  Reader r(in);
  auto ev = r.next();
  if (!ev || ev->kind != EventKind::Decl) return "not a declaration";
  auto d = parse_xml_declaration(*ev);
  if (!d) return "error(" + d.error().to_string() + ")";
  std::string out = "version=" + std::string(d->version);
  if (d->encoding) out += " encoding=" + std::string(*d->encoding);
  if (d->standalone) out += " standalone=" + std::string(*d->standalone);
  return out;
}

// Error offsets count from the start of the input, not of the declaration's content: "<?xml "
// takes six bytes, so the first attribute is at byte 6. In the duplicate case version='1.0' fills
// bytes 6 to 18 and a space byte 19, which puts the repeat at byte 20. With no attributes at all,
// the error points at byte 0.
TEST(DeclarationTest, Table) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
       "version=1.0 encoding=UTF-8 standalone=yes"},
      {"<?xml version='1.1'?>", "version=1.1"},
      {"<?xml\n version = '1.0' encoding='ISO-8859-1'?>", "version=1.0 encoding=ISO-8859-1"},
      {"<?xml?>", "error(xml declaration without version at byte 0)"},
      {"<?xml encoding='UTF-8'?>", "error(xml declaration starts with encoding instead of version at byte 6)"},
      {"<?xml version='2.0'?>", "error(unsupported xml version 2.0 at byte 6)"},
      {"<?xml version='1.0' version='1.0'?>", "error(duplicate attribute version at byte 20)"},
      {"<?xml version=1.0?>", "error(unquoted value of attribute version at byte 6)"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(dump(in), want) << in;
}

}  // namespace declaration_test
}  // namespace tavro::xml
