/*
 * Tests how an XML fragment gets the namespace declarations it needs to stand alone: those that
 * its prefixes use but it does not declare are taken from a list of bindings and added to its
 * first element. A quick scan, fragment_may_use_bindings, can rule this work out beforehand. It
 * may say true without need but must not say false wrongly, so the labelled cases answering false
 * are also completed and must come back unchanged. Completion from a WordPrefixScope is held to
 * the same results and errors as completion from the list collected from it.
 */
#include "oxml/common/fragment_namespaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::oxml {
namespace fragment_namespaces_test {

// The expected text is the whole fragment after completion, so any change outside the added
// declarations shows too.
struct FragmentCase {
  const char* label;
  std::string_view fragment;
  std::vector<NamespaceBinding> bindings;
  std::string expected;
};

TEST(AnalyzeFragmentNamespaces, CompletesTheRootTag) {
  // The order p before q matters: in the first case q is used first, yet xmlns:p is written first.
  // The binding for w is not added there, because the only element using w declares it itself.
  const std::vector<NamespaceBinding> wpq = {{"w", "urn:w"}, {"p", "urn:p"}, {"q", "urn:q"}};
  // Need is judged by scope: a declaration inside a subtree serves that subtree alone, so a later
  // sibling with the same prefix still puts one on the root. By the XML namespace rules an
  // unprefixed element takes the default namespace and an unprefixed attribute does not. When a
  // prefix is listed twice the first binding wins, here urn:1. Elements left open at the end are
  // no error, and a fragment without any element comes back as it is.
  const FragmentCase cases[] = {
      {"declarations in binding order, not first-use order", R"(<q:e p:a="1"><w:x xmlns:w="urn:w2"/></q:e>)",
       wpq, R"(<q:e p:a="1" xmlns:p="urn:p" xmlns:q="urn:q"><w:x xmlns:w="urn:w2"/></q:e>)"},
      {"binding order, not the order of an mc:Ignorable list",
       R"(<mc:AlternateContent mc:Ignorable="w14 w15"><w15:x/><w14:y/></mc:AlternateContent>)",
       {{"w", "urn:w"}, {"w14", "urn:14"}, {"w15", "urn:15"}, {"mc", "urn:mc"}},
       R"(<mc:AlternateContent mc:Ignorable="w14 w15" xmlns:w14="urn:14" xmlns:w15="urn:15" xmlns:mc="urn:mc">)"
       R"(<w15:x/><w14:y/></mc:AlternateContent>)"},
      {"root prefix P and attribute prefix Q", R"(<p:e q:a="1">t</p:e>)", wpq,
       R"(<p:e q:a="1" xmlns:p="urn:p" xmlns:q="urn:q">t</p:e>)"},
      {"everything declared inside comes back byte for byte",
       R"(<p:e xmlns:p="urn:other" xmlns:q='urn:q'><q:x/></p:e>)", wpq,
       R"(<p:e xmlns:p="urn:other" xmlns:q='urn:q'><q:x/></p:e>)"},
      {"prefix bound nowhere", R"(<z:e z:a="1"/>)", wpq, R"(<z:e z:a="1"/>)"},
      {"empty-element root, whitespace before the slash kept", "<p:e />", wpq, R"(<p:e  xmlns:p="urn:p"/>)"},
      {"a comment and whitespace before the root stay", "<!--c-->\n<p:e/>", wpq,
       "<!--c-->\n<p:e xmlns:p=\"urn:p\"/>"},
      {"prefixes in attribute values are not used", R"(<e mc:Ignorable="p q" a="p:x"/>)",
       {{"mc", "urn:mc"}, {"p", "urn:p"}}, R"(<e mc:Ignorable="p q" a="p:x" xmlns:mc="urn:mc"/>)"},
      {"unprefixed attributes never need a declaration", R"(<x:e a="1"/>)", {{"", "urn:d"}, {"x", "urn:x"}},
       R"(<x:e a="1" xmlns:x="urn:x"/>)"},
      {"an unprefixed element needs the default namespace", "<e><f/></e>", {{"", "urn:d&\""}},
       "<e xmlns=\"urn:d&amp;&quot;\"><f/></e>"},
      {"declared in a subtree only, used by a sibling outside", R"(<e><a xmlns:p="urn:p"><p:x/></a><p:y/></e>)",
       wpq, R"(<e xmlns:p="urn:p"><a xmlns:p="urn:p"><p:x/></a><p:y/></e>)"},
      {"used only inside the declaring subtree", R"(<e><a xmlns:p="urn:p"><p:x/></a></e>)", wpq,
       R"(<e><a xmlns:p="urn:p"><p:x/></a></e>)"},
      {"an empty element's declarations end with it", R"(<e><a xmlns:p="urn:p" p:v="1"/><p:y/></e>)", wpq,
       R"(<e xmlns:p="urn:p"><a xmlns:p="urn:p" p:v="1"/><p:y/></e>)"},
      {"a repeated prefix in the list is declared once", "<p:e/>", {{"p", "urn:1"}, {"p", "urn:2"}},
       R"(<p:e xmlns:p="urn:1"/>)"},
      {"no bindings: not even read", "<p:e", {}, "<p:e"},
      {"truncated capture is completed too", "<p:e><p:f>text", wpq, R"(<p:e xmlns:p="urn:p"><p:f>text)"},
      {"no element at all", "just text", wpq, "just text"},
  };
  for (const FragmentCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto completed = analyze_fragment_namespaces(c.fragment, c.bindings);
    // Checked before the value is used, and with the error's text so that a failed case explains
    // itself.
    ASSERT_TRUE(completed.ok()) << xml::error_text(completed.error());
    EXPECT_EQ(*completed, c.expected);
  }
}

// A few open declarations are compared one by one, more are counted per prefix: either
// way a path through them declares each, and what follows them declares none. The
// counts of 15 and 16 pass the bound inside the inner element, the others on the outer.
TEST(AnalyzeFragmentNamespaces, ManyOpenDeclarations) {
  const std::vector<NamespaceBinding> pq = {{"p", "urn:p"}, {"q", "urn:q"}};
  // With 0 no z0 is declared anywhere, although the element p:x uses it; such a prefix is left
  // alone, as no binding exists for it.
  for (int n : {0, 15, 16, 17, 40}) {
    std::string inner = "<a";
    for (int i = 0; i < n; ++i) inner += " xmlns:z" + std::to_string(i) + "=\"urn:z\"";
    // Everything used here is covered from within: p by the element "a", q by "b". The attribute
    // p:v inside "b" relies on the declaration one level further out, and the last p:x checks that
    // closing "b" ends only its own declaration of q.
    inner += R"( xmlns:p="urn:p2"><p:x z0:v="1"/><b xmlns:q="urn:q2"><q:y p:v="1"/></b><p:x/></a>)";
    const auto completed_alone = analyze_fragment_namespaces("<e>" + inner + "</e>", pq);
    ASSERT_TRUE(completed_alone.ok()) << n;
    EXPECT_EQ(*completed_alone, "<e>" + inner + "</e>") << n;
    // Both siblings come after the end of "a", so neither inner declaration reaches them. The root
    // gets p before q, in binding order, though q is used first.
    const auto completed = analyze_fragment_namespaces("<e>" + inner + "<q:y/><p:y/></e>", pq);
    ASSERT_TRUE(completed.ok()) << n;
    EXPECT_EQ(*completed, R"(<e xmlns:p="urn:p" xmlns:q="urn:q">)" + inner + "<q:y/><p:y/></e>") << n;
  }
}

// The scan that lets a fragment skip the full read: "false" must be certain, so every
// case where the full read adds a declaration must answer true.
TEST(FragmentMayUseBindings, FalseOnlyWhenNothingCanBeNeeded) {
  // No binding here is for the default namespace, because one such binding already makes the
  // answer true for an unprefixed element.
  const std::vector<NamespaceBinding> pq = {{"p", "urn:p"}, {"q", "urn:q"}};
  // The scan does not tell text or attribute values from markup, so p: after a blank or a quote
  // counts wherever it stands, and so does the text xmlns. A wrong true costs only a full read. A
  // prefix has to match as a whole: wp and pp end in p but are other prefixes.
  const struct {
    const char* label;
    std::string_view fragment;
    std::vector<NamespaceBinding> bindings;
    bool may_use;
  } cases[] = {
      {"only other prefixes", R"(<w:e w:a="1"><w:f/></w:e>)", pq, false},
      {"a longer prefix ending in a bound one", R"(<wp:e pp:a="1"/>)", pq, false},
      {"a bound prefix in text after a blank", "<w:e>see p:x</w:e>", pq, true},
      {"element prefix", "<w:e><q:f/></w:e>", pq, true},
      {"end tag prefix", "<w:e></p:e>", pq, true},
      {"attribute prefix after a tab", "<w:e\tp:a=\"1\"/>", pq, true},
      {"a prefix in an attribute value counts, to be safe", R"(<w:e w:a="p:x"/>)", pq, true},
      {"a declaration inside", R"(<w:e xmlns:z="urn:z"/>)", pq, true},
      {"a default-namespace binding", "<e/>", {{"", "urn:d"}}, true},
      {"no bindings", "<p:e/>", {}, false},
      {"a name with two colons", "<w:p:e/>", pq, true},
      {"\"xmlns\" as the first bytes", "xmlns:z=\"urn:z\"", pq, true},
      {"\"xmlns\" as the last bytes, outside any tag", "<w:e/>xmlns", pq, true},
      {"\"xml\", \"xm\" and \"xmln\" declare nothing", R"(<w:e xml:space="preserve">xm xmln</w:e>)", pq, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fragment_may_use_bindings(c.fragment, c.bindings), c.may_use);
    // Only a false answer makes a promise that can be checked. After true, the full read may still
    // find nothing to add.
    if (!c.may_use) {
      auto completed = analyze_fragment_namespaces(c.fragment, c.bindings);
      ASSERT_TRUE(completed.ok());
      EXPECT_EQ(*completed, c.fragment);
    }
  }
}

// Long fragments are searched sixteen or thirty-two bytes at a time: a bound prefix is
// found at every offset over a few blocks of either size, a colon at the edge of a
// block too, and a long run of other prefixes is not.
TEST(FragmentMayUseBindings, LongFragmentsAtEveryOffset) {
  const std::vector<NamespaceBinding> pq = {{"p", "urn:p"}, {"q", "urn:q"}};
  // 80 offsets span five blocks of sixteen bytes, or two and a half of thirty-two, so the match
  // falls on every place in a block and across every block edge.
  for (size_t at = 0; at < 80; ++at) {
    const std::string pad(at, 'a');
    EXPECT_TRUE(fragment_may_use_bindings("<w:e w:v=\"1\">" + pad + " p:x</w:e>", pq)) << at;
    EXPECT_TRUE(fragment_may_use_bindings("<w:e>" + pad + "<q:f/></w:e>", pq)) << at;
    // These differ from a bound prefix only in the letter before it. A comparison that lost that
    // letter at a block edge would answer true at some offsets only.
    EXPECT_FALSE(fragment_may_use_bindings("<w:e>" + pad + " pp:x wp:y</w:e>", pq)) << at;
  }
  std::string others = "<w:e>";
  // Makes over 1300 bytes with many colons, none of them after p or q. The prefix w14 begins like
  // w but is longer, so it also has to be passed over.
  for (int i = 0; i < 50; ++i) others += "<w:f w:val=\"1\" w14:x=\"2\"/>";
  others += "</w:e>";
  EXPECT_FALSE(fragment_may_use_bindings(others, pq));
  // The one match lies in the very last bytes, after the closing tag, so the scan may not stop
  // early.
  EXPECT_TRUE(fragment_may_use_bindings(others + "<p:g/>", pq));
  // The Word prefix is passed over quickly only while no binding is for it.
  const std::vector<NamespaceBinding> w_elsewhere = {{"p", "urn:p"}, {"w", "urn:w"}};
  for (size_t at = 0; at < 80; ++at) {
    const std::string pad(at, 'a');
    // The first three checks bind w and look for it in a start tag, an end tag and an attribute.
    EXPECT_TRUE(fragment_may_use_bindings("<x:e>" + pad + "<w:f/></x:e>", w_elsewhere)) << at;
    EXPECT_TRUE(fragment_may_use_bindings("<x:e>" + pad + "</w:e>", w_elsewhere)) << at;
    EXPECT_TRUE(fragment_may_use_bindings("<x:e x:a=\"" + pad + "\" w:b=\"1\"/>", w_elsewhere)) << at;
    // From here w is unbound again and may be passed over, but that must not hide what follows it:
    // first a p between two colons, then declarations with and without a prefix.
    EXPECT_TRUE(fragment_may_use_bindings("<w:e>" + pad + "<w:f/>a:p:x</w:e>", pq)) << at;
    EXPECT_TRUE(fragment_may_use_bindings("<w:e>" + pad + "<w:f xmlns:z=\"urn:z\"/></w:e>", pq)) << at;
    EXPECT_TRUE(fragment_may_use_bindings("<w:e w:x=\"" + pad + "\" xmlns=\"urn:z\"/>", pq)) << at;
    // Near misses: xmln and xml share their first letters with xmlns but declare nothing, at
    // whatever offset they fall.
    EXPECT_FALSE(fragment_may_use_bindings("<w:e>" + pad + "<w:f w:xmln=\"1\"/>xml</w:e>", pq)) << at;
    // The word ends exactly at the end of the input, so there is no byte after it to read; the
    // next check has it at the very start, with no byte before it.
    EXPECT_TRUE(fragment_may_use_bindings("<w:e>" + pad + "xmlns", pq)) << at;
    EXPECT_TRUE(fragment_may_use_bindings("xmlns" + pad + "<w:e/>", pq)) << at;
  }
}

TEST(AnalyzeFragmentNamespaces, Errors) {
  // At least one binding is needed for these cases, since a fragment given no bindings is returned
  // without being read and would report no error.
  const std::vector<NamespaceBinding> bindings = {{"p", "urn:p"}};
  const struct {
    std::string_view fragment;
    xml::OxmlError::Kind kind;
  } cases[] = {
      {R"(<p:e a="1" a="2"/>)", xml::OxmlError::Kind::XmlAttr},
      {"<e xmlns:\xFF=\"u\"/>", xml::OxmlError::Kind::Utf8},
      {R"(<e xmlns:p="&bad;"/>)", xml::OxmlError::Kind::Xml},
      {"<p:e></p:f>", xml::OxmlError::Kind::Xml},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fragment);
    auto completed = analyze_fragment_namespaces(c.fragment, bindings);
    ASSERT_FALSE(completed.ok());
    EXPECT_EQ(completed.error().kind(), c.kind);
  }
}

