// Tests of src/document/scan/main_part_quick_scan.cpp. That the shortcut gives what the
// inventory's exact pass gives is checked in tests/cpp/document/ids/identifier_inventory_test.cpp.
#include "document/scan/main_part_quick_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/str_cat.h"

namespace tavro::document {
namespace main_part_quick_scan_test {

constexpr size_t kNpos = std::string_view::npos;

TEST(MainPartQuickScan, FindMarkupName) {
  const struct {
    std::string_view text;
    std::string_view needle;
    size_t from;
    size_t expected;
  } cases[] = {
      {"<w:docPr/>", "docPr", 0, 3},
      {"<w:docPr/>", "docPr", 3, 3},
      {"<w:docPr/>", "docPr", 4, kNpos},
      {"dPr docP docPr", "docPr", 0, 9},   // anchor byte met before a match
      {"PPPdocPr", "docPr", 0, 3},        // anchor byte at the very start
      {"docP", "docPr", 0, kNpos},        // cut off at the end
      {"<a xmlns='u'/>", "xmlns", 0, 3},  // no upper-case letter: anchored on the first byte
      {"xmlxmlns", "xmlns", 0, 3},
      {"pPr", "pPr", 0, 0},
      {"pPr", "pPr", 1, kNpos},
      {"abc", "pPr", 7, kNpos},  // starting past the end
      {"", "sectPr", 0, kNpos},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_markup_name(c.text, c.needle, c.from), c.expected) << c.text << " / " << c.needle << " @" << c.from;
}

TEST(MainPartQuickScan, FindFirstMarkupName) {
  const std::string_view names[] = {"bookmarkStart", "docPr", "sectPr", "pPr", "xmlns", "sect"};
  const struct {
    std::string_view text;
    size_t from;
    std::optional<MarkupNameHit> expected;
  } cases[] = {
      {"<w:sectPr/><w:docPr/>", 0, MarkupNameHit{3, 2}},          // one search for the 'P' names
      {"<w:sectPr/><w:docPr/>", 4, MarkupNameHit{14, 1}},         // a match begun before `from` is not one
      {"<w:docPr/><w:bookmarkStart/>", 0, MarkupNameHit{3, 1}},   // a later anchor byte starting earlier...
      {"<w:bookmarkStart/><w:docPr/>", 0, MarkupNameHit{3, 0}},   // ...and the other way round
      {"xmlnssectPr", 0, MarkupNameHit{0, 4}},
      {"<w:sect>", 0, MarkupNameHit{3, 5}},                        // "sect" anchored on its first byte
      {"<w:sectPr>", 0, MarkupNameHit{3, 2}},                      // the same start: the lower index
      {"<w:p/>", 0, std::nullopt},
      {"<w:pPr/>", 9, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<MarkupNameHit> hit = find_first_markup_name(c.text, names, c.from);
    ASSERT_EQ(hit.has_value(), c.expected.has_value()) << c.text << " @" << c.from;
    if (hit) {
      EXPECT_EQ(hit->position, c.expected->position) << c.text << " @" << c.from;
      EXPECT_EQ(hit->index, c.expected->index) << c.text << " @" << c.from;
    }
  }
}

TEST(MainPartQuickScan, WhenItApplies) {
  const std::string root = "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body>";
  const std::string end = "</w:body></w:document>";
  const std::string_view names[] = {"bookmarkStart", "docPr"};
  const struct {
    const char* name;
    std::string part;
    bool applies;
  } cases[] = {
      {"paragraphs and the body's section", root + "<w:p><w:pPr/></w:p><w:sectPr/>" + end, true},
      {"'>' and a name in a value", root + "<w:p w:x=\"a>b\" w:y='pPr'/><w:sectPr/>" + end, true},
      {"no section at all", root + "<w:p/>" + end, true},
      {"bookmark", root + "<w:bookmarkStart w:id=\"1\"/>" + end, false},
      {"drawing id in a comment", root + "<!-- <wp:docPr id=\"1\"/> -->" + end, false},
      {"bookmark in CDATA", root + "<w:p><w:r><w:t><![CDATA[<w:bookmarkStart w:id='1'/>]]></w:t></w:r></w:p>" + end,
       false},
      {"section under paragraph properties", root + "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + end, false},
      {"paragraph properties after the body's section", root + "<w:sectPr/><w:p><w:pPr/></w:p>" + end, false},
      {"pPr in a comment after the section", root + "<w:sectPr/><!-- pPr -->" + end, false},
      {"declaration on an inner tag", root + "<w:p xmlns:x=\"urn:x\"/>" + end, false},
      {"xmlns in text", root + "<w:p><w:r><w:t>xmlns</w:t></w:r></w:p>" + end, false},
      {"xml prefix rebound on the root", "<w:document xmlns:w=\"urn:w\" xmlns:xml=\"urn:x\"><w:body/></w:document>",
       false},
      {"no tag", "<?xml version=\"1.0\"?>", false},
      {"broken before the root", "<!-- <w:document/>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(main_part_quick_scan_applies(c.part, names), c.applies) << c.name;
  // Only the names asked for decline it.
  const std::string_view bookmark_only[] = {"bookmarkStart"};
  EXPECT_TRUE(main_part_quick_scan_applies(root + "<wp:docPr id=\"1\"/>" + end, bookmark_only));
  // More names than it searches at once: not shown.
  const std::string_view six[] = {"a", "b", "c", "d", "e", "f"};
  EXPECT_FALSE(main_part_quick_scan_applies(root + "<w:p/>" + end, six));
}

}  // namespace main_part_quick_scan_test
}  // namespace tavro::document
