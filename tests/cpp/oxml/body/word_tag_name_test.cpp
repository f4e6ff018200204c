// Tests src/oxml/body/detail/word_tag_name.h against is_word_qname, which it replaces
// where one tag is tested against several names.
#include "oxml/body/detail/word_tag_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace word_tag_name_test {

TEST(WordTagName, AgreesWithTheWordNameTest) {
  const std::string record = make_binding_record("w", std::string(kWordMainNamespace));
  const WordPrefixScope scopes[] = {
      {},
      {"w"},
      {""},
      {record, "w"},
      {make_binding_record("q", "urn:q"), "x"},
      {"", "w"},
  };
  const std::string_view names[] = {"", "p", "w:p", "x:p", "q:p", "w:", ":p", "w:tc", "w:p:p", "p:w", "w:P", "wp", "w:pp"};
  const std::string_view locals[] = {"p", "tc", "", "p:p", "pp", "P"};
  for (const WordPrefixScope& scope : scopes) {
    for (std::string_view name : names) {
      const detail::WordTagName tag(name, scope);
      for (std::string_view local : locals)
        EXPECT_EQ(tag(local), is_word_qname(name, local, scope)) << name << " / " << local;
    }
  }
}

// A memo serving one scope gives the plain test's answer for any run of tags: the same
// prefix again, another prefix, a tag whose scope declares its own (not the memo's), and
// the empty scope, whose lists both count as shared.
TEST(WordTagName, WithAMemoAgreesWithTheWordNameTest) {
  const std::string word = make_binding_record("w", std::string(kWordMainNamespace));
  const WordPrefixScope parent{word, "w", make_binding_record("x", "urn:x")};
  const WordPrefixScope same = parent;  // a child that declares nothing
  const WordPrefixScope redeclared{make_binding_record("w", "urn:other"), make_binding_record("x", "urn:x")};
  const WordPrefixScope empty;
  struct Step {
    std::string_view name;
    const WordPrefixScope* scope;
  };
  const Step steps[] = {{"w:p", &same},       {"w:tc", &same},   {"x:p", &same},  {"x:tc", &parent},
                        {"w:p", &redeclared}, {"w:p", &parent},  {"p", &same},    {"", &same},
                        {"w:tbl", &same},     {"y:p", &same},    {"w:p", &empty}, {"w:p", &same}};
  const std::string_view locals[] = {"p", "tc", "tbl", ""};
  detail::WordPrefixMemo memo;
  detail::WordPrefixMemo empty_memo;
  for (const Step& step : steps) {
    const detail::WordTagName tag(step.name, *step.scope, parent, memo);
    const detail::WordTagName in_empty(step.name, *step.scope, empty, empty_memo);
    for (std::string_view local : locals) {
      EXPECT_EQ(tag(local), is_word_qname(step.name, local, *step.scope)) << step.name << " / " << local;
      EXPECT_EQ(in_empty(local), is_word_qname(step.name, local, *step.scope)) << step.name << " / " << local;
    }
  }
}

TEST(WordTagName, NameBytesAgreeWithTheReaderHelpers) {
  const std::string_view names[] = {"", "p", "w:p", "a:b:c", ":", "w:", ":p", "tbl", "w:tbl"};
  for (std::string_view a : names) {
    EXPECT_EQ(detail::local_part(a), xml::local_name(a)) << a;
    for (std::string_view b : names) EXPECT_EQ(detail::same_name_bytes(a, b), a == b) << a << " / " << b;
  }
}

}  // namespace word_tag_name_test
}  // namespace tavro::oxml
