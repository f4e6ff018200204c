/*
 * Checks three operations on story XML, using short literal strings: finding where the element at
 * a byte offset ends, listing the namespace bindings in force at a tag, and adding missing
 * declarations to the root of a fragment. The success cases that need an offset find it by
 * searching for the tag's text, so it points at the tag's "<". Errors are compared as text: in
 * full where the message is fixed, by their beginning where details of the failure follow.
 */
#include "document/scan/story_element_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::document {
namespace story_element_xml_test {

// The result is an offset into the whole XML, one past the element's last ">". In the first case
// the element begins at 3 and is 10 bytes long, so the end is 13. The other cases hold things that
// could end the element too early: a nested element of the same name, and closing tags written
// inside a comment and a CDATA section.
TEST(ExtractStoryElementXml, EndOfTheElementAtAnOffset) {
  struct Case {
    std::string xml;
    // The first occurrence is taken, so this text must not appear earlier in the XML than the
    // element meant.
    std::string at;  // the text the element starts with
    std::string expected;
  };
  const Case cases[] = {
      {"<r><a x='1'/><b/></r>", "<a", "<a x='1'/>"},
      {"<r><a><a>x</a><b/></a>tail</r>", "<a>", "<a><a>x</a><b/></a>"},
      {"<r><p><a/></p><p/></r>", "<p>", "<p><a/></p>"},
      {"<r><a><!-- </a> --><![CDATA[</a>]]></a></r>", "<a>", "<a><!-- </a> --><![CDATA[</a>]]></a>"},
  };
  for (const Case& c : cases) {
    const size_t offset = c.xml.find(c.at);
    auto end = extract_story_element_xml(c.xml, offset);
    ASSERT_TRUE(end) << c.xml << ": " << error_text(end.error());
    EXPECT_EQ(c.xml.substr(offset, *end - offset), c.expected) << c.xml;
  }
}

TEST(ExtractStoryElementXml, Errors) {
  // Ten bytes long, so 99 lies outside it, while 3 is the start of an "a" that is never closed.
  const std::string open = "<r><a><b/>";
  EXPECT_EQ(error_text(extract_story_element_xml(open, 99).error()), "story element begins outside its source part");
  EXPECT_EQ(error_text(extract_story_element_xml(open, 3).error()), "story element has no matching closing element");
  auto broken = extract_story_element_xml("<a><!-- never closed", 0);
  ASSERT_FALSE(broken);
  // A search backwards from position 0 can match only at the very beginning, so a result of 0
  // means "starts with". The other error tests use the same form.
  EXPECT_EQ(error_text(broken.error()).rfind("story element scan failed: ", 0), 0u);
}

TEST(StoryItemNamespaceScope, BindingsInForceAtATag) {
  const std::string xml =
      "<r xmlns='urn:d' xmlns:p='urn:1'><s xmlns:p='urn:2' xmlns:q='a&amp;b'><t/></s><u xmlns:p=''/></r>";
  // The lambda returns a value, so it can't use an ASSERT macro, which returns nothing. On failure
  // it hands back empty bindings, and the comparison at the call fails as well.
  auto at = [&](std::string_view tag) {
    auto scope = story_item_namespace_scope(xml, xml.find(tag));
    EXPECT_TRUE(scope) << error_text(scope.error());
    return scope ? *scope : NamespaceBindings{};
  };
  // The default namespace is stored under the empty prefix.
  EXPECT_EQ(at("<r"), (NamespaceBindings{{"", "urn:d"}, {"p", "urn:1"}}));
  // The element's own declaration wins; a value is unescaped.
  EXPECT_EQ(at("<s"), (NamespaceBindings{{"", "urn:d"}, {"p", "urn:2"}, {"q", "a&b"}}));
  // This element declares nothing itself and gets what its parent has in force: p as rebound
  // there, not the root's value.
  EXPECT_EQ(at("<t"), (NamespaceBindings{{"", "urn:d"}, {"p", "urn:2"}, {"q", "a&b"}}));
  // Declarations of a closed sibling are gone; an empty value is stored.
  EXPECT_EQ(at("<u"), (NamespaceBindings{{"", "urn:d"}, {"p", ""}}));
}

TEST(StoryItemNamespaceScope, Errors) {
  struct Case {
    std::string xml;
    // Must be the start of a tag: 1 falls inside the root's start tag and 3 in the second case is
    // text, and both are reported as not found.
    size_t offset;
    // The beginning of the expected message. Those ending in a colon and a space are followed by
    // the details.
    std::string message;
  };
  const Case cases[] = {
      {"<r><a/></r>", 1, "story item namespace scope was not found"},
      {"<r>text</r>", 3, "story item namespace scope was not found"},
      {"<r xmlns:p='&bad;'/>", 0, "story namespace scope value is invalid: "},
      {"<r xmlns:p='1' xmlns:p='2'/>", 0, "story namespace scope attribute failed: "},
      {"<r><a b='1></r>", 3, "story namespace scope scan failed: "},
  };
  for (const Case& c : cases) {
    auto scope = story_item_namespace_scope(c.xml, c.offset);
    ASSERT_FALSE(scope) << c.xml;
    EXPECT_EQ(error_text(scope.error()).rfind(c.message, 0), 0u) << error_text(scope.error());
  }
}

// Every binding whose prefix the root lacks is added after its existing attributes, whether or not
// the fragment uses it. A prefix the root already declares is left alone even when its value
// differs.
TEST(CompleteFragmentNamespaces, AddsWhatTheRootDoesNotDeclare) {
  const NamespaceBindings rw{{"r", "urn:r"}, {"wp", "urn:wp"}};
  struct Case {
    std::string fragment;
    NamespaceBindings bindings;
    std::string expected;
  };
  const Case cases[] = {
      {"<wp:inline a=\"1\"><x/></wp:inline>", rw,
       "<wp:inline a=\"1\" xmlns:r=\"urn:r\" xmlns:wp=\"urn:wp\"><x/></wp:inline>"},
      // A root that declares r already receives only wp.
      {"<wp:inline xmlns:r='urn:other'/>", rw, "<wp:inline xmlns:r='urn:other' xmlns:wp=\"urn:wp\"/>"},
      // An empty-element root receives them before "/>", whitespace before it kept.
      {"<a />", rw, "<a  xmlns:r=\"urn:r\" xmlns:wp=\"urn:wp\"/>"},
      // The default namespace, escaping, and xml never declared; text before the root kept.
      {"<!--c--><a>t</a>", {{"", "u&v"}, {"xml", "urn:x"}}, "<!--c--><a xmlns=\"u&amp;v\">t</a>"},
      // Nothing to add: unchanged.
      {"<a xmlns:r='1' xmlns:wp='2'/>", rw, "<a xmlns:r='1' xmlns:wp='2'/>"},
      {"<a/>", {}, "<a/>"},
  };
  for (const Case& c : cases) {
    auto completed = complete_fragment_namespaces(c.fragment, c.bindings);
    ASSERT_TRUE(completed) << c.fragment << ": " << error_text(completed.error());
    EXPECT_EQ(*completed, c.expected);
  }
}

TEST(CompleteFragmentNamespaces, Errors) {
  const NamespaceBindings rw{{"r", "urn:r"}};
  // Text without any element and an empty fragment give the same error, even though neither is
  // malformed for the scan.
  EXPECT_EQ(error_text(complete_fragment_namespaces("text only", rw).error()), "content fragment has no root element");
  EXPECT_EQ(error_text(complete_fragment_namespaces("", rw).error()), "content fragment has no root element");
  EXPECT_EQ(error_text(complete_fragment_namespaces("<a b='1", rw).error()).rfind("content fragment scan failed: ", 0),
            0u);
  EXPECT_EQ(error_text(complete_fragment_namespaces("<a b='1' b='2'/>", rw).error())
                .rfind("content fragment attribute scan failed: ", 0),
            0u);
  // The byte 0xff never occurs in UTF-8, so no valid prefix can be made from it. The escape ends
  // at "=" because that is not a hex digit; a letter from a to f there would be read as part of
  // it.
  EXPECT_EQ(error_text(complete_fragment_namespaces("<a xmlns:\xff='1'/>", rw).error())
                .rfind("content fragment namespace prefix is invalid: ", 0),
            0u);
}

}  // namespace story_element_xml_test
}  // namespace tavro::document
