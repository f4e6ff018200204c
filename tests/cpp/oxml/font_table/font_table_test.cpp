// The font table reader: the blank table, the root, typed and kept children of a font
// with their positions, embedded faces and their flags, and errors.
#include "oxml/font_table/font_table.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace font_table_test {

// Leaves the root element open, so the error cases below can use it as truncated input.
constexpr std::string_view kRootOpen =
    "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

std::string part(std::string_view body) { return std::string(kRootOpen) + std::string(body) + "</w:fonts>"; }

// Returns a default CT_Font when the read fails or the table doesn't hold exactly one font, so
// callers never index into an empty list and their own checks see the missing values.
CT_Font only_font(std::string_view font_children) {
  auto fonts = read_font_table_part(part("<w:font w:name=\"F\">" + std::string(font_children) + "</w:font>"));
  EXPECT_TRUE(fonts.ok()) << fonts.error().to_string();
  if (!fonts.ok() || fonts->fonts.size() != 1) return {};
  return fonts->fonts[0];
}

TEST(FontTableReader, BlankTable) {
  auto fonts = read_font_table_part(kBlankFontTable);
  ASSERT_TRUE(fonts.ok());
  ASSERT_EQ(fonts->fonts.size(), 2u);
  CT_Font calibri;
  calibri.name = "Calibri";
  // Comparing the whole struct also shows that no member besides the name was filled in.
  EXPECT_EQ(fonts->fonts[0], calibri);
  EXPECT_EQ(fonts->fonts[1].name, "Times New Roman");
  EXPECT_TRUE(fonts->retained_children.empty() && fonts->extra_attributes.empty());
  EXPECT_EQ(kBlankFontTable.size(), 205u);
}

// Known children with a usable value become fields; the rest stay as raw XML with a position that
// lets the writer put them back.
TEST(FontTableReader, KeptChildrenAndPositions) {
  const CT_Font f = only_font(
      "<w:foo/><w:altName w:val=\"A\"><!--c--></w:altName><w:charset w:val=\"00\"/>"
      "<w:family/><w:pitch w:val=\"variable\"/><w:bar/><w:embedBoldItalic r:id=\"rId1\" w:fontKey=\"{K}\"/><w:baz/>"
      " ");
  // A comment inside altName doesn't stop it from being typed; its content is kept beside the
  // value.
  EXPECT_EQ(f.alt_name, "A");
  EXPECT_EQ(f.alt_name_content, "<!--c-->");
  EXPECT_FALSE(f.family);
  EXPECT_EQ(f.pitch, "variable");
  ASSERT_EQ(f.retained_children.size(), 6u);
  // Positions count places in the schema's order of font children, not kept items. The unknown bar
  // follows pitch, the sixth child, and gets 6; baz and the blank text follow embedBoldItalic, the
  // eleventh, and get 11. The charset and the family without a value sit at 2 and 3, just before
  // the places they would fill. Items that share a position keep their order in the list.
  const size_t want[] = {0, 2, 3, 6, 11, 11};  // foo, charset, family without val, bar, baz, text
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(f.retained_children[i].position, want[i]) << i;
  EXPECT_EQ(f.retained_children[5].xml, " ");
  // Real text inside altName, unlike a comment, makes the whole element a kept child and leaves
  // the name unset.
  const CT_Font text = only_font("<w:altName w:val=\"A\">text</w:altName>");
  EXPECT_FALSE(text.alt_name);
  ASSERT_EQ(text.retained_children.size(), 1u);
}

// Attributes are matched by namespace, not prefix: p stands for the private namespace here and q
// for the relationships one. The flags accept "on" and "0" as well as the usual words.
TEST(FontTableReader, EmbeddedFaces) {
  const CT_Font f = only_font(
      "<w:embedRegular r:id=\"rId1\" w:fontKey=\"{00000000-0000-0000-0000-000000000000}\" w:subsetted=\"on\" "
      "p:authorized=\"0\" p:license=\"x\" k=\"v\" xmlns:p=\"urn:tavro:font-embedding:1\"/>"
      "<w:embedBold q:id=\"rId2\" w:fontKey=\"k\" xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>");
  ASSERT_EQ(f.embedded_fonts.size(), 2u);
  const CT_FontRel& r = f.embedded_fonts[0];
  EXPECT_EQ(r.kind, EmbeddedFontKind::Regular);
  EXPECT_EQ(r.relationship_id, "rId1");
  EXPECT_EQ(r.subsetted, true);
  EXPECT_EQ(r.authorized, false);
  EXPECT_EQ(r.license, "x");
  // The declaration of p is kept along with k, in source order, which puts k first.
  ASSERT_EQ(r.extra_attributes.size(), 2u);  // k and the private declaration
  EXPECT_EQ(r.extra_attributes[0].first, "k");
  EXPECT_EQ(f.embedded_fonts[1].relationship_id, "rId2");
}

