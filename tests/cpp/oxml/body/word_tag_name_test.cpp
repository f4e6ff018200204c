// Tests src/oxml/body/detail/word_tag_name.h against is_word_qname, which it replaces
// where one tag is tested against several names.
#include "oxml/body/detail/word_tag_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "oxml/common/word_prefix_scope.h"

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

}  // namespace word_tag_name_test
}  // namespace tavro::oxml
