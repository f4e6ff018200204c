/*
 * Checks how retained XML source is written back when the typed model owns just the Word val
 * attribute. The scopes passed in mix two kinds of entry: a bare prefix counts as a Word prefix,
 * while a binding record also says which URI a prefix is declared with. From these the code under
 * test decides whether source must be kept, whether its prefixes are declared, and which prefix a
 * rewritten val can use. The cases compare exact output, since everything but val has to survive
 * the rewrite.
 */
#include "oxml/common/prefix_bookkeeping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/str_cat.h"

namespace tavro::oxml {
namespace prefix_bookkeeping_test {

// An owned string, so that it can fill bindings and be joined into the expected tags.
const std::string kW(kWordMainNamespace);
std::string rec(std::string_view prefix, std::string_view uri) { return make_binding_record(prefix, uri); }

TEST(AllocateFreshPrefix, SkipsBoundPrefixes) {
  EXPECT_EQ(allocate_fresh_prefix({}, "tavroWord"), "tavroWord");
  EXPECT_EQ(allocate_fresh_prefix({{"w", kW}}, "tavroWord"), "tavroWord");
  // The plain name and suffix 1 are taken, so 2 is the first free one, and the bound 3 is never
  // reached.
  EXPECT_EQ(allocate_fresh_prefix({{"tavroWord", "u"}, {"tavroWord1", "u"}, {"tavroWord3", "u"}}, "tavroWord"),
            "tavroWord2");
}

TEST(CheckRetainedSourcePrefixes, OnlyRecordsDeclare) {
  // The record supplies the declaration and the bare entry marks w as a Word prefix. Most scopes
  // below need both.
  const WordPrefixScope declared{rec("w", kW), "w"};
  // The xml prefix is bound by the XML namespace rules themselves, so it passes without a record.
  EXPECT_TRUE(check_retained_source_prefixes(R"(<w:lvl xml:space="preserve"><w:t/></w:lvl>)", declared).ok());
  EXPECT_TRUE(check_retained_source_prefixes(R"(<x:e xmlns:x="urn:x"><x:f x:a="1"/></x:e>)", {}).ok());
  EXPECT_TRUE(check_retained_source_prefixes("<e a=\"1\"/>", {}).ok());

  // Each source fails on the prefix named last, which the message must quote. In the third, x is
  // declared on x:f and goes out of scope with that element, so its sibling x:g is undeclared.
  const struct {
    std::string_view source;
    WordPrefixScope scope;
    std::string prefix;
  } failures[] = {
      {R"(<w:lvl w:ilvl="0"/>)", {"w"}, "w"},  // a starting scope "w" has no record
      {R"(<w:lvl/>)", {"w"}, "w"},
      {R"(<e><x:f xmlns:x="urn:x"/><x:g/></e>)", declared, "x"},
      {R"(<w:lvl q:a="1"/>)", declared, "q"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.source);
    auto r = check_retained_source_prefixes(f.source, f.scope);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), xml::OxmlError::Kind::InvalidValue);
    EXPECT_EQ(r.error().text(), str_cat({"typed numbering metadata uses undeclared prefix `", f.prefix, "`"}));
  }
  // Malformed source is reported as its own kind of error, not as an undeclared prefix: a repeated
  // attribute as XmlAttr, mismatched tags as Xml.
  auto attr = check_retained_source_prefixes(R"(<w:e a="1" a="2"/>)", declared);
  ASSERT_FALSE(attr.ok());
  EXPECT_EQ(attr.error().kind(), xml::OxmlError::Kind::XmlAttr);
  auto xml_error = check_retained_source_prefixes("<w:e></w:f>", declared);
  ASSERT_FALSE(xml_error.ok());
  EXPECT_EQ(xml_error.error().kind(), xml::OxmlError::Kind::Xml);
}

// The tag is the text between the angle brackets, without them or a closing slash. No value means
// that val is to be removed, and the preferred prefix is used for an added val only if it is bound
// to the Word namespace at that tag.
struct ValCase {
  const char* label;
  std::string_view tag;
  WordPrefixScope scope;
  std::optional<std::string_view> value;
  std::string_view preferred;
  std::string expected;
};

