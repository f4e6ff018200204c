/*
 * Checks the building blocks of relationship id rewriting one at a time: locating an attribute
 * value in a raw tag, replacing ids in story XML, allocating new ids, sorting out which
 * relationships need one, and listing the story parts. Most tests run a table of cases through one
 * function. The allocators and pickers keep their progress in arguments they change, namely the
 * taken set, the counter or the iterator, so the outcome of a call depends on the calls before it.
 */
#include "document/save/story_relationship_rewrite.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/ids/relationship_types.h"
#include "document/word_package_fixture.h"
#include "oxml/body/document_part.h"

namespace tavro::document {
namespace story_relationship_rewrite_test {

using testing::add_main_relationship;
using testing::add_part;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::relationship;

constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Binds `r` on the story's own root, so these cases need no inherited scope.
std::string declared_r(std::string_view content) {
  return std::string("<w:hdr xmlns:w=\"") + std::string(testing::kW) + "\" xmlns:r=\"" + std::string(kR) + "\">" +
         std::string(content) + "</w:hdr>";
}

// A span is a half-open pair of offsets into the tag that leaves out the quotes. The text is raw:
// `rId&#49;` comes back undecoded. The whole qualified name has to match, so `id` does not find
// `r:id`, and a value without quotes gives no span.
TEST(StoryRelationshipRewrite, FindsAttributeValueSpans) {
  struct Case {
    std::string tag;
    std::string name;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"<w:hyperlink r:id=\"rId3\" w:history=\"1\">", "r:id", "rId3"},
      {"<w:hyperlink w:history='1' r:id='rId4'/>", "r:id", "rId4"},
      {"<w:hyperlink\n\tr:id = \"rId5\">", "r:id", "rId5"},
      {"<w:hyperlink r:id=\"rId3\">", "id", std::nullopt},
      {"<w:hyperlink r:id=\"rId&#49;\">", "r:id", "rId&#49;"},
      {"<w:hyperlink r:id=\"rId6", "r:id", "rId6"},  // unterminated: to the end
      {"<w:hyperlink>", "r:id", std::nullopt},
      {"<w:hyperlink r:id=rId7>", "r:id", std::nullopt},
      {"<w:hyperlink r:id>", "r:id", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto span = find_attribute_value_span(c.tag, c.name);
    ASSERT_EQ(span.has_value(), c.value.has_value()) << c.tag;
    if (span) {
      EXPECT_EQ(c.tag.substr(span->begin, span->end - span->begin), *c.value) << c.tag;
    }
  }
}

TEST(StoryRelationshipRewrite, RewritesRelationshipAttributesInScope) {
  // Stands for declarations made outside the story text; the key is the full attribute name
  // `xmlns:r`, not the bare prefix.
  const NamespaceScope inherited_r = {{"xmlns:r", std::string(kR)}};
  struct Case {
    std::string name;
    std::string xml;
    NamespaceScope inherited;
    std::string expected;
  };
  // rId1 and rId2 trade places, so each value may be mapped only once; a second pass would turn
  // rId1 into rId2 and back again.
  const RelationshipIdMap map = {{"rId1", "rId2"}, {"rId2", "rId1"}, {"rId3", "rId30"}};
  const Case cases[] = {
      {"exchange and every local name", declared_r("<w:p r:id=\"rId1\"/><a:blip r:embed='rId2' r:link=\"rId3\"/>"), {},
       declared_r("<w:p r:id=\"rId2\"/><a:blip r:embed='rId1' r:link=\"rId30\"/>")},
      {"other local names stay", declared_r("<v:x r:pict=\"rId1\" id=\"rId1\"/>"), {},
       declared_r("<v:x r:pict=\"rId1\" id=\"rId1\"/>")},
      {"a character reference is replaced whole", declared_r("<w:p r:id=\"rId&#49;\"/>"), {},
       declared_r("<w:p r:id=\"rId2\"/>")},
      {"an undeclared prefix bound by the inherited scope", "<w:hdr><w:p r:id=\"rId1\"/></w:hdr>", inherited_r,
       "<w:hdr><w:p r:id=\"rId2\"/></w:hdr>"},
      {"an undeclared prefix without an inherited binding", "<w:hdr><w:p r:id=\"rId1\"/></w:hdr>", {},
       "<w:hdr><w:p r:id=\"rId1\"/></w:hdr>"},
      {"another prefix bound to the namespace", "<h xmlns:rel=\"" + std::string(kR) + "\"><p rel:id=\"rId3\"/></h>", {},
       "<h xmlns:rel=\"" + std::string(kR) + "\"><p rel:id=\"rId30\"/></h>"},
      // Former bugs: a foreign namespace reusing the prefix was rewritten.
      {"the story's own binding wins over the inherited one",
       "<h xmlns:r=\"urn:other\"><p r:id=\"rId1\"/></h>", inherited_r,
       "<h xmlns:r=\"urn:other\"><p r:id=\"rId1\"/></h>"},
      {"an inner rebinding wins over the outer one",
       declared_r("<w:p r:id=\"rId1\"><x xmlns:r=\"urn:other\" r:id=\"rId1\"/></w:p>"), {},
       declared_r("<w:p r:id=\"rId2\"><x xmlns:r=\"urn:other\" r:id=\"rId1\"/></w:p>")},
      // Former bug: the value was looked for again in the raw tag by a scan that ends an
      // element name at '/', which the reader does not, and the save failed.
      {"an element name the reader reads with a slash", declared_r("<w:x/y r:id=\"rId1\"/>"), {},
       declared_r("<w:x/y r:id=\"rId2\"/>")},
  };
  for (const Case& c : cases) {
    auto out = rewrite_story_relationship_attributes(c.xml, map, c.inherited);
    ASSERT_TRUE(out) << c.name << ": " << error_text(out.error());
    EXPECT_EQ(*out, c.expected) << c.name;
  }

  // With an empty map the text is returned without being parsed, which is why malformed XML
  // succeeds here.
  auto untouched = rewrite_story_relationship_attributes("<not xml", {}, {});
  ASSERT_TRUE(untouched);
  EXPECT_EQ(*untouched, "<not xml");
}

TEST(StoryRelationshipRewrite, RewriteErrors) {
  // The map must not be empty, or the text would be returned unparsed and neither error could
  // arise.
  const RelationshipIdMap map = {{"rId1", "rId2"}};
  struct Case {
    std::string xml;
    std::string message_start;
  };
  // The first case fails on its mismatched tags, the second on an unknown entity in an attribute
  // value, although `x` is no relationship attribute. Only the start of each message is compared.
  const Case cases[] = {
      {"<a><b></a>", "invalid story XML: "},
      {"<a x=\"&zz;\"/>", "invalid story relationship id: "},
  };
  for (const Case& c : cases) {
    auto out = rewrite_story_relationship_attributes(c.xml, map, {});
    ASSERT_FALSE(out) << c.xml;
    EXPECT_TRUE(error_text(out.error()).starts_with(c.message_start)) << error_text(out.error());
  }
}

TEST(StoryRelationshipRewrite, AllocatesRelationshipIds) {
  // Counting from 5 skips the taken rId5 and rId6 and yields rId7. The id joins the set, and the
  // counter moves on to 8, the next number to try.
  NameSet taken = {"rId5", "rId6"};
  uint32_t counter = 5;
  auto id = allocate_relationship_id(taken, counter);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, "rId7");
  EXPECT_EQ(counter, 8u);
  EXPECT_EQ(taken.count("rId7"), 1u);

