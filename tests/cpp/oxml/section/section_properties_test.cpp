// Tests of src/oxml/section/section_properties.cpp and src/oxml/section/page_setup.cpp.
#include "oxml/section/section_properties_writer.h"
#include "oxml/section/section_properties.h"

#include <gtest/gtest.h>

#include "core/str_cat.h"
#include "oxml/properties/property_test_util.h"
#include "support/model_dump.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace section_properties_test {

using testing::dump_positions;
using testing::dump_section_properties;
using testing::sect_of;

// Each row reads "<w:sectPr>" + children + "</w:sectPr>" inside a body that binds w and
// r, and compares the whole record.
TEST(SectionProperties, ReadsChildrenIntoTheModel) {
  // In the dumps S6.1 means schema slot 6, after one modelled child of that slot, so the second
  // w:pgNumType lands behind the first. An unknown child takes the position of what precedes it,
  // as w:foo does there. The rows also show two ways of reading: a self-closing element goes into
  // the model, with leftovers kept beside it, while one written with an end tag is modelled only
  // if nothing in it would be lost, and is otherwise retained whole.
  const testing::DumpCase cases[] = {
      // Page size: an attribute without a field is kept by slot.
      {"<w:pgSz w:w=\"12240\" w:h=\"15840\" w:code=\"1\"/>",
       "page_width=12240 page_height=15840 extra_attributes[extra@4[w:code=1(w)]]"},
      // The start-tag form with an extra attribute is not modelled at all.
      {"<w:pgSz w:w=\"12240\" w:h=\"15840\" w:code=\"1\"></w:pgSz>",
       "retained[S4.0=<w:pgSz w:w=\"12240\" w:h=\"15840\" w:code=\"1\"></w:pgSz>]"},
      // Without content it is; a later one adds to it.
      {"<w:pgSz w:w=\"10\" w:orient=\"landscape\"> </w:pgSz><w:pgSz w:h=\"20\"/>",
       "page_width=10 page_height=20 orientation=landscape"},
      {"<w:pgSz w:orient=\"sideways\"/>", "orientation_token=sideways"},
      // Margins: w:start and w:end stand for left and right.
      {"<w:pgMar w:left=\"1440\" w:start=\"1800\" w:end=\"5\" w:header=\"1\" w:footer=\"2\""
       " w:gutter=\"3\" w:top=\"4\" w:bottom=\"6\"/>",
       "margin_top=4 margin_right=5 margin_bottom=6 margin_left=1800 gutter=3 header_distance=1 footer_distance=2"},
      {"<w:pgMar w:top=\"1\"><x:y xmlns:x=\"urn:x\"/></w:pgMar>",
       "retained[S5.0=<w:pgMar w:top=\"1\"><x:y xmlns:x=\"urn:x\"/></w:pgMar>]"},
      {"<w:pgMar w:top=\"1\">\n </w:pgMar>", "margin_top=1"},
      // Beyond 64 bits the start-tag check fails: retained, no error.
      {"<w:pgSz w:w=\"99999999999999999999\"></w:pgSz>",
       "retained[S4.0=<w:pgSz w:w=\"99999999999999999999\"></w:pgSz>]"},
      // Section type and title page.
      {"<w:type w:val=\"nextColumn\"/>", "section_type=nextColumn"},
      {"<w:type w:val=\"foo\"/>", "section_type_token=foo"},
      {"<w:type w:val=\"evenPage\"/><w:type/>", "section_type=evenPage"},
      {"<w:titlePg/>", "title_pg=1"},
      {"<w:titlePg w:val=\"0\"/>", "title_pg=0"},
      {"<w:titlePg w:val=\"false\"/>", "title_pg=0"},
      {"<w:titlePg w:val=\"off\"/>", "title_pg=0"},
      {"<w:titlePg w:val=\"on\"/>", "title_pg=1"},
      {"<w:titlePg w:val=\"1\"/>", "title_pg=1"},
      {"<w:titlePg w:val=\"\"/>", "title_pg=1"},
      {"<w:pgSz w:w=\"1\"/><w:type w:val=\"continuous\"></w:type>",
       "page_width=1 retained[S4.0=<w:type w:val=\"continuous\"></w:type>]"},
      // Page numbering: a start that is no number is kept as written.
      {"<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"abc\"/>",
       "page_number[raw_xml=<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"abc\"/> start_attribute_name=w:start"
       " start_insertion_prefix=w reserved_insertion_prefixes[r w]]"},
      // Only the first is modelled; the second is retained after it.
      {"<w:pgNumType w:start=\"3\"/><w:pgNumType w:start=\"4\"/><w:foo/>",
       "page_number[start=3 raw_xml=<w:pgNumType w:start=\"3\"/> parsed_start=3 start_attribute_name=w:start"
       " start_insertion_prefix=w reserved_insertion_prefixes[r w]]"
       " retained[S6.1=<w:pgNumType w:start=\"4\"/> | S6.1=<w:foo/>]"},
      // Columns: the defaults stand in the record.
      {"<w:cols/>", "columns[num=1 space=720 equal_width=1]"},
      {"<w:cols w:equalWidth=\"0\" w:sep=\"on\"/>", "columns[num=1 space=720 equal_width=0 sep=1]"},
      // A second w:cols replaces the first.
      {"<w:cols w:num=\"3\"><w:col w:w=\"100\" w:space=\"5\"/><w:col w:w=\"200\"/>"
       "<w:col w:w=\"300\"></w:col></w:cols><w:cols w:num=\"2\"/>",
       "columns[num=2 space=720 equal_width=1]"},
      // A start-tag w:col is retained inside the columns.
      {"<w:cols w:num=\"3\"><w:col w:w=\"100\" w:space=\"5\"/><w:col w:w=\"200\"/>"
       "<w:col w:w=\"300\"></w:col></w:cols>",
       "columns[num=3 space=720 equal_width=1 col[width=100 space=5] col[width=200]"
       " retained[<w:col w:w=\"300\"></w:col>]]"},
      // Unmodelled children at their schema slot.
      {"<w:titlePg/><w:docGrid w:linePitch=\"360\"/><x:y xmlns:x=\"urn:x\"/>",
       "title_pg=1 retained[S8.0=<w:docGrid w:linePitch=\"360\"/> | S8.0=<x:y xmlns:x=\"urn:x\"/>]"},
  };
  // Comparing the whole dump also catches a field that was set when it should have stayed empty,
  // which checks on single fields would miss.
  testing::expect_dumps(cases, sect_of, dump_section_properties);
}