TEST(WriteValAttributeOverRetainedSource, RewritesOnlyTheWordVal) {
  const WordPrefixScope w{rec("w", kW), "w"};
  // Kept attributes come out in double quotes even if the source used single ones. In the rebound
  // case w:val belongs to urn:not-word, so it stays as a foreign attribute and the new val goes
  // under a freshly declared tavroWord.
  const ValCase cases[] = {
      {"value replaced in place", R"(w:lvlText w:val="%1." w:other='a&amp;b')", w, "%2.", "w",
       R"(w:lvlText w:val="%2." w:other="a&amp;b")"},
      {"value removed", R"(w:numFmt w:val="decimal" w:format="x")", w, std::nullopt, "w",
       R"(w:numFmt w:format="x")"},
      {"two Word vals: first gets the value", R"(w:e v:val="1" w:val="2")", {rec("w", kW), "w", rec("v", kW), "v"},
       "9", "w", R"(w:e v:val="9")"},
      {"two Word vals, no value: both dropped", R"(w:e v:val="1" w:val="2" a="&lt;")",
       {rec("w", kW), "w", rec("v", kW), "v"}, std::nullopt, "w", R"(w:e a="&lt;")"},
      {"added under the preferred prefix", R"(w:start a="1")", w, "3", "w", R"(w:start a="1" w:val="3")"},
      {"added under another Word prefix", "x:start", {rec("x", kW), "x"}, "3", "w", R"(x:start x:val="3")"},
      {"declared on the tag itself", R"(x:start xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main")",
       {}, "3", "w",
       R"(x:start xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main" x:val="3")"},
      {"rebound w: a fresh prefix", R"(w:start xmlns:w="urn:not-word" w:val="1")", {"w"}, "3", "w",
       str_cat({R"(w:start xmlns:w="urn:not-word" w:val="1" xmlns:tavroWord=")", kW, R"(" tavroWord:val="3")"})},
      {"fresh prefix skips bound ones", R"(w:start xmlns:w="urn:x" xmlns:tavroWord="urn:y")", {}, "3", "w",
       str_cat({R"(w:start xmlns:w="urn:x" xmlns:tavroWord="urn:y" xmlns:tavroWord1=")", kW,
                R"(" tavroWord1:val="3")"})},
      {"the default namespace is never used for an attribute", "start val=\"1\"", {rec("", kW), ""}, "3", "",
       str_cat({R"(start val="1" xmlns:tavroWord=")", kW, R"(" tavroWord:val="3")"})},
      {"escaped again in double quotes", R"(w:e w:val='a"b')", w, "<&>", "w", R"(w:e w:val="&lt;&amp;&gt;")"},
  };
  for (const ValCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto rebuilt = write_val_attribute_over_retained_source(c.tag, c.scope, c.value, c.preferred);
    ASSERT_TRUE(rebuilt.ok()) << xml::error_text(rebuilt.error());
    EXPECT_EQ(*rebuilt, c.expected);
  }
  // An unknown entity fails the rebuild even in an attribute that would merely be kept.
  auto bad = write_val_attribute_over_retained_source(R"(w:e a="&nbsp;")", w, "1", "w");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::Xml);
}

TEST(WriteTypedAttributesOverRetainedSource, CopiesEverythingElse) {
  const WordPrefixScope w{rec("w", kW), "w"};
  {
    std::string out;
    xml::Writer writer(out);
    // Only the root's start tag is rebuilt; the comment before it and the escaped text inside are
    // copied as they stand.
    ASSERT_TRUE(write_typed_attributes_over_retained_source(
                    writer, R"(<!--c--><w:lvl w:val="1" w:x="y"><w:t>a &amp; b</w:t></w:lvl>)", w, "2", "w")
                    .ok());
    EXPECT_EQ(out, R"(<!--c--><w:lvl w:val="2" w:x="y"><w:t>a &amp; b</w:t></w:lvl>)");
  }
  {
    std::string out;
    xml::Writer writer(out);
    // With no value the val is dropped, and the blank before the slash and the text after the root
    // are not written.
    ASSERT_TRUE(write_typed_attributes_over_retained_source(writer, R"(<w:jc w:val="left" />trailing)", w,
                                                            std::nullopt, "w")
                    .ok());
    EXPECT_EQ(out, "<w:jc/>");
  }
  {
    // The check fails before anything is written.
    std::string out;
    xml::Writer writer(out);
    // The bare scope has no record for w, so the prefix check refuses the source.
    auto r = write_typed_attributes_over_retained_source(writer, R"(<w:jc w:val="left"/>)", {"w"}, "x", "w");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), xml::OxmlError::Kind::InvalidValue);
    EXPECT_EQ(out, "");
  }
  {
    // So does a reader error after the root.
    std::string out;
    xml::Writer writer(out);
    auto r = write_typed_attributes_over_retained_source(writer, R"(<w:lvl w:val="1"><w:a></w:b></w:lvl>)", w,
                                                         "2", "w");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(out, "");
  }
}

