// Tests of src/xml/oxml_error.cpp.
#include "xml/oxml_error.h"

#include <gtest/gtest.h>

#include <vector>

#include "xml/attributes.h"
#include "xml/reader.h"

namespace tavro::xml {
namespace oxml_error_test {

// Checks how faults from the reader, the attribute parser, the UTF-8 check and integer parsing end
// up as one OxmlError with a kind and a message. The first test fixes the pairing of source error,
// kind and text. The second shows that the named factories can overrule the kind that conversion
// would pick. The last sends small documents through a function that chains these steps, so the
// conversion is met where an early return needs it.
TEST(OxmlErrorTest, TextsInDeclarationOrder) {
  struct Case {
    OxmlError error;
    OxmlError::Kind kind;
    const char* text;
  };
  // Plain errors stand here without a factory, so the implicit conversion picks the kind:
  // UnclosedTag becomes Xml, while AttrDuplicate, also an Error, becomes XmlAttr.
  const std::vector<Case> cases = {
      {Error(ErrorKind::UnclosedTag, 3), OxmlError::Kind::Xml, "XML error: unclosed tag at byte 3"},
      {OxmlError::io("disk full"), OxmlError::Kind::Io, "I/O error: disk full"},
      {Error(ErrorKind::AttrDuplicate, 5, "w:val"), OxmlError::Kind::XmlAttr,
       "XML attribute error: duplicate attribute w:val at byte 5"},
      {OxmlError::unexpected_element("w:foo"), OxmlError::Kind::UnexpectedElement,
       "unexpected element: w:foo"},
      {OxmlError::missing_element("w:body"), OxmlError::Kind::MissingElement,
       "missing required element: w:body"},
      {OxmlError::invalid_value("invalid ST_Jc: middle"), OxmlError::Kind::InvalidValue,
       "invalid value: invalid ST_Jc: middle"},
      {Utf8Error{2, 1}, OxmlError::Kind::Utf8,
       "UTF-8 error: invalid utf-8 sequence of 1 bytes from index 2"},
      {ParseIntError::Empty, OxmlError::Kind::ParseInt,
       "parse int error: cannot parse integer from empty string"},
      {ParseIntError::PosOverflow, OxmlError::Kind::ParseInt,
       "parse int error: number too large to fit in target type"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind) << c.text;
    EXPECT_EQ(c.error.to_string(), c.text);
  }
  // The numbers are pinned as well as the names, so a kind inserted before ParseInt without
  // explicit values fails here.
  EXPECT_EQ(static_cast<int>(OxmlError::Kind::Xml), 0);
  EXPECT_EQ(static_cast<int>(OxmlError::Kind::ParseInt), 7);
}

TEST(OxmlErrorTest, ExplicitWrappingOverridesTheClassification) {
  EXPECT_EQ(OxmlError::xml(Error(ErrorKind::AttrDuplicate, 0, "a")).kind(), OxmlError::Kind::Xml);
  EXPECT_EQ(OxmlError::xml_attr(Error(ErrorKind::UnclosedTag, 0)).kind(), OxmlError::Kind::XmlAttr);
  // The wrapped error comes back whole, with its ErrorKind and its offset.
  EXPECT_EQ(OxmlError::xml(Error(ErrorKind::UnclosedTag, 1)).xml_error(), Error(ErrorKind::UnclosedTag, 1));
}

Result<int, OxmlError> first_value(std::string_view xml) {
  Reader r(xml);
  TAVRO_ASSIGN_OR_RETURN(Event ev, r.next());
  Attributes attrs(ev);
  TAVRO_ASSIGN_OR_RETURN(std::optional<Attribute> a, attrs.next());
  if (!a) return Err(OxmlError::missing_element("val attribute"));
  // This has to come before parse_int, or the byte 0xFF would be met as a bad digit and not be
  // reported as Utf8.
  TAVRO_TRY(validate_utf8(a->value));
  TAVRO_ASSIGN_OR_RETURN(int v, parse_int<int>(a->value));
  return v;
}

TEST(OxmlErrorTest, TryConvertsEveryComponentError) {
  EXPECT_EQ(first_value("<a v='7'/>").value(), 7);
  EXPECT_EQ(first_value("<a").error().kind(), OxmlError::Kind::Xml);
  // The reader passes this tag, since it cuts tags without parsing their attributes; the missing
  // value comes to light in attrs.next().
  EXPECT_EQ(first_value("<a v/>").error().kind(), OxmlError::Kind::XmlAttr);
  EXPECT_EQ(first_value("<a/>").error().kind(), OxmlError::Kind::MissingElement);
  EXPECT_EQ(first_value("<a v='\xFF'/>").error().kind(), OxmlError::Kind::Utf8);
  EXPECT_EQ(first_value("<a v='7a'/>").error(), OxmlError(ParseIntError::InvalidDigit));
}

}  // namespace oxml_error_test
}  // namespace tavro::xml
