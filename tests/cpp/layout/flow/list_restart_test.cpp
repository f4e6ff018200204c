/*
 * Checks when a list instance restarts its numbering after a section break, which depends on an
 * extra attribute of its abstract numbering. The attribute counts only if its prefix is bound to
 * the Word 2012 namespace, so each case varies the attribute, its value or the place of the
 * declaration.
 */
#include "layout/flow/detail/list_restart.h"

#include <gtest/gtest.h>

namespace list_restart_test {

using tavro::layout::detail::restarts_after_section_break;
using namespace tavro::oxml;

constexpr const char* kWord2012 = "http://schemas.microsoft.com/office/word/2012/wordml";

// The lookup goes from instance 2 to abstract numbering 4, so the two abstract ids must stay
// equal. Root attributes are kept apart because a prefix may be declared at either level.
CT_Numbering numbering_with(std::vector<std::pair<std::string, std::string>> abstract_attributes,
                            std::vector<std::pair<std::string, std::string>> root_attributes = {}) {
  CT_Numbering numbering;
  CT_AbstractNum abstract;
  abstract.abstract_num_id = 4;
  abstract.extra_attributes = std::move(abstract_attributes);
  numbering.abstract_nums.push_back(abstract);
  CT_Num num;
  num.num_id = 2;
  num.abstract_num_id = 4;
  numbering.nums.push_back(num);
  numbering.extra_attributes = std::move(root_attributes);
  return numbering;
}

TEST(ListRestart, TheWord2012AttributeUnderABoundPrefix) {
  struct Case {
    const char* name;
    CT_Numbering numbering;
    bool restarts;
  };
  // The prefix itself is free: "x" works once bound, while "w15" without a binding does not.
  const Case cases[] = {
      {"declared on the root", numbering_with({{"w15:restartNumberingAfterBreak", "1"}}, {{"xmlns:w15", kWord2012}}),
       true},
      {"declared on the abstract numbering",
       numbering_with({{"xmlns:x", kWord2012}, {"x:restartNumberingAfterBreak", "true"}}), true},
      {"value 0", numbering_with({{"w15:restartNumberingAfterBreak", "0"}}, {{"xmlns:w15", kWord2012}}), false},
      {"another namespace",
       numbering_with({{"w15:restartNumberingAfterBreak", "1"}}, {{"xmlns:w15", "urn:other"}}), false},
      {"undeclared prefix", numbering_with({{"w15:restartNumberingAfterBreak", "1"}}), false},
      {"no attribute", numbering_with({}, {{"xmlns:w15", kWord2012}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(restarts_after_section_break(c.numbering, 2), c.restarts);
    EXPECT_FALSE(restarts_after_section_break(c.numbering, 3));  // no such instance
  }
}

}  // namespace list_restart_test
