/*
 * Checks how free part names and relationship ids are chosen from an IdentifierInventory, and how
 * that inventory is filled from an opc::Package. Collecting reads the names, extensions and ids a
 * package uses into the inventory, and the allocate functions then pick something not yet there.
 * Allocating a part name or a deferred id also records it, so the order of calls on one inventory
 * matters. Failures come back as values whose text is compared exactly, so rewording an error
 * message breaks these tests.
 */
#include "document/ids/part_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/ids/relationship_types.h"

namespace tavro::document {
namespace part_names_test {

// Fills taken_part_names directly, without going through collect_taken_package_names, so the other
// registries stay empty. The vector is taken by value so that its strings can be moved out.
IdentifierInventory taken(std::vector<std::string> names) {
  IdentifierInventory inv;
  for (std::string& n : names) inv.taken_part_names.insert(std::move(n));
  return inv;
}

// Folds a name and an error into one string, which lets a table row expect either. The inventory
// is a copy, so the name recorded by the allocation is lost on return.
std::string allocated(IdentifierInventory inv, std::string_view preferred) {
  auto name = allocate_part_name(inv, preferred);
  return name ? *name : error_text(name.error());
}

// A free name comes back unchanged; a taken one gets one more than the highest number in its
// family, not the first gap. With styles.xml and styles2.xml taken the result is styles3.xml,
// although styles1.xml is free. A number already in the preferred name is replaced, so header7
// gives header8. Malformed names are refused even when nothing is taken.
TEST(PartNames, Allocation) {
  const struct {
    std::vector<std::string> taken;
    const char* preferred;
    const char* result;
  } cases[] = {
      {{}, "/word/styles.xml", "/word/styles.xml"},
      {{"/word/styles.xml"}, "/word/styles.xml", "/word/styles1.xml"},
      {{"/word/styles.xml", "/word/styles2.xml"}, "/word/styles.xml", "/word/styles3.xml"},
      // Names are compared ignoring ASCII case.
      {{"/word/styles.xml"}, "/Word/Styles.XML", "/Word/Styles1.XML"},
      {{"/word/footnotes.xml", "/word/footnotes4.xml"}, "/word/footnotes.xml", "/word/footnotes5.xml"},
      {{"/word/header7.xml"}, "/word/header7.xml", "/word/header8.xml"},
      // Another extension in the family still holds its number.
      {{"/word/media/image.png", "/word/media/image3.jpeg"}, "/word/media/image.png", "/word/media/image4.png"},
      {{"/a.xml"}, "/a.xml", "/a1.xml"},
      {{}, "/word/0.xml", "/word/0.xml"},
      {{}, "/word/2.xml", "preferred part name /word/2.xml has no family stem"},
      {{}, "word/styles.xml", "preferred part name word/styles.xml is not absolute"},
      {{}, "/word/styles", "preferred part name /word/styles has no extension"},
      {{}, "/word/.xml", "preferred part name /word/.xml has an empty stem or extension"},
      {{}, "/word/styles.", "preferred part name /word/styles. has an empty stem or extension"},
  };
  for (const auto& c : cases) EXPECT_EQ(allocated(taken(c.taken), c.preferred), c.result) << c.preferred;

  // The first call finds the inventory empty and takes the name itself, so the same request then
  // has to move on to number 1.
  IdentifierInventory inv;
  ASSERT_TRUE(allocate_part_name(inv, "/word/styles.xml"));
  EXPECT_EQ(*allocate_part_name(inv, "/word/styles.xml"), "/word/styles1.xml");
}

// A target in the source part's own folder is shortened to its file name. Any other target here
// stays absolute, even one in a subfolder such as /word/media.
TEST(PartNames, RelativeTargets) {
  EXPECT_EQ(relative_relationship_target("/word/document.xml", "/word/styles.xml"), "styles.xml");
  EXPECT_EQ(relative_relationship_target("/word/document.xml", "/word/media/a.png"), "/word/media/a.png");
  EXPECT_EQ(relative_relationship_target("/word/document.xml", "/customXml/item1.xml"), "/customXml/item1.xml");
}

// The next id is one above the highest number found, or rId0 when there is none. "rId+5" counts as
// 5 and "rId007" as 7, while "rIdX", "rId-1" and a bare "rId" hold no number. 4294967295 is the
// largest 32-bit unsigned value, so nothing can follow it.
TEST(PartNames, RelationshipIds) {
  const struct {
    std::vector<std::string> ids;
    const char* result;
  } cases[] = {
      {{}, "rId0"},
      {{"rId1", "rId2", "rId7"}, "rId8"},
      {{"rId3", "rIdX"}, "rId4"},
      {{"rId+5"}, "rId6"},
      {{"rId007"}, "rId8"},
      {{"rId-1", "rId"}, "rId0"},
      {{"rId4294967295"}, "relationship id range is exhausted"},
  };
  for (const auto& c : cases) {
    IdentifierInventory inv;
    for (const std::string& id : c.ids) inv.relationship_ids["/word/document.xml"].insert(id);
    // Source names differing only in case share one set.
    auto id = allocate_relationship_id(inv, "/WORD/document.xml");
    EXPECT_EQ(id ? *id : error_text(id.error()), c.result);
  }
}

TEST(PartNames, DeferredIds) {
  IdentifierInventory inv;
  // The plain placeholder name is already in use, which forces the numeric suffix expected below.
  inv.relationship_ids["/word/document.xml"] = {"tavroDeferredStyles"};
  auto id = allocate_deferred_relationship_id(inv, "/word/document.xml", kStylesRelationshipType);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, "tavroDeferredStyles1");
  // A placeholder must be entered under its source part as both pending and modelled.
  EXPECT_EQ(inv.pending_relationship_ids["/word/document.xml"].count(*id), 1u);
  EXPECT_EQ(inv.modelled_relationship_ids["/word/document.xml"].count(*id), 1u);