// Former bugs: each of these failed the opening of the whole document.
TEST(FontTableReader, UntypableContentIsKept) {
  struct Case {
    std::string_view children;
    size_t kept;
  };
  // A count of 1 for the two-element cases means that one element was typed and the other kept. In
  // the fourth case the local name id isn't enough, because its prefix is bound to another
  // namespace.
  const Case cases[] = {
      {"<w:family w:val=\"swiss\"/><w:altName w:val=\"A\"/>", 1},    // out of order
      {"<w:family w:val=\"swiss\"/><w:family w:val=\"roman\"/>", 1},  // repeated
      {"<w:embedRegular w:fontKey=\"k\"/>", 1},                       // no r:id
      {"<w:embedRegular x:id=\"rId1\" w:fontKey=\"k\" xmlns:x=\"urn:x\"/>", 1},
      {"<w:embedRegular r:id=\"rId1\"/>", 1},                         // no w:fontKey
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    EXPECT_EQ(only_font(c.children).retained_children.size(), c.kept);
  }
  const CT_Font f = only_font("<w:embedRegular r:id=\"rId1\" w:fontKey=\"k\" w:subsetted=\"maybe\"/>");
  ASSERT_EQ(f.embedded_fonts.size(), 1u);
  // An unreadable flag doesn't cost the face its typing: only that attribute moves to the extras,
  // under its qualified name and with its text unchanged.
  EXPECT_FALSE(f.embedded_fonts[0].subsetted);
  ASSERT_EQ(f.embedded_fonts[0].extra_attributes.size(), 1u);
  EXPECT_EQ(f.embedded_fonts[0].extra_attributes[0], (FontAttribute{"w:subsetted", "maybe"}));
  auto nameless = read_font_table_part(part("<w:font><w:altName w:val=\"A\"/></w:font>"));
  ASSERT_TRUE(nameless.ok());
  // A font without w:name is kept whole at table level instead of becoming an entry.
  EXPECT_TRUE(nameless->fonts.empty());
  EXPECT_EQ(nameless->retained_children.size(), 1u);
}

TEST(FontTableReader, RootAndErrors) {
  auto fonts = read_font_table_part(
      "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w14   \n w15\">"
      " <w:font w:name=\"A\"/><!--x--></w:fonts>");
  ASSERT_TRUE(fonts.ok());
  // The list is split at runs of whitespace, line breaks included, so no empty prefixes appear.
  EXPECT_EQ(fonts->ignorable_prefixes, (std::vector<std::string>{"w14", "w15"}));
  ASSERT_EQ(fonts->retained_children.size(), 2u);
  // At table level the position is the number of fonts before the item: the comment follows one
  // font, the leading blank none.
  EXPECT_EQ(fonts->retained_children[1].position, 1u);

  struct Case {
    std::string bytes, text;
  };
  // Truncated input is reported by the innermost element still open, so an open font is named
  // before the root. The last case fails on the declaration alone: the writer emits its own
  // xmlns:mc, which can't coexist with another binding of that prefix.
  const Case cases[] = {
      {"", "missing required element: w:fonts"},
      {"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>",
       "unexpected element: w:document"},
      {std::string(kRootOpen) + "<w:font w:name=\"A\">", "missing required element: w:font end"},
      {std::string(kRootOpen), "missing required element: w:fonts end"},
      {"<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:mc=\"urn:other\"/>",
       "invalid value: xmlns:mc conflicts with the fixed font-table writer namespace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto r = read_font_table_part(c.bytes);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().to_string(), c.text);
  }
}

}  // namespace font_table_test
}  // namespace tavro::oxml