  constexpr uint32_t kLast = std::numeric_limits<uint32_t>::max();
  // The last 32-bit number can still be handed out, but the counter cannot step past it and stays
  // there. The next call finds that id taken and reports exhaustion instead of wrapping round to
  // 0.
  counter = kLast;
  auto last = allocate_relationship_id(taken, counter);
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, "rId4294967295");
  EXPECT_EQ(counter, kLast);
  auto none = allocate_relationship_id(taken, counter);
  ASSERT_FALSE(none);
  EXPECT_EQ(error_text(none.error()), "relationship id range is exhausted");

  struct Case {
    NameSet reserved;
    std::optional<uint32_t> counter;
  };
  // The counter starts one above the highest `rId` followed by digits only, so gaps are not
  // filled: rId9 gives 10 although 3 to 8 are free. Names such as `rId` and `rId+3` do not count.
  // Above the largest 32-bit number there is no start value.
  const Case cases[] = {
      {{}, 0u},
      {{"tavroTheme", "rId"}, 0u},
      {{"rId1", "rId2", "rId9", "rId+3"}, 10u},
      {{"rId4294967295"}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto first = first_new_relationship_id_counter(c.reserved);
    ASSERT_EQ(first.ok(), c.counter.has_value());
    if (first) {
      EXPECT_EQ(*first, *c.counter);
    }
  }
}

// The new id is one above the highest in the set, or the second argument when the set is empty; 3
// and 9 give 10, not a number from the gap. The last argument only names the kind of id in the
// error message.
TEST(StoryRelationshipRewrite, AllocatesPendingIds) {
  IdSetU32 empty;
  auto first = allocate_pending_id(empty, 1, "drawing");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, 1u);
  IdSetU32 some = {3, 9};
  auto next = allocate_pending_id(some, 1, "drawing");
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, 10u);
  EXPECT_EQ(some.count(10), 1u);
  IdSetU32 full = {std::numeric_limits<uint32_t>::max()};
  auto none = allocate_pending_id(full, 1, "drawing");
  ASSERT_FALSE(none);
  EXPECT_EQ(error_text(none.error()), "drawing id range is exhausted");
  // One above the highest member would be 1, which lies below the 5 passed in; the call reports
  // exhaustion and does not raise the id to 5.
  IdSetU32 low = {0};
  auto below = allocate_pending_id(low, 5, "bookmark");
  ASSERT_FALSE(below);
  EXPECT_EQ(error_text(below.error()), "bookmark id range is exhausted");
}