TEST(SectionProperties, Int32OverflowInBothForms) {
  // 2147483648 is 2^31, one more than a signed 32-bit integer holds. In the form with an end tag
  // it still passes the 64-bit start-tag check, so the element is read as a page size and fails
  // there. The 20-digit width in the table above fails that check first and is retained instead.
  for (std::string_view xml : {"<w:pgSz w:w=\"2147483648\"/>", "<w:pgSz w:w=\"2147483648\"></w:pgSz>"}) {
    auto s = sect_of(xml);
    ASSERT_FALSE(s) << xml;
    EXPECT_EQ(s.error().to_string(), "parse int error: number too large to fit in target type") << xml;
  }
  // A margin that is no number fails the whole section, unlike an unknown orientation, which is
  // kept as a token.
  auto bad = sect_of("<w:pgMar w:top=\"1x\"/>");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::ParseInt);
  // XML forbids repeating an attribute, so this is reported as an attribute error and neither
  // value wins.
  auto dup = sect_of("<w:pgMar w:top=\"1\" w:top=\"2\"/>");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().kind(), xml::OxmlError::Kind::XmlAttr);
}

TEST(SectionProperties, ReferencesAndAnchors) {
  // The two equal references tell why an anchor needs a count: type and id alone would fit both.
  auto s = sect_of(
      "<w:headerReference w:type=\"default\" r:id=\"A\"/><w:headerReference w:type=\"first\" r:id=\"B\"/>"
      "<w:headerReference w:type=\"default\" r:id=\"A\"/><x:y xmlns:x=\"urn:x\"/>");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->header_refs.size(), 3u);
  EXPECT_EQ(s->header_refs[1].hdr_ftr_type, HdrFtrType::First);
  // The anchor names the neighbours of the fragment as type/id#n, where n counts earlier equal
  // references. x:y follows the second default/A, hence #1, and the dash says that no header
  // reference comes after it.
  EXPECT_EQ(dump_positions(*s), "H(default/A#1,-)=<x:y xmlns:x=\"urn:x\"/>");

  auto before = sect_of("<x:y xmlns:x=\"urn:x\"/><w:headerReference r:id=\"A\"/><w:headerReference r:id=\"B\"/>");
  ASSERT_TRUE(before);
  // Here nothing precedes the fragment, so the left side is empty. A reference without w:type is
  // read as default.
  EXPECT_EQ(dump_positions(*before), "H(-,default/A#0)=<x:y xmlns:x=\"urn:x\"/>");

  auto footer = sect_of("<w:footerReference r:id=\"F\"/><w:foo/><w:footerReference w:type=\"even\" r:id=\"G\"/>");
  ASSERT_TRUE(footer);
  // Footers have anchors of their own, and w:foo lies between the two.
  EXPECT_EQ(dump_positions(*footer), "F(default/F#0,even/G#0)=<w:foo/>");
}

