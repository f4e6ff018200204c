// Tests of src/document/toc/toc_entry.cpp.
#include "document/toc/toc_entry.h"

#include <gtest/gtest.h>

namespace tavro::document {
namespace {

// Builds paragraphs and a small style table in memory and checks which paragraphs become table of
// contents entries, and at which level. The two helpers supply inputs that toc_paragraph_level
// reads together: a paragraph carries just a style id, and the table leads from that id to the
// style's name. Heading names, TC entries, page number omission and sorting are checked on plain
// values, without a document.
oxml::CT_P styled(std::optional<std::string> style, std::optional<uint32_t> outline = std::nullopt) {
  oxml::CT_P p;
  oxml::CT_PPr properties;
  properties.style_id = std::move(style);
  // The outline level counts from zero: the cases below expect 0 to give entry level 1 and 3 to
  // give level 4, while 9 gives no entry.
  properties.outline_lvl = outline;
  p.properties = std::move(properties);
  return p;
}

oxml::CT_Styles styles() {
  oxml::CT_Styles s;
  const auto add = [&s](std::string id, std::string name) {
    oxml::CT_Style style;
    style.style_id = std::move(id);
    style.name = std::move(name);
    s.styles.push_back(std::move(style));
  };
  add("Heading1", "heading 1");
  // The id is no heading name here, so level 1 can come only from looking up the style's name.
  add("Titel1", "heading 1");
  add("Plus", "Heading +2");
  add("H10", "Heading 10");
  add("H0", "heading 0");
  add("H4", "heading 4");
  add("Mine", "my style");
  add("MyHeading", "heading 3");
  return s;
}

TEST(TocEntry, HeadingStyleNames) {
  struct Case {
    std::string_view name;
    std::optional<uint8_t> level;
  };
  // The space before the number is optional and may be a tab or U+3000, and case is ignored. One
  // plus sign and leading zeros are accepted; the value must then lie in 1 to 9 with nothing after
  // it.
  const Case cases[] = {{"heading 1", 1},   {"Heading1", 1},       {"HEADING\t9", 9},     {"Heading +2", 2},
                        {"heading 10", {}}, {"heading 0", {}},     {"heading", {}},       {"heading +", {}},
                        {"heading -1", {}}, {"heading 2a", {}},    {"Überschrift 1", {}}, {"heading\u30002", 2},
                        {"heading 02", 2},  {"heading ++2", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(heading_style_level(c.name), c.level);
  }
}

TEST(TocEntry, ParagraphLevels) {
  const oxml::CT_Styles s = styles();
  TocOptions headings;
  headings.heading_levels = TocLevelRange{1, 3};
  TocOptions outline = headings;
  outline.use_outline_levels = true;
  TocOptions custom = headings;
  // The first entry matches by style name; the second matches by id, since the style MyHeading is
  // named "heading 3". That name alone would give level 3, so a result of 5 proves that custom
  // styles are consulted first.
  custom.custom_styles = {{"My Style", 2}, {"MyHeading", 5}};
  struct Case {
    std::string_view what;
    oxml::CT_P paragraph;
    const TocOptions* options;
    std::optional<uint8_t> level;
  };
  const Case cases[] = {
      {"style id", styled("Heading1"), &headings, 1},
      {"style name", styled("Titel1"), &headings, 1},
      {"name with a plus", styled("Plus"), &headings, 2},
      {"level 10", styled("H10"), &headings, {}},
      {"level 0", styled("H0"), &headings, {}},
      {"outside the range", styled("H4"), &headings, {}},
      {"outside the range with its own outline level", styled("H4", 3), &outline, 4},
      {"outline level without \\u", styled(std::nullopt, 0), &headings, {}},
      {"outline level without a style", styled(std::nullopt, 0), &outline, 1},
      {"outline level 9 is body text", styled(std::nullopt, 9), &outline, {}},
      {"custom style by name, any case", styled("Mine"), &custom, 2},
      {"custom style before the heading style", styled("MyHeading"), &custom, 5},
      {"unknown style", styled("Nope"), &headings, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(toc_paragraph_level(c.paragraph, s, *c.options), c.level);
  }
  // A paragraph without properties has neither a style nor an outline level, and must give no
  // level instead of failing.
  EXPECT_EQ(toc_paragraph_level(oxml::CT_P{}, s, outline), std::nullopt);
}

TEST(TocEntry, TcSelectionPageNumbersAndOrder) {
  TocOptions none;
  TocOptions all;
  // An unset tc_identifier takes no TC entries. One that is set but empty takes an entry without
  // an identifier, and one holding "X" takes "x" too, as case is ignored.
  all.tc_identifier = TocEntryIdentifier{};
  TocOptions only_x;
  only_x.tc_identifier = TocEntryIdentifier{"X"};
  const TcFieldResult plain{"a", std::nullopt, 1, false};
  const TcFieldResult x{"b", "x", 1, false};
  EXPECT_FALSE(toc_takes_tc_entry(none, x));
  EXPECT_TRUE(toc_takes_tc_entry(all, plain));
  EXPECT_TRUE(toc_takes_tc_entry(only_x, x));
  EXPECT_FALSE(toc_takes_tc_entry(only_x, plain));

  TocOptions n;
  // Both ends of the range are included, so 2 to 2 omits the number at level 2 alone.
  n.omit_page_numbers = TocLevelRange{2, 2};
  EXPECT_FALSE(toc_omits_page_number(n, 1));
  EXPECT_TRUE(toc_omits_page_number(n, 2));
  EXPECT_FALSE(toc_omits_page_number(none, 2));

  // The last value is the sort key. "tc" and "heading" share key 1 and must keep their given
  // order, so the sort has to be stable.
  std::vector<TocEntry> entries = {{"c", {}, {}, 3}, {"tc", {}, {}, 1}, {"heading", {}, {}, 1}, {"a", {}, {}, 0}};
  sort_toc_entries(entries);
  std::vector<std::string> texts;
  for (const TocEntry& e : entries) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "tc", "heading", "c"}));
}

}  // namespace
}  // namespace tavro::document
