// Tests of src/document/scan/story_identifiers.cpp.
#include "document/scan/story_identifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"

namespace tavro::document {
namespace story_identifiers_test {

constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr std::string_view kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
// Declared on the root that story() writes, so the content passed to it can use wp, a and r
// without declaring them.
const std::string kDecls = str_cat({"xmlns:wp=\"", kWp, "\" xmlns:a=\"", kA, "\" xmlns:r=\"", kR, "\""});

std::string story(std::string_view content) { return str_cat({"<s ", kDecls, ">", content, "</s>"}); }

// An inline drawing with a wp:docPr id and, optionally, a picture.
std::string drawing(std::string_view id, std::string_view embed = {}) {
  // The id goes in as given, without escaping, which lets the tests pass malformed numbers and a
  // broken entity.
  std::string out = str_cat({"<wp:inline><wp:docPr id=\"", id, "\" name=\"P\"/>"});
  // Without an embed id there is no a:blip, and the drawing can't count as a picture.
  if (!embed.empty()) out += str_cat({"<a:graphic><a:blip r:embed=\"", embed, "\"/></a:graphic>"});
  return out + "</wp:inline>";
}

std::string error_of(const DocumentError& e) { return error_text(e); }

// An attribute counts when its prefix resolves to the relationships namespace, whatever its local
// name: id, embed and link all appear below. Declarations in the XML come first, and the inherited
// scope serves only prefixes the XML leaves undeclared.
TEST(StoryRelationshipIds, PrefixesAndInheritedDeclarations) {
  // Keyed by the whole attribute name, "xmlns:r", not by the prefix.
  const NamespaceScope inherited = {{"xmlns:r", std::string(kR)}};
  struct Case {
    const char* what;
    std::string xml;
    NamespaceScope inherited;
    std::vector<std::string> ids;
  };
  // The prefix w is bound nowhere in the first two cases, and the scan still succeeds: an
  // undeclared element prefix is no error here.
  const std::vector<Case> cases = {
      {"r undeclared, inherited", "<w:hdr><w:hyperlink r:id=\"rId3\"/></w:hdr>", inherited, {"rId3"}},
      {"r undeclared, not inherited", "<w:hdr><w:hyperlink r:id=\"rId3\"/></w:hdr>", {}, {}},
      {"another prefix bound in the XML; repeats listed once, at their first use",
       str_cat({"<h xmlns:q=\"", kR, "\"><x q:embed=\"rId2\"/><y q:id=\"rId1\" q:link=\"rId2\"/></h>"}),
       {},
       {"rId2", "rId1"}},
      {"a declared prefix bound elsewhere is not rescued by the inherited one",
       "<h xmlns:r=\"urn:other\"><x r:id=\"rId1\"/></h>", inherited, {}},
      {"unprefixed attributes and declarations never count; values are unescaped",
       str_cat({"<h xmlns:r=\"", kR, "\" id=\"rId9\"><x r:id=\"rId&amp;1\"/></h>"}), {}, {"rId&1"}},
  };
  for (const Case& c : cases) {
    auto ids = collect_story_relationship_ids(c.xml, c.inherited);
    ASSERT_TRUE(ids) << c.what << ": " << error_of(ids.error());
    EXPECT_EQ(*ids, c.ids) << c.what;
  }
  auto broken = collect_story_relationship_ids("<h><x a=\"1\" a=\"2\"/></h>", {});
  ASSERT_FALSE(broken);
  EXPECT_TRUE(error_of(broken.error()).starts_with("invalid story XML: ")) << error_of(broken.error());
  // The inherited r makes this attribute a relationship id, so its value has to be unescaped, and
  // the unknown entity fails there.
  auto bad_value = collect_story_relationship_ids("<h><x r:id=\"&zz;\"/></h>", inherited);
  ASSERT_FALSE(bad_value);
  EXPECT_TRUE(error_of(bad_value.error()).starts_with("invalid story relationship id: ")) << error_of(bad_value.error());
}

TEST(StoryDrawingIds, Values) {
  // "+7" and "7" both read as 7 and merge in the set. The 9 is left out because its id attribute
  // carries a prefix, the 8 because its docPr belongs to another namespace.
  auto ids = collect_story_drawing_ids(story(drawing("+7") + drawing("3") + drawing("7") +
                                             "<wp:docPr wp:id=\"9\"/><x:docPr xmlns:x=\"urn:x\" id=\"8\"/>"));
  ASSERT_TRUE(ids) << error_of(ids.error());
  EXPECT_EQ(*ids, (std::set<uint32_t>{3, 7}));

  // A sign that can't be unsigned, an empty value, a non-digit, and 4294967296, which is one more
  // than a uint32_t can hold.
  for (std::string_view bad : {"-1", "", "x1", "4294967296"}) {
    auto plain = collect_story_drawing_ids(story(drawing(bad)));
    ASSERT_FALSE(plain) << bad;
    EXPECT_EQ(error_of(plain.error()), "invalid drawing id") << bad;
    // A malformed id fails here even though no ids are expected and no pictures are given. The
    // message differs from the one above by the word "story".
    auto occurrences = collect_story_drawing_occurrences(story(drawing(bad)), {}, {});
    ASSERT_FALSE(occurrences) << bad;
    EXPECT_EQ(error_of(occurrences.error()), "invalid story drawing id") << bad;
  }
  // Fails while the value is being unescaped, before it is read as a number, so the message goes
  // on with details.
  auto unescapable = collect_story_drawing_ids(story(drawing("&q;")));
  ASSERT_FALSE(unescapable);
  EXPECT_TRUE(error_of(unescapable.error()).starts_with("invalid drawing id: ")) << error_of(unescapable.error());
}

TEST(StoryDrawingOccurrences, SourceOrderAgainstExpectedIds) {
  const std::string two = story("<w:p>" + drawing("5") + "</w:p><w:p>" + drawing("5") + "</w:p>");
  // The second argument lists the expected ids in source order, one entry for each drawing, so a
  // repeated id is listed twice. The third holds the relationship ids of authored pictures.
  auto both = collect_story_drawing_occurrences(two, {5, 5}, {});
  ASSERT_TRUE(both) << error_of(both.error());
  ASSERT_EQ(both->size(), 2u);
  EXPECT_LT((*both)[0].value_start, (*both)[1].value_start);
  // The offsets enclose the attribute's value alone, without its quotes, and count from the start
  // of the whole story.
  EXPECT_EQ(two.substr((*both)[1].value_start, (*both)[1].value_end - (*both)[1].value_start), "5");
  // The offsets are taken from the result itself, so what this compares is the other two fields:
  // not an authored picture, and id 5.
  EXPECT_EQ((*both)[1], (DrawingIdOccurrence{(*both)[1].value_start, (*both)[1].value_end, false, 5}));

  // One expected 5 accounts for one drawing. The other drawing with that id is passed over without
  // an error.
  auto one = collect_story_drawing_occurrences(two, {5}, {});
  ASSERT_TRUE(one) << error_of(one.error());
  EXPECT_EQ(one->size(), 1u);

  // Both drawings have id 5, so the expected 6 is never met. Expected ids left over at the end are
  // an error, not a shorter result.
  auto changed = collect_story_drawing_occurrences(two, {5, 6}, {});
  ASSERT_FALSE(changed);
  EXPECT_EQ(error_of(changed.error()), "authored drawing occurrences changed during source-order allocation");

  // An authored picture is listed whatever its id; a nested container belongs to the
  // outer one, whose last wp:docPr counts.
  const std::string nested =
      story(str_cat({"<wp:anchor><wp:docPr id=\"1\"/><wp:inline><wp:docPr id=\"2\"/></wp:inline>",
                     "<a:blip r:embed=\"rIdNew\"/></wp:anchor>", drawing("4")}));
  // No ids are expected, so the outer anchor is listed only for its picture, with id 2 from the
  // nested docPr. The drawing with id 4 has no picture and is left out, which makes the size 1.
  auto authored = collect_story_drawing_occurrences(nested, {}, {"rIdNew"});
  ASSERT_TRUE(authored) << error_of(authored.error());
  ASSERT_EQ(authored->size(), 1u);
  EXPECT_EQ((*authored)[0].id, 2u);
  EXPECT_TRUE((*authored)[0].authored_picture);

  // An authored picture must have an id value to point at, so a container without a wp:docPr is an
  // error and is not skipped.
  auto no_identity = collect_story_drawing_occurrences(story("<wp:inline><a:blip r:embed=\"rIdNew\"/></wp:inline>"),
                                                       {}, {"rIdNew"});
  ASSERT_FALSE(no_identity);
  EXPECT_EQ(error_of(no_identity.error()), "authored picture has no wp:docPr identity");
}

}  // namespace story_identifiers_test
}  // namespace tavro::document
