/*
 * Exercises the helpers that follow relationships to parts and read attributes from embedded XML:
 * target resolution, the id uniqueness check, part lookup and attribute search. Results are mostly
 * flattened to one string by outcome() or attribute_outcome(), so a table row can expect a value
 * or a full error text in the same column. Exact wording, including part names and byte positions,
 * is therefore under test, and a changed message must be changed here too.
 */
#include "document/integrity/embedded_inventory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "xml/reader.h"

namespace tavro::document {
namespace embedded_inventory_test {

// The type is the same dummy for every relationship, as these tests judge ids, targets and modes.
// Leaving out mode gives nullopt, which is not the same as an empty mode.
opc::Relationship rel(std::string id, std::string target, std::optional<std::string> mode = std::nullopt) {
  return opc::Relationship{std::move(id), "urn:t", std::move(target), std::move(mode)};
}

// The message of a failure, or "ok:" and the value.
std::string outcome(const Result<std::string, EmbeddedError>& r) {
  return r ? "ok:" + r.value() : error_text(r.error());
}

// Relative targets start from the directory of the source part: media/image1.png from
// /word/document.xml gives /word/media/image1.png. The source "/" stands for the package itself.
// One ".." from /word/ reaches the root and is accepted; a second one is an error, and is not
// dropped as generic URI resolution would do.
TEST(ResolveInternalTarget, Table) {
  const struct {
    const char* source;
    const char* target;
    // With nullopt the target is internal. An empty string is a mode that differs from "Internal",
    // so it makes the relationship external.
    std::optional<std::string> mode;
    const char* expected;
  } cases[] = {
      {"/word/document.xml", "media/image1.png", std::nullopt, "ok:/word/media/image1.png"},
      {"/word/document.xml", "../customXml/item1.xml", std::nullopt, "ok:/customXml/item1.xml"},
      {"/word/document.xml", "/word/styles.xml", std::nullopt, "ok:/word/styles.xml"},
      {"/word/document.xml", "/word/../x.xml", std::nullopt, "ok:/x.xml"},
      {"/word/document.xml", "../x.xml", std::nullopt, "ok:/x.xml"},
      {"/word/document.xml", "a/../../x.xml", std::nullopt, "ok:/x.xml"},
      {"/word/document.xml", "a%20b.xml", std::nullopt, "ok:/word/a%20b.xml"},  // stays encoded
      {"/word/document.xml", "styles.xml", std::string("Internal"), "ok:/word/styles.xml"},
      {"/", "word/document.xml", std::nullopt, "ok:/word/document.xml"},
      {"/", "/word/document.xml", std::nullopt, "ok:/word/document.xml"},
      {"/a/b/c.xml", "../../x.xml", std::nullopt, "ok:/x.xml"},
      // Climbing above the package root.
      {"/", "../x.xml", std::nullopt,
       "resolve embedded content failed: /: relationship rId1 has an unsafe internal target ../x.xml"},
      {"/word/document.xml", "../../x.xml", std::nullopt,
       "resolve embedded content failed: /word/document.xml: relationship rId1 has an unsafe internal "
       "target ../../x.xml"},
      {"/word/document.xml", "/../x.xml", std::nullopt,
       "resolve embedded content failed: /word/document.xml: relationship rId1 has an unsafe internal "
       "target /../x.xml"},
      {"/word/document.xml", "a/../../../x.xml", std::nullopt,
       "resolve embedded content failed: /word/document.xml: relationship rId1 has an unsafe internal "
       "target a/../../../x.xml"},
      // Unsafe URIs.
      {"/word/document.xml", "a.xml#x", std::nullopt,
       "resolve embedded content failed: /word/document.xml: relationship rId1 has an unsafe internal "
       "target a.xml#x"},
      {"/word/document.xml", "", std::nullopt,
       "resolve embedded content failed: /word/document.xml: relationship rId1 has an unsafe internal "
       "target "},
      {"/word/document.xml", "a%2Fb.xml", std::nullopt,
       "resolve embedded content failed: /word/document.xml: relationship rId1 has an unsafe internal "
       "target a%2Fb.xml"},
      // Target modes other than exactly "Internal" are external, even with a safe target.
      {"/word/document.xml", "styles.xml", std::string("External"),
       "resolve embedded content failed: /word/document.xml: relationship rId1 is external"},
      {"/word/document.xml", "styles.xml", std::string("internal"),
       "resolve embedded content failed: /word/document.xml: relationship rId1 is external"},
      {"/word/document.xml", "http://x/#a", std::string(""),
       "resolve embedded content failed: /word/document.xml: relationship rId1 is external"},
  };
  // The id is rId1 in every row because the expected errors quote it.
  for (const auto& c : cases)
    EXPECT_EQ(outcome(resolve_internal_target(c.source, rel("rId1", c.target, c.mode))), c.expected)
        << c.source << " -> " << c.target;
}

TEST(CheckUniqueRelationshipIds, ReportsFirstRepeat) {
  // Two ids repeat here. The one reported is the one whose second use comes first: rId2 at index
  // 2, before rId1 at index 3, although rId1 is the first id in the list.
  const std::vector<opc::Relationship> repeated = {rel("rId1", "a.xml"), rel("rId2", "b.xml"),
                                                   rel("rId2", "c.xml"), rel("rId1", "d.xml")};
  auto r = check_unique_relationship_ids("/word/document.xml", repeated);
  ASSERT_FALSE(r);
  EXPECT_EQ(error_text(r.error()),
            "resolve embedded content failed: /word/document.xml: duplicate relationship id rId2");

  // The repeat need not be next to the first use. The comparison below takes the bare message,
  // without the operation phrase that error_text puts in front.
  auto first_again = check_unique_relationship_ids("/", {rel("rId1", "a"), rel("rId2", "b"), rel("rId1", "c")});
  ASSERT_FALSE(first_again);
  EXPECT_EQ(first_again.error().message, "/: duplicate relationship id rId1");

  // Ids that differ in letter case are distinct, unlike part names, which require_part matches
  // without regard to case.
  EXPECT_TRUE(check_unique_relationship_ids("/", {rel("rId1", "a"), rel("RID1", "b")}));  // exact comparison
  EXPECT_TRUE(check_unique_relationship_ids("/", {}));

  // Short lists are compared id by id, long ones through a set: the same first repeat
  // either way, wherever the repeat stands and whatever the list's length.
  for (size_t length : {2, 15, 16, 17, 40}) {
    // Starts at 1 because the entry at this position copies an earlier id, and index 0 has none
    // before it.
    for (size_t at = 1; at < length; ++at) {
      std::vector<opc::Relationship> list;
      for (size_t i = 0; i < length; ++i) list.push_back(rel("rId" + std::to_string(i), "a"));
      // The untouched list must pass first, so the failure below can come only from the ids
      // changed next.
      EXPECT_TRUE(check_unique_relationship_ids("/", list)) << length;
      // For at of 1 or more, at / 2 is always smaller than at, so the copied id stands earlier in
      // the list.
      list[at].id = list[at / 2].id;  // repeats an earlier id...
      // The condition keeps this from overwriting the repeat itself when that is the last entry.
      if (at + 1 < length) list[length - 1].id = list[0].id;  // ...and a later one repeats the first
      // Must be read after the edits. With length 15 and at 5, entry 5 becomes rId2 and entry 14
      // becomes rId0; the check must name rId2, as its repeat comes first.
      const std::string expected = "/: duplicate relationship id " + list[at].id;
      auto checked = check_unique_relationship_ids("/", list);
      ASSERT_FALSE(checked) << length << " " << at;
      EXPECT_EQ(checked.error().message, expected) << length << " " << at;
    }
  }
}

TEST(RequirePart, FindsByKeyOrFails) {
  opc::Package package;
  package.parts["/word/document.xml"] = "<w:document/>";
  // The lookup name differs from the stored one in case and has a "." segment, yet both lead to
  // the same part.
  auto found = require_part(package, "/WORD/./document.xml");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value(), "<w:document/>");

