// Tests of src/xml/ns_reader.cpp.
#include "xml/ns_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::xml {
namespace ns_reader_test {

std::string show(const Namespace& ns) {
  switch (ns.state) {
    case Namespace::State::None: return "none";
    case Namespace::State::Unknown: return "unknown";
    case Namespace::State::Bound: {
      std::string s(1, '{');
      s.append(ns.uri);
      s.push_back('}');
      return s;
    }
  }
  return {};
}

// Every tag as "{uri}local" with its prefixed attributes, end tags as "/{uri}local";
// an error as "error(...)".
std::string dump(std::string_view in) {
  NsReader r(in);
  std::string out;
  for (;;) {
    auto ev = r.next();
    if (!ev) return out + "error(" + ev.error().to_string() + ")";
    if (ev->is_eof()) return out;
    if (ev->is_tag() || ev->is_end()) {
      const ResolvedName n = r.resolve_element(ev->name);
      if (ev->is_end()) out += '/';
      out += show(n.ns);
      out += n.local;
      out += ' ';
    }
  }
}

TEST(NsReaderTest, ResolvesElements) {
  struct Case {
    const char* in;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"<a/>", "nonea "},
      {"<a xmlns='u'><b/></a><c/>", "{u}a {u}b /{u}a nonec "},
      {"<p:a xmlns:p='u'><p:b xmlns:p='v'/><p:c/></p:a>", "{u}a {v}b {u}c /{u}a "},
      {"<q:a/>", "unknowna "},  // an unbound prefix is no namespace, not an error
      {"<a xmlns='u'><b xmlns=''/></a>", "{u}a noneb /{u}a "},
      {"<a xmlns:p='u'/><p:b/>", "nonea unknownb "},  // an empty tag's scope ends with it
      {"<p:a xmlns:p='&#x75;'/>", "{u}a "},           // the value is unescaped
      // Unescaped values stay in force while later ones are kept beside them.
      {"<p:a xmlns:p='&#x75;1'><q:b xmlns:q='&#x75;2' xmlns:r='&#x75;3' xmlns:s='&#x75;4' xmlns:t='&#x75;5'>"
       "<p:c/><t:d/></q:b><p:e xmlns:q='&#x75;6'/><q:f/></p:a>",
       "{u1}a {u2}b {u1}c {u5}d /{u2}b {u1}e unknownf /{u1}a "},
      {"<xml:a/>", "{http://www.w3.org/XML/1998/namespace}a "},
      {"<a xmlns:xml='http://www.w3.org/XML/1998/namespace'/>", "nonea "},
      {"<a xmlns:xml='u'/>", "error(prefix xml bound to u at byte 3)"},
      {"<a xmlns:xmlns='u'/>", "error(prefix xmlns declared at byte 3)"},
      {"<a xmlns:p='http://www.w3.org/2000/xmlns/'/>",
       "error(prefix p bound to reserved namespace http://www.w3.org/2000/xmlns/ at byte 3)"},
      {"<a xmlns='http://www.w3.org/XML/1998/namespace'/>", "{http://www.w3.org/XML/1998/namespace}a "},
      {"<a xmlns:p='&bad;'/>", "error(unknown entity &bad; at byte 12)"},
      {"<a xmlns:p='u' b/>", "error(attribute b without '=' at byte 15)"},
      // Only a tag that holds "xmlns" somewhere has its attributes read: wherever it
      // stands (past the first sixteen bytes, after other x's, as the last bytes).
      {"<p:a x='1' xx='2' bx:xmln='3' rx:a='4' xmlns:p='u'/>", "{u}a "},
      {"<a b xmlns>", "error(attribute b without '=' at byte 3)"},
      {"<a b xmln>", "nonea "},
      {"<a b='xmlns' c/>", "error(attribute c without '=' at byte 13)"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(c.in), c.want) << c.in;
}

TEST(NsReaderTest, EndTagResolvesInTheElementsOwnScope) {
  NsReader r("<r><p:a xmlns:p='u'></p:a><p:b/></r>");
  ASSERT_TRUE(r.next().ok());
  ASSERT_TRUE(r.next().ok());
  auto end = r.next();
  ASSERT_TRUE(end.ok() && end->is_end());
  EXPECT_TRUE(r.resolve_element(end->name).ns.is("u"));
  auto b = r.next();
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(r.resolve_element(b->name).ns.state, Namespace::State::Unknown);
}

TEST(NsReaderTest, AttributesDoNotTakeTheDefaultNamespace) {
  NsReader r("<a xmlns='u' xmlns:r='v' x='1' r:id='2'/>");
  auto ev = r.next();
  ASSERT_TRUE(ev.ok());
  EXPECT_EQ(r.resolve_attribute("x").ns.state, Namespace::State::None);
  const ResolvedName id = r.resolve_attribute("r:id");
  EXPECT_TRUE(id.ns.is("v"));
  EXPECT_EQ(id.prefix, "r");
  EXPECT_EQ(id.local, "id");
  EXPECT_TRUE(r.resolve_attribute("xmlns:r").ns.is(kXmlnsNamespace));
}

TEST(NsReaderTest, ManyDeclarationsStayFast) {
  // Lookups are indexed: many declarations in force do not slow down each element.
  std::string in = "<r";
  for (int i = 0; i < 20000; ++i) in += " xmlns:p" + std::to_string(i) + "='u" + std::to_string(i) + "'";
  in += ">";
  for (int i = 0; i < 20000; ++i) in += "<p7:e/>";
  in += "</r>";
  NsReader r(in);
  size_t resolved = 0;
  for (;;) {
    auto ev = r.next();
    ASSERT_TRUE(ev.ok());
    if (ev->is_eof()) break;
    if (ev->is_empty() && r.resolve_element(ev->name).ns.is("u7")) ++resolved;
  }
  EXPECT_EQ(resolved, 20000u);
}

// Nested elements, the k-th declaring counts[k] prefixes of its own and rebinding "s",
// each holding an s:e before and after its child and a p0_0:e (bound by the first);
// the whole nest is read twice in a row, so that the second starts from no bindings.
// The expected dump is written beside the input.
std::pair<std::string, std::string> nest_of(const std::vector<int>& counts) {
  std::string in, want;
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < counts.size(); ++k) {
      const std::string level = std::to_string(k);
      in += "<n" + level + " xmlns:s='s" + level + "'";
      for (int j = 0; j < counts[k]; ++j)
        in += " xmlns:p" + level + "_" + std::to_string(j) + "='u" + level + "_" + std::to_string(j) + "'";
      in += "><s:e/><p0_0:e/>";
      want += "nonen" + level + " {s" + level + "}e " + (counts[0] > 0 ? "{u0_0}e " : "unknowne ");
    }
    for (size_t k = counts.size(); k-- > 0;) {
      const std::string level = std::to_string(k);
      in += "<s:e/></n" + level + ">";
      want += "{s" + level + "}e /nonen" + level + " ";
    }
    in += "<s:e/>";
    want += "unknowne ";
  }
  return {in, want};
}

