#include "opc/package.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace tavro::opc {
namespace package_test {

TEST(Package, LookupByKeyTakesTheSmallestStoredName) {
  Package p;
  p.parts.emplace("/word/a.xml", "lower");
  p.parts.emplace("/word/A.xml", "upper");  // only possible by direct insertion
  auto e = find_part_entry(p.parts, "/WORD/a.XML");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "/word/A.xml");
  EXPECT_EQ(*part_data(p, "word/./a.xml"), "upper");
  EXPECT_FALSE(part_data(p, "/word/b.xml"));

  // Stored names out of normal form are found by their keys too, the smallest still
  // winning; "word//c.xml" is as long as its key.
  Package q;
  q.parts.emplace("/word/c.xml", "plain");
  q.parts.emplace("/Word//c.xml", "doubled");
  q.parts.emplace("/word/./d.xml", "dotted");
  q.parts.emplace("/word/e.xml/", "trailing");
  EXPECT_EQ(*part_data(q, "/word/c.xml"), "doubled");
  EXPECT_EQ(*part_data(q, "/WORD/d.xml"), "dotted");
  EXPECT_EQ(*part_data(q, "/word/e.xml"), "trailing");
  EXPECT_FALSE(part_data(q, "/word/d.xm"));
  Package r;
  r.parts.emplace("word//c.xml", "alone");
  EXPECT_EQ(*part_data(r, "/word/c.xml"), "alone");
}

TEST(Package, PutPartKeepsTheStoredName) {
  Package p;
  put_part(p, "/word/document.xml", "old");
  put_part(p, "/WORD/document.xml", "new");
  ASSERT_EQ(p.parts.size(), 1u);
  EXPECT_EQ(p.parts.begin()->first, "/word/document.xml");
  EXPECT_EQ(p.parts.begin()->second, "new");
  Package fresh;
  put_part(fresh, "/WORD/document.xml", "x");
  EXPECT_EQ(fresh.parts.begin()->first, "/WORD/document.xml");
}

TEST(Package, RemovePartLeavesRelationshipsAndOverrides) {
  Package p;
  put_part(p, "/word/document.xml", "x");
  p.content_types.overrides.emplace("/word/document.xml", "t");
  add_relationship(part_relationships_or_insert(p, "/word/document.xml"), "type", "styles.xml");
  EXPECT_FALSE(remove_part(p, "/nothing.xml"));
  EXPECT_EQ(p.parts.size(), 1u);
  EXPECT_EQ(remove_part(p, "/Word/Document.xml"), "x");
  EXPECT_TRUE(p.parts.empty());
  EXPECT_EQ(p.content_types.overrides.size(), 1u);
  EXPECT_NE(part_relationships(p, "/word/document.xml"), nullptr);
}

// Copies of a package (a document copied for a save or an edit) share every part's
// bytes; a change to one copy's part leaves the other's alone, and equality still
// compares bytes.
TEST(Package, CopiesShareEveryPartsBytes) {
  Package p;
  std::string big(100000, 'x');
  const char* storage = big.data();
  put_part(p, "/word/document.xml", std::move(big));
  put_part(p, "/word/styles.xml", "<w:styles/>");
  EXPECT_EQ(part_data(p, "/word/document.xml")->data(), storage);  // moved in, not copied
  Package copy = p;
  for (const auto& [name, bytes] : copy.parts) EXPECT_TRUE(bytes.shares_bytes_with(p.parts.at(name))) << name;
  const std::optional<SharedBytes> held = shared_part_data(copy, "/WORD/document.xml");
  ASSERT_TRUE(held);
  EXPECT_EQ(held->data(), storage);
  put_part(copy, "/word/document.xml", "<w:document/>");
  EXPECT_EQ(*part_data(copy, "/word/document.xml"), "<w:document/>");
  EXPECT_EQ(part_data(p, "/word/document.xml")->data(), storage);
  EXPECT_EQ(held->size(), 100000u);  // still valid after the entry was replaced
  EXPECT_FALSE(package_content_equals(p, copy));
  put_part(copy, "/word/document.xml", std::string(100000, 'x'));  // equal bytes, other storage
  EXPECT_TRUE(package_content_equals(p, copy));
  EXPECT_EQ(p, copy);
  EXPECT_FALSE(shared_part_data(p, "/word/none.xml"));
}

