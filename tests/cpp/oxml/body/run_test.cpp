#include "oxml/body/run.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "oxml/body/fragment_readers.h"

namespace tavro::oxml {
namespace {

using Kind = xml::OxmlError::Kind;

constexpr std::string_view kWDecl = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Concatenation by appending (GCC 12 warns falsely on chains of operator+).
std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out.append(p);
  return out;
}

std::string text_item(std::string_view tag, const CT_Text& t) {
  return cat({tag, "(", t.text, t.preserve_space ? ",p" : "", ")"});
}

// A compact form of a run: modelled items and retained fragments in position order.
std::string dump(const CT_R& run) {
  std::string out;
  if (run.properties) out.append("rPr;");
  size_t next = 0;
  const auto fragments_at = [&](uint64_t pos) {
    for (; next < run.extra_xml.size() && (run.extra_xml_positions[next] & kRunPositionMask) == pos; ++next)
      out.append(cat({"[", std::to_string(pos), "]", run.extra_xml[next], ";"}));
  };
  uint64_t pos = 0;
  fragments_at(pos);
  if (run.properties) fragments_at(++pos);
  for (const RunContent& c : run.content) {
    if (auto* t = std::get_if<RunText>(&c)) out.append(text_item("T", t->value));
    if (auto* t = std::get_if<RunDeletedText>(&c)) out.append(text_item("D", t->value));
    if (std::holds_alternative<RunTab>(c)) out.append("Tab");
    if (std::holds_alternative<Drawing>(c)) out.append("Drawing");
    if (auto* b = std::get_if<RunBreak>(&c))
      out.append(b->type == BreakType::Page ? "Br(page)" : b->type == BreakType::Column ? "Br(column)" : "Br(line)");
    if (auto* f = std::get_if<FootnoteRef>(&c)) out.append(cat({"Fn(", std::to_string(f->id), ")"}));
    if (auto* f = std::get_if<EndnoteRef>(&c)) out.append(cat({"En(", std::to_string(f->id), ")"}));
    if (auto* f = std::get_if<CommentReference>(&c))
      out.append(cat({"Cr(", std::to_string(f->id), ",", std::to_string(f->raw_before), ")"}));
    out.append(";");
    fragments_at(++pos);
  }
  for (; next < run.extra_xml.size(); ++next) out.append(cat({"[?]", run.extra_xml[next], ";"}));
  return out;
}

Result<CT_R, xml::OxmlError> read(std::string_view inner) {
  const std::string bytes = cat({"<w:r ", kWDecl, ">", inner, "</w:r>"});
  return parse_run_fragment(bytes, {});
}

TEST(ReadRun, Content) {
  struct Case {
    std::string_view inner;
    std::string_view expected;
  };
  const Case cases[] = {
      {"<w:t xml:space=\"preserve\"> a </w:t>", "T( a ,p);"},
      {"<w:t> a </w:t>", "T( a );"},
      {"<w:t>a &amp; b &#x42;</w:t>", "T(a & b B);"},
      {"<w:t>x<w:b/>y</w:t>", "T(x<w:b/>y);"},  // nested markup becomes characters
      {"<w:t>a &nbsp; b</w:t>", "T(a &nbsp; b);"},
      {"<w:delText>gone</w:delText>", "D(gone);"},
      {"<w:t/>", "[0]<w:t/>;"},
      {"<w:tab/>", "Tab;"},
      {"<w:tab></w:tab>", "[0]<w:tab></w:tab>;"},
      {"<w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br w:type=\"x\"/><w:br/>",
       "Br(page);Br(column);Br(line);Br(line);"},
      {"<w:br type=\"page\"/>", "Br(line);"},
      {"<w:footnoteReference w:id=\"abc\"/><w:endnoteReference/><w:footnoteReference w:id=\"+4\"/>",
       "Fn(0);En(0);Fn(4);"},
      {"<w:footnoteReference w:id=\"2\"></w:footnoteReference>",
       "[0]<w:footnoteReference w:id=\"2\"></w:footnoteReference>;"},
      {"<w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/>", "rPr;[1]<w:fldChar w:fldCharType=\"begin\"/>;"},
      {"<w:lastRenderedPageBreak/><w:rPr><w:b/></w:rPr><w:t>a</w:t>", "rPr;[0]<w:lastRenderedPageBreak/>;T(a);"},
      {"<w:rPr/><w:t>a</w:t>", "T(a);"},
      {"<w:instrText> PAGE </w:instrText><w:t>1</w:t>", "[0]<w:instrText> PAGE </w:instrText>;T(1);"},
      {"stray<!-- c --><?pi?><w:t>a</w:t>", "T(a);"},
      {"<x:t xmlns:x=\"urn:x\">a</x:t>", "[0]<x:t xmlns:x=\"urn:x\">a</x:t>;"},
      {"<w:sym w:char=\"F04A\"/><w:commentReference w:id=\"3\"/>", "[0]<w:sym w:char=\"F04A\"/>;Cr(3,1);"},
      {"<w:a/><w:b/><w:commentReference w:id=\"3\"></w:commentReference>", "[0]<w:a/>;[0]<w:b/>;Cr(3,2);"},
      {"<w:drawing><wp:inline xmlns:wp=\"urn:wp\"/></w:drawing>", "Drawing;"},
      {"<w:drawing/>", "[0]<w:drawing/>;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    auto r = read(c.inner);
    ASSERT_TRUE(r.ok()) << r.error().to_string();
    EXPECT_EQ(dump(*r), c.expected);
  }
}

TEST(ReadRun, SecondPropertiesReplaceTheFirstAndBothCount) {
  auto r = read("<w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr><w:x/>");
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->properties);
  EXPECT_FALSE(r->properties->bold);
  EXPECT_EQ(r->properties->italic, true);
  ASSERT_EQ(r->extra_xml_positions.size(), 1u);
  EXPECT_EQ(r->extra_xml_positions[0], 2u);
}

TEST(ReadRun, AttributesBeyondTheModelAreKept) {
  auto r = read("<w:br w:type=\"textWrapping\" w:clear=\"all\"/><w:tab/>"
                "<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/>");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->content_attributes.size(), 2u);
  EXPECT_EQ(r->content_attributes[0].content_index, 0u);
  ASSERT_EQ(r->content_attributes[0].attributes.size(), 1u);
  EXPECT_EQ(r->content_attributes[0].attributes[0].name, "w:clear");
  EXPECT_EQ(r->content_attributes[0].attributes[0].value, "all");
  EXPECT_EQ(r->content_attributes[1].content_index, 2u);
  EXPECT_EQ(r->content_attributes[1].attributes[0].name, "w:customMarkFollows");
}