  auto other = allocate_deferred_relationship_id(inv, "/word/document.xml", kThemeRelationshipType);
  ASSERT_FALSE(other);
  EXPECT_EQ(error_text(other.error()), str_cat({"relationship type ", kThemeRelationshipType,
                                                " is not a document bundle"}));

  // The placeholder's own name would be free here, but the numbered range has no id left, so the
  // request is refused at once.
  IdentifierInventory full;
  full.relationship_ids["/word/document.xml"] = {"rId4294967295"};
  auto none = allocate_deferred_relationship_id(full, "/word/document.xml", kStylesRelationshipType);
  ASSERT_FALSE(none);
  EXPECT_EQ(error_text(none.error()), "relationship id range is exhausted");
  // One placeholder pending below the top leaves room for no second one.
  IdentifierInventory almost;
  // One number, 4294967295, is left above the highest id. The styles placeholder uses up that
  // room, so the numbering placeholder must fail.
  almost.relationship_ids["/word/document.xml"] = {"rId4294967294"};
  EXPECT_TRUE(allocate_deferred_relationship_id(almost, "/word/document.xml", kStylesRelationshipType));
  EXPECT_FALSE(allocate_deferred_relationship_id(almost, "/word/document.xml", kNumberingRelationshipType));
}

// Part names come from four places: the parts, the content type overrides, the owners of
// relationships and the targets of internal relationships.
TEST(PartNames, CollectTakenNames) {
  opc::Package p;
  p.parts["/Word/Styles.XML"] = "";
  p.content_types.defaults["PNG"] = "image/png";
  p.content_types.overrides["/word/x.xml"] = "application/xml";
  // The target is resolved against the owner's folder: "../Target.xml" from /word/ climbs to
  // /Target.xml, which must be found as /target.xml.
  p.relationships_by_part["/word/document.xml"].relationships.push_back(
      opc::Relationship{"rId1", std::string(kStylesRelationshipType), "../Target.xml", std::nullopt});
  // An external relationship still uses up its id, so rId2 is expected among the owner's ids
  // below.
  p.relationships_by_part["/word/document.xml"].relationships.push_back(
      opc::Relationship{"rId2", "t", "http://e/x", std::string("External")});
  IdentifierInventory inv;
  ASSERT_TRUE(collect_taken_package_names(inv, p));
  for (const char* name : {"/word/styles.xml", "/word/x.xml", "/word/document.xml", "/target.xml"})
    EXPECT_EQ(inv.taken_part_names.count(name), 1u) << name;
  EXPECT_EQ(inv.recorded_part_names, inv.taken_part_names);
  EXPECT_EQ(inv.default_extensions, (NameSet{"png"}));
  EXPECT_EQ(inv.relationship_ids["/word/document.xml"], (NameSet{"rId1", "rId2"}));
  EXPECT_EQ(*allocate_part_name(inv, "/word/styles.xml"), "/word/styles1.xml");

  // rId1 now occurs twice under one owner. Finding it in the inventory from the earlier run is no
  // error; the repeat inside the package's own list is.
  p.relationships_by_part["/word/document.xml"].relationships.push_back(
      opc::Relationship{"rId1", "t", "a.xml", std::nullopt});
  auto dup = collect_taken_package_names(inv, p);
  ASSERT_FALSE(dup);
  EXPECT_EQ(error_text(dup.error()), "duplicate relationship id rId1 in owner /word/document.xml");
}

// A run over a package that has not changed since the last full run stops early; each
// change below, or a registry entry removed and forgotten, must still be taken in, and a
// failing run must fail again.
TEST(PartNames, CollectAgainAfterChanges) {
  opc::Package p;
  p.parts["/word/document.xml"] = "";
  // A reference into the package, so edits through rels change p itself between runs.
  auto& rels = p.relationships_by_part["/word/document.xml"].relationships;
  rels.push_back(opc::Relationship{"rId1", "t", "a.xml", std::nullopt});
  IdentifierInventory inv;
  ASSERT_TRUE(collect_taken_package_names(inv, p));
  ASSERT_TRUE(collect_taken_package_names(inv, p));

  // Applies one change, collects again and expects the new name. A failed ASSERT_TRUE leaves just
  // this lambda, so the later changes are still tried.
  const auto taken_after = [&](auto&& change, const char* name) {
    change();
    ASSERT_TRUE(collect_taken_package_names(inv, p)) << name;
    EXPECT_EQ(inv.taken_part_names.count(name), 1u) << name;
  };
  taken_after([&] { rels[0].target = "b.xml"; }, "/word/b.xml");
  // An explicit "Internal" mode must be treated like an absent one, with the target still resolved
  // to a part name.
  taken_after([&] { rels[0].target_mode = "Internal"; rels[0].target = "c.xml"; }, "/word/c.xml");
  taken_after([&] { p.parts["/word/d.xml"] = ""; }, "/word/d.xml");
  taken_after([&] { p.content_types.overrides["/word/e.xml"] = "x"; }, "/word/e.xml");
  // Package relationships resolve against the root, giving /f.xml. Reusing rId1 is allowed because
  // ids need to be unique only within one owner.
  taken_after([&] { p.package_relationships.relationships.push_back({"rId1", "t", "f.xml", std::nullopt}); }, "/f.xml");
  // Erasing a name leaves the package unchanged, so without forget() the next run would stop early
  // and not put it back.
  taken_after([&] {
    inv.taken_part_names.erase("/word/d.xml");
    inv.collected_names.forget();
  }, "/word/d.xml");

  rels[0].id = "rId9";
  ASSERT_TRUE(collect_taken_package_names(inv, p));
  EXPECT_EQ(inv.relationship_ids["/word/document.xml"].count("rId9"), 1u);
  p.content_types.defaults["png"] = "image/png";
  ASSERT_TRUE(collect_taken_package_names(inv, p));
  EXPECT_EQ(inv.default_extensions.count("png"), 1u);

  // Two runs are needed: if the failed first run were remembered as complete, the second would
  // stop early and report success.
  rels.push_back(opc::Relationship{"rId9", "t", "g.xml", std::nullopt});
  for (int run = 0; run < 2; ++run) {
    auto dup = collect_taken_package_names(inv, p);
    ASSERT_FALSE(dup) << run;
    EXPECT_EQ(error_text(dup.error()), "duplicate relationship id rId9 in owner /word/document.xml");
  }

  // The memo is a cache: two inventories with the same registries are equal.
  IdentifierInventory fresh = inv;
  // Only the copy forgets, so the two inventories differ in nothing but the memo.
  fresh.collected_names.forget();
  EXPECT_EQ(fresh, inv);
}

// The first relationship that repeats an earlier id is the one reported, in a short
// list and in a long one alike: here rIdB repeats at 3, after rIdA's repeat at 2.
TEST(PartNames, FirstRepeatedRelationshipId) {
  for (const size_t filler : {size_t{0}, size_t{40}}) {
    opc::Package p;
    auto& rels = p.relationships_by_part["/word/document.xml"].relationships;
    for (const char* id : {"rIdB", "rIdA", "rIdA", "rIdB"}) rels.push_back({id, "t", "a.xml", std::nullopt});
    // Filler ids differ from one another and follow the repeats, so they lengthen the list from 4
    // to 44 without changing which repeat comes first.
    for (size_t i = 0; i < filler; ++i) rels.push_back({str_cat({"rIdF", std::to_string(i)}), "t", "a.xml", std::nullopt});
    IdentifierInventory inv;
    auto dup = collect_taken_package_names(inv, p);
    ASSERT_FALSE(dup) << filler;
    EXPECT_EQ(error_text(dup.error()), "duplicate relationship id rIdA in owner /word/document.xml") << filler;
    // The failing run keeps the ids read before the repeat and takes none after it, so no filler
    // id shows up.
    EXPECT_EQ(inv.relationship_ids["/word/document.xml"], (NameSet{"rIdA", "rIdB"})) << filler;
  }
}

}  // namespace part_names_test
}  // namespace tavro::document
