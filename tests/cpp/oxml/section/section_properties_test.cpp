// Tests of src/oxml/section/section_properties.cpp and src/oxml/section/page_setup.cpp.
#include "oxml/section/section_properties_writer.h"
#include "oxml/section/section_properties.h"

#include <gtest/gtest.h>

#include "oxml/properties/property_test_util.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

using testing::dump_positions;
using testing::sect_of;

TEST(SectionProperties, PageSizeForms) {
  auto empty = sect_of("<w:pgSz w:w=\"12240\" w:h=\"15840\" w:code=\"1\"/>");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->page_width, Twips{12240});
  EXPECT_EQ(empty->page_height, Twips{15840});
  EXPECT_EQ(empty->orientation, std::nullopt);
  EXPECT_TRUE(empty->extra_xml.empty());
  const auto* extra = find_modelled_child_attributes(empty->extra_attributes, kSectPrPgSzSlot);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(*extra, (std::vector<ExtraAttribute>{{"w:code", "1", true}}));

  // The start-tag form with an extra attribute is not modelled at all.
  auto start = sect_of("<w:pgSz w:w=\"12240\" w:h=\"15840\" w:code=\"1\"></w:pgSz>");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->page_width, std::nullopt);
  EXPECT_EQ(dump_positions(*start), "S4.0=<w:pgSz w:w=\"12240\" w:h=\"15840\" w:code=\"1\"></w:pgSz>");

  auto modelled = sect_of("<w:pgSz w:w=\"10\" w:orient=\"landscape\"> </w:pgSz><w:pgSz w:h=\"20\"/>");
  ASSERT_TRUE(modelled);
  EXPECT_EQ(modelled->page_width, Twips{10});
  EXPECT_EQ(modelled->page_height, Twips{20});
  EXPECT_EQ(modelled->orientation, ST_PageOrientation::Landscape);

  auto odd = sect_of("<w:pgSz w:orient=\"sideways\"/>");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->orientation, std::nullopt);
  EXPECT_EQ(odd->orientation_token, "sideways");
}

TEST(SectionProperties, MarginsAndContent) {
  auto m = sect_of("<w:pgMar w:left=\"1440\" w:start=\"1800\" w:end=\"5\" w:header=\"1\" w:footer=\"2\""
                   " w:gutter=\"3\" w:top=\"4\" w:bottom=\"6\"/>");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->margin_left, Twips{1800});
  EXPECT_EQ(m->margin_right, Twips{5});
  EXPECT_EQ(m->header_distance, Twips{1});
  EXPECT_EQ(m->footer_distance, Twips{2});
  EXPECT_EQ(m->gutter, Twips{3});
  auto child = sect_of("<w:pgMar w:top=\"1\"><x:y xmlns:x=\"urn:x\"/></w:pgMar>");
  ASSERT_TRUE(child);
  EXPECT_EQ(child->margin_top, std::nullopt);
  EXPECT_EQ(child->extra_xml.size(), 1u);
  auto ws = sect_of("<w:pgMar w:top=\"1\">\n </w:pgMar>");
  ASSERT_TRUE(ws);
  EXPECT_EQ(ws->margin_top, Twips{1});
}

TEST(SectionProperties, Int32OverflowInBothForms) {
  for (std::string_view xml : {"<w:pgSz w:w=\"2147483648\"/>", "<w:pgSz w:w=\"2147483648\"></w:pgSz>"}) {
    auto s = sect_of(xml);
    ASSERT_FALSE(s) << xml;
    EXPECT_EQ(s.error().to_string(), "parse int error: number too large to fit in target type") << xml;
  }
  // Beyond 64 bits the start-tag check fails: retained, no error.
  auto big = sect_of("<w:pgSz w:w=\"99999999999999999999\"></w:pgSz>");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->extra_xml.size(), 1u);
  auto bad = sect_of("<w:pgMar w:top=\"1x\"/>");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::ParseInt);
  auto dup = sect_of("<w:pgMar w:top=\"1\" w:top=\"2\"/>");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().kind(), xml::OxmlError::Kind::XmlAttr);
}

