/*
 * Parses content type XML into the two tables and writes them back as text. The reading tests
 * flatten each result or error into one string with dump, so that good and bad input share a
 * table. Keys that differ only in case count as repeats, which both the reader and the writer
 * refuse.
 */
#include "opc/content_types_xml.h"

#include <gtest/gtest.h>

#include "repeated_keys.h"

namespace tavro::opc {
namespace content_types_xml_test {

constexpr const char* kNs = "http://schemas.openxmlformats.org/package/2006/content-types";

// Puts the body in a Types root with the package namespace. The text before the body is 97 bytes
// long, and the reader's error positions count it: in the repeated attribute case the second
// Extension starts 23 bytes into the body, hence byte 120.
std::string wrap(const std::string& body) {
  return std::string("<?xml version=\"1.0\"?><Types xmlns=\"") + kNs + "\">" + body + "</Types>";
}

// Returns the error text on failure, otherwise the defaults and then the overrides, each entry
// closed by "|". A file without entries gives an empty string.
std::string dump(std::string_view xml) {
  auto r = read_content_types_xml(xml);
  if (!r) return error_text(r.error());
  std::string out;
  for (const auto& [k, v] : r->defaults) out += "D " + k + "=" + v + "|";
  for (const auto& [k, v] : r->overrides) out += "O " + k + "=" + v + "|";
  return out;
}

TEST(ContentTypesXml, Reads) {
  // In the nested case, "b" is lost because it lies inside an entry, while "c" is found inside an
  // unknown element. The x:Default is in another namespace, so its missing ContentType is no
  // error. The unknown entity is reported at byte 1, its place within the attribute value
  // "a&bogus;".
  const struct {
    const char* what;
    std::string xml;
    std::string expected;
  } cases[] = {
      {"both kinds",
       wrap("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.XML\" ContentType=\"main\"/>"),
       "D xml=application/xml|O /word/document.XML=main|"},
      {"declaration only", "<?xml version=\"1.0\"?>", ""},
      {"keys as written", wrap("<Default Extension=\".PNG\" ContentType=\"p\"/><Override PartName=\"word/a.xml\" ContentType=\"a\"/>"),
       "D .PNG=p|O word/a.xml=a|"},
      {"children of entries skipped, other elements descended",
       wrap("<Default Extension=\"a\" ContentType=\"1\"><Default Extension=\"b\" ContentType=\"2\"/></Default>"
            "<Group><Default Extension=\"c\" ContentType=\"3\"/></Group><x:Default xmlns:x=\"urn:x\" Extension=\"d\"/>"),
       "D a=1|D c=3|"},
      {"duplicate defaults XML and xml", wrap("<Default Extension=\"XML\" ContentType=\"a\"/><Default Extension=\"xml\" ContentType=\"b\"/>"),
       "invalid content types XML"},
      {"duplicate overrides", wrap("<Override PartName=\"/A\" ContentType=\"a\"/><Override PartName=\"/a\" ContentType=\"b\"/>"),
       "invalid content types XML"},
      {"missing content type", wrap("<Default Extension=\"xml\"/>"), "invalid content types XML"},
      {"missing part name", wrap("<Override ContentType=\"x\"/>"), "invalid content types XML"},
      {"repeated attribute", wrap("<Default Extension=\"a\" Extension=\"b\" ContentType=\"x\"/>"),
       "XML attribute error: duplicate attribute Extension at byte 120"},
      {"bad escape", wrap("<Default Extension=\"a&bogus;\" ContentType=\"x\"/>"), "XML error: unknown entity &bogus; at byte 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(c.xml), c.expected) << c.what;
}

// Keys are compared one by one in a short list and through a hash set in a long one: a
// repeat (letters in either case) is found wherever it falls on either side of the
// change, in each kind alone, and comes before a fault later in the part.
TEST(ContentTypesXml, RepeatedKeysInListsOfAnyLength) {
  // Builds n entries of each kind, where entry repeat_at takes the key of repeat_of with a capital
  // P. For n = 4, repeat_at = 3 and repeat_of = 1 the names are /part0, /part1, /part2, /Part1. A
  // repeat_at of n or more gives a list without a repeat.
  const auto list = [](size_t n, size_t repeat_at, size_t repeat_of, bool fault_after) {
    std::string body;
    for (size_t i = 0; i < n; ++i) {
      const size_t key = i == repeat_at ? repeat_of : i;
      const std::string name = (i == repeat_at ? "/Part" : "/part") + std::to_string(key);
      body += "<Override PartName=\"" + name + "\" ContentType=\"c\"/>";
      // Defaults of the same keys: the kinds keep their keys apart.
      body += "<Default Extension=\"" + name + "\" ContentType=\"c\"/>";
    }
    // The closing tag does not match, so the XML itself is broken here. The repeat must still be
    // the error reported, which requires checking keys while reading.
    if (fault_after) body += "<Default Extension=\"z\" ContentType=\"c\"></Other>";
    return wrap(body);
  };
  // The last argument examines a list without repeats: each table must hold all n keys, although
  // both kinds use the same names.
  try_repeated_keys(list, dump, "invalid content types XML", [](const std::string& part, size_t n) {
    const auto types = read_content_types_xml(part);
    ASSERT_TRUE(types) << n;
    EXPECT_EQ(types->overrides.size(), n);
    EXPECT_EQ(types->defaults.size(), n);
  });
}

TEST(ContentTypesXml, WritesSortedFixedLayout) {
  ContentTypes t;
  t.defaults = {{"xml", "application/xml"}, {"JPG", "image/jpeg"}, {"rels", "r"}, {"png", "image/png"}};
  t.overrides = {{"/word/document.xml", "d"}, {"/word/Document.xml", "D"}, {"/word/a.xmlx", "x"}, {"/word/a.xml", "a"}};
  // The writer refuses keys that are equal but for case, as the reader would reject such a file.
  // Erasing one of the two makes the table writable.
  EXPECT_FALSE(write_content_types_xml(t));  // /word/Document.xml and /word/document.xml
  t.overrides.erase("/word/Document.xml");
  // Defaults come before overrides, each sorted by key whatever the order of insertion, and a key
  // precedes a longer one that starts with it: a.xml, then a.xmlx.
  EXPECT_EQ(*write_content_types_xml(t),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
            "  <Default Extension=\"JPG\" ContentType=\"image/jpeg\"/>\n"
            "  <Default Extension=\"png\" ContentType=\"image/png\"/>\n"
            "  <Default Extension=\"rels\" ContentType=\"r\"/>\n"
            "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
            "  <Override PartName=\"/word/a.xml\" ContentType=\"a\"/>\n"
            "  <Override PartName=\"/word/a.xmlx\" ContentType=\"x\"/>\n"
            "  <Override PartName=\"/word/document.xml\" ContentType=\"d\"/>\n"
            "</Types>");
  // Reading the written text gives back an equal value, so the layout loses no entry and no
  // spelling.
  EXPECT_EQ(*read_content_types_xml(*write_content_types_xml(t)), t);
}

}  // namespace content_types_xml_test
}  // namespace tavro::opc
