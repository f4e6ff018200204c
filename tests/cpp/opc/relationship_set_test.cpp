/*
 * Checks the in-memory list of relationships and the path rules around it, mostly with tables of
 * inputs and expected results. Tests of changes start from a set that with_ids fills, then look at
 * the order of the ids and at next_id, the number tried first for a new id. They follow that
 * counter past taken ids and over the top of its 32-bit range. The last two tests need no set and
 * map strings between part names, targets and archive names.
 */
#include "opc/relationship_set.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavro::opc {
namespace relationship_set_test {

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

// next_id is stored as given, not derived from the ids, so a case can start with a counter that
// points at an id already in the list.
RelationshipSet with_ids(std::initializer_list<const char*> ids, uint32_t next_id) {
  RelationshipSet set;
  for (const char* id : ids) set.relationships.push_back({id, "t", "x", std::nullopt});
  set.next_id = next_id;
  return set;
}

std::string ids_of(const RelationshipSet& set) {
  std::string out;
  for (const auto& r : set.relationships) out += r.id + " ";
  return out;
}

TEST(RelationshipSet, IdNumbers) {
  const struct {
    const char* id;
    std::optional<uint32_t> number;
  } cases[] = {
      {"rId7", 7},      {"rId+9", 9},         {"rId007", 7},        {"rId4294967295", kMax}, {"rId0", 0},
      {"rId-1", {}},    {"RID12", {}},        {"rId", {}},          {"rId12a", {}},          {"rId4294967296", {}},
      {"rId+", {}},     {"rId++1", {}},       {"rId 1", {}},        {"xrId1", {}},
  };
  // An empty number means the id does not count: rId4294967296 is one above kMax, while leading
  // zeros and a single plus sign are accepted.
  for (const auto& c : cases) EXPECT_EQ(relationship_id_number(c.id), c.number) << c.id;
  uint32_t max = 0;
  for (const char* id : {"rId7", "rId+9", "rId007", "rId-1", "RID12"}) raise_relationship_counter_from_id(id, max);
  EXPECT_EQ(max, 9u);
  EXPECT_EQ(next_id_after(0), 1u);
  EXPECT_EQ(next_id_after(9), 10u);
  EXPECT_EQ(next_id_after(kMax), 1u);
}

TEST(RelationshipSet, AddRelationship) {
  const struct {
    RelationshipSet set;
    const char* id;
    uint32_t next_after;
  } cases[] = {
      {with_ids({"rId1", "rId2", "rId5"}, 6), "rId6", 7},
      {with_ids({"rId2", "rId3"}, 2), "rId4", 5},
      {with_ids({"rId4294967295"}, kMax), "rId1", 2},
      {with_ids({}, 0), "rId0", 1},
      {with_ids({}, kMax), "rId4294967295", 1},
      {with_ids({"a"}, 3), "rId3", 4},
  };
  // Taken by value because the table is const and add_relationship changes its set. With rId2 and
  // rId3 present and next_id 2, both are passed over, rId4 is given and the counter becomes 5.
  for (auto c : cases) {
    EXPECT_EQ(add_relationship(c.set, "type", "target"), c.id);
    EXPECT_EQ(c.set.next_id, c.next_after) << c.id;
    EXPECT_EQ(c.set.relationships.back().id, c.id);
    EXPECT_FALSE(c.set.relationships.back().target_mode);
  }
}

TEST(RelationshipSet, ReplaceRelationship) {
  RelationshipSet set = with_ids({"rId1", "rId3", "rId2"}, 4);
  replace_relationship_with_id(set, "rId3", "new", "n.xml");
  // The replaced entry moves to the end. The counter stays at 4, because rId3 asks for no more
  // than that.
  EXPECT_EQ(ids_of(set), "rId1 rId2 rId3 ");
  EXPECT_EQ(set.relationships.back().rel_type, "new");
  EXPECT_EQ(set.next_id, 4u);
  replace_relationship_with_id(set, "rId9", "t", "x");
  EXPECT_EQ(set.next_id, 10u);
  replace_relationship_with_id(set, "tavroTheme", "t", "x");
  EXPECT_EQ(set.next_id, 10u);
  replace_relationship_with_id(set, "rId4294967295", "t", "x");
  EXPECT_EQ(set.next_id, 1u);
}

TEST(RelationshipSet, ValidatesIds) {
  EXPECT_TRUE(validate_relationship_ids(with_ids({"rId1", "RID1"}, 1).relationships));
  auto dup = validate_relationship_ids(with_ids({"rId1", "rId2", "rId1"}, 1).relationships);
  ASSERT_FALSE(dup);
  EXPECT_EQ(error_text(dup.error()), "invalid relationship XML");
}

TEST(RelationshipSet, ResolvesTargets) {
  const struct {
    const char* source;
    const char* target;
    const char* resolved;
  } cases[] = {
      {"/word/document.xml", "media/image1.png", "/word/media/image1.png"},
      {"/word/document.xml", "../customXml/item1.xml", "/customXml/item1.xml"},
      {"/word/document.xml", "/word/styles.xml", "/word/styles.xml"},
      {"/word/document.xml", "../../x.xml", "/x.xml"},
      {"/", "word/document.xml", "/word/document.xml"},
      {"document.xml", "styles.xml", "/styles.xml"},
      {"/word/document.xml", "a%20b.xml#frag", "/word/a%20b.xml#frag"},
      {"/word/document.xml", "", "/word"},
  };
  // A .. above the root is dropped, so ../../x.xml from /word/document.xml gives /x.xml.
  for (const auto& c : cases) EXPECT_EQ(resolve_relationship_target(c.source, c.target), c.resolved) << c.target;
}

TEST(RelationshipSet, SourceAndArchiveNames) {
  const struct {
    const char* rels;
    const char* source;
  } cases[] = {
      {"word/_rels/document.xml.rels", "/word/document.xml"},
      {"/WORD/_RELS/document.xml.RELS", "/WORD/document.xml"},
      {"word/document.xml.rels", "/word/document.xml"},
      {"_rels/.rels", "/"},
      {"a/_rels/b/_rels/c.rels", "/a/_rels/b/c"},
      {"notes.txt", "/notes.txt"},
  };
  // The _rels folder and the suffix match in either case, and just the last such folder is
  // removed: a/_rels/b/_rels/c.rels gives /a/_rels/b/c.
  for (const auto& c : cases) EXPECT_EQ(source_part_of_relationships_part(c.rels), c.source) << c.rels;
  EXPECT_EQ(relationships_part_archive_name("/word/document.xml"), "word/_rels/document.xml.rels");
  EXPECT_EQ(relationships_part_archive_name("/document.xml"), "_rels/document.xml.rels");
  EXPECT_EQ(relationships_part_archive_name("/"), "_rels/.rels");
  EXPECT_EQ(relationships_part_archive_name("a/b"), "a/_rels/b.rels");
}

}  // namespace relationship_set_test
}  // namespace tavro::opc
