/*
 * Checks how part names are brought to a normal form and to a lowercase key, first on chosen
 * examples, then against a plain reference on every short name. reference_normalized() gives the
 * expected form and all_short_names() the inputs, which serve also as relative names under fixed
 * folders and relationship sources. One string is reused as output throughout, so contents left
 * from an earlier name would show.
 */
#include "opc/part_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/ascii.h"
#include "opc/relationship_set.h"

namespace tavro::opc {
namespace part_name_test {

// A ".." at the root is dropped: in "a/../../b" the first removes "a", the second finds nothing,
// and "/b" remains. Percent escapes are not decoded and a backslash does not separate segments;
// the key only lowers ASCII letters.
TEST(PartName, Normalises) {
  const struct {
    const char* in;
    const char* normalised;
    const char* key;
  } cases[] = {
      {"", "/", "/"},
      {"/", "/", "/"},
      {"word//./document.xml", "/word/document.xml", "/word/document.xml"},
      {"a/../../b", "/b", "/b"},
      {"/Word/Document.XML/", "/Word/Document.XML", "/word/document.xml"},
      {"/Word/../WORD/Document.XML", "/WORD/Document.XML", "/word/document.xml"},
      {"a%2Fb\\c", "/a%2Fb\\c", "/a%2fb\\c"},
      {"./[Content_Types].xml", "/[Content_Types].xml", "/[content_types].xml"},
      {"..", "/", "/"},
      {"/\xc3\x89T\xc3\x89.xml", "/\xc3\x89T\xc3\x89.xml", "/\xc3\x89t\xc3\x89.xml"},  // non-ASCII keeps its case
      {"a/./b.xml", "/a/b.xml", "/a/b.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_part_name(c.in), c.normalised) << c.in;
    EXPECT_EQ(part_name_key(c.in), c.key) << c.in;
  }
  std::string reused = "leftover";
  assign_part_name_key("/A/B", reused);
  EXPECT_EQ(reused, "/a/b");
}

// The normalisation as a segment stack over the whole name, with no shortcut for names
// already in canonical form; the readers must agree with it on every name.
std::string reference_normalized(std::string_view name) {
  std::string out;
  size_t pos = 0;
  // "<=" lets the empty name through once as an empty segment; the last step sets pos past the end
  // and stops the loop.
  while (pos <= name.size()) {
    size_t end = name.find('/', pos);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view seg = name.substr(pos, end - pos);
    if (seg == "..") {
      // out is empty or a run of "/segment", so cutting at the last slash removes exactly one
      // segment, and on an empty out nothing happens.
      const size_t slash = out.rfind('/');
      if (slash != std::string::npos) out.resize(slash);
    } else if (!seg.empty() && seg != ".") {
      out += '/';
      out += seg;
    }
    pos = end + 1;
  }
  return out.empty() ? "/" : out;
}

// Every name up to six bytes over an alphabet that makes every kind of segment.
std::vector<std::string> all_short_names() {
  constexpr std::string_view kAlphabet = "/.aB";
  std::vector<std::string> names{""};
  // Names from "from" to "to" are those of the current length. "to" is fixed before the pushes, or
  // the loop would run on into its own output. In all 1 + 4 + 16 + ... + 4096 = 5461 names.
  for (size_t from = 0, length = 0; length < 6; ++length) {
    const size_t to = names.size();
    for (size_t i = from; i < to; ++i)
      for (const char c : kAlphabet) names.push_back(names[i] + c);
    from = to;
  }
  return names;
}

TEST(PartName, AgreesWithTheSegmentStackOnEveryShortName) {
  const std::vector<std::string> names = all_short_names();
  std::string reused = "leftover";
  for (const std::string& name : names) {
    const std::string expected = reference_normalized(name);
    ASSERT_EQ(normalize_part_name(name), expected) << name;
    assign_normalized_part_name(name, reused);
    ASSERT_EQ(reused, expected) << name;
    assign_part_name_key(name, reused);
    ASSERT_EQ(reused, ascii_lowercase(expected)) << name;
  }
  // A folder and a name, as a relationship's source and relative target: the same as
  // normalising them joined.
  const std::string_view directories[] = {"/", "//", "/a/", "a/", "/a//", "/./", "/../", "/a/./", "/a/../",
                                          "/.a/", "/a./", "/.../", "/A/b/", "./", "../"};
  const std::string_view sources[] = {"/word/document.xml", "document.xml", "/document.xml", "/a/./b/c.xml",
                                      "//x.xml", "/a/../", "/"};
  for (const std::string& name : names) {
    for (const std::string_view dir : directories)
      ASSERT_EQ(normalize_part_name_under(dir, name), reference_normalized(std::string(dir) + name))
          << dir << " + " << name;
    for (const std::string_view source : sources) {
      const size_t slash = source.rfind('/');
      // The folder keeps its final slash, and a source without a slash lies in the root. Source
      // "/a/./b/c.xml" with target "../B" joins to "/a/./b/../B", which is "/a/B"; a target
      // starting with a slash ignores the source.
      const std::string folder = slash == std::string_view::npos ? "/" : std::string(source.substr(0, slash + 1));
      const std::string expected =
          name.starts_with('/') ? reference_normalized(name) : reference_normalized(folder + name);
      ASSERT_EQ(resolve_relationship_target(source, name), expected) << source << " -> " << name;
    }
  }
}

}  // namespace part_name_test
}  // namespace tavro::opc