TEST(Package, RelationshipSetsByKey) {
  Package p;
  RelationshipSet& fresh = part_relationships_or_insert(p, "/Word/Document.xml");
  EXPECT_EQ(fresh.next_id, 0u);
  EXPECT_EQ(add_relationship(fresh, "t", "x"), "rId0");
  EXPECT_EQ(p.relationships_by_part.begin()->first, "/Word/Document.xml");
  EXPECT_EQ(&part_relationships_or_insert(p, "/word/document.xml"), &fresh);
  ASSERT_NE(part_relationships_mut(p, "word/document.xml"), nullptr);
  auto entry = find_part_relationships_entry(p.relationships_by_part, "/WORD/DOCUMENT.XML");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->source, "/Word/Document.xml");
  auto removed = remove_part_relationships(p, "/word/document.xml");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->relationships.size(), 1u);
  EXPECT_TRUE(p.relationships_by_part.empty());
  EXPECT_EQ(Package{}.package_relationships.next_id, 1u);
}

TEST(Package, ContentEquality) {
  Package a;
  put_part(a, "/word/document.xml", "x");
  add_relationship(a.package_relationships, "t", "word/document.xml");
  add_relationship(part_relationships_or_insert(a, "/word/document.xml"), "t", "s.xml");
  a.content_types.defaults.emplace("xml", "application/xml");

  Package b = a;
  b.package_relationships.next_id = 99;
  part_relationships_mut(b, "/word/document.xml")->next_id = 42;
  b.content_types_as_read = ContentTypesAsRead{"bytes", {}};
  EXPECT_TRUE(package_content_equals(a, b));

  Package renamed;
  renamed = a;
  renamed.parts.clear();
  renamed.parts.emplace("/Word/document.xml", "x");
  EXPECT_FALSE(package_content_equals(a, renamed));

  Package retyped = a;
  retyped.content_types.defaults["xml"] = "text/xml";
  EXPECT_FALSE(package_content_equals(a, retyped));

  Package retargeted = a;
  part_relationships_mut(retargeted, "/word/document.xml")->relationships[0].target_mode = "External";
  EXPECT_FALSE(package_content_equals(a, retargeted));
}

// The record of the maps as read must tell maps apart exactly as comparing them does,
// and two records must compare as their maps do.
TEST(Package, ContentTypesAsReadTellsMapsApartAsComparingThem) {
  using std::string_literals::operator""s;
  const ContentTypes xml{{{"xml", "application/xml"}}, {}};
  const ContentTypes types[] = {
      {},
      xml,
      {{}, {{"xml", "application/xml"}}},  // the same entry, in the other map
      {{{"xml", "application/xm"}}, {}},
      {{{"xml", "application/xmll"}}, {}},
      {{{"XML", "application/xml"}}, {}},  // a key differing in case only
      {{{"xm", "lapplication/xml"}}, {}},  // the same bytes, cut elsewhere
      {{{"xml", ""}}, {}},
      {{{"", "xml"}}, {}},
      {{{"", ""}}, {}},
      {{{"", ""}}, {{"", ""}}},
      {{{"xml", "application/xml"}, {"png", "image/png"}}, {}},
      {{{"xml", "application/xml"}}, {{"/word/document.xml", "application/xml"}}},
      {{{"xml", "application/xml"}}, {{"/word/document.xml", "application/xml"}, {"/a", "b"}}},
      {{{"x\0ml"s, "a"}}, {}},  // a NUL byte, where a length of the record might be
      {{{"x"s + std::string(sizeof(size_t), '\0') + "ml", "a"}}, {}},
      {{{std::string(300, 'k'), std::string(70000, 'v')}}, {}},
  };
  for (size_t i = 0; i < std::size(types); ++i) {
    const ContentTypesAsRead read("bytes", types[i]);
    for (size_t j = 0; j < std::size(types); ++j) {
      const bool same = types[i] == types[j];
      EXPECT_EQ(read.maps_are(types[j]), same) << "maps " << i << " and " << j;
      EXPECT_EQ(read == ContentTypesAsRead("bytes", types[j]), same) << "maps " << i << " and " << j;
    }
  }
}

}  // namespace package_test
}  // namespace tavro::opc
