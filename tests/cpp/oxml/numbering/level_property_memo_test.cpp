#include "oxml/numbering/detail/level_property_memo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/str_cat.h"
#include "oxml/numbering/numbering.h"
#include "oxml/numbering/numbering_writer.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"
#include "support/read_with_and_without.h"

namespace tavro::oxml {
namespace level_property_memo_test {

constexpr std::string_view kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A numbering part of two abstract lists of one level each, `first` and `second` the
// levels' content, `first_ns` and `second_ns` declarations on the lists' tags.
std::string part(std::string_view first, std::string_view second, std::string_view first_ns = "",
                 std::string_view second_ns = "") {
  return str_cat({"<w:numbering xmlns:w=\"", kWordNs, "\"><w:abstractNum w:abstractNumId=\"0\"", first_ns,
                  "><w:lvl w:ilvl=\"0\">", first, "</w:lvl></w:abstractNum><w:abstractNum w:abstractNumId=\"1\"",
                  second_ns, "><w:lvl w:ilvl=\"0\">", second, "</w:lvl></w:abstractNum></w:numbering>"});
}

CT_Numbering read(const std::string& bytes) {
  auto n = read_numbering_part(bytes);
  EXPECT_TRUE(n.ok()) << n.error().to_string();
  return n.ok() ? *n : CT_Numbering{};
}

std::string write(const CT_Numbering& n) {
  auto w = write_numbering_part(n);
  EXPECT_TRUE(w.ok()) << w.error().to_string();
  return w.ok() ? *w : std::string();
}

const CT_Lvl& level(const CT_Numbering& n, size_t list) { return n.abstract_nums.at(list).levels.at(0); }

// A repeat shares the records read before only when its bytes and scope are the same;
// either way the part reads and writes exactly as without the memo.
TEST(LevelPropertyMemo, RepeatsShareOnlyWhenBytesAndScopeAgree) {
  const std::string ind = "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>";
  const std::string fonts = "<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:hint=\"default\"/></w:rPr>";
  const struct {
    const char* name;
    std::string bytes;
    bool shared;
  } cases[] = {
      {"paragraph properties repeated", part(ind, ind), true},
      {"run properties repeated", part(fonts, fonts), true},
      {"one byte apart", part(ind, "<w:pPr><w:ind w:left=\"721\" w:hanging=\"360\"/></w:pPr>"), false},
      {"spelled otherwise", part(ind, "<w:pPr><w:ind w:left='720' w:hanging=\"360\"/></w:pPr>"), false},
      // A retained child is completed with the bindings in force, which differ.
      {"under other bindings", part("<w:pPr><x:y/></w:pPr>", "<w:pPr><x:y/></w:pPr>", " xmlns:x=\"urn:a\"",
                                    " xmlns:x=\"urn:b\""),
       false},
      {"under the same extra binding", part("<w:pPr><x:y/></w:pPr>", "<w:pPr><x:y/></w:pPr>", " xmlns:x=\"urn:a\"",
                                            " xmlns:x=\"urn:a\""),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_Numbering memo = read(c.bytes);
    std::optional<CT_Numbering> plain;
    {
      detail::LevelPropertyMemoOff off;
      plain = read(c.bytes);
    }
    EXPECT_TRUE(memo == *plain);
    EXPECT_EQ(write(memo), write(*plain));
    const CT_Lvl& a = level(memo, 0);
    const CT_Lvl& b = level(memo, 1);
    const bool shares = (a.p_pr && a.p_pr.shares_value_with(b.p_pr) && a.p_pr_source.shares_value_with(b.p_pr_source)) ||
                        (a.r_pr && a.r_pr.shares_value_with(b.r_pr) && a.r_pr_source.shares_value_with(b.r_pr_source));
    EXPECT_EQ(shares, c.shared);
    EXPECT_FALSE(level(*plain, 0).p_pr && level(*plain, 0).p_pr.shares_value_with(level(*plain, 1).p_pr));
  }
}

// The memo is kept on the thread across parts: a later part's repeat shares what an
// earlier part read, reads as it does without the memo, and a memo filled past its
// bound forgets and goes on serving.
TEST(LevelPropertyMemo, KeptAcrossPartsWithinItsBound) {
  const std::string ind = "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>";
  const CT_Numbering first = read(part(ind, "<w:pPr><w:jc w:val=\"left\"/></w:pPr>"));
  const std::string second_bytes = part("<w:pPr><w:jc w:val=\"right\"/></w:pPr>", ind);
  const CT_Numbering second = read(second_bytes);
  EXPECT_TRUE(level(first, 0).p_pr.shares_value_with(level(second, 1).p_pr));
  std::optional<CT_Numbering> plain;
  {
    detail::LevelPropertyMemoOff off;
    plain = read(second_bytes);
  }
  EXPECT_TRUE(second == *plain);
  EXPECT_EQ(write(second), write(*plain));
  // Distinct levels enough to pass the bound twice over.
  std::string levels;
  for (size_t i = 0; levels.size() < 2 * detail::kMaxLevelMemoBytes; ++i)
    levels += "<w:abstractNum w:abstractNumId=\"" + std::to_string(i + 10) + "\"><w:lvl w:ilvl=\"0\"><w:pPr><w:ind w:left=\"" +
              std::to_string(i) + "\"/></w:pPr></w:lvl></w:abstractNum>";
  const std::string many = str_cat({"<w:numbering xmlns:w=\"", kWordNs, "\">", levels, "</w:numbering>"});
  const CT_Numbering filled = read(many);
  {
    detail::LevelPropertyMemoOff off;
    EXPECT_EQ(write(filled), write(read(many)));
  }
  const CT_Numbering again = read(second_bytes);
  EXPECT_TRUE(again == *plain);
}

// Whole levels met again read as without the memo, whatever stands around or inside
// them: parts read with the memo (twice, so that the second read meets every level
// kept) and without give equal models and bytes, or the same error.
TEST(LevelPropertyMemo, RepeatedLevelsReadAsWithout) {
  const std::string lvl =
      "<w:lvl w:ilvl=\"0\" w:tplc=\"04090001\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/>"
      "<w:lvlText w:val=\"&#61623;\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/>"
      "</w:pPr><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:hint=\"default\"/></w:rPr></w:lvl>";
  const auto list = [](int id, std::string_view levels, std::string_view ns = "") {
    return str_cat({"<w:abstractNum w:abstractNumId=\"", std::to_string(id), "\"", ns, ">", levels, "</w:abstractNum>"});
  };
  const auto numbering = [](std::string_view lists) {
    return str_cat({"<w:numbering xmlns:w=\"", kWordNs, "\">", lists, "</w:numbering>"});
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"repeated", numbering(list(0, lvl) + list(1, lvl + lvl))},
      {"one byte apart", numbering(list(0, lvl) + list(1, std::string(lvl).replace(lvl.find("720"), 3, "721")))},
      {"end tag with blanks", numbering(list(0, lvl.substr(0, lvl.size() - 1) + " >") + list(1, lvl.substr(0, lvl.size() - 1) + " >"))},
      {"under other bindings", numbering(list(0, lvl, " xmlns:x=\"urn:a\"") + list(1, lvl, " xmlns:x=\"urn:b\""))},
      {"with a retained child under other bindings",
       numbering(list(0, "<w:lvl w:ilvl=\"0\"><x:y/></w:lvl>", " xmlns:x=\"urn:a\"") +
                 list(1, "<w:lvl w:ilvl=\"0\"><x:y/></w:lvl>", " xmlns:x=\"urn:b\""))},
      {"deeper", numbering(list(0, lvl) + "<w:x>" + list(1, lvl) + "</w:x>")},
      {"an end tag in a comment", numbering(list(0, "<w:lvl w:ilvl=\"1\"><!-- </w:lvl> --><w:start w:val=\"2\"/></w:lvl>") +
                                            list(1, "<w:lvl w:ilvl=\"1\"><!-- </w:lvl> --><w:start w:val=\"2\"/></w:lvl>"))},
      {"a level inside a level", numbering(list(0, "<w:lvl w:ilvl=\"0\"><w:lvl w:ilvl=\"1\"></w:lvl></w:lvl>") +
                                           list(1, "<w:lvl w:ilvl=\"0\"><w:lvl w:ilvl=\"1\"></w:lvl></w:lvl>"))},
      {"a longer name", numbering(list(0, "<w:lvl w:ilvl=\"0\"><w:lvlX/></w:lvl>") + list(1, "<w:lvl w:ilvl=\"0\"><w:lvlX/></w:lvl>"))},
      {"cut off after a repeat", numbering(list(0, lvl) + list(1, lvl)).substr(0, numbering(list(0, lvl) + list(1, lvl)).size() - 30)},
      {"cut off inside a repeat", numbering(list(0, lvl) + list(1, lvl.substr(0, lvl.size() - 4)))},
      {"a fault after a repeat", numbering(list(0, lvl) + list(1, lvl + "<w:lvl w:ilvl=\"x\"/>"))},
      {"a faulty repeat", numbering(list(0, lvl) + list(1, std::string(lvl).replace(lvl.find("w:tplc"), 6, "w:tplc w:tplc")))},
      {"empty levels", numbering(list(0, "<w:lvl w:ilvl=\"3\"/>") + list(1, "<w:lvl w:ilvl=\"3\"/>"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = read_numbering_part(c.bytes);
    const auto again = read_numbering_part(c.bytes);
    std::optional<Result<CT_Numbering, xml::OxmlError>> plain;
    {
      detail::LevelPropertyMemoOff off;
      plain = read_numbering_part(c.bytes);
    }
    for (const auto* with : {&first, &again}) {
      ASSERT_EQ(with->ok(), plain->ok());
      if (!with->ok()) {
        EXPECT_EQ(with->error().to_string(), plain->error().to_string());
        continue;
      }
      EXPECT_TRUE(**with == **plain);
      EXPECT_EQ(write(**with), write(**plain));
    }
  }
}

// Shared records stay values: an edit of one level's properties leaves the other's.
TEST(LevelPropertyMemo, EditingSharedPropertiesChangesOneLevel) {
  const std::string ind = "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
  CT_Numbering n = read(part(ind, ind));
  ASSERT_TRUE(level(n, 0).p_pr.shares_value_with(level(n, 1).p_pr));
  n.abstract_nums[1].levels[0].p_pr->jc = ST_Jc::Right;
  EXPECT_EQ(level(n, 0).p_pr->jc, ST_Jc::Center);
  EXPECT_EQ(level(n, 1).p_pr->jc, ST_Jc::Right);
}

// No memo outside a part read; nested scopes use the outer memo; a memo switched off
// is not made.
TEST(LevelPropertyMemo, CurrentOnlyInsideAScope) {
  EXPECT_EQ(detail::current_level_property_memo(), nullptr);
  {
    detail::LevelPropertyMemoScope outer;
    detail::LevelPropertyMemo* memo = detail::current_level_property_memo();
    ASSERT_NE(memo, nullptr);
    {
      detail::LevelPropertyMemoScope inner;
      EXPECT_EQ(detail::current_level_property_memo(), memo);
    }
    EXPECT_EQ(detail::current_level_property_memo(), memo);
  }
  EXPECT_EQ(detail::current_level_property_memo(), nullptr);
  detail::LevelPropertyMemoOff off;
  detail::LevelPropertyMemoScope scope;
  EXPECT_EQ(detail::current_level_property_memo(), nullptr);
}

// Every numbering part of the corpus reads to the same model, and writes the same bytes,
// with and without the memo; errors are the same too.
TEST(LevelPropertyMemo, CorpusPartsReadAndWriteAsWithout) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const size_t compared = tavro::testing::expect_reads_alike<detail::LevelPropertyMemoOff>(
      "!word/numbering.xml", read_numbering_part, [](const CT_Numbering& memo, const CT_Numbering& plain) {
        EXPECT_TRUE(memo == plain);
        EXPECT_EQ(write(memo), write(plain));
      });
  EXPECT_GT(compared, 0u);
}

}  // namespace level_property_memo_test
}  // namespace tavro::oxml
