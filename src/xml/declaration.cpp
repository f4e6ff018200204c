// Reading XML declarations.
// Tested by tests/cpp/xml/declaration_test.cpp.
#include "xml/declaration.h"

#include "xml/attributes.h"

namespace tavro::xml {

Result<XmlDeclaration, Error> parse_xml_declaration(const Event& decl) {
  // Offsets of pseudo-attributes count from the declaration's "<?".
  Attributes attrs(decl.content, decl.begin + 2);
  XmlDeclaration out;
  // Stays true until a version has been accepted, so after the walk it also tells whether there
  // was any pseudo-attribute at all.
  bool first = true;
  TAVRO_TRY(for_each_attribute(attrs, [&](const Attribute& a) -> Result<void, Error> {
    if (first) {
      // With encoding="UTF-8" before version="1.0", the error carries the name encoding and its
      // offset.
      if (a.name != "version") return Err(Error(ErrorKind::DeclarationWithoutVersion, a.offset, a.name));
      if (a.value != "1.0" && a.value != "1.1") return Err(Error(ErrorKind::UnsupportedVersion, a.offset, a.value));
      out.version = a.value;
      first = false;
    } else if (a.name == "encoding" && !out.encoding) {
      // The test is on the optional, not the text, so an empty first value still counts as
      // present.
      out.encoding = a.value;
    } else if (a.name == "standalone" && !out.standalone) {
      out.standalone = a.value;
    }
    return Ok{};
  }));
  // No pseudo-attribute exists to point at here, so the offset is that of the declaration itself.
  if (first) return Err(Error(ErrorKind::DeclarationWithoutVersion, decl.begin));
  return out;
}

}  // namespace tavro::xml
