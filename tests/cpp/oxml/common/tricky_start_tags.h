// Start tags that the readers of a tag's scope and kept attributes must read alike
// whatever shortcut they take: declarations, rebound and late Word bindings, the default
// namespace, repeated and malformed attributes, references, non-UTF-8 bytes, forbidden
// characters, and tags past the attribute memo's limits; each with what the quick scan
// says of it. Shared by tests/cpp/oxml/common/quick_tag_scan_test.cpp,
// start_tag_reading_test.cpp, property_values_test.cpp and
// tests/cpp/oxml/table/table_attribute_reading_test.cpp.
#ifndef TAVRO_TESTS_OXML_COMMON_TRICKY_START_TAGS_H_
#define TAVRO_TESTS_OXML_COMMON_TRICKY_START_TAGS_H_

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/result.h"
#include "core/str_cat.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::testing {

struct StartTagCase {
  std::string name;
  std::string tag;
  bool plain;  // what the quick scan says
};

inline std::vector<StartTagCase> tricky_start_tags() {
  const std::string w = str_cat({"xmlns:w=\"", oxml::kWordMainNamespace, "\""});
  std::string sixteen = "w:p";
  for (int i = 0; i < 16; ++i) sixteen += str_cat({" w:a", std::to_string(i), "=\"", std::to_string(i), "\""});
  const std::string seventeen = sixteen + " w:b=\"1\"";
  return {
      {"plain paragraph",
       "w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\" w:rsidR=\"00A1\" w:rsidRDefault=\"00B2\"", true},
      {"name only", "w:tc", true},
      {"trailing blanks", "w:tc \t\r\n", true},
      {"blanks around '=' and single quotes", "w:p w:a \t= \n'1\"2' w:b='3'", true},
      {"the same local name under two prefixes", "w:p w:a=\"1\" x:a=\"2\"", true},
      {"declares w", str_cat({"w:p ", w, " w:rsidR=\"00A1\""}), false},
      {"declares r", "w:r xmlns:r=\"urn:rels\" r:id=\"rId1\" w:rsidR=\"1\"", false},
      {"rebinds w", "w:p xmlns:w=\"urn:other\" w:rsidR=\"00A1\"", false},
      {"binds a prefix to the main namespace late",
       str_cat({"w:p x:a=\"1\" xmlns:x=\"", oxml::kWordMainNamespace, "\""}), false},
      {"default namespace", str_cat({"p xmlns=\"", oxml::kWordMainNamespace, "\" rsidR=\"1\""}), false},
      {"xmlns inside a value", "w:p w:a=\"xmlns:w\" w:b='xmlns=\"urn:x\"'", true},
      {"a name starting xmlns", "w:p xmlnsx=\"urn:x\" w:a=\"1\"", false},
      {"a name holding xmlns", "w:p w:xmlns=\"1\" x-xmlns:y=\"2\"", true},
      {"repeated attribute", "w:p w:rsidR=\"1\" w:rsidR=\"2\"", false},
      {"repeated after a malformed one", "w:p w:a=\"1\" w:b=2 w:a=\"3\"", false},
      {"repeated declaration", "w:p xmlns:x=\"urn:x\" xmlns:x=\"urn:x\"", false},
      {"malformed after a declaration", "w:p xmlns:x=\"urn:x\" x:a=1", false},
      {"unclosed value", "w:p w:rsidR=\"1", false},
      {"no '='", "w:p w:a \"1\"", false},
      {"name at the end", "w:p w:a", false},
      {"'=' at the end", "w:p w:a= ", false},
      {"empty name", "w:p =\"1\"", false},
      {"no space between", "w:p w:a=\"1\"w:b=\"2\"", false},
      {"reference in a value", "w:p w:a=\"a&amp;b&#x41;\" w14:b='&lt;'", true},
      {"bad reference in a value", "w:p w:a=\"&bogus;\" w:b=\"1\"", true},
      {"bad reference before a malformed one", "w:p w:a=\"&bogus;\" w:b=1", false},
      {"bad reference in a declaration", "w:p xmlns:x=\"&bogus;\" w:b=1", false},
      {"tab and line break in a value", "w:p w:a=\"a\tb\nc\"", true},
      {"non-UTF-8 in a name", "w:p x\xff:a=\"1\" w:b=\"2\"", false},
      {"non-UTF-8 in a declared prefix", "w:p xmlns:\xff=\"urn:x\"", false},
      {"non-UTF-8 in a value", "w:p w:a=\"\xff\"", true},
      {"forbidden character", "w:p w:a=\"&#1;\"", true},
      {"odd printable bytes in a name", "w:p w:a<b\"=\"1\" w:c>=\"2\"", true},
      {"a control byte in a name", "w:p w:a\x01" "b=\"1\" w:c=\"2\"", false},
      {"DEL in a value", "w:p w:a=\"1\x7f\"", true},
      {"long names and values", str_cat({"w:p w:", std::string(40, 'n'), "=\"", std::string(40, 'v'), "&amp;\" x:",
                                         std::string(300, 'm'), "='", std::string(300, 'u'), "\"'"}),
       true},
      {"a tab after the element name", "w:p\tw:a=\"1\"", true},
      {"sixteen attributes", sixteen, true},
      {"more attributes than the memo holds", seventeen, false},
      {"longer than the memo holds", str_cat({"w:p w:a=\"", std::string(2000, 'v'), "\""}), false},
  };
}