TEST(SectionProperties, RelationshipIdUnderAnyPrefix) {
  auto x = testing::sect_from("<w:sectPr xmlns:w=\"" + std::string(testing::kW) + "\" xmlns:x=\"" +
                              std::string(testing::kR) + "\"><w:headerReference x:id=\"rId1\"/>"
                              "<w:footerReference x:id=\"rId2\"></w:footerReference></w:sectPr>");
  ASSERT_TRUE(x);
  // x is bound to the relationships namespace, so both references are modelled, in the
  // self-closing form and in the form with an end tag.
  EXPECT_EQ(dump_section_properties(*x), "header_refs[default/rId1] footer_refs[default/rId2]");

  // The same r:id spelling means nothing when r is bound to another URI, so neither element yields
  // a reference.
  auto other = testing::sect_from("<w:sectPr xmlns:w=\"" + std::string(testing::kW) +
                                  "\" xmlns:r=\"urn:not-relationships\"><w:headerReference r:id=\"rId1\"/>"
                                  "<w:footerReference r:id=\"rId2\"></w:footerReference></w:sectPr>");
  ASSERT_TRUE(other);
  // Nothing is dropped: both are retained among their references.
  const std::string decls = str_cat({" xmlns:w=\"", testing::kW, "\" xmlns:r=\"urn:not-relationships\""});
  EXPECT_EQ(dump_section_properties(*other),
            str_cat({"retained[H(-,-)=<w:headerReference r:id=\"rId1\"", decls,
                     "/> | F(-,-)=<w:footerReference r:id=\"rId2\"", decls, "></w:footerReference>]"}));
}

TEST(SectionProperties, NegativeColumnCountFails) {
  // A minus sign is refused for the column count, and the failure ends the reading of the whole
  // section.
  auto neg = sect_of("<w:cols w:num=\"-1\"/>");
  ASSERT_FALSE(neg);
  EXPECT_EQ(neg.error().kind(), xml::OxmlError::Kind::ParseInt);
}

// The model holds one change and the last one read takes the field. The earlier one is moved to
// the retained fragments with its bytes intact, ahead of w:foo as in the source.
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
  // The text ends inside w:docGrid, with both it and the section left open.
  auto s = testing::sect_from("<w:sectPr xmlns:w=\"" + std::string(testing::kW) +
                              "\"><w:pgSz w:w=\"5\"/><w:docGrid><w:x/>");
  ASSERT_TRUE(s);
  // Reading still succeeds: the page size is kept, and the unfinished element is retained as far
  // as it goes, without invented end tags.
  EXPECT_EQ(dump_section_properties(*s),
            str_cat({"page_width=5 retained[S8.0=<w:docGrid xmlns:w=\"", testing::kW, "\"><w:x/>]"}));
}