TEST(SectionProperties, TypeAndTitlePage) {
  struct Case {
    std::string_view children;
    std::optional<ST_SectionType> type;
    std::optional<bool> title;
  };
  const Case cases[] = {
      {"<w:type w:val=\"nextColumn\"/>", ST_SectionType::NextColumn, std::nullopt},
      {"<w:type w:val=\"foo\"/>", std::nullopt, std::nullopt},
      {"<w:type w:val=\"evenPage\"/><w:type/>", ST_SectionType::EvenPage, std::nullopt},
      {"<w:titlePg/>", std::nullopt, true},
      {"<w:titlePg w:val=\"0\"/>", std::nullopt, false},
      {"<w:titlePg w:val=\"false\"/>", std::nullopt, false},
      {"<w:titlePg w:val=\"off\"/>", std::nullopt, false},
      {"<w:titlePg w:val=\"on\"/>", std::nullopt, true},
      {"<w:titlePg w:val=\"1\"/>", std::nullopt, true},
      {"<w:titlePg w:val=\"\"/>", std::nullopt, true},
  };
  for (const Case& c : cases) {
    auto s = sect_of(c.children);
    ASSERT_TRUE(s) << c.children;
    EXPECT_EQ(s->section_type, c.type) << c.children;
    EXPECT_EQ(s->title_pg, c.title) << c.children;
  }
  auto foo = sect_of("<w:type w:val=\"foo\"/>");
  EXPECT_EQ(foo->section_type_token, "foo");
}

TEST(SectionProperties, ReferencesAndAnchors) {
  auto s = sect_of(
      "<w:headerReference w:type=\"default\" r:id=\"A\"/><w:headerReference w:type=\"first\" r:id=\"B\"/>"
      "<w:headerReference w:type=\"default\" r:id=\"A\"/><x:y xmlns:x=\"urn:x\"/>");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->header_refs.size(), 3u);
  EXPECT_EQ(s->header_refs[1].hdr_ftr_type, HdrFtrType::First);
  EXPECT_EQ(dump_positions(*s), "H(default/A#1,-)=<x:y xmlns:x=\"urn:x\"/>");

  auto before = sect_of("<x:y xmlns:x=\"urn:x\"/><w:headerReference r:id=\"A\"/><w:headerReference r:id=\"B\"/>");
  ASSERT_TRUE(before);
  EXPECT_EQ(dump_positions(*before), "H(-,default/A#0)=<x:y xmlns:x=\"urn:x\"/>");

  auto footer = sect_of("<w:footerReference r:id=\"F\"/><w:foo/><w:footerReference w:type=\"even\" r:id=\"G\"/>");
  ASSERT_TRUE(footer);
  EXPECT_EQ(dump_positions(*footer), "F(default/F#0,even/G#0)=<w:foo/>");
}

TEST(SectionProperties, RelationshipIdUnderAnyPrefix) {
  auto x = testing::sect_from("<w:sectPr xmlns:w=\"" + std::string(testing::kW) + "\" xmlns:x=\"" +
                              std::string(testing::kR) + "\"><w:headerReference x:id=\"rId1\"/>"
                              "<w:footerReference x:id=\"rId2\"></w:footerReference></w:sectPr>");
  ASSERT_TRUE(x);
  ASSERT_EQ(x->header_refs.size(), 1u);
  EXPECT_EQ(x->header_refs[0].rel_id, "rId1");
  ASSERT_EQ(x->footer_refs.size(), 1u);

  auto other = testing::sect_from("<w:sectPr xmlns:w=\"" + std::string(testing::kW) +
                                  "\" xmlns:r=\"urn:not-relationships\"><w:headerReference r:id=\"rId1\"/>"
                                  "<w:footerReference r:id=\"rId2\"></w:footerReference></w:sectPr>");
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->header_refs.empty());
  EXPECT_TRUE(other->footer_refs.empty());
  // Nothing is dropped: both are retained among their references.
  EXPECT_EQ(other->extra_xml.size(), 2u);
}

