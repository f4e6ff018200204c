/*
 * Checks an immutable text whose copies point at one block of characters, while texts made apart
 * are equal by content without sharing. It also covers building a text in place, where a callback
 * fills the room it is given and returns the length used.
 */
#include "oxml/styles/kept_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace tavro::oxml {
namespace {

TEST(KeptText, CopiesShareOneBlockAndCompareByBytes) {
  const KeptText text("<w:rPr><w:b/></w:rPr>");
  KeptText copy = text;
  EXPECT_TRUE(copy.shares_text_with(text));
  EXPECT_EQ(copy.data(), text.data());
  const KeptText alike(std::string("<w:rPr><w:b/></w:rPr>"));
  EXPECT_FALSE(alike.shares_text_with(text));
  EXPECT_EQ(alike, text);
  EXPECT_NE(KeptText("<w:rPr/>"), text);
  copy = KeptText("<w:pPr/>");  // a new text, the old one untouched
  EXPECT_EQ(copy, "<w:pPr/>");
  EXPECT_EQ(text, std::string("<w:rPr><w:b/></w:rPr>"));
  const KeptText moved = std::move(copy);
  EXPECT_EQ(moved.view(), "<w:pPr/>");
  EXPECT_TRUE(KeptText("").empty());
  // Empty texts count as sharing even when made separately.
  EXPECT_TRUE(KeptText().shares_text_with(KeptText("")));
}

TEST(KeptText, BuildsInPlaceOrGivesUp) {
  // Room for 8 bytes, of which 6 are used: the returned length sets the size, and no terminator is
  // written.
  const std::optional<KeptText> built = KeptText::build(8, [](char* room) -> std::optional<size_t> {
    std::memcpy(room, "<w:b/>", 6);
    return 6;
  });
  ASSERT_TRUE(built);
  EXPECT_EQ(*built, "<w:b/>");
  EXPECT_FALSE(KeptText::build(8, [](char*) -> std::optional<size_t> { return std::nullopt; }));
  // A length of zero is a success with an empty text, unlike nullopt, which yields no text.
  const std::optional<KeptText> none = KeptText::build(8, [](char*) -> std::optional<size_t> { return 0; });
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace tavro::oxml