TEST(SectionProperties, ElementAttributesAreKept) {
  const std::string xml = "<w:sectPr xmlns:w=\"" + std::string(testing::kW) +
                          "\" w:rsidR=\"00A1\"><w:titlePg/></w:sectPr>";
  xml::Reader reader(xml);
  auto ev = reader.next();
  ASSERT_TRUE(ev);
  // The scope must be extended from the section's own start tag before the children are read,
  // because w is declared on that very element. Without it, w:titlePg would not be known as a Word
  // element.
  auto scope = extend_namespace_scope(ev->content, {});
  ASSERT_TRUE(scope);
  auto s = read_section_properties_element(reader, ev->content, *scope, {});
  ASSERT_TRUE(s);
  // The namespace declaration is not listed among the kept attributes; only w:rsidR is.
  EXPECT_EQ(dump_section_properties(*s), "title_pg=1 attributes[w:rsidR=00A1(w)]");
}

TEST(SectionProperties, ChildContent) {
  struct Case {
    std::string_view fragment;
    bool content;
  };
  // Whitespace, comments and processing instructions do not count as content, and CDATA is judged
  // by its text, so a CDATA section holding one space does not count either. This is looser than
  // fragment_has_no_content, for which a plain space is already content.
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

// Serializes one section to a string. A write error is recorded without stopping the test, so the
// caller's comparison still runs on whatever text was produced.
std::string written(const CT_SectPr& s) {
  std::string out;
  xml::Writer w(out);
  auto r = write_section_properties(w, s);
  // The condition keeps error() from being called on a successful result.
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return out;
}

TEST(SectionWriter, RetainedChildrenReturnToTheirPlaces) {
  struct Case {
    const char* what;
    std::string_view children;
    std::string_view expected;  // inside <w:sectPr>...</w:sectPr>
  };
  // The first row shows the sorting: w:footnotePr stands before the header reference in the source
  // but is written after it, and w:docGrid moves behind w:titlePg, while x:y stays next to the
  // reference it is anchored to. The column rows show that the writer must know which attributes
  // the source had: the reader fills in one column and a space of 720, yet these are written only
  // if they were given.
  const Case cases[] = {
      {"schema order and anchors",
       "<w:footnotePr/><w:headerReference w:type=\"default\" r:id=\"A\"/><x:y xmlns:x=\"u\"/>"
       "<w:pgSz w:w=\"1\" w:code=\"9\"/><w:pgMar w:top=\"2\"/><w:pgNumType w:fmt=\"a\"/><w:cols w:num=\"2\"/>"
       "<w:docGrid/><w:titlePg/>",
       "<w:headerReference w:type=\"default\" r:id=\"A\"/><x:y xmlns:x=\"u\"/><w:footnotePr/>"
       "<w:pgSz w:w=\"1\" w:code=\"9\"/><w:pgMar w:top=\"2\"/><w:pgNumType w:fmt=\"a\"/>"
       "<w:cols w:num=\"2\"/><w:titlePg/><w:docGrid/>"},
      {"margins in schema attribute order",
       "<w:pgMar w:footer=\"7\" w:header=\"6\" w:gutter=\"5\" w:left=\"4\" w:bottom=\"3\" w:right=\"2\" w:top=\"1\"/>",
       "<w:pgMar w:top=\"1\" w:right=\"2\" w:bottom=\"3\" w:left=\"4\" w:gutter=\"5\" w:header=\"6\" w:footer=\"7\"/>"},
      {"columns without entries: the defaults the reader filled in stay unwritten",
       "<w:cols w:equalWidth=\"0\" w:sep=\"1\"/>", "<w:cols w:equalWidth=\"0\" w:sep=\"1\"/>"},
      {"columns without entries: defaults written in the source stay written",
       "<w:cols w:num=\"1\" w:space=\"720\"/>", "<w:cols w:num=\"1\" w:space=\"720\"/>"},

      {"columns with entries: the space as read, an equal width only when the source gave one",
       "<w:cols w:num=\"2\" w:space=\"99\" w:sep=\"0\"><w:col w:w=\"10\" w:space=\"5\"/><w:col w:w=\"20\"/></w:cols>",
       "<w:cols w:num=\"2\" w:space=\"99\"><w:col w:w=\"10\" w:space=\"5\"/><w:col w:w=\"20\"/></w:cols>"},
      {"columns with entries and an explicit equal width",
       "<w:cols w:equalWidth=\"1\"><w:col w:w=\"10\"/></w:cols>",
       "<w:cols w:equalWidth=\"1\"><w:col w:w=\"10\"/></w:cols>"},
      // Former bug: equal-width columns with w:col children lost their gap.
      {"equal-width columns with entries keep their gap",
       "<w:cols w:num=\"2\" w:space=\"432\" w:equalWidth=\"1\"><w:col w:w=\"4000\"/><w:col w:w=\"4000\"/></w:cols>",
       "<w:cols w:num=\"2\" w:space=\"432\" w:equalWidth=\"1\"><w:col w:w=\"4000\"/><w:col w:w=\"4000\"/></w:cols>"},
      // What a rewrite must not add or respell: a reference's w:type as read.
      {"reference types as read", "<w:headerReference w:type=\"odd\" r:id=\"A\"/><w:headerReference r:id=\"B\"/>"
       "<w:footerReference w:type=\"even\" r:id=\"C\"/>",
       "<w:headerReference w:type=\"odd\" r:id=\"A\"/><w:headerReference r:id=\"B\"/>"
       "<w:footerReference w:type=\"even\" r:id=\"C\"/>"},
      {"unknown tokens written back", "<w:type w:val=\"weird\"/><w:pgSz w:orient=\"sideways\"/>",
       "<w:type w:val=\"weird\"/><w:pgSz w:orient=\"sideways\"/>"},
      {"change last, demoted change before it",
       "<w:sectPrChange w:id=\"1\" w:author=\"A\"/><w:foo/><w:sectPrChange w:id=\"2\" w:author=\"B\"/>",
       "<w:sectPrChange w:id=\"1\" w:author=\"A\"/><w:foo/><w:sectPrChange w:id=\"2\" w:author=\"B\"/>"},
  };
  for (const Case& c : cases) {
    auto s = sect_of(c.children);
    ASSERT_TRUE(s) << c.what;
    // The expected text holds just the children, so the section's own tags are added here.
    EXPECT_EQ(written(*s), "<w:sectPr>" + std::string(c.expected) + "</w:sectPr>") << c.what;
  }
}

// A record that was never read has no source attributes to follow. The count and the space are
// therefore written although they equal the defaults, while an equal_width of true adds no
// attribute.
TEST(SectionWriter, ColumnsBuiltInMemoryWriteEveryValueSet) {
  CT_SectPr s;
  s.columns.emplace();
  s.columns->num = 1;
  s.columns->space = Twips{720};
  s.columns->equal_width = true;
  EXPECT_EQ(written(s), "<w:sectPr><w:cols w:num=\"1\" w:space=\"720\"/></w:sectPr>");
}

TEST(SectionWriter, AnchorsSurviveReferenceEdits) {
  auto s = sect_of("<w:headerReference r:id=\"A\"/><w:foo/><w:headerReference w:type=\"first\" r:id=\"B\"/>");
  ASSERT_TRUE(s);
  // Inserting at the front shifts the index of each reference. w:foo still comes out between A and
  // B because its anchor names those references and not their indexes.
  s->header_refs.insert(s->header_refs.begin(), HdrFtrRef{HdrFtrType::Even, "C", {}});
  EXPECT_EQ(written(*s),
            "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"C\"/><w:headerReference "
            "r:id=\"A\"/><w:foo/><w:headerReference w:type=\"first\" r:id=\"B\"/></w:sectPr>");
}

// A type as read goes back while the model still reads it so; an edited one is canonical.
TEST(SectionWriter, ReferenceTypesAsReadUntilEdited) {
  auto s = sect_of("<w:headerReference w:type=\"odd\" r:id=\"A\"/><w:footerReference r:id=\"B\"/>");
  ASSERT_TRUE(s);
  // Neither First nor Even is what the source type reads as, so the spelling from the source no
  // longer applies and the canonical word is written.
  s->header_refs[0].hdr_ftr_type = HdrFtrType::First;
  s->footer_refs[0].hdr_ftr_type = HdrFtrType::Even;
  EXPECT_EQ(written(*s), "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"A\"/>"
                         "<w:footerReference w:type=\"even\" r:id=\"B\"/></w:sectPr>");
  // The source spelling was remembered through the edit. Both "odd" and a missing type read as
  // Default, so setting Default again brings back "odd" for the header and no w:type for the
  // footer.
  s->header_refs[0].hdr_ftr_type = HdrFtrType::Default;
  s->footer_refs[0].hdr_ftr_type = HdrFtrType::Default;
  EXPECT_EQ(written(*s), "<w:sectPr><w:headerReference w:type=\"odd\" r:id=\"A\"/>"
                         "<w:footerReference r:id=\"B\"/></w:sectPr>");
}

TEST(SectionWriter, InterleavedReferencesKeepTheirOrder) {
  // Headers and footers alternate here, an order that two separate lists cannot express. The
  // section records it in reference_order, and the first comparison expects the source back byte
  // for byte.
  const std::string_view interleaved =
      "<w:headerReference w:type=\"even\" r:id=\"A\"/><w:footerReference w:type=\"even\" r:id=\"B\"/>"
      "<w:foo/><w:headerReference w:type=\"default\" r:id=\"C\"/><w:bar/>"
      "<w:footerReference w:type=\"default\" r:id=\"D\"/>";
  auto s = sect_of(interleaved);
  ASSERT_TRUE(s);
  EXPECT_EQ(written(*s), "<w:sectPr>" + std::string(interleaved) + "</w:sectPr>");
  // A reference added by an edit: headers first, then footers, as for a new section.
  s->footer_refs.push_back(HdrFtrRef{HdrFtrType::First, "E", {}});
  // The added footer E is not in the recorded order, so the writer falls back to its own. The
  // retained fragments then follow the reference that preceded them in the source: w:bar goes with
  // header C and w:foo with footer B, though w:foo used to come first.
  EXPECT_EQ(written(*s),
            "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"A\"/><w:headerReference w:type=\"default\" "
            "r:id=\"C\"/><w:bar/><w:footerReference w:type=\"even\" r:id=\"B\"/><w:foo/><w:footerReference "
            "w:type=\"default\" r:id=\"D\"/><w:footerReference w:type=\"first\" r:id=\"E\"/></w:sectPr>");
  // Headers before footers is the writer's order anyway: nothing recorded.
  auto ordered = sect_of("<w:headerReference r:id=\"A\"/><w:footerReference r:id=\"B\"/>");
  ASSERT_TRUE(ordered);
  EXPECT_TRUE(ordered->reference_order.empty());
}

TEST(SectionWriter, PageNumberStart) {
  auto s = sect_of("<w:pgNumType w:fmt=\"a\" w:start=\"3\"/>");
  ASSERT_TRUE(s);
  // Editing the start changes only its digits in the kept source text, so w:fmt survives as
  // written.
  s->page_number->start = 7;
  EXPECT_EQ(written(*s), "<w:sectPr><w:pgNumType w:fmt=\"a\" w:start=\"7\"/></w:sectPr>");
  CT_SectPr fresh;
  // A page number made in memory has no source text, so the element is written from nothing with
  // the start as its one attribute.
  fresh.page_number = CT_PageNumberType{};
  fresh.page_number->start = 2;
  EXPECT_EQ(written(fresh), "<w:sectPr><w:pgNumType w:start=\"2\"/></w:sectPr>");
}

TEST(SectionWriter, LengthMismatchWritesAllAfterTitlePage) {
  CT_SectPr s;
  // An explicit false is written as w:val="0"; it is not the same as an absent title page setting.
  s.title_pg = false;
  s.extra_xml = {"<w:a/>", "<w:b/>"};
  // Two fragments but one position: the lists pair by index, so once their lengths differ no
  // position can be relied on. The writer ignores the recorded slot 2 and puts both fragments
  // after the title page in list order, which loses no content. The tracked change still comes
  // last.
  s.extra_xml_positions = {SectPrSchemaPosition{2, 0}};
  s.change = CT_Revision{RevisionKind::SectionPropertyChange, 1, "A", std::nullopt, "<w:sectPrChange/>"};
  EXPECT_EQ(written(s), "<w:sectPr><w:titlePg w:val=\"0\"/><w:a/><w:b/><w:sectPrChange/></w:sectPr>");
}

}  // namespace section_properties_test
}  // namespace tavro::oxml