// A scope stands for the bindings its records give (collect_recorded_bindings): the
// same text, and the same error, as completing with those.
TEST(AnalyzeFragmentNamespaces, WithAScopesRecords) {
  // The records run q, p, default, which differs from alphabetical order, so the order of the
  // added declarations shows where it comes from. The ampersand in urn:q& is stored plain and has
  // to be escaped on writing.
  const WordPrefixScope scope{"w", make_binding_record("q", "urn:q&"), make_binding_record("p", "urn:p"),
                              make_binding_record("", "urn:d")};
  // The first four use each prefix of the scope, including the default one and a q declared
  // inside. The last two fail, on a repeated attribute and on a mismatched end tag.
  const std::string_view fragments[] = {
      R"(<p:e q:a="1"><w:x/></p:e>)", "<w:e/>", "<e/>", R"(<p:e xmlns:q="urn:q2"><q:f/></p:e>)",
      R"(<p:e a="1" a="2"/>)",        "<p:e></p:f>",
  };
  for (std::string_view fragment : fragments) {
    SCOPED_TRACE(fragment);
    const auto by_scope = analyze_fragment_namespaces(fragment, scope);
    const auto by_list = analyze_fragment_namespaces(fragment, collect_recorded_bindings(scope));
    // Both must succeed or fail together before either is looked into; otherwise the branch below
    // would take a value or an error that one of them does not have.
    ASSERT_EQ(by_scope.ok(), by_list.ok());
    if (by_list.ok()) {
      EXPECT_EQ(*by_scope, *by_list);
    } else {
      EXPECT_EQ(xml::error_text(by_scope.error()), xml::error_text(by_list.error()));
    }
  }
  // The loop would also pass if both forms made the same mistake, so one result is fixed as
  // literal text: q before p as in the records, and the ampersand escaped.
  EXPECT_EQ(*analyze_fragment_namespaces(R"(<p:e q:a="1"/>)", scope),
            R"(<p:e q:a="1" xmlns:q="urn:q&amp;" xmlns:p="urn:p"/>)");
}

}  // namespace fragment_namespaces_test
}  // namespace tavro::oxml
