// Tests of src/document/scan/main_part_quick_scan.cpp. That the shortcut gives what the
// inventory's exact pass gives is checked in tests/cpp/document/ids/identifier_inventory_test.cpp.
#include "document/scan/main_part_quick_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "document/scan/detail/markup_search_kernels.h"
#include "support/corpus.h"
#include "support/corpus_parts.h"

namespace tavro::document {
namespace main_part_quick_scan_test {

// The scan searches for plain words and does not parse, so it declines whenever a word stands
// where it might matter, even in a comment, CDATA or text. Declining is the cautious answer. The
// section rows turn on order: paragraph properties may come before the first sectPr, but a pPr
// anywhere after it declines, and for a section inside pPr the closing tag already is one.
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
      {"declaration after the body's section", root + "<w:sectPr/><w:p xmlns:x=\"urn:x\"/>" + end, false},
      {"bookmark after the body's section", root + "<w:sectPr/><w:bookmarkStart w:id=\"1\"/>" + end, false},
      {"paragraph properties before a second section", root + "<w:sectPr/><w:sectPr/><w:pPr/>" + end, false},
      {"a name in the root's start tag", "<w:document xmlns:w=\"urn:w\" w:x=\"docPr\"><w:body/></w:document>",
       false},
      {"section named in the root's start tag",
       "<w:document xmlns:w=\"urn:w\" w:x=\"sectPr\"><w:body><w:p><w:pPr/></w:p></w:body></w:document>", false},
      {"no tag", "<?xml version=\"1.0\"?>", false},
      {"broken before the root", "<!-- <w:document/>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(main_part_quick_scan_applies(c.part, names), c.applies) << c.name;
  // Only the names asked for decline it.
  const std::string_view bookmark_only[] = {"bookmarkStart"};
  // The part does contain docPr, which declined it above when that name was asked for.
  EXPECT_TRUE(main_part_quick_scan_applies(root + "<wp:docPr id=\"1\"/>" + end, bookmark_only));
  // More names than it searches at once: not shown.
  const std::string_view six[] = {"a", "b", "c", "d", "e", "f"};
  EXPECT_FALSE(main_part_quick_scan_applies(root + "<w:p/>" + end, six));
}

const std::vector<std::vector<std::string_view>>& name_sets() {
  // Besides ordinary names, the sets hold the words the scan looks for on its own account (xmlns,
  // sectPr, pPr), an empty name, no names at all, and five and six names, since six are declined.
  // The views point to string literals, so the static sets stay valid.
  static const std::vector<std::vector<std::string_view>> sets = {
      {"bookmarkStart", "docPr"}, {}, {"docPr"}, {"xmlns"}, {"sectPr"}, {"pPr"}, {""},
      {"a", "b", "c", "d", "e"},  {"a", "b", "c", "d", "e", "f"},
  };
  return sets;
}

// Parts put together from fragments that each turn one condition: names in tags, values,
// comments and text, sections before and after paragraph properties, declarations in
// the root and after it.
TEST(MainPartQuickScan, SameAsPlainSearch) {
  // The roots include one with a sectPr before the root tag, one without declarations, and an
  // empty one, where w:body itself becomes the first tag.
  const std::string_view roots[] = {
      "<w:document xmlns:w=\"urn:w\">",
      "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\" xmlns:wp=\"urn:wp\">",
      "<w:document xmlns:w=\"urn:w\" w:x=\"sectPr\">",
      "<w:document xmlns:w=\"urn:w\" w:x=\"docPr\">",
      "<!-- xmlns sectPr --><w:document xmlns:w=\"urn:w\">",
      "<w:document>",
      "",
  };
  // The two texts "sect" and "Pr" may land next to each other, and must not be taken for one
  // sectPr.
  const std::string_view fragments[] = {
      "<w:p/>",        "<w:p><w:pPr/></w:p>", "<w:sectPr/>",         "<w:pPr><w:sectPr/></w:pPr>",
      "<!-- pPr -->",  "<w:t>xmlns</w:t>",   "<w:p xmlns:x='u'/>", "<w:bookmarkStart w:id='1'/>",
      "<wp:docPr/>",   "<w:t>sect</w:t>",    "<w:t>Pr</w:t>",      "<w:r w:a='b'/>",
  };
  // A fixed seed gives the same parts on every run, so a failure can be repeated.
  uint32_t seed = 7;
  // A linear congruential generator. The unsigned product wraps by definition, and the upper bits
  // are used, giving 0 to 32767. The first call returns 19564, so the first part gets 19564 % 6 =
  // 4 fragments.
  const auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) & 0x7fff;
  };
  for (const std::string_view root : roots) {
    // Seven roots with 200 parts each, checked against nine name sets, make 12600 comparisons. A
    // count of 0 is possible, so empty bodies are covered too.
    for (size_t round = 0; round < 200; ++round) {
      std::string part(root);
      part += "<w:body>";
      const size_t count = next() % 6;
      for (size_t i = 0; i < count; ++i) part += fragments[next() % std::size(fragments)];
      part += "</w:body></w:document>";
      for (const std::vector<std::string_view>& names : name_sets())
        ASSERT_EQ(main_part_quick_scan_applies(part, names), detail::main_part_quick_scan_applies_by_plain_search(part, names)) << part;
    }
  }
}

// Runs the same comparison over real parts. It uses EXPECT instead of ASSERT, so one mismatch does
// not hide those in later parts.
TEST(MainPartQuickScan, SameAsPlainSearchOverCorpus) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  for (const ::tavro::testing::CorpusPart& part : oxml::testing::corpus_parts())
    for (const std::vector<std::string_view>& names : name_sets())
      EXPECT_EQ(main_part_quick_scan_applies(part.bytes, names), detail::main_part_quick_scan_applies_by_plain_search(part.bytes, names))
          << part.where;
}

}  // namespace main_part_quick_scan_test
}  // namespace tavro::document
