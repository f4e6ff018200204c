// Tests src/oxml/numbering/numbering_level.cpp.
#include "oxml/numbering/numbering_level.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "xml/reader.h"

namespace tavro::oxml {
namespace numbering_level_test {

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Reads a level from `<w:lvl ...>children</w:lvl>`, the root declaring w.
Result<CT_Lvl, xml::OxmlError> read(std::string_view children, std::string* buffer) {
  *buffer = "<w:lvl " + std::string(kW) + " xmlns:x=\"urn:x\">" + std::string(children) + "</w:lvl>";
  // The caller owns the buffer so that the text the reader walks outlives this function.
  xml::Reader reader(*buffer);
  // The root's start tag is consumed here, because read_numbering_level expects a reader that
  // stands just past it, and the tag's declarations must be in the scope before a child name can
  // be resolved.
  auto start = reader.next();
  EXPECT_TRUE(start.ok());
  auto scope = extend_namespace_scope(start->content, {});
  EXPECT_TRUE(scope.ok());
  return read_numbering_level(reader, 0, *scope);
}

CT_Lvl read_ok(std::string_view children) {
  // Static, so that the text stays alive after the return; the next call overwrites it.
  static std::string buffer;
  auto lvl = read(children, &buffer);
  EXPECT_TRUE(lvl.ok()) << lvl.error().to_string();
  return lvl.ok() ? *lvl : CT_Lvl{};
}

TEST(NumberingLevel, PlainChildrenAreTypedWithoutSources) {
  const CT_Lvl l = read_ok(
      "<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/>");
  EXPECT_EQ(l.start, 1u);
  EXPECT_EQ(l.num_fmt, parse_number_format("decimal"));
  EXPECT_EQ(l.lvl_text, "%1.");
  EXPECT_EQ(l.lvl_jc, ST_Jc::Left);
  // A plain empty tag with w:val alone can be rebuilt from the typed value, so no source is stored
  // for it.
  EXPECT_FALSE(l.start_source || l.num_fmt_source || l.lvl_text_source || l.lvl_jc_source);
  EXPECT_TRUE(l.extra_xml.empty());
}

TEST(NumberingLevel, SourcesAreKeptWhenTheValueAloneWouldNotGiveTheChildBack) {
  // x:a has no field of its own, so the whole tag is kept in raw beside the typed 1. The second
  // input has the same value and no extra attribute, but its start and end tag pair is another
  // spelling than the empty tag, and that alone is enough to keep the source.
  CT_Lvl l = read_ok("<w:start w:val=\"1\" x:a=\"b\"/>");
  EXPECT_EQ(l.start, 1u);
  ASSERT_TRUE(l.start_source);
  EXPECT_EQ(l.start_source->raw, "<w:start w:val=\"1\" x:a=\"b\"/>");
  EXPECT_EQ(l.start_source->as_read, 1u);
  l = read_ok("<w:start w:val=\"1\"></w:start>");
  ASSERT_TRUE(l.start_source);
  EXPECT_EQ(l.start_source->raw, "<w:start w:val=\"1\"></w:start>");
}

// Position is the slot of the child's kind, not its place in the input: each child stands alone
// here, yet w:suff goes to 5 and w:lvlJc to 9. Tokens are matched by case, so "True" and "Tab"
// fail. 4294967296 is one past the largest 32-bit unsigned value. w:lvlPicBulletId and w:legacy
// are retained although their values look ordinary.
TEST(NumberingLevel, ValuesOutsideAKindsVocabularyAreRetainedAtItsSlot) {
  struct Case {
    std::string_view children;
    uint64_t position;
  } cases[] = {
      {"<w:start w:val=\"-1\"/>", 0},       {"<w:start w:val=\"\"/>", 0},
      {"<w:start w:val=\"4294967296\"/>", 0}, {"<w:start/>", 0},
      {"<w:isLgl w:val=\"yes\"/>", 4},      {"<w:isLgl w:val=\"True\"/>", 4},
      {"<w:suff w:val=\"Tab\"/>", 5},       {"<w:lvlJc w:val=\"middle\"/>", 9},
      {"<w:lvlPicBulletId w:val=\"0\"/>", 7}, {"<w:legacy w:legacy=\"1\"/>", 8},
      {"<w:lvlText/>", 6},                  {"<w:numFmt/>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    const CT_Lvl l = read_ok(c.children);
    ASSERT_EQ(l.extra_xml.size(), 1u);
    EXPECT_EQ(l.extra_xml[0].position, c.position);
    EXPECT_EQ(l.extra_xml[0].xml, c.children);
    // A retained child must leave its typed field unset, or one child would be held twice.
    EXPECT_FALSE(l.start || l.is_lgl || l.suffix || l.lvl_jc || l.lvl_text || l.num_fmt);
  }
}

TEST(NumberingLevel, AcceptedValues) {
  // A leading plus is accepted, w:isLgl without a value means true, and "justify" is a second name
  // for Both. An empty w:lvlText value is a typed empty string, while the tag without w:val is
  // retained, as tested above. "custom" is no named format but is still typed, as an Other token.
  // A restart of 0 is a value and differs from an unset field.
  EXPECT_EQ(read_ok("<w:start w:val=\"+7\"/>").start, 7u);
  EXPECT_EQ(read_ok("<w:isLgl/>").is_lgl, true);
  EXPECT_EQ(read_ok("<w:isLgl w:val=\"off\"/>").is_lgl, false);
  EXPECT_EQ(read_ok("<w:suff w:val=\"nothing\"/>").suffix, LevelSuffix::Nothing);
  EXPECT_EQ(read_ok("<w:lvlJc w:val=\"justify\"/>").lvl_jc, ST_Jc::Both);
  EXPECT_EQ(read_ok("<w:lvlText w:val=\"\"/>").lvl_text, "");
  EXPECT_EQ(read_ok("<w:numFmt w:val=\"custom\"/>").num_fmt, parse_number_format("custom"));
  EXPECT_EQ(read_ok("<w:lvlRestart w:val=\"0\"/>").lvl_restart, 0u);
}

// Former bug: a w:start or w:lvlRestart written with a start tag and a value that is
// no number failed the whole part; like the empty-element form, it is kept as written.
TEST(NumberingLevel, StartWithContentAndABadNumberIsRetained) {
  for (std::string_view value : {"-1", "", "4294967296"}) {
    SCOPED_TRACE(value);
    const std::string child = "<w:start w:val=\"" + std::string(value) + "\"></w:start>";
    const CT_Lvl l = read_ok(child + "<w:lvlRestart w:val=\"" + std::string(value) + "\"></w:lvlRestart>");
    EXPECT_FALSE(l.start || l.lvl_restart);
    ASSERT_EQ(l.extra_xml.size(), 2u);
    EXPECT_EQ(l.extra_xml[0].position, static_cast<uint64_t>(kLvlStartSlot));
    EXPECT_EQ(l.extra_xml[0].xml, child);
    EXPECT_EQ(l.extra_xml[1].position, static_cast<uint64_t>(kLvlRestartSlot));
  }
}

TEST(NumberingLevel, RepeatsAndPositions) {
  // The first usable value wins and the repeat is retained one slot further on.
  CT_Lvl l = read_ok("<w:start w:val=\"1\"/><w:start w:val=\"5\"/>");
  EXPECT_EQ(l.start, 1u);
  ASSERT_EQ(l.extra_xml.size(), 1u);
  EXPECT_EQ(l.extra_xml[0].position, 1u);  // after the typed w:start

  // A w:start without a value does not claim the field, so the second one is typed and not treated
  // as a repeat.
  l = read_ok("<w:start/><w:start w:val=\"5\"/>");
  EXPECT_EQ(l.start, 5u);

  // Here w:pStyle differs from w:start: the valueless tag does claim its place, with a source
  // whose as_read is empty. The one naming Heading1 is then a repeat and is retained at 4, just
  // past the style's slot.
  l = read_ok("<w:pStyle/><w:pStyle w:val=\"Heading1\"/>");
  EXPECT_FALSE(l.p_style);
  ASSERT_TRUE(l.p_style_source);
  EXPECT_FALSE(l.p_style_source->as_read);
  ASSERT_EQ(l.extra_xml.size(), 1u);
  EXPECT_EQ(l.extra_xml[0].position, 4u);

  // A foreign child after w:lvlText stands at the current position 7.
  l = read_ok("<w:lvlText w:val=\"a\"/><x:y/>");
  ASSERT_EQ(l.extra_xml.size(), 1u);
  EXPECT_EQ(l.extra_xml[0].position, 7u);

  // A typed name under a foreign prefix is not typed.
  l = read_ok("<x:start x:val=\"1\"/>");
  EXPECT_FALSE(l.start);
  ASSERT_EQ(l.extra_xml.size(), 1u);
}

TEST(NumberingLevel, CommentsAndWhiteSpaceLeaveNoTraceAndInputMayNotEndInside) {
  const CT_Lvl a = read_ok("<w:start w:val=\"1\"/>");
  const CT_Lvl b = read_ok("\n  <!-- c --><w:start w:val=\"1\"/>\n");
  EXPECT_EQ(a, b);
  std::string input = "<w:lvl " + std::string(kW) + "><w:start w:val=\"2\"/>";
  xml::Reader reader(input);
  ASSERT_TRUE(reader.next().ok());
  // The scope is written by hand and names w as a prefix of Word's namespace. The w:start before
  // the cut is well formed, but the read must fail as a whole and not return a partial level.
  auto l = read_numbering_level(reader, 3, {"w"});
  ASSERT_FALSE(l.ok());
  EXPECT_EQ(l.error().to_string(), "missing required element: end of w:lvl");
}

TEST(NumberingLevel, PropertyContainersKeepTheirSource) {
  const CT_Lvl plain = read_ok("<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr><w:b/></w:rPr>");
  // Unlike w:start, both containers keep their source even when everything in them is modelled.
  ASSERT_TRUE(plain.p_pr && plain.r_pr && plain.p_pr_source && plain.r_pr_source);
  EXPECT_EQ(plain.p_pr->ind_left, Twips{720});
  EXPECT_EQ(plain.r_pr->bold, true);
  // The unmodelled flag is not part of the level; it comes from reading the raw container again,
  // which is why the source text is passed back in here.
  auto flagged = read_level_paragraph_properties(plain.p_pr_source->raw, {"w"});
  ASSERT_TRUE(flagged.ok());
  EXPECT_FALSE(flagged->unmodelled);

  const CT_Lvl kept = read_ok(
      "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/><w:snapToGrid/></w:pPr>"
      "<w:rPr><w:rFonts w:ascii=\"A\" w:hint=\"default\"/></w:rPr>");
  ASSERT_TRUE(kept.p_pr && kept.p_pr_source && kept.r_pr && kept.r_pr_source);
  // Straight after a read as_read equals the typed properties. w:snapToGrid and w:hint have no
  // typed field, so raw is the one place that still holds them.
  EXPECT_EQ(kept.p_pr_source->as_read, *kept.p_pr);
  EXPECT_EQ(kept.p_pr_source->raw, "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/><w:snapToGrid/></w:pPr>");
  EXPECT_EQ(kept.r_pr->font_ascii, "A");
  auto run = read_level_run_properties(kept.r_pr_source->raw, {"w"});
  ASSERT_TRUE(run.ok());
  EXPECT_TRUE(run->unmodelled);
}

// Former bug: a second w:pPr or w:rPr replaced the first and its content was lost.
TEST(NumberingLevel, RepeatedPropertyContainersAreKept) {
  const CT_Lvl l = read_ok(
      "<w:pPr><w:ind w:left=\"720\"/></w:pPr><w:pPr><w:jc w:val=\"left\"/></w:pPr>"
      "<w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr>");
  ASSERT_TRUE(l.p_pr && l.r_pr);
  EXPECT_EQ(l.p_pr->ind_left, Twips{720});
  EXPECT_FALSE(l.p_pr->jc);
  EXPECT_EQ(l.r_pr->bold, true);
  EXPECT_FALSE(l.r_pr->italic);
  ASSERT_EQ(l.extra_xml.size(), 2u);
  // A repeated container goes to the slot after its own kind: the second w:pPr to that of w:rPr,
  // the second w:rPr to the end.
  EXPECT_EQ(l.extra_xml[0].position, static_cast<uint64_t>(kLvlRPrSlot));
  EXPECT_EQ(l.extra_xml[0].xml, "<w:pPr><w:jc w:val=\"left\"/></w:pPr>");
  EXPECT_EQ(l.extra_xml[1].position, static_cast<uint64_t>(kLvlEndSlot));
}

// A child in the usual forms (<x/>, <x w:val="V"/>) is read as the same child written with
// a tab before its attribute, which goes through the attribute walks: under a scope where
// w is Word's, and under one where Word's prefix is m and w names something else.
TEST(NumberingLevel, UsualEmptyFormsReadAsTheWalkedForm) {
  // P marks where the prefix goes; it is the character at index 1, right after the opening
  // bracket. The attribute keeps its literal w, so under the m root "m:start w:val" carries a
  // value that is not Word's, and a shortcut that went by the letters alone would type it.
  constexpr std::string_view kChildren[] = {
      "<P:start w:val=\"3\"/>", "<P:start w:val=\"x\"/>", "<P:isLgl/>", "<P:isLgl w:val=\"0\"/>",
      "<P:isLgl w:val=\"maybe\"/>", "<P:pStyle w:val=\"A&gt;\"/>", "<P:pStyle w:val=\"B\" />",
      "<P:suff w:val=\"space\"/>", "<P:lvlJc/>", "<P:lvlText w:val=\"%1)\"/>", "<P:other w:val=\"1\"/>"};
  // Sources and retained children are compared by presence and count, because their raw text
  // differs by the tab.
  const auto typed = [](const CT_Lvl& l) {
    return std::tuple(l.start, l.is_lgl, l.p_style, l.suffix, l.lvl_jc, l.lvl_text, l.extra_xml.size(),
                      l.start_source.has_value(), l.is_lgl_source.has_value(), l.p_style_source.has_value(),
                      l.suffix_source.has_value(), l.lvl_jc_source.has_value(), l.lvl_text_source.has_value());
  };
  for (const bool w_is_word : {true, false}) {
    const std::string prefix = w_is_word ? "w" : "m";
    const std::string root = w_is_word ? "<w:lvl " + std::string(kW) + ">"
                                       : "<m:lvl xmlns:m=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                         "xmlns:w=\"urn:x\">";
    for (std::string_view child : kChildren) {
      std::string usual(child);
      usual.replace(1, 1, prefix);
      std::string walked = usual;
      // The first blank is the one after the element name. A tag without a blank gets the tab two
      // characters before its end, ahead of the closing "/>".
      if (const size_t blank = walked.find(' '); blank != std::string::npos) walked[blank] = '\t';
      else walked.insert(walked.size() - 2, "\t");
      CT_Lvl got[2];
      for (int i = 0; i < 2; ++i) {
        const std::string text = root + (i == 0 ? usual : walked) + "</" + prefix + ":lvl>";
        xml::Reader reader(text);
        auto start = reader.next();
        ASSERT_TRUE(start.ok());
        auto scope = extend_namespace_scope(start->content, {});
        ASSERT_TRUE(scope.ok());
        auto lvl = read_numbering_level(reader, 0, *scope);
        ASSERT_TRUE(lvl.ok()) << text;
        // The levels outlive text and reader, which are local to this pass, so the fields compared
        // below must not point into them.
        got[i] = std::move(*lvl);
      }
      EXPECT_EQ(typed(got[0]), typed(got[1])) << usual << (w_is_word ? "" : " (w not Word's)");
    }
  }
}

TEST(NumberingLevel, OnOffTokens) {
  // The result has three states: 1 is on, 0 is off and 2 means that the text is no on/off token,
  // which lets callers retain the value. Neither case nor a leading blank is forgiven.
  for (std::string_view t : {"1", "on", "true"}) EXPECT_EQ(parse_numbering_on_off(t), 1) << t;
  for (std::string_view t : {"0", "off", "false"}) EXPECT_EQ(parse_numbering_on_off(t), 0) << t;
  for (std::string_view t : {"", "On", "yes", " 1"}) EXPECT_EQ(parse_numbering_on_off(t), 2) << t;
  // Both prefixes resolve to Word's namespace, so the tag gives one attribute twice with opposite
  // values, and the answer is 2 and not the first or last of them. The declaration of v stands
  // after its use, so a tag's declarations have to be gathered before its names are resolved.
  auto two = read_on_off_element("w:isLgl w:val=\"1\" v:val=\"0\" xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"", {"w"});
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(*two, 2);
}

}  // namespace numbering_level_test
}  // namespace tavro::oxml