TEST(StoryRelationshipRewrite, PicksRelationshipsByCategory) {
  // Each entry stands for a reason to be picked or passed over, and the order differs from the
  // sorted results, so the sorting is tested as well.
  const std::vector<opc::Relationship> list = {
      relationship("rId1", kStylesRelationshipType, "styles.xml"),  // as read
      relationship("tavroDeferredNumbering", kNumberingRelationshipType, "numbering.xml"),
      relationship("tavroDeferredStyles", kStylesRelationshipType, "styles1.xml"),
      relationship("tavroDeferredSettings", kSettingsRelationshipType, "settings.xml", "External"),
      relationship("rIdX", kHeaderRelationshipType, "header1.xml"),
      relationship("rIdY", kImageRelationshipType, "http://x/a.png", "External"),
      relationship("rIdZ", kImageRelationshipType, "Media/B.png"),
      relationship("rIdR", kImageRelationshipType, "media/r.png"),
  };
  const NameSet as_read = {"rId1"};
  const NameSet modelled = {"rId1", "tavroDeferredNumbering", "tavroDeferredStyles", "tavroDeferredSettings"};

  std::vector<ModelledPartRelationship> bundle;
  // The loop has no step of its own: each call moves `it` past the relationship it returns, and an
  // empty result ends the loop. rId1 is skipped because it was read, the settings relationship
  // because it is external.
  for (auto it = list.cbegin(); auto r = next_modelled_part_relationship(it, list.cend(), as_read, modelled);)
    bundle.push_back(*r);
  // Styles and settings sort ahead of other modelled parts, so the styles entry comes first
  // although numbering precedes it both in the list and by name.
  std::sort(bundle.begin(), bundle.end());
  ASSERT_EQ(bundle.size(), 2u);
  EXPECT_EQ(bundle[0].id, "tavroDeferredStyles");
  EXPECT_TRUE(bundle[0].styles_or_settings);
  EXPECT_EQ(bundle[1].id, "tavroDeferredNumbering");
  EXPECT_FALSE(bundle[1].styles_or_settings);

  std::vector<UnreferencedRelationship> rest;
  // Passed over here are rId1 as read, the modelled ids, rIdX and rIdR, each named in one of the
  // sets. That leaves the two images rIdY and rIdZ.
  for (auto it = list.cbegin(); auto r = next_unreferenced_relationship(it, list.cend(), as_read, {"rIdX"}, modelled,
                                                                        {"rIdR"}, "/word/document.xml");)
    rest.push_back(*r);
  std::sort(rest.begin(), rest.end());
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].id, "rIdZ");
  // An internal target is resolved against the source part and lower-cased, so `Media/B.png`
  // becomes `/word/media/b.png`; the external target below stays as written.
  EXPECT_EQ(rest[0].key, "/word/media/b.png");
  EXPECT_EQ(rest[0].target_mode, "");
  EXPECT_EQ(rest[1].id, "rIdY");
  EXPECT_TRUE(rest[1].external);
  EXPECT_EQ(rest[1].key, "http://x/a.png");
}

// Headers and footers come first, in the order the sections refer to them, so header1 precedes
// footer1 although its relationship is listed later. The part named by two references appears
// once, and rId9, which has no relationship, is dropped. The notes parts follow in relationship
// order, without the external comments target and the one whose part does not exist.
TEST(StoryRelationshipRewrite, ListsStoryParts) {
  opc::Package package = minimal_word_package(main_part_xml(
      "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/></w:sectPr></w:pPr></w:p>"
      "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId2\"/><w:footerReference w:type=\"default\" "
      "r:id=\"rId1\"/><w:headerReference w:type=\"even\" r:id=\"rId9\"/></w:sectPr>"));
  add_main_relationship(package, relationship("rId1", kFooterRelationshipType, "footer1.xml"));
  add_main_relationship(package, relationship("rId2", kHeaderRelationshipType, "header1.xml"));
  add_main_relationship(package, relationship("rId3", kEndnotesRelationshipType, "endnotes.xml"));
  add_main_relationship(package, relationship("rId4", kFootnotesRelationshipType, "footnotes.xml"));
  add_main_relationship(package, relationship("rId5", kCommentsRelationshipType, "comments.xml", "External"));
  add_main_relationship(package, relationship("rId6", kCommentsRelationshipType, "missing.xml"));
  add_part(package, "/word/endnotes.xml", "<x/>");
  add_part(package, "/word/footnotes.xml", "<x/>");
  WordDocument doc;
  // The body has to be read before `package` is moved into the document, since its XML comes from
  // there.
  auto body = oxml::read_document_part(*opc::part_data(package, "/word/document.xml"));
  ASSERT_TRUE(body);
  doc.body = std::move(*body);
  doc.package = std::move(package);
  doc.main_part_name = "/word/document.xml";
  EXPECT_EQ(collect_story_part_names(doc), (std::vector<std::string>{"/word/header1.xml", "/word/footer1.xml",
                                                                     "/word/endnotes.xml", "/word/footnotes.xml"}));
}

}  // namespace story_relationship_rewrite_test
}  // namespace tavro::document
