// Tests of src/oxml/common/detail/tag_attribute_memo.cpp: a tag's scope and kept
// attributes read through the memo (the scope's reading first, then the attributes',
// as the body reader does) equal what the two readings give when each tokenises the
// tag itself, errors included.
#include "oxml/common/detail/tag_attribute_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "oxml/body/document_part.h"
#include "oxml/common/main_parts_read_alike.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "support/corpus.h"
#include "support/tag_reading_dump.h"

namespace tavro::oxml {
namespace tag_attribute_memo_test {

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

using tavro::testing::dump_tag_reading;

// Each reading tokenising the tag itself.
std::string exact(std::string_view tag, const WordPrefixScope& parent, const std::vector<NamespaceBinding>& inherited) {
  detail::TagAttributeMemo::Off off;
  return dump_tag_reading(tag, parent, inherited);
}

struct Case {
  std::string name;
  std::string tag;
};

std::vector<Case> cases() {
  const std::string w = str_cat({"xmlns:w=\"", kMain, "\""});
  std::string many = "w:p";
  for (int i = 0; i < 20; ++i) many += str_cat({" w:a", std::to_string(i), "=\"", std::to_string(i), "\""});
  return {
      {"plain", "w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\" w:rsidR=\"00A1\" w:rsidRDefault=\"00B2\""},
      {"no attributes", "w:tc"},
      {"declares w", str_cat({"w:p ", w, " w:rsidR=\"00A1\""})},
      {"declares r", "w:r xmlns:r=\"urn:rels\" r:id=\"rId1\" w:rsidR=\"1\""},
      {"rebinds w", "w:p xmlns:w=\"urn:other\" w:rsidR=\"00A1\""},
      {"binds w late", str_cat({"w:p x:a=\"1\" xmlns:x=\"", kMain, "\""})},
      {"default namespace", str_cat({"p xmlns=\"", kMain, "\" rsidR=\"1\""})},
      {"repeated attribute", "w:p w:rsidR=\"1\" w:rsidR=\"2\""},
      {"repeated declaration", "w:p xmlns:x=\"urn:x\" xmlns:x=\"urn:x\""},
      {"malformed after a declaration", "w:p xmlns:x=\"urn:x\" x:a=1"},
      {"unclosed value", "w:p w:rsidR=\"1"},
      {"no space between", "w:p w:a=\"1\"w:b=\"2\""},
      {"reference in a value", "w:p w:a=\"a&amp;b&#x41;\" w14:b='&lt;'"},
      {"reference in a declaration", "w:p xmlns:x=\"urn:&amp;x\" x:a=\"1\""},
      {"bad reference in a value", "w:p w:a=\"&bogus;\" w:b=\"1\""},
      {"bad reference before a malformed one", "w:p w:a=\"&bogus;\" w:b=1"},
      {"bad reference in a declaration", "w:p xmlns:x=\"&bogus;\" w:b=1"},
      {"tab and line break in a value", "w:p w:a=\"a\tb\nc\""},
      {"non-UTF-8 in a name", "w:p x\xff:a=\"1\" w:b=\"2\""},
      {"non-UTF-8 in a declared prefix", "w:p xmlns:\xff=\"urn:x\""},
      {"non-UTF-8 in a value", "w:p w:a=\"\xff\""},
      {"forbidden character", "w:p w:a=\"&#1;\""},
      {"more attributes than the memo holds", many},
      {"longer than the memo holds", str_cat({"w:p w:a=\"", std::string(2000, 'v'), "\""})},
  };
}

TEST(TagAttributeMemo, ReadingsThroughTheMemoEqualTheExactOnes) {
  const std::vector<std::vector<std::string>> parents = {{"w"}, {make_binding_record("w", kMain), "w"}, {}};
  const std::vector<NamespaceBinding> inherited = {{"w14", "urn:w14"}, {"x", "urn:x-root"}};
  for (const Case& c : cases()) {
    for (const std::vector<std::string>& entries : parents) {
      const WordPrefixScope parent(entries);
      SCOPED_TRACE(c.name + " under " + std::to_string(entries.size()) + " entries");
      const std::string expected = exact(c.tag, parent, inherited);
      detail::TagAttributeMemo::for_thread().forget();
      EXPECT_EQ(dump_tag_reading(c.tag, parent, inherited), expected);
      // Read again from the memo (as a run is, from its captured copy elsewhere).
      const std::string copy = c.tag;
      EXPECT_EQ(dump_tag_reading(copy, parent, inherited), expected);
      EXPECT_EQ(dump_tag_reading(c.tag, parent, {}), exact(c.tag, parent, {}));
    }
  }
}

TEST(TagAttributeMemo, AnotherTagOfTheSameLengthIsNotTakenForIt) {
  const WordPrefixScope parent{"w"};
  const std::string held = "w:p w:a=\"1\" w:b=\"22\"";
  const std::string other = "w:p w:a=\"11\" w:b=\"2\"";
  ASSERT_EQ(held.size(), other.size());
  ASSERT_TRUE(extend_namespace_scope(held, parent));
  const detail::TagAttributeMemo& memo = detail::TagAttributeMemo::for_thread();
  ASSERT_NE(memo.find(held), nullptr);
  EXPECT_EQ(memo.find(other), nullptr);
  {
    detail::TagAttributeMemo::Off off;
    EXPECT_EQ(memo.find(held), nullptr);
  }
  EXPECT_NE(memo.find(held), nullptr);
  const std::string expected = exact(other, parent, {});
  ASSERT_TRUE(extend_namespace_scope(held, parent));
  EXPECT_EQ(collect_start_tag_attribute_list(other, parent, {})->to_vector(),
            (std::vector<ExtraAttribute>{{"w:a", "11", true}, {"w:b", "2", true}}));
  EXPECT_EQ(dump_tag_reading(other, parent, {}), expected);
  // A tag that fails to read leaves nothing of itself.
  EXPECT_FALSE(extend_namespace_scope("w:p w:a=\"1\" w:a=\"2\"", parent));
  EXPECT_EQ(memo.find("w:p w:a=\"1\" w:a=\"2\""), nullptr);
}

// A tag read after another of its name that differs from it only inside values reads
// as the exact walk reads it, whether the memo takes the held tag's reading for it
// (`alike`) or not.
TEST(TagAttributeMemo, ATagShapedLikeTheHeldOneReadsAsItself) {
  struct Pair {
    std::string name;
    std::string held;
    std::string now;
    bool alike;
  };
  const std::string ids = "w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\" w:rsidR=\"00A1B2C3\"";
  const std::string long_value(40, 'a');
  const std::vector<Pair> pairs = {
      {"other ids", ids, "w:p w14:paraId=\"5E6F7A8B\" w14:textId=\"12345678\" w:rsidR=\"00D4E5F6\"", true},
      {"a quote of the other kind", "w:p w:a=\"abcd\" w:b='x'", "w:p w:a=\"it's\" w:b='\"'", true},
      {"a reference", "w:p w:a=\"abcdefghijkl\" w:b=\"1\"", "w:p w:a=\"a&amp;b&lt;c\" w:b=\"2\"", true},
      {"a bad reference", "w:p w:a=\"abcdefghij\" w:b=\"1\"", "w:p w:a=\"&bogus;xyz\" w:b=\"2\"", true},
      {"non-ASCII bytes", "w:p w:a=\"abcd\"", "w:p w:a=\"\xc3\xa9\xc3\xa9\"", true},
      {"bytes that are not UTF-8", "w:p w:a=\"ab\"", "w:p w:a=\"\xff\xfe\"", true},
      {"a control byte", "w:p w:a=\"abcde\"", "w:p w:a=\"a\tb\nc\"", true},
      {"a value past sixteen bytes", str_cat({"w:p w:a=\"", long_value, "\" w:b=\"1\""}),
       str_cat({"w:p w:a=\"", std::string(39, 'b'), "\"\" w:b=\"1\""}), false},
      {"its own quote in a value", "w:p w:a=\"ab\" w:b=\"cd\"", "w:p w:a=\"a\"\" w:b=\"cd\"", false},
      {"its own quote ending a value sooner", "w:p w:a=\"abcdefg\"", "w:p w:a=\"ab\" c=\"\"", false},
      {"values of other lengths", "w:p w:a=\"1\" w:b=\"22\"", "w:p w:a=\"11\" w:b=\"2\"", false},
      {"another name of the same length", "w:p w:a=\"1\"", "w:p w:b=\"1\"", false},
      {"a declaration in place of an attribute", "w:p xmlnt=\"1\"", "w:p xmlns=\"1\"", false},
      {"exactly sixteen bytes", "w:p w:abc=\"1234\"", "w:p w:abc=\"5678\"", true},
  };
  const WordPrefixScope parent{"w"};
  const std::vector<NamespaceBinding> inherited = {{"w14", "urn:w14"}};
  detail::TagAttributeMemo& memo = detail::TagAttributeMemo::for_thread();
  for (const Pair& c : pairs) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.held.size(), c.now.size());
    const std::string expected = exact(c.now, parent, inherited);
    memo.forget();
    ASSERT_TRUE(extend_namespace_scope(c.held, parent));
    EXPECT_EQ(memo.take_same_shape(c.now) != nullptr, c.alike);
    memo.forget();
    ASSERT_TRUE(extend_namespace_scope(c.held, parent));
    EXPECT_EQ(dump_tag_reading(c.now, parent, inherited), expected);
    {
      detail::TagAttributeMemo::Off off;
      EXPECT_EQ(memo.take_same_shape(c.now), nullptr);
    }
  }
  // A tag of another length does not put out a paragraph's: its slot is another.
  memo.forget();
  ASSERT_TRUE(extend_namespace_scope(ids, parent));
  ASSERT_TRUE(extend_namespace_scope("w:t xml:space=\"preserve\"", parent));
  EXPECT_NE(memo.find(ids), nullptr);
}

// Every main part of the corpus reads to the same model, or fails the same way, with
// and without the memo.
TEST(TagAttributeMemo, CorpusMainPartsReadAsWithout) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  tavro::testing::expect_main_parts_read_alike<detail::TagAttributeMemo::Off>();
}

}  // namespace tag_attribute_memo_test
}  // namespace tavro::oxml