// Tags whose typed attributes (those of a border edge and of shading) the single-walk
// readers take as they go: typed values with references, repeated and late typed
// attributes, a typed name outside Word (which a collection keeps, declares, then
// drops), declarations, indentation, and values that fail to parse or decode before or
// after a malformed attribute.
inline std::vector<std::string_view> tricky_typed_attribute_tags() {
  return {
      "w:top w:val=\"sin&#x67;le\" w:sz=\"&#x34;\" w:space=\"1\" w:color=\"&#x41;uto\" w:shadow=\"1\"",
      "w:top w:val=\"nil\" w:val=\"single\"",
      "w:top x:val=\"single\" w:val=\"nil\" w:themeColor=\"accent1\"",
      "w:top x:fill=\"FF0000\" w:themeFill=\"bg1\"",
      "w:top\n\tw:fill=\"a\tb\"\n\tw:themeFill=\"c&amp;d\"",
      "w:top w:themeFill=\"bg1\" xmlns:y=\"urn:y\" y:fill=\"1\"",
      "w:top xmlns:val=\"urn:v\" w:color=\"auto\"",
      "w:top w:sz=\"-4\" w:a=1",
      "w:top w:a=1 w:sz=\"-4\"",
      "w:top w:sz=\"4\" w:color=\"&bogus;\"",
      "w:top w:themeColor=\"&#1;\" w:sz=\"x\"",
      "w:shd w:val=\"pct&#x32;5\" w:color=\"auto\" w:fill=\"FF0000\" w:themeFill=\"accent1\"",
      "w:shd w:val=\"clear\" x:val=\"solid\" w:themeFillTint=\"99\"",
      "w:shd\n\tw:fill=\"a\tb\"\n\tw:themeFill=\"c&amp;d\"",
      "w:shd w:themeFill=\"bg1\" xmlns:y=\"urn:y\" y:fill=\"1\"",
      "w:shd w:fill=\"&bogus;\" w:a=1",
      "w:shd w:a=1 w:fill=\"&bogus;\"",
  };
}

// Calls `check(tag, scope, bindings)` for every tricky tag and typed attribute tag
// (SCOPED_TRACE names it) under scopes that name the Word namespace by w alone, by
// another prefix too, and by the default namespace, with bindings and without; each
// three times: with the thread's attribute memo empty, with the tag in it (left there by
// reading the tag's scope), and with the memo off. For readers of a tag's attributes
// whose shortcuts must read as their plain path.
template <typename Check>
void for_each_tricky_attribute_reading(Check&& check) {
  const std::vector<std::vector<std::string>> scopes = {{"w"}, {"w", "x"}, {"", "w"}};
  const std::vector<std::vector<oxml::NamespaceBinding>> bindings = {{}, {{"x", "urn:x"}, {"w14", "urn:w14"}}};
  std::vector<StartTagCase> cases = tricky_start_tags();
  for (std::string_view tag : tricky_typed_attribute_tags()) cases.push_back({std::string(tag), std::string(tag), false});
  for (const StartTagCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::vector<std::string>& entries : scopes) {
      const oxml::WordPrefixScope scope(entries);
      for (const std::vector<oxml::NamespaceBinding>& b : bindings) {
        SCOPED_TRACE(str_cat({std::to_string(entries.size()), " Word prefixes, ", std::to_string(b.size()),
                              " bindings"}));
        oxml::detail::TagAttributeMemo::for_thread().forget();
        check(c.tag, scope, b);
        (void)oxml::extend_namespace_scope(c.tag, scope);
        check(c.tag, scope, b);
        oxml::detail::TagAttributeMemo::Off no_memo;
        check(c.tag, scope, b);
      }
    }
  }
}

// Two readings of one tag agree: both give equal values, or both fail with one text.
template <typename T>
void expect_read_alike(const Result<T, xml::OxmlError>& one, const Result<T, xml::OxmlError>& other) {
  ASSERT_EQ(one.ok(), other.ok());
  if (one) {
    EXPECT_TRUE(*one == *other);
  } else {
    EXPECT_EQ(one.error().to_string(), other.error().to_string());
  }
}

// Over every tricky attribute reading, `one_walk` and `two_walks` (readers called with the
// tag, the scope and the bindings) read alike.
template <typename OneWalk, typename TwoWalks>
void expect_tricky_readings_alike(OneWalk&& one_walk, TwoWalks&& two_walks) {
  for_each_tricky_attribute_reading(
      [&](std::string_view tag, const oxml::WordPrefixScope& scope, const std::vector<oxml::NamespaceBinding>& bindings) {
        expect_read_alike(one_walk(tag, scope, bindings), two_walks(tag, scope, bindings));
      });
}

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_OXML_COMMON_TRICKY_START_TAGS_H_