TEST(ReadRun, PrefixBoundElsewhereIsRetained) {
  auto r = parse_run_fragment(cat({"<w:r ", kWDecl, "><w:t xmlns:w=\"urn:other\">a</w:t></w:r>"}), {});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->content.empty());
  EXPECT_EQ(r->extra_xml.size(), 1u);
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

TEST(ReadRun, EndOfInputEndsTheRun) {
  auto r = parse_run_fragment(cat({"<w:r ", kWDecl, "><w:tab/><w:t>abc"}), {});
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  EXPECT_EQ(dump(*r), "Tab;T(abc);");
}

TEST(NewTextRun, PreserveSpace) {
  const struct {
    std::string_view text;
    bool preserve;
  } cases[] = {{"", false}, {"a", false}, {" a", true}, {"a ", true}, {"\ta", false}};
  for (const auto& c : cases) {
    const CT_R run = new_text_run(std::string(c.text));
    EXPECT_FALSE(run.properties);
    EXPECT_TRUE(run.extra_xml.empty());
    ASSERT_EQ(run.content.size(), 1u);
    EXPECT_EQ(std::get<RunText>(run.content[0]).value.text, c.text);
    EXPECT_EQ(std::get<RunText>(run.content[0]).value.preserve_space, c.preserve) << c.text;
  }
}

}  // namespace
}  // namespace tavro::oxml
