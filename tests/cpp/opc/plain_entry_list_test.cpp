/*
 * Checks that the plain readers of relationship and content type lists never disagree with the
 * general XML readers. Seed lists, some of the plain shape and some just outside it, are each
 * turned into many slightly damaged inputs by mutations(). expect_readings_agree() then runs the
 * plain, the general and the public reader on every input and compares the results. The seeds'
 * order matters: those read plain must come first, and their number is passed by each test.
 */
#include "opc/detail/plain_entry_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "opc/content_types_xml.h"
#include "opc/relationships_xml.h"

namespace tavro::opc {
namespace plain_entry_list_test {

// The start tag is left open, so a seed can end it with ">" or "/>", or add further attributes
// first.
const std::string kRelsRoot = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
const std::string kTypesRoot = R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types")";
const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Lists of the plain shape, each as some producer writes it, and lists just outside it.
std::vector<std::string> relationship_seeds() {
  std::string many = kRelsRoot + ">";
  for (int i = 1; i <= 20; ++i)
    many += R"(<Relationship Id="rId)" + std::to_string(i) + R"(" Type="t" Target="p)" + std::to_string(i) + R"(.xml"/>)";
  many += "</Relationships>";
  // The first five seeds must be read plain and the rest must not, matching the 5 the test passes;
  // a new plain seed goes before the others and raises that number.
  return {
      kDecl + "\r\n" + kRelsRoot +
          R"(><Relationship Id="rId3" Type="http://x/styles" Target="styles.xml"/>)"
          R"(<Relationship Id="rId9" Type="http://x/hyperlink" Target="http://e.com/?a=1'b" TargetMode="External"/>)"
          "</Relationships>",
      R"(<?xml version='1.0' encoding='UTF-8' standalone='yes'?>)" "\n" + kRelsRoot +
          ">\n  <Relationship Target='../a.xml' Type='t' Id='rId+07' />\n  <Relationship\tId=\"x\"\nType=\"t\" Target=\"\"/>\n"
          "</Relationships >\n",
      R"(<?xml version="1.0" encoding="UTF-8"?>)" + kRelsRoot + " />",
      kRelsRoot + "></Relationships>",
      many,
      // Outside the shape: the general reader decides.
      kRelsRoot + R"(><Relationship Id="rId1" Type="t" Target="a&amp;b.xml"/></Relationships>)",
      kRelsRoot + R"(><Relationship Id="rId1" Type="t" Target="a.xml"></Relationship></Relationships>)",
      kRelsRoot + R"(><Relationship Id="rId1" Type="t" Target="a.xml" Other="1"/></Relationships>)",
      kRelsRoot + R"(><Relationship Id="rId1" Type="t" Target="a.xml" xmlns="urn:other"/></Relationships>)",
      kRelsRoot + R"(><Relationship Id="rId1" Type="t"/></Relationships>)",
      kRelsRoot + R"(><Relationship Id="rId1" Type="t" Target="a"/><Relationship Id="rId1" Type="t" Target="b"/></Relationships>)",
      kRelsRoot + R"(><Relationship Id="rId1" Id="rId2" Type="t" Target="a"/></Relationships>)",
      kRelsRoot + R"(><!-- c --><Relationship Id="rId1" Type="t" Target="a"/></Relationships>)",
      kRelsRoot + R"(><r:Relationship xmlns:r="urn:x" Id="rId1" Type="t" Target="a"/></Relationships>)",
      kRelsRoot + R"( xmlns:r="urn:x"><Relationship Id="rId1" Type="t" Target="a"/></Relationships>)",
      R"(<Relationships xmlns="urn:other"><Relationship Id="rId1" Type="t" Target="a"/></Relationships>)",
      R"(<Root xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="t" Target="a"/></Root>)",
      "\xEF\xBB\xBF" + kRelsRoot + "/>",
      " " + kDecl + kRelsRoot + "/>",
      kRelsRoot + "/><x/>",
      kRelsRoot + "/>text",
      kRelsRoot + R"(><Relationship Id="rId1" Type="t" Target="a"/>)",
      kRelsRoot + R"(><Relationship Id="rId1" Type="t" Target="caf)" "\xC3\xA9" R"("/></Relationships>)",
      kRelsRoot + R"(><Relationship Id="rId1" Type="t" Target="a"/></Relationship>)",
      R"(<?xml version="1.1"?>)" + kRelsRoot + "/>",
      "",
  };
}

std::vector<std::string> content_type_seeds() {
  std::string many = kTypesRoot + ">";
  for (int i = 0; i < 20; ++i)
    many += R"(<Override PartName="/p)" + std::to_string(i) + R"(.xml" ContentType="c"/>)";
  // Taken before the end tag is added to many. "/P3.XML" repeats "/p3.xml" but for case, after
  // twenty distinct names, so the repeat has to be noticed in a long list too; this is the first
  // seed the plain reader must leave alone.
  const std::string many_repeating = many + R"(<Override PartName="/P3.XML" ContentType="c"/></Types>)";
  many += "</Types>";
  return {
      kDecl + "\r\n" + kTypesRoot +
          R"(><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/word/document.xml" ContentType="application/main+xml"/></Types>)",
      kTypesRoot + ">\n  <Default ContentType='image/png' Extension='PNG' PartName='/x'/>\n  <Override PartName=\"/a\" "
                   "ContentType=\"b\" />\n</Types>\n",
      kTypesRoot + "/>",
      many,
      many_repeating,
      kTypesRoot + R"(><Default Extension="xml" ContentType="a"/><Default Extension="XML" ContentType="b"/></Types>)",
      kTypesRoot + R"(><Override PartName="/a" ContentType="a"/><Override PartName="/a" ContentType="b"/></Types>)",
      kTypesRoot + R"(><Default Extension="xml"/></Types>)",
      kTypesRoot + R"(><Default PartName="/a" ContentType="a"/></Types>)",
      kTypesRoot + R"(><Other Extension="xml" ContentType="a"/></Types>)",
      kTypesRoot + R"(><Default Extension="xml" ContentType="a&lt;"/></Types>)",
      kTypesRoot + R"(><Default Extension="xml" ContentType="a" ContentType="b"/></Types>)",
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)",
  };
}