TEST(NsReaderTest, BindingsResolveAlikeOnEitherSideOfTheIndex) {
  // A few bindings in force are searched on their stack, many through an index made
  // when they pass 64: crossing that line on the way in and out changes no lookup.
  const std::vector<std::vector<int>> cases = {
      {1}, {1, 1, 1}, {62}, {63}, {64}, {62, 1, 1}, {63, 1}, {30, 30, 30}, {2, 70, 1}, {100, 1}, {0, 64, 0},
  };
  for (const std::vector<int>& counts : cases) {
    const auto [in, want] = nest_of(counts);
    EXPECT_EQ(dump(in), want) << in;
  }
}

TEST(NsReaderTest, DeclarationHelper) {
  std::string_view p = "x";
  EXPECT_TRUE(is_namespace_declaration("xmlns", &p));
  EXPECT_EQ(p, "");
  EXPECT_TRUE(is_namespace_declaration("xmlns:w", &p));
  EXPECT_EQ(p, "w");
  EXPECT_FALSE(is_namespace_declaration("xmlns:"));
  EXPECT_FALSE(is_namespace_declaration("xmlnsx"));
  EXPECT_FALSE(is_namespace_declaration("w:xmlns"));
}

}  // namespace ns_reader_test
}  // namespace tavro::xml