TEST(FragmentRootIsWordElement, LooksAtTheFirstElement) {
  // A bare prefix is enough here, because no declaration is looked up.
  const WordPrefixScope w{"w"};
  EXPECT_TRUE(*fragment_root_is_word_element("<!--c--><w:numFmt/>", w, "numFmt"));
  EXPECT_FALSE(*fragment_root_is_word_element("<w:numFmt/>", w, "lvlText"));
  EXPECT_FALSE(*fragment_root_is_word_element("<x:numFmt/>", w, "numFmt"));
  // Declarations on the root itself are not applied.
  EXPECT_TRUE(*fragment_root_is_word_element(R"(<w:numFmt xmlns:w="urn:x"/>)", w, "numFmt"));
  // Source without an element gives false, while source that cannot be read is an error.
  EXPECT_FALSE(*fragment_root_is_word_element("text only", w, "numFmt"));
  EXPECT_FALSE(fragment_root_is_word_element("<!-- unclosed", w, "numFmt").ok());
}

TEST(NeedsRetainedSource, OnlyALoneWordValIsModelled) {
  const WordPrefixScope w{rec("w", kW), "w"};
  // Retaining can be skipped only for an empty element whose single attribute is a Word val. A
  // missing val, a second attribute, a declaration or content each force the source to be kept, as
  // does a w that the tag itself rebinds to another URI.
  const struct {
    std::string_view tag;
    WordPrefixScope scope;
    bool has_content;
    bool expected;
  } cases[] = {
      {R"(w:numFmt w:val="decimal")", w, false, false},
      {R"(w:numFmt w:val="decimal")", {"w"}, false, false},
      {R"(w:numFmt w:val="decimal")", w, true, true},
      {R"(w:numFmt w:val="decimal" xmlns:x="urn:x")", w, false, true},
      {R"(w:numFmt w:val="decimal" w:format="x")", w, false, true},
      {R"(w:numFmt w:val="decimal" val="x")", w, false, true},
      {R"(w:numFmt x:val="decimal")", w, false, true},
      {R"(w:numFmt w:val="1" v:val="2")", {"w", "v"}, false, true},
      {"w:numFmt", w, false, true},
      {R"(w:numFmt w:val="decimal")", {}, false, true},
      {R"(w:numFmt xmlns:w="urn:x" w:val="decimal")", {"w"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    auto r = needs_retained_source(c.tag, c.scope, c.has_content);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.expected);
  }
  // A repeated attribute is an error and not a reason to retain the source.
  auto bad = needs_retained_source(R"(w:numFmt w:val="1" w:val="2")", w, false);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::XmlAttr);
}

}  // namespace prefix_bookkeeping_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace prefix_bookkeeping_test {

// With 30000 prefixes, comparing each val against each prefix would take about 900 million steps,
// so a quadratic lookup shows up as a very slow run.
TEST(WriteValAttributeOverRetainedSource, ManyWordPrefixesStayLinear) {
  constexpr int kCount = 30000;
  std::string tag = "e";
  for (int i = 0; i < kCount; ++i) {
    const std::string p = str_cat({"p", std::to_string(i)});
    // Adds a declaration and a val of its own for each prefix, so every val on the tag is a Word
    // val.
    tag += str_cat({" xmlns:", p, "=\"", kW, "\" ", p, ":val=\"", std::to_string(i), "\""});
  }
  auto needs = needs_retained_source(tag, {}, false);
  ASSERT_TRUE(needs.ok());
  EXPECT_TRUE(*needs);
  auto rebuilt = write_val_attribute_over_retained_source(tag, {}, "x", "w");
  ASSERT_TRUE(rebuilt.ok());
  // The first val takes the new value and the later ones are dropped. The pattern p1:val= cannot
  // match inside p10:val= or p21:val=, so it tests that one prefix alone.
  EXPECT_NE(rebuilt->find(R"( p0:val="x")"), std::string::npos);
  EXPECT_EQ(rebuilt->find(R"(p1:val=)"), std::string::npos);
}

}  // namespace prefix_bookkeeping_test
}  // namespace tavro::oxml
