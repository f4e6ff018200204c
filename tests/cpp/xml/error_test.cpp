// Tests of src/xml/error.cpp.
#include "xml/error.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tavro::xml {
namespace error_test {

// Checks the full message of each row, then the bare description of each row's kind. Position 1 in
// most rows just fills the "at byte" ending. DeclarationWithoutVersion has two rows because its
// wording changes when the name found instead of the version is given, and the two end tag
// factories take the expected name before the found one.
TEST(ErrorTest, EveryKindHasItsOwnText) {
  const std::vector<std::pair<Error, const char*>> cases = {
      {Error(ErrorKind::UnclosedPi, 1), "unclosed processing instruction at byte 1"},
      {Error(ErrorKind::UnclosedDeclaration, 1), "unclosed xml declaration at byte 1"},
      {Error(ErrorKind::UnclosedComment, 1), "unclosed comment at byte 1"},
      {Error(ErrorKind::UnclosedDoctype, 1), "unclosed doctype at byte 1"},
      {Error(ErrorKind::UnclosedCdata, 1), "unclosed cdata section at byte 1"},
      {Error(ErrorKind::UnclosedTag, 1), "unclosed tag at byte 1"},
      {Error(ErrorKind::UnclosedQuotedValue, 1), "unclosed quoted value at byte 1"},
      {Error(ErrorKind::InvalidBangMarkup, 1), "invalid markup after '<!' at byte 1"},
      {Error(ErrorKind::DoctypeWithoutName, 1), "doctype without a name at byte 1"},
      {Error(ErrorKind::DeclarationWithoutVersion, 1), "xml declaration without version at byte 1"},
      {Error(ErrorKind::DeclarationWithoutVersion, 1, "encoding"),
       "xml declaration starts with encoding instead of version at byte 1"},
      {Error(ErrorKind::UnsupportedVersion, 1, "2.0"), "unsupported xml version 2.0 at byte 1"},
      {Error(ErrorKind::UnmatchedEndTag, 1, "a"), "unmatched end tag </a> at byte 1"},
      {Error::mismatched_end_tag(12, "w:p", "w:r"),
       "mismatched end tag: expected </w:p>, found </w:r> at byte 12"},
      {Error::missing_end_tag(1, "w:body"), "missing end tag </w:body> at byte 1"},
      {Error(ErrorKind::NestingTooDeep, 1), "element nesting deeper than 1024 at byte 1"},
      {Error(ErrorKind::UnterminatedReference, 1), "reference without ';' at byte 1"},
      {Error(ErrorKind::AttrExpectedEquals, 1, "b"), "attribute b without '=' at byte 1"},
      {Error(ErrorKind::AttrExpectedValue, 1, "b"), "attribute b without a value at byte 1"},
      {Error(ErrorKind::AttrUnquotedValue, 1, "b"), "unquoted value of attribute b at byte 1"},
      {Error(ErrorKind::AttrUnclosedValue, 1, "b"), "unclosed value of attribute b at byte 1"},
      {Error(ErrorKind::AttrExpectedSpace, 1, "b"), "missing whitespace before attribute b at byte 1"},
      {Error(ErrorKind::AttrDuplicate, 1, "b"), "duplicate attribute b at byte 1"},
      {Error(ErrorKind::EscapeUnknownEntity, 1, "nbsp"), "unknown entity &nbsp; at byte 1"},
      {Error(ErrorKind::EscapeInvalidCharRef, 1, "#0"), "invalid character reference &#0; at byte 1"},
      {Error(ErrorKind::EscapeUnterminated, 1), "'&' without ';' in escaped text at byte 1"},
      {Error(ErrorKind::Encoding, 0), "input is not utf-8 at byte 0"},
      {Error(ErrorKind::NonUtf8Name, 1), "name is not utf-8 at byte 1"},
      {Error(ErrorKind::NsXmlPrefixRebound, 1, "u"), "prefix xml bound to u at byte 1"},
      {Error(ErrorKind::NsXmlnsPrefixDeclared, 1), "prefix xmlns declared at byte 1"},
      {Error(ErrorKind::NsReservedUri, 1, "p", "u"), "prefix p bound to reserved namespace u at byte 1"},
  };
  // A set drops repeats, so its final size is the number of distinct texts. The 31 rows cover 30
  // kinds, as the two DeclarationWithoutVersion rows fall together.
  std::set<std::string> descriptions;
  for (const auto& [e, text] : cases) {
    // to_string() gives a std::string, so this compares characters and not the pointer held in the
    // row.
    EXPECT_EQ(e.to_string(), text);
    // The error is rebuilt from its kind alone, with no names and position 0 throughout, so two
    // descriptions can differ only through their kinds. Keeping the row's names would let two
    // kinds with the same wording pass as different.
    descriptions.insert(Error(e.kind, 0).description());
  }
  // No two kinds share a text: the gate's mapping relies on telling them apart.
  EXPECT_EQ(descriptions.size(), static_cast<size_t>(ErrorKind::NsReservedUri) + 1);
}

// The byte FF can't occur in UTF-8. It is replaced by EF BF BD, the encoding of U+FFFD, while the
// "a" before it stays, so the message itself remains valid UTF-8.
TEST(ErrorTest, NamesThatAreNotUtf8AreShownLossily) {
  EXPECT_EQ(Error(ErrorKind::UnmatchedEndTag, 0, "a\xFF").to_string(),
            "unmatched end tag </a\xEF\xBF\xBD> at byte 0");
}

// Each predicate is tried on kinds inside its group and on one outside that is easily mistaken for
// a member.
TEST(ErrorTest, Classification) {
  EXPECT_TRUE(is_attribute_error(ErrorKind::AttrExpectedEquals));
  EXPECT_TRUE(is_attribute_error(ErrorKind::AttrDuplicate));
  EXPECT_FALSE(is_attribute_error(ErrorKind::EscapeUnknownEntity));
  EXPECT_TRUE(is_escape_error(ErrorKind::EscapeUnterminated));
  // Both kinds concern a missing ';', but only EscapeUnterminated, tested just above, counts as an
  // escape error.
  EXPECT_FALSE(is_escape_error(ErrorKind::UnterminatedReference));
  EXPECT_TRUE(is_namespace_error(ErrorKind::NsReservedUri));
  // NonUtf8Name stands right before the namespace kinds in the table above and also concerns
  // names, yet it must stay outside their group.
  EXPECT_FALSE(is_namespace_error(ErrorKind::NonUtf8Name));
}

}  // namespace error_test
}  // namespace tavro::xml
