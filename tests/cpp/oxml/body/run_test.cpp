#include "oxml/body/run.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "support/model_dump.h"

namespace tavro::oxml {
namespace run_test {

using Kind = xml::OxmlError::Kind;

constexpr std::string_view kWDecl = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

using testing::dump_run;

Result<CT_R, xml::OxmlError> read(std::string_view inner) {
  const std::string bytes = str_cat({"<w:r ", kWDecl, ">", inner, "</w:r>"});
  return parse_run_fragment(bytes, {});
}

TEST(ReadRun, Content) {
  const testing::DumpCase cases[] = {
      {"<w:t xml:space=\"preserve\"> a </w:t>", "T( a ,p);"},
      {"<w:t> a </w:t>", "T( a );"},
      {"<w:t>a &amp; b &#x42;</w:t>", "T(a & b B);"},
      {"<w:t>x<w:b/>y</w:t>", "T(x<w:b/>y);"},  // nested markup becomes characters
      {"<w:t>a &nbsp; b</w:t>", "T(a &nbsp; b);"},
      // Former bug: CDATA markup was unescaped as if it were text.
      {"<w:t><![CDATA[a<b&c]]></w:t>", "T(a<b&c);"},
      {"<w:t>&lt;<![CDATA[&amp;]]>x</w:t>", "T(<&amp;x);"},
      {"<w:delText>gone</w:delText>", "D(gone);"},
      {"<w:t/>", "[0]<w:t/>;"},
      {"<w:tab/>", "Tab;"},
      {"<w:tab></w:tab>", "[0]<w:tab></w:tab>;"},
      {"<w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br w:type=\"x\"/><w:br/>",
       "Br(page);Br(column);Br(line){w:type=x(w)};Br(line);"},  // an unnamed type is kept
      {"<w:br type=\"page\"/>", "Br(line){type=page};"},  // an unprefixed type is no w:type, but kept
      {"<w:footnoteReference w:id=\"abc\"/><w:endnoteReference/><w:footnoteReference w:id=\"+4\"/>",
       "Fn(0);En(0);Fn(4);"},
      {"<w:footnoteReference w:id=\"2\"></w:footnoteReference>",
       "[0]<w:footnoteReference w:id=\"2\"></w:footnoteReference>;"},
      {"<w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/>", "rPr[bold=1];[1]<w:fldChar w:fldCharType=\"begin\"/>;"},
      {"<w:lastRenderedPageBreak/><w:rPr><w:b/></w:rPr><w:t>a</w:t>", "rPr[bold=1];[0]<w:lastRenderedPageBreak/>;T(a);"},
      {"<w:rPr/><w:t>a</w:t>", "T(a);"},
      {"<w:instrText> PAGE </w:instrText><w:t>1</w:t>", "[0]<w:instrText> PAGE </w:instrText>;T(1);"},
      {"stray<!-- c --><?pi?><w:t>a</w:t>", "T(a);"},
      {"<x:t xmlns:x=\"urn:x\">a</x:t>", "[0]<x:t xmlns:x=\"urn:x\">a</x:t>;"},
      {"<w:sym w:char=\"F04A\"/><w:commentReference w:id=\"3\"/>", "[0]<w:sym w:char=\"F04A\"/>;Cr(3,1);"},
      {"<w:a/><w:b/><w:commentReference w:id=\"3\"></w:commentReference>", "[0]<w:a/>;[0]<w:b/>;Cr(3,2);"},
      {"<w:drawing><wp:inline xmlns:wp=\"urn:wp\"/></w:drawing>", "Drawing;"},
      {"<w:drawing/>", "[0]<w:drawing/>;"},
  };
  testing::expect_dumps(cases, read, dump_run);
}

TEST(ReadRun, SecondPropertiesReplaceTheFirstAndBothCount) {
  auto r = read("<w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr><w:x/>");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(dump_run(*r), "rPr[italic=1];[2]<w:x/>;");
}

TEST(ReadRun, AttributesBeyondTheModelAreKept) {
  auto r = read("<w:br w:type=\"textWrapping\" w:clear=\"all\"/><w:tab/>"
                "<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/>");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->content_attributes.size(), 2u);
  EXPECT_EQ(r->content_attributes[0].content_index, 0u);
  // A break type the model does not name is kept (former bug: it was lost).
  ASSERT_EQ(r->content_attributes[0].attributes.size(), 2u);
  EXPECT_EQ(r->content_attributes[0].attributes[0].name, "w:type");
  EXPECT_EQ(r->content_attributes[0].attributes[0].value, "textWrapping");
  EXPECT_EQ(r->content_attributes[0].attributes[1].name, "w:clear");
  EXPECT_EQ(r->content_attributes[0].attributes[1].value, "all");
  EXPECT_EQ(r->content_attributes[1].content_index, 2u);
  EXPECT_EQ(r->content_attributes[1].attributes[0].name, "w:customMarkFollows");
}

// A kept attribute in another namespace is kept with the declaration of its prefix,
// from the tag itself or from the scope (the run keeps its own among its attributes);
// Word attributes and unprefixed ones need none.
TEST(ReadRun, KeptAttributesCarryTheirDeclarations) {
  const testing::DumpCase cases[] = {
      {"<w:br x:a=\"1\" w:type=\"page\"/>", "Br(page){x:a=1 xmlns:x=urn:x};attributes[xmlns:x=urn:x]"},
      {"<w:tab y:b=\"2\" xmlns:y=\"urn:y\"/>", "Tab{y:b=2 xmlns:y=urn:y};attributes[xmlns:x=urn:x]"},
      {"<w:tab z:c=\"3\"/><w:br w:clear=\"all\" d=\"4\"/>",
       "Tab{z:c=3};Br(line){w:clear=all(w) d=4};attributes[xmlns:x=urn:x]"},
  };
  testing::expect_dumps(
      cases,
      [](std::string_view inner) {
        return parse_run_fragment(str_cat({"<w:r ", kWDecl, " xmlns:x=\"urn:x\">", inner, "</w:r>"}), {});
      },
      dump_run);
}

TEST(ReadRun, PrefixBoundElsewhereIsRetained) {
  auto r = parse_run_fragment(str_cat({"<w:r ", kWDecl, "><w:t xmlns:w=\"urn:other\">a</w:t></w:r>"}), {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(dump_run(*r), "[0]<w:t xmlns:w=\"urn:other\">a</w:t>;");
}

TEST(ReadRun, Errors) {
  struct Case {
    std::string_view inner;
    Kind kind;
    std::string_view text;
  };
  const Case cases[] = {
      {"<w:commentReference/>", Kind::MissingElement, "missing required element: id attribute"},
      {"<w:commentReference w:id=\"x\"/>", Kind::ParseInt, "parse int error: invalid digit found in string"},
      {"<w:commentReference w:id=\"1\" w:id=\"2\"/>", Kind::XmlAttr, ""},
      {"<w:commentReference a=b/>", Kind::XmlAttr, ""},
      {"<w:t>\xff</w:t>", Kind::InvalidValue,
       "invalid value: cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index 0"},
      {"<w:t>a</w:x>", Kind::Xml, ""},
      // Former bug: a reference to a character XML forbids was read into the text.
      {"<w:t>a&#x1;</w:t>", Kind::InvalidValue, "invalid value: text holds U+0001, a character XML 1.0 does not allow"},
      {"<w:t>&#xFFFF;</w:t>", Kind::InvalidValue, "invalid value: text holds U+FFFF, a character XML 1.0 does not allow"},
      // Former bug: the same characters written raw opened, and no save could write them.
      {"<w:t>a\x01" "b</w:t>", Kind::InvalidValue, "invalid value: text holds U+0001, a character XML 1.0 does not allow"},
      {"<w:t><![CDATA[\x1f]]></w:t>", Kind::InvalidValue,
       "invalid value: text holds U+001F, a character XML 1.0 does not allow"},
      {"<w:delText>\xef\xbf\xbe</w:delText>", Kind::InvalidValue,
       "invalid value: text holds U+FFFE, a character XML 1.0 does not allow"},
      {"<w:rPr><w:rStyle w:val=\"a&#8;\"/></w:rPr>", Kind::InvalidValue,
       "invalid value: text holds U+0008, a character XML 1.0 does not allow"},
      {"<w:x xmlns:\xff=\"urn:x\"/>", Kind::Utf8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    auto r = read(c.inner);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), c.kind) << r.error().to_string();
    if (!c.text.empty()) {
      EXPECT_EQ(r.error().to_string(), c.text);
    }
  }
}

// The flag is read from the tag as the scope reading left it in the memo, and without
// the memo by walking the tag: both give the same answer.
TEST(ReadRun, PreserveSpaceWithAndWithoutTheTagMemo) {
  const testing::DumpCase cases[] = {
      {"<w:t xml:space=\"preserve\"> a </w:t>", "T( a ,p);"},
      {"<w:t w:x=\"1\" xml:space='preserve'> a</w:t>", "T( a,p);"},
      {"<w:t xml:space=\"default\"> a</w:t>", "T( a);"},
      {"<w:t space=\"preserve\" x:space=\"preserve\" xmlns:x=\"urn:x\"> a</w:t>", "T( a);"},
      {"<w:t xml:space=\"preserve \"> a</w:t>", "T( a);"},
  };
  testing::expect_dumps(cases, read, dump_run);
  detail::TagAttributeMemo::Off off;
  testing::expect_dumps(cases, read, dump_run);
}

TEST(ReadRun, EndOfInputEndsTheRun) {
  auto r = parse_run_fragment(str_cat({"<w:r ", kWDecl, "><w:tab/><w:t>abc"}), {});
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  EXPECT_EQ(dump_run(*r), "Tab;T(abc);");
}

TEST(NewTextRun, PreserveSpace) {
  const struct {
    std::string_view text;
    bool preserve;
  } cases[] = {{"", false}, {"a", false}, {" a", true}, {"a ", true}, {"a b", false},
               // Every XML white-space character at either edge: a consumer may trim it.
               {"\ta", true}, {"a\t", true}, {"\na", true}, {"a\n", true}, {"\ra", true}, {"a\r", true},
               // Other white space is not trimmed by XML consumers.
               {"\fa", false}, {"a\xc2\xa0", false}};
  for (const auto& c : cases) {
    const CT_R run = new_text_run(std::string(c.text));
    EXPECT_FALSE(run.properties);
    EXPECT_TRUE(run.extra_xml.empty());
    ASSERT_EQ(run.content.size(), 1u);
    EXPECT_EQ(std::get<RunText>(run.content[0]).value.text, c.text);
    EXPECT_EQ(std::get<RunText>(run.content[0]).value.preserve_space, c.preserve) << c.text;
  }
}

}  // namespace run_test
}  // namespace tavro::oxml
