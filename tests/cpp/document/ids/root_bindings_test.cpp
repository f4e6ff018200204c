#include "document/ids/detail/root_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "xml/ns_reader.h"

namespace tavro::document::detail {
namespace {

// How a namespace reads, for comparing two resolutions.
std::string shown(const xml::Namespace& ns) {
  switch (ns.state) {
    case xml::Namespace::State::None: return "none";
    case xml::Namespace::State::Unknown: return "unknown";
    case xml::Namespace::State::Bound: return "bound " + std::string(ns.uri);
  }
  return {};
}

// The kept bindings answer as the reader does right after the root's start tag, for
// every prefix and name asked about, on the first sighting and on a hit alike.
TEST(RootBindings, ResolveAsTheReaderDoes) {
  const struct {
    const char* what;
    std::string_view part;
    bool plain;
  } cases[] = {
      {"prefixes and a default", "<?xml version=\"1.0\"?><r xmlns=\"urn:d\" xmlns:w=\"urn:w\" a=\"1\"><w:x/></r>", true},
      {"no declarations", "<r a='1'><x/></r>", true},
      {"a prefix declared twice, the last winning", "<r xmlns:w=\"urn:1\" xmlns:w=\"urn:2\"/>", true},
      {"undeclared by an empty value", "<r xmlns=\"\" xmlns:p=\"\"/>", true},
      {"a reference in a namespace", "<r xmlns:w=\"urn:a&amp;b\"/>", true},
      {"xml declared as itself", "<r xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>", true},
      {"a comment before the root", "<!-- <w:x xmlns:w='urn:no'> --><r xmlns:w='urn:yes'/>", true},
      {"a prefix of other bytes", "<r xmlns:\xC3\xA9=\"urn:e\"/>", false},
      {"a malformed attribute without declarations", "<r a=1/>", false},
  };
  const std::string_view asked[] = {"", "w", "p", "xml", "xmlns", "x", "\xC3\xA9"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xml::NsReader reader(c.part);
    for (;;) {
      auto event = reader.next();
      ASSERT_TRUE(event && !event->is_eof());
      if (event->is_tag()) break;
    }
    for (int round = 0; round < 2; ++round) {
      const auto kept = kept_root_of(c.part);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->bindings.prefixes_plain(), c.plain);
      EXPECT_EQ(c.part.substr(kept->begin, 1), "<");
      for (const std::string_view prefix : asked) {
        SCOPED_TRACE(std::string(prefix));
        EXPECT_EQ(shown(kept->bindings.lookup(prefix)), shown(reader.lookup(prefix)));
        const std::string qname = prefix.empty() ? std::string("n") : std::string(prefix) + ":n";
        EXPECT_EQ(shown(kept->bindings.resolve_element(qname).ns), shown(reader.resolve_element(qname).ns));
        EXPECT_EQ(shown(kept->bindings.resolve_attribute(qname).ns), shown(reader.resolve_attribute(qname).ns));
        EXPECT_EQ(kept->bindings.resolve_attribute(qname).local, "n");
      }
    }
  }
}

// A part that begins with a kept root shares it; one whose reader fails on or before
// its first tag, or that has none, has no root.
TEST(RootBindings, KeptByTheBytesUpToTheRootsEnd) {
  const auto first = kept_root_of("<r xmlns:w=\"urn:w\"><w:a/></r>");
  const auto again = kept_root_of("<r xmlns:w=\"urn:w\"><w:b/><w:c/></r>");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first->end, std::string_view("<r xmlns:w=\"urn:w\">").size());
  const auto other = kept_root_of("<r xmlns:w=\"urn:v\"><w:a/></r>");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(shown(other->bindings.lookup("w")), "bound urn:v");
  for (const std::string_view failing : {"", "text only", "<r xmlns:xmlns=\"urn:x\"/>", "<r xmlns:w=urn/>", "<!-- open"})
    EXPECT_EQ(kept_root_of(failing), nullptr) << failing;
}

}  // namespace
}  // namespace tavro::document::detail
