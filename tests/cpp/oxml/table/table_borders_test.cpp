// Tests of src/oxml/table/table_borders.cpp.
#include "oxml/table/table_borders.h"

#include <gtest/gtest.h>

#include "oxml/table/detail/recent_edges.h"
#include "table_property_test_util.h"

namespace tavro::oxml {
namespace table_borders_test {

using testing::read_plain;

Result<CT_TblBorders, xml::OxmlError> borders_of(std::string_view xml) { return read_plain(xml, read_table_borders); }

TEST(TableBorders, EdgesAndRetainedChildren) {
  auto b = borders_of(
      "<w:tblBorders><w:start w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"double\"/><w:end w:val=\"dotted\"/>"
      "<w:insideH w:val=\"nil\"/><w:insideV w:val=\"single\" w:themeColor=\"accent1\"/>"
      "<w:top w:val=\"single\"><x:q xmlns:x=\"urn:x\"/></w:top><w:tl2br w:val=\"single\"/>"
      "<x:bottom xmlns:x=\"urn:x\" w:val=\"single\"/></w:tblBorders><w:bottom w:val=\"single\"/>");
  ASSERT_TRUE(b) << b.error().to_string();
  ASSERT_TRUE(b->left);
  EXPECT_EQ(b->left->val, ST_Border::Double);  // the later w:left replaces w:start
  EXPECT_FALSE(b->left_is_start);
  ASSERT_TRUE(b->right);
  EXPECT_EQ(b->right->val, ST_Border::Dotted);
  EXPECT_TRUE(b->right_is_end);
  EXPECT_EQ(b->inside_h->val, ST_Border::None);
  EXPECT_EQ(b->inside_v->extra_attributes, (std::vector<ExtraAttribute>{{"w:themeColor", "accent1", true}}));
  EXPECT_FALSE(b->top);     // written as a start tag: retained
  EXPECT_FALSE(b->bottom);  // foreign prefix, and the one after the end tag is not read
  EXPECT_EQ(b->extra_xml, (std::vector<std::string>{"<w:top w:val=\"single\"><x:q xmlns:x=\"urn:x\"/></w:top>",
                                                    "<w:tl2br w:val=\"single\"/>",
                                                    "<x:bottom xmlns:x=\"urn:x\" w:val=\"single\"/>"}));
}

// Names the size of an edge's name, or one byte from it, are kept whole, not taken for
// the edge.
TEST(TableBorders, NamesNearEdgeNamesAreKept) {
  for (std::string_view name : {"tip", "en", "lefT", "Start", "right2", "bottoM", "insideh", "insideHV", "tl2br"}) {
    SCOPED_TRACE(name);
    const std::string child = "<w:" + std::string(name) + " w:val=\"single\"/>";
    auto b = borders_of("<w:tcBorders>" + child + "</w:tcBorders>");
    ASSERT_TRUE(b) << b.error().to_string();
    CT_TblBorders kept;
    kept.extra_xml = {child};
    EXPECT_EQ(*b, kept);
  }
}

TEST(TableBorders, Errors) {
  auto sz = borders_of("<w:tcBorders><w:top w:val=\"single\" w:sz=\"-4\"/></w:tcBorders>");
  ASSERT_FALSE(sz);
  EXPECT_EQ(sz.error().kind(), xml::OxmlError::Kind::ParseInt);
  auto attr = borders_of("<w:tcBorders><w:top w:val=\"single\" w:val=\"nil\"/></w:tcBorders>");
  ASSERT_FALSE(attr);
  EXPECT_EQ(attr.error().kind(), xml::OxmlError::Kind::XmlAttr);
  auto open = borders_of("<w:tcBorders><w:top w:val=\"single\"/>");
  ASSERT_TRUE(open);  // end of input ends the set
  EXPECT_TRUE(open->top);
}

// `xml` with a different count of newlines after the name of each tag but the first, so
// that no two tags are alike past their names: every edge is read as if it were the only
// one of its kind.
std::string without_repeats(std::string_view xml) {
  std::string out;
  size_t tags = 0;
  for (size_t i = 0; i < xml.size(); ++i) {
    out += xml[i];
    if (xml[i] != '<' || i + 1 >= xml.size() || xml[i + 1] == '/' || xml[i + 1] == '!' || xml[i + 1] == '?') continue;
    size_t end = i + 1;
    while (end < xml.size() && xml[end] != ' ' && xml[end] != '/' && xml[end] != '>') ++end;
    out.append(xml.substr(i + 1, end - i - 1));
    if (tags++ > 0) out.append(tags, '\n');
    i = end - 1;
  }
  return out;
}

// An edge that repeats the last one past its name is copied from it rather than read;
// the set must read as it does where no edge repeats another.
TEST(TableBorders, RepeatedEdgesReadAsEdgesReadAlone) {
  const std::string_view cases[] = {
      "<w:tcBorders><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/></w:tcBorders>",
      // The same field twice, and w:start and w:end after w:left and w:right.
      "<w:tcBorders><w:top w:val=\"nil\"/><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:start w:val=\"nil\"/>"
      "<w:end w:val=\"nil\"/><w:right w:val=\"nil\"/><w:insideH w:val=\"nil\"/><w:insideV w:val=\"nil\"/></w:tcBorders>",
      "<w:tcBorders><w:start w:val=\"double\"/><w:left w:val=\"double\"/><w:right w:val=\"x\"/><w:end w:val=\"x\"/>"
      "</w:tcBorders>",
      // Edges without attributes, and one between two alike.
      "<w:tcBorders><w:top/><w:bottom/><w:left w:val=\"single\"/><w:right/></w:tcBorders>",
      // A repeat after an edge that is not the last one read.
      "<w:tcBorders><w:top w:val=\"single\"/><w:left w:val=\"dotted\"/><w:bottom w:val=\"single\"/>"
      "<w:right w:val=\"dotted\"/></w:tcBorders>",
      // A field read again: what it held before is no longer there to copy.
      "<w:tcBorders><w:top w:val=\"single\"/><w:top w:val=\"double\"/><w:bottom w:val=\"single\"/>"
      "<w:left w:val=\"double\"/></w:tcBorders>",
      "<w:tcBorders><w:top w:val=\"single\"/><w:top xmlns:x=\"urn:x\" w:val=\"double\"/><w:bottom w:val=\"single\"/>"
      "<w:left xmlns:x=\"urn:x\" w:val=\"double\"/></w:tcBorders>",
      // Edges that declare a prefix, and one that is not Word's.
      "<w:tcBorders><w:top xmlns:x=\"urn:x\" x:a=\"1\" w:val=\"single\"/>"
      "<w:left xmlns:x=\"urn:x\" x:a=\"1\" w:val=\"single\"/><x:top xmlns:x=\"urn:x\" x:a=\"1\" w:val=\"single\"/>"
      "<w:bottom x:a=\"1\" w:val=\"single\"/></w:tcBorders>",
      "<w:tcBorders><w:top xmlns:w=\"urn:other\" w:val=\"single\"/><w:left xmlns:w=\"urn:other\" w:val=\"single\"/>"
      "<w:bottom w:val=\"single\"/></w:tcBorders>",
      // Children kept whole after an edge alike past the name: a diagonal, an edge with
      // content, and blank ones read as edges.
      "<w:tcBorders><w:top w:val=\"single\" w:themeColor=\"accent1\"/><w:tl2br w:val=\"single\" w:themeColor=\"accent1\"/>"
      "<w:left w:val=\"single\" w:themeColor=\"accent1\"><x:q xmlns:x=\"urn:x\"/></w:left>"
      "<w:right w:val=\"single\" w:themeColor=\"accent1\"> </w:right>"
      "<w:bottom w:val=\"single\" w:themeColor=\"accent1\"></w:bottom>"
      "<w:insideH w:val=\"single\" w:themeColor=\"accent1\"/></w:tcBorders>",
      // Values that need decoding, and whitespace before the end of the tag.
      "<w:tcBorders><w:top w:val=\"sin&#103;le\" w:color=\"a&amp;b\" /><w:left w:val=\"sin&#103;le\" w:color=\"a&amp;b\" />"
      "<w:right w:val='single'/><w:end w:val='single'/></w:tcBorders>",
      // Faults after repeats.
      "<w:tcBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\" w:val=\"nil\"/>"
      "</w:tcBorders>",
      "<w:tcBorders><w:top w:sz=\"4\"/><w:left w:sz=\"4\"/><w:bottom w:sz=\"-4\"/></w:tcBorders>",
      "<w:tcBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\" w:sz=4/>"
      "</w:tcBorders>",
  };
  const auto without_newlines = [](std::string s) {
    std::erase(s, '\n');
    return s;
  };
  for (std::string_view xml : cases) {
    SCOPED_TRACE(xml);
    auto repeated = borders_of(xml);
    auto alone = borders_of(without_repeats(xml));
    ASSERT_EQ(repeated.ok(), alone.ok());
    if (!alone) {
      EXPECT_EQ(repeated.error().kind(), alone.error().kind());
      continue;
    }
    for (std::string& kept : alone->extra_xml) kept = without_newlines(kept);
    EXPECT_EQ(*repeated, *alone);
  }
}

// The sets of `xml` (children of its root) read in order, each under its tag's scope
// (one list for all that declare nothing, as for the sets of a styles part), each as a
// result of its own.
std::vector<Result<CT_TblBorders, xml::OxmlError>> sets_of(std::string_view xml,
                                                           const std::vector<NamespaceBinding>& bindings) {
  std::vector<Result<CT_TblBorders, xml::OxmlError>> sets;
  const WordPrefixScope scope{"w"};
  xml::Reader reader(xml);
  auto root = reader.next();
  if (!root) return sets;
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return sets;
    if (!ev->is_start()) continue;
    auto own = extend_namespace_scope(ev->content, scope);
    if (!own) return sets;
    sets.push_back(read_table_borders(reader, *own, bindings));
    if (!sets.back()) return sets;
  }
}

// Edges held from the sets read before are copied as they read there; every set must
// read as it does where nothing is held.
TEST(TableBorders, EdgesOfEarlierSetsReadAsWithoutThem) {
  const std::string_view cases[] = {
      "<r><w:tcBorders><w:top w:val=\"single\" w:sz=\"4\" w:color=\"4F81BD\"/></w:tcBorders>"
      "<w:tcBorders><w:bottom w:val=\"single\" w:sz=\"4\" w:color=\"4F81BD\"/><w:top w:val=\"nil\"/></w:tcBorders>"
      "<w:tblBorders><w:insideH w:val=\"nil\"/><w:start w:val=\"single\" w:sz=\"4\" w:color=\"4F81BD\"/></w:tblBorders></r>",
      // More edges than are held, then the first again.
      "<r><w:tcBorders><w:top w:sz=\"1\"/><w:top w:sz=\"2\"/><w:top w:sz=\"3\"/><w:top w:sz=\"4\"/><w:top w:sz=\"5\"/>"
      "<w:top w:sz=\"6\"/><w:top w:sz=\"7\"/><w:top w:sz=\"8\"/><w:top w:sz=\"9\"/></w:tcBorders>"
      "<w:tcBorders><w:left w:sz=\"1\"/><w:right w:sz=\"9\"/><w:end w:sz=\"2\"/></w:tcBorders></r>",
      // An edge that declares a prefix is not held; a child kept whole and a blank
      // start tag alike past the name of an edge held.
      "<r><w:tcBorders><w:top xmlns:x=\"urn:x\" x:a=\"1\" w:val=\"single\"/><w:left w:val=\"double\"/></w:tcBorders>"
      "<w:tcBorders><w:bottom xmlns:x=\"urn:x\" x:a=\"1\" w:val=\"single\"/><w:tl2br w:val=\"double\"/>"
      "<w:right w:val=\"double\"> </w:right><w:insideV w:val=\"double\"><x:q xmlns:x=\"urn:x\"/></w:insideV>"
      "</w:tcBorders></r>",
      "<r><w:tcBorders><w:top xmlns:w=\"urn:other\" w:val=\"single\"/><w:left w:val=\"single\"/></w:tcBorders>"
      "<w:tcBorders><w:top xmlns:w=\"urn:other\" w:val=\"single\"/><w:bottom w:val=\"single\"/></w:tcBorders></r>",
      // A set under another scope, where a prefix of the edges held names Word.
      "<r><w:tcBorders><w:top v:val=\"single\" w:sz=\"4\"/></w:tcBorders>"
      "<w:tcBorders xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:top v:val=\"single\" w:sz=\"4\"/></w:tcBorders><w:tcBorders><w:left v:val=\"single\" w:sz=\"4\"/>"
      "</w:tcBorders></r>",
      // A fault after edges held.
      "<r><w:tcBorders><w:top w:val=\"single\"/></w:tcBorders>"
      "<w:tcBorders><w:left w:val=\"single\"/><w:right w:val=\"single\" w:sz=\"x\"/></w:tcBorders></r>",
  };
  const std::vector<NamespaceBinding> none;
  const std::vector<NamespaceBinding> some{{"x", "urn:x"}};
  for (std::string_view xml : cases) {
    for (const std::vector<NamespaceBinding>* bindings : {&none, &some}) {
      SCOPED_TRACE(std::string(xml) + (bindings->empty() ? "" : " with bindings"));
      std::vector<Result<CT_TblBorders, xml::OxmlError>> held;
      {
        detail::RecentEdgesScope recent;
        held = sets_of(xml, *bindings);
      }
      std::vector<Result<CT_TblBorders, xml::OxmlError>> plain;
      {
        detail::RecentEdgesOff off;
        plain = sets_of(xml, *bindings);
      }
      ASSERT_EQ(held.size(), plain.size());
      for (size_t i = 0; i < held.size(); ++i) {
        ASSERT_EQ(held[i].ok(), plain[i].ok()) << i;
        if (!plain[i]) {
          EXPECT_EQ(held[i].error().kind(), plain[i].error().kind());
          EXPECT_EQ(held[i].error().to_string(), plain[i].error().to_string());
        } else {
          EXPECT_EQ(*held[i], *plain[i]) << i;
        }
      }
    }
  }
}

}  // namespace table_borders_test
}  // namespace tavro::oxml