// Every byte of the seed (every few in a long one) dropped, replaced or preceded by a
// byte that matters to the shape or to XML, and every prefix there.
std::vector<std::string> mutations(const std::string& seed) {
  // The length is given because the bytes include a NUL, where construction from a bare pointer
  // would stop.
  constexpr std::string_view kBytes("<>/=\"' \t\n&?!:xX\x80\0", 18);
  std::vector<std::string> out{seed};
  // The step is 1 for seeds under 500 bytes and 3 for one of 1200 (1 + 1200 / 500), so at most 500
  // positions are tried however long the seed. Each position adds 38 inputs: a prefix, a dropped
  // byte, 18 replacements and 18 insertions. An empty seed gives only itself.
  for (size_t i = 0; i < seed.size(); i += 1 + seed.size() / 500) {
    out.push_back(seed.substr(0, i));
    out.push_back(seed.substr(0, i) + seed.substr(i + 1));
    for (const char c : kBytes) {
      out.push_back(seed.substr(0, i) + c + seed.substr(i + 1));
      out.push_back(seed.substr(0, i) + c + seed.substr(i));
    }
  }
  return out;
}

// On every input the reader gives what the general reader gives, and the plain reading,
// when it is made, agrees with it; `plain_seeds` of the seeds are read plain.
template <class Plain, class General, class Reader>
void expect_readings_agree(const std::vector<std::string>& seeds, size_t plain_seeds, Plain plain, General general,
                           Reader reader) {
  for (size_t s = 0; s < seeds.size(); ++s) {
    // Checked in both directions: a plain reader that gave up on its own shape would still pass
    // every comparison below, since giving up is allowed there.
    EXPECT_EQ(plain(seeds[s]).has_value(), s < plain_seeds) << seeds[s];
    size_t read_plain = 0;
    const std::vector<std::string> inputs = mutations(seeds[s]);
    for (const std::string& input : inputs) {
      const auto expected = general(input);
      // Refusals are compared as well as successes. ASSERT leaves this helper at the first
      // mismatch, so one fault does not print thousands of failures; it needs the helper to return
      // void.
      ASSERT_EQ(reader(input), expected) << input;
      // Tried for the other seeds too, as a changed byte can bring an input into the plain shape.
      // No result is no error here, but a result obliges the general reader to accept the input
      // and give the same value.
      if (const auto p = plain(input)) {
        ++read_plain;
        ASSERT_TRUE(expected) << input;
        ASSERT_EQ(*p, *expected) << input;
      }
    }
    // The mutations that keep the shape (spaces, quotes, other bytes of a value) are
    // read plain: the comparison covers that path, not the general one alone.
    if (s < plain_seeds) {
      // The unchanged seed is the first input and already counts as one plain reading, so the
      // bound asks for more than that.
      EXPECT_GT(read_plain, size_t{1}) << seeds[s];
    }
  }
}

TEST(PlainEntryList, RelationshipsReadAsTheGeneralReaderReadsThem) {
  expect_readings_agree(relationship_seeds(), 5, detail::read_plain_relationships_xml,
                        detail::read_namespaced_relationships_xml, read_relationships_xml);
}

// The 4 covers the seeds up to the long list without a repeat. The second of them has a PartName
// on a Default and is still read plain, so that attribute does not take an entry out of the shape.
TEST(PlainEntryList, ContentTypesReadAsTheGeneralReaderReadsThem) {
  expect_readings_agree(content_type_seeds(), 4, detail::read_plain_content_types_xml,
                        detail::read_namespaced_content_types_xml, read_content_types_xml);
}

}  // namespace plain_entry_list_test
}  // namespace tavro::opc