TEST(SectionProperties, PageNumbering) {
  auto abc = sect_of("<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"abc\"/>");
  ASSERT_TRUE(abc);
  ASSERT_TRUE(abc->page_number);
  EXPECT_EQ(abc->page_number->start, std::nullopt);
  EXPECT_EQ(abc->page_number->parsed_start, std::nullopt);
  EXPECT_EQ(abc->page_number->start_attribute_name, "w:start");
  EXPECT_EQ(abc->page_number->raw_xml, "<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"abc\"/>");
  EXPECT_EQ(abc->page_number->start_insertion_prefix, "w");
  EXPECT_EQ(abc->page_number->reserved_insertion_prefixes, (std::vector<std::string>{"r", "w"}));

  auto two = sect_of("<w:pgNumType w:start=\"3\"/><w:pgNumType w:start=\"4\"/><w:foo/>");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->page_number->start, 3u);
  EXPECT_EQ(dump_positions(*two), "S6.1=<w:pgNumType w:start=\"4\"/> | S6.1=<w:foo/>");
}

TEST(SectionProperties, Columns) {
  auto none = sect_of("<w:cols/>");
  ASSERT_TRUE(none);
  ASSERT_TRUE(none->columns);
  EXPECT_EQ(none->columns->num, 1u);
  EXPECT_EQ(none->columns->space, Twips{720});
  EXPECT_EQ(none->columns->equal_width, true);
  EXPECT_EQ(none->columns->sep, std::nullopt);

  auto flags = sect_of("<w:cols w:equalWidth=\"0\" w:sep=\"on\"/>");
  ASSERT_TRUE(flags);
  EXPECT_EQ(flags->columns->equal_width, false);
  EXPECT_EQ(flags->columns->sep, true);

  auto neg = sect_of("<w:cols w:num=\"-1\"/>");
  ASSERT_FALSE(neg);
  EXPECT_EQ(neg.error().kind(), xml::OxmlError::Kind::ParseInt);

  auto cols = sect_of("<w:cols w:num=\"3\"><w:col w:w=\"100\" w:space=\"5\"/><w:col w:w=\"200\"/>"
                      "<w:col w:w=\"300\"></w:col></w:cols><w:cols w:num=\"2\"/>");
  ASSERT_TRUE(cols);
  EXPECT_EQ(cols->columns->num, 2u);  // a second w:cols replaces the first

  auto three = sect_of("<w:cols w:num=\"3\"><w:col w:w=\"100\" w:space=\"5\"/><w:col w:w=\"200\"/>"
                       "<w:col w:w=\"300\"></w:col></w:cols>");
  ASSERT_TRUE(three);
  ASSERT_EQ(three->columns->columns.size(), 2u);
  EXPECT_EQ(three->columns->columns[0].space, Twips{5});
  EXPECT_EQ(three->columns->extra_xml, (std::vector<std::string>{"<w:col w:w=\"300\"></w:col>"}));
}

TEST(SectionProperties, SchemaPositions) {
  auto s = sect_of("<w:titlePg/><w:docGrid w:linePitch=\"360\"/><x:y xmlns:x=\"urn:x\"/>");
  ASSERT_TRUE(s);
  EXPECT_EQ(dump_positions(*s), "S8.0=<w:docGrid w:linePitch=\"360\"/> | S8.0=<x:y xmlns:x=\"urn:x\"/>");
  auto start_type = sect_of("<w:pgSz w:w=\"1\"/><w:type w:val=\"continuous\"></w:type>");
  ASSERT_TRUE(start_type);
  EXPECT_EQ(start_type->section_type, std::nullopt);
  EXPECT_EQ(dump_positions(*start_type), "S4.0=<w:type w:val=\"continuous\"></w:type>");
}