  // An absent part is an error, not an empty result, and the message names the part asked for.
  auto missing = require_part(package, "/word/styles.xml");
  ASSERT_FALSE(missing);
  EXPECT_EQ(error_text(missing.error()),
            "resolve embedded content failed: /word/styles.xml: required part is missing");
}

// The outcome of find_embedded_xml_attribute on the first tag of `xml`.
std::string attribute_outcome(const std::string& xml, std::string_view name) {
  // Just one event is read, so a row may leave its element open, as the second row does.
  xml::Reader reader(xml);
  auto event = reader.next();
  // No row expects "no tag", so input that the reader rejects shows up as a mismatch.
  if (!event || !event.value().is_tag()) return "no tag";
  auto r = find_embedded_xml_attribute(event.value(), name);
  if (!r) return error_text(r.error());
  // An absent attribute gives "none", while one with an empty value would give "value:", so the
  // two stay distinct.
  return r.value() ? "value:" + *r.value() : "none";
}

// Faults in attributes other than the one asked for count too: a repeated Id fails a search for
// URI. Positions of tag faults count from the "<": in the repeated URI row, the name and space
// take 11 bytes, the first attribute 8 and a space 1, so the second starts at 20. The entity fault
// says byte 0 because it counts from the start of the value.
TEST(FindEmbeddedXmlAttribute, Table) {
  const struct { const char* xml; const char* name; const char* expected; } cases[] = {
      {R"(<Reference URI="/word/document.xml"/>)", "URI", "value:/word/document.xml"},
      {R"(<Reference Id='a' URI='/a?x&amp;y'>)", "URI", "value:/a?x&y"},
      {R"(<Reference URI="&#x2F;a&lt;"/>)", "URI", "value:/a<"},
      {R"(<Reference URI="a&#10;b"/>)", "URI", "value:a\nb"},
      {R"(<Reference ds:URI="/a"/>)", "URI", "none"},  // raw names differ
      {R"(<Reference ds:URI="/a" URI="/b"/>)", "URI", "value:/b"},
      {R"(<Reference uri="/a"/>)", "URI", "none"},
      {R"(<Reference/>)", "URI", "none"},
      {R"(<Reference URI="/a" URI="/b"/>)", "URI",
       "scan embedded XML failed: duplicate attribute URI at byte 20"},
      {R"(<Reference Id="x" Id="y" URI="/a"/>)", "URI",
       "scan embedded XML failed: duplicate attribute Id at byte 18"},
      {R"(<Reference URI=/a/>)", "URI", "scan embedded XML failed: unquoted value of attribute URI at byte 11"},
      {R"(<Reference URI="&nbsp;"/>)", "URI", "scan embedded XML failed: unknown entity &nbsp; at byte 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(attribute_outcome(c.xml, c.name), c.expected) << c.xml;
}

}  // namespace embedded_inventory_test
}  // namespace tavro::document
