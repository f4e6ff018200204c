// The font table writer: the blank table, the ignorable list, faces, kept content in
// place, and the well-formedness gate.
#include "oxml/font_table/font_table_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace font_table_writer_test {

// Stops inside the mc:Ignorable value, so each expectation first completes the prefix list and
// then closes the tag.
constexpr std::string_view kRootOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:tavro=\"urn:tavro:font-embedding:1\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"";

// Gives an empty string on failure, after recording it, so the searches in the callers fail too
// instead of reading a missing result.
std::string write(const CT_FontsList& fonts) {
  auto out = write_font_table_part(fonts);
  EXPECT_TRUE(out.ok()) << out.error().to_string();
  return out.ok() ? *out : std::string();
}

TEST(FontTableWriter, BlankTable) {
  auto fonts = read_font_table_part(kBlankFontTable);
  ASSERT_TRUE(fonts.ok());
  // Fonts without children are written as a start and end tag, not self-closed.
  EXPECT_EQ(write(*fonts), std::string(kRootOpen) +
                               "tavro\"><w:font w:name=\"Calibri\"></w:font>"
                               "<w:font w:name=\"Times New Roman\"></w:font></w:fonts>");
}

TEST(FontTableWriter, IgnorableList) {
  CT_FontsList fonts;
  fonts.ignorable_prefixes = {"w14"};
  // The private prefix is appended when it is absent. If the list already has it, it is neither
  // repeated nor moved, as the next case shows.
  EXPECT_NE(write(fonts).find("mc:Ignorable=\"w14 tavro\""), std::string::npos);
  fonts.ignorable_prefixes = {"tavro", "w14"};
  EXPECT_NE(write(fonts).find("mc:Ignorable=\"tavro w14\""), std::string::npos);
}

TEST(FontTableWriter, ReadPartsComeBackInPlace) {
  const std::string body =
      " <w:font w:name=\"F\" w:x=\"1\">\n  <w:altName w:val=\"A\"/><w:charset w:val=\"00\"/>"
      "<w:family w:val=\"swiss\"> </w:family><w:pitch w:val=\"variable\"/>"
      "<w:embedRegular r:id=\"rId1\" w:fontKey=\"{K}\"/><!--end--></w:font>\n";
  // The source root has an empty ignorable list, so the prefix added by the writer is the one
  // difference expected in the output. Blanks, the unknown attribute w:x and the kept charset must
  // return exactly where they stood.
  auto fonts = read_font_table_part(std::string(kRootOpen) + "\">" + body + "</w:fonts>");
  ASSERT_TRUE(fonts.ok()) << fonts.error().to_string();
  const std::string out = write(*fonts);
  EXPECT_EQ(out, std::string(kRootOpen) + "tavro\">" + body + "</w:fonts>");
  // Changing one field of a read face shows up in its written tag, after the key, with true
  // spelled out.
  fonts->fonts[0].embedded_fonts[0].subsetted = true;
  EXPECT_NE(write(*fonts).find("<w:embedRegular r:id=\"rId1\" w:fontKey=\"{K}\" w:subsetted=\"true\"/>"),
            std::string::npos);
}

TEST(FontTableWriter, IllFormedKeptContentFails) {
  CT_FontsList fonts;
  // The fragment looks complete by itself, but nothing in the written root declares the prefix x.
  fonts.retained_children.push_back({0, "<x:y/>"});
  auto out = write_font_table_part(fonts);
  ASSERT_FALSE(out.ok());
  // Compares only the start of the message; the tail holds the detail of the XML check.
  EXPECT_EQ(out.error().to_string().rfind("invalid value: invalid serialized font-table XML: ", 0), 0u)
      << out.error().to_string();
}

// Former bug: a value holding a character XML 1.0 forbids lost it without a word.
TEST(FontTableWriter, RefusesForbiddenCharacters) {
  CT_FontsList fonts;
  CT_Font font;
  // The escape comes last in the literal because a hex escape would also swallow any hex digits
  // after it.
  font.name = "F\x01";
  fonts.fonts.push_back(font);
  auto out = write_font_table_part(fonts);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+0001, a character XML 1.0 does not allow");
}

}  // namespace font_table_writer_test
}  // namespace tavro::oxml