TEST(SectionProperties, TwoChanges) {
  constexpr std::string_view first = "<w:sectPrChange w:id=\"1\" w:author=\"A\"><w:sectPr/></w:sectPrChange>";
  constexpr std::string_view second = "<w:sectPrChange w:id=\"2\" w:author=\"B\"/>";
  auto s = sect_of(std::string(first) + "<w:foo/>" + std::string(second));
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->change);
  EXPECT_EQ(s->change->id, 2);
  EXPECT_EQ(dump_positions(*s), "S9.0=" + std::string(first) + " | S9.0=<w:foo/>");
}

TEST(SectionProperties, TruncatedInput) {
  auto s = testing::sect_from("<w:sectPr xmlns:w=\"" + std::string(testing::kW) +
                              "\"><w:pgSz w:w=\"5\"/><w:docGrid><w:x/>");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->page_width, Twips{5});
  EXPECT_EQ(s->extra_xml.size(), 1u);
}

TEST(SectionProperties, ElementAttributesAreKept) {
  const std::string xml = "<w:sectPr xmlns:w=\"" + std::string(testing::kW) +
                          "\" w:rsidR=\"00A1\"><w:titlePg/></w:sectPr>";
  xml::Reader reader(xml);
  auto ev = reader.next();
  ASSERT_TRUE(ev);
  auto scope = extend_namespace_scope(ev->content, {});
  ASSERT_TRUE(scope);
  auto s = read_section_properties_element(reader, ev->content, *scope, {});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->attributes, (std::vector<ExtraAttribute>{{"w:rsidR", "00A1", true}}));
  EXPECT_EQ(s->title_pg, true);
}

TEST(SectionProperties, ChildContent) {
  struct Case {
    std::string_view fragment;
    bool content;
  };
  const Case cases[] = {
      {"<a/>", false}, {"<a></a>", false}, {"<a> \t\r\n</a>", false}, {"<a><!-- c --><?p?></a>", false},
      {"<a>x</a>", true}, {"<a><b/></a>", true}, {"<a>&amp;</a>", true}, {"<a><![CDATA[ ]]></a>", false},
      {"<a><![CDATA[x]]></a>", true},
  };
  for (const Case& c : cases) {
    auto r = fragment_has_child_content(c.fragment);
    ASSERT_TRUE(r) << c.fragment;
    EXPECT_EQ(*r, c.content) << c.fragment;
  }
}

std::string written(const CT_SectPr& s) {
  std::string out;
  xml::Writer w(out);
  auto r = write_section_properties(w, s);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return out;
}

