/*
 * Checks the reader and the writer of relationship parts against each other and against exact
 * text. For reading, wrap puts a body inside a namespaced root and dump flattens the result, or
 * its error, into one string, so a table row can state the whole outcome. Long and short lists
 * with a repeated id go through the shared helper try_repeated_keys, which calls back into this
 * code to build each part and to check those without a repeat. The writing test grows one set step
 * by step, so its later checks depend on the earlier additions.
 */
#include "opc/relationships_xml.h"

#include <gtest/gtest.h>

#include "repeated_keys.h"

namespace tavro::opc {
namespace relationships_xml_test {

constexpr const char* kNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// The byte positions in the expected errors count from the start of this text. With the default
// root the body begins at byte 105, so the second Id of the repeated attribute case, 21 bytes into
// the body, is at 126, and the stray end tag, 41 bytes in, is at 146. Changing the declaration,
// the root or kNs moves them.
std::string wrap(const std::string& body, const std::string& root = "Relationships") {
  return "<?xml version=\"1.0\"?><" + root + " xmlns=\"" + kNs + "\">" + body + "</" + root + ">";
}

// "id type target [mode]|..." and the next id, or the error text.
std::string dump(std::string_view xml) {
  auto r = read_relationships_xml(xml);
  if (!r) return error_text(r.error());
  std::string out;
  for (const auto& rel : r->relationships) {
    out += rel.id + " " + rel.rel_type + " " + rel.target;
    // The brackets appear just when a mode is present, so a missing mode and an empty one give
    // different strings.
    if (rel.target_mode) out += " [" + *rel.target_mode + "]";
    out += "|";
  }
  return out + "next=" + std::to_string(r->next_id);
}

TEST(RelationshipsXml, Reads) {
  // An element counts by its namespace and local name, at any depth and under any root, but not
  // inside another Relationship, so the nested rId9 neither appears nor raises the counter. next
  // is one above the highest number among the ids read: rId7, rId+9, rId007 and RID12 give 10, as
  // RID12 carries no number.
  const struct {
    const char* what;
    std::string xml;
    std::string expected;
  } cases[] = {
      {"plain", wrap("<Relationship Id=\"rId1\" Type=\"t\" Target=\"a.xml\"/>"), "rId1 t a.xml|next=2"},
      {"any root, nested", wrap("<Group><Relationship Id=\"rId3\" Type=\"t\" Target=\"x\"/></Group>", "Other"),
       "rId3 t x|next=4"},
      {"other namespace ignored",
       wrap("<Relationship xmlns=\"urn:x\" Id=\"a\" Type=\"t\" Target=\"x\"/>"), "next=1"},
      {"unprefixed without default ignored", "<Relationships><Relationship Id=\"a\" Type=\"t\" Target=\"x\"/></Relationships>",
       "next=1"},
      {"prefixed element", std::string("<r:R xmlns:r=\"") + kNs + "\"><r:Relationship Id=\"rId2\" Type=\"t\" Target=\"x\"/></r:R>",
       "rId2 t x|next=3"},
      {"children skipped",
       wrap("<Relationship Id=\"rId1\" Type=\"t\" Target=\"x\"><Relationship Id=\"rId9\" Type=\"t\" Target=\"y\"/></Relationship>"),
       "rId1 t x|next=2"},
      {"counter", wrap("<Relationship Id=\"rId7\" Type=\"t\" Target=\"x\"/><Relationship Id=\"rId+9\" Type=\"t\" Target=\"x\"/>"
                       "<Relationship Id=\"rId007\" Type=\"t\" Target=\"x\"/><Relationship Id=\"RID12\" Type=\"t\" Target=\"x\"/>"),
       "rId7 t x|rId+9 t x|rId007 t x|RID12 t x|next=10"},
      {"only ignored ids", wrap("<Relationship Id=\"rId-1\" Type=\"t\" Target=\"x\"/><Relationship Id=\"rId4294967296\" Type=\"t\" Target=\"x\"/>"),
       "rId-1 t x|rId4294967296 t x|next=1"},
      {"largest id wraps", wrap("<Relationship Id=\"rId4294967295\" Type=\"t\" Target=\"x\"/>"), "rId4294967295 t x|next=1"},
      {"case-distinct ids", wrap("<Relationship Id=\"rId1\" Type=\"t\" Target=\"x\"/><Relationship Id=\"RID1\" Type=\"t\" Target=\"x\"/>"),
       "rId1 t x|RID1 t x|next=2"},
      {"target mode kept as written", wrap("<Relationship Id=\"a\" Type=\"t\" Target=\"http://x\" TargetMode=\"external\"/>"),
       "a t http://x [external]|next=1"},
      {"decoded values, prefixed names ignored",
       wrap("<Relationship xmlns:r=\"urn:r\" r:Id=\"no\" Id=\"a&amp;b\" Type=\"t\" Target=\"x&#x2F;y\"/>"), "a&b t x/y|next=1"},
      {"no relationships", "<?xml version=\"1.0\"?>", "next=1"},
      {"duplicate id", wrap("<Relationship Id=\"rId1\" Type=\"t\" Target=\"x\"/><Relationship Id=\"rId1\" Type=\"t\" Target=\"y\"/>"),
       "invalid relationship XML"},
      {"missing target", wrap("<Relationship Id=\"rId1\" Type=\"t\"/>"), "invalid relationship XML"},
      {"repeated attribute", wrap("<Relationship Id=\"a\" Id=\"b\" Type=\"t\" Target=\"x\"/>"),
       "XML attribute error: duplicate attribute Id at byte 126"},
      {"unknown entity", wrap("<Relationship Id=\"&nbsp;\" Type=\"t\" Target=\"x\"/>"), "XML error: unknown entity &nbsp; at byte 0"},
      {"mismatched tags", wrap("<Relationship Id=\"a\" Type=\"t\" Target=\"x\"></Other>"),
       "XML error: mismatched end tag: expected </Relationship>, found </Other> at byte 146"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(c.xml), c.expected) << c.what;
}

// Ids are compared one by one in a short list and through a hash set in a long one: a
// repeat is found wherever it falls on either side of the change, also when the first of
// the two came before it, and comes before a fault later in the part.
TEST(RelationshipsXml, RepeatedIdsInListsOfAnyLength) {
  const auto list = [](size_t n, size_t repeat_at, size_t repeat_of, bool fault_after) {
    std::string body;
    for (size_t i = 0; i < n; ++i) {
      // Entry i is named after its index unless it is the repeat: n 4, repeat_at 2 and repeat_of 0
      // give rId0, rId1, rId0, rId3. kNoRepeat is the largest size_t, which no index here reaches,
      // so such a list stays distinct.
      const size_t id = i == repeat_at ? repeat_of : i;
      body += "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"t\" Target=\"x\"/>";
    }
    // The id z repeats nothing, so the one fault added is the wrong end tag. A reader that looked
    // for repeats after parsing the whole part would report that tag instead of the repeated id.
    if (fault_after) body += "<Relationship Id=\"z\" Type=\"t\" Target=\"x\"></Other>";
    return wrap(body);
  };
  try_repeated_keys(list, dump, "invalid relationship XML", [](const std::string& part, size_t n) {
    const auto ids = read_relationships_xml(part);
    ASSERT_TRUE(ids) << n;
    // Stops this check on a wrong count, because the loop below indexes up to n.
    ASSERT_EQ(ids->relationships.size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(ids->relationships[i].id, "rId" + std::to_string(i)) << n;
  });
}

TEST(RelationshipsXml, WritesTheFixedLayout) {
  RelationshipSet set;
  EXPECT_EQ(*write_relationships_xml(set),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
            "</Relationships>");
  // The target holds the five characters that XML predefines entities for, so the text below pins
  // the escape of each one.
  set.relationships.push_back({"rId1", "t", "a&b'\"<>.xml", std::nullopt});
  EXPECT_EQ(*write_relationships_xml(set),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
            "  <Relationship Id=\"rId1\" Type=\"t\" Target=\"a&amp;b&apos;&quot;&lt;&gt;.xml\"/>\n"
            "</Relationships>");
  set.relationships.push_back({"rId2", "t", "http://x", "external"});
  const std::string written = *write_relationships_xml(set);
  EXPECT_NE(written.find("<Relationship Id=\"rId2\" Type=\"t\" Target=\"http://x\" TargetMode=\"external\"/>"),
            std::string::npos);
  auto back = read_relationships_xml(written);
  ASSERT_TRUE(back);
  // Equal lists show that escaping and decoding cancel out and that the mode keeps its lower case.
  // next_id is left out: the reader derives 3 from rId2, while push_back does not move the counter
  // of the set.
  EXPECT_EQ(back->relationships, set.relationships);

  // Repeats the id of the first entry, not of its neighbour. The differing target does not help,
  // and the write as a whole fails.
  set.relationships.push_back({"rId1", "t", "dup", std::nullopt});
  auto dup = write_relationships_xml(set);
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error(), OpcError::invalid_relationship());
}

}  // namespace relationships_xml_test
}  // namespace tavro::opc