TEST(SectionWriter, RetainedChildrenReturnToTheirPlaces) {
  struct Case {
    const char* what;
    std::string_view children;
    std::string_view expected;  // inside <w:sectPr>...</w:sectPr>
  };
  const Case cases[] = {
      {"schema order and anchors",
       "<w:footnotePr/><w:headerReference w:type=\"default\" r:id=\"A\"/><x:y xmlns:x=\"u\"/>"
       "<w:pgSz w:w=\"1\" w:code=\"9\"/><w:pgMar w:top=\"2\"/><w:pgNumType w:fmt=\"a\"/><w:cols w:num=\"2\"/>"
       "<w:docGrid/><w:titlePg/>",
       "<w:headerReference w:type=\"default\" r:id=\"A\"/><x:y xmlns:x=\"u\"/><w:footnotePr/>"
       "<w:pgSz w:w=\"1\" w:code=\"9\"/><w:pgMar w:top=\"2\"/><w:pgNumType w:fmt=\"a\"/>"
       "<w:cols w:num=\"2\" w:space=\"720\"/><w:titlePg/><w:docGrid/>"},
      {"margins in schema attribute order",
       "<w:pgMar w:footer=\"7\" w:header=\"6\" w:gutter=\"5\" w:left=\"4\" w:bottom=\"3\" w:right=\"2\" w:top=\"1\"/>",
       "<w:pgMar w:top=\"1\" w:right=\"2\" w:bottom=\"3\" w:left=\"4\" w:gutter=\"5\" w:header=\"6\" w:footer=\"7\"/>"},
      {"columns without entries: space, a false equal width, a true separator",
       "<w:cols w:equalWidth=\"0\" w:sep=\"1\"/>", "<w:cols w:num=\"1\" w:space=\"720\" w:equalWidth=\"0\" w:sep=\"1\"/>"},
      {"columns with entries: equal width always, no space",
       "<w:cols w:num=\"2\" w:space=\"99\" w:sep=\"0\"><w:col w:w=\"10\" w:space=\"5\"/><w:col w:w=\"20\"/></w:cols>",
       "<w:cols w:num=\"2\" w:equalWidth=\"1\"><w:col w:w=\"10\" w:space=\"5\"/><w:col w:w=\"20\"/></w:cols>"},
      {"unknown tokens written back", "<w:type w:val=\"weird\"/><w:pgSz w:orient=\"sideways\"/>",
       "<w:type w:val=\"weird\"/><w:pgSz w:orient=\"sideways\"/>"},
      {"change last, demoted change before it",
       "<w:sectPrChange w:id=\"1\" w:author=\"A\"/><w:foo/><w:sectPrChange w:id=\"2\" w:author=\"B\"/>",
       "<w:sectPrChange w:id=\"1\" w:author=\"A\"/><w:foo/><w:sectPrChange w:id=\"2\" w:author=\"B\"/>"},
  };
  for (const Case& c : cases) {
    auto s = sect_of(c.children);
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(written(*s), "<w:sectPr>" + std::string(c.expected) + "</w:sectPr>") << c.what;
  }
}

TEST(SectionWriter, AnchorsSurviveReferenceEdits) {
  auto s = sect_of("<w:headerReference r:id=\"A\"/><w:foo/><w:headerReference w:type=\"first\" r:id=\"B\"/>");
  ASSERT_TRUE(s);
  s->header_refs.insert(s->header_refs.begin(), HdrFtrRef{HdrFtrType::Even, "C", {}});
  EXPECT_EQ(written(*s),
            "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"C\"/><w:headerReference w:type=\"default\" "
            "r:id=\"A\"/><w:foo/><w:headerReference w:type=\"first\" r:id=\"B\"/></w:sectPr>");
}

TEST(SectionWriter, PageNumberStart) {
  auto s = sect_of("<w:pgNumType w:fmt=\"a\" w:start=\"3\"/>");
  ASSERT_TRUE(s);
  s->page_number->start = 7;
  EXPECT_EQ(written(*s), "<w:sectPr><w:pgNumType w:fmt=\"a\" w:start=\"7\"/></w:sectPr>");
  CT_SectPr fresh;
  fresh.page_number = CT_PageNumberType{};
  fresh.page_number->start = 2;
  EXPECT_EQ(written(fresh), "<w:sectPr><w:pgNumType w:start=\"2\"/></w:sectPr>");
}

TEST(SectionWriter, LengthMismatchWritesAllAfterTitlePage) {
  CT_SectPr s;
  s.title_pg = false;
  s.extra_xml = {"<w:a/>", "<w:b/>"};
  s.extra_xml_positions = {SectPrSchemaPosition{2, 0}};
  s.change = CT_Revision{RevisionKind::SectionPropertyChange, 1, "A", std::nullopt, "<w:sectPrChange/>"};
  EXPECT_EQ(written(s), "<w:sectPr><w:titlePg w:val=\"0\"/><w:a/><w:b/><w:sectPrChange/></w:sectPr>");
}

}  // namespace
}  // namespace tavro::oxml
