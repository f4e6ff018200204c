#include "document/merge/detail/recent_results.h"

#include <gtest/gtest.h>

#include <string>

#include "document/merge/detail/owner_records_memo.h"

namespace tavro::document {
namespace recent_results_test {

using Memo = detail::RecentResults<int, std::string>;

// An entry is found only with its bytes and second argument both equal, the least
// recently met goes first, and the bounds on size, count and held bytes hold.
TEST(RecentResults, KeepsTheResultsMetLatelyWithinItsBounds) {
  Memo memo;
  memo.remember("part", 1, "one", 3);
  ASSERT_TRUE(memo.find("part", 1));
  EXPECT_EQ(memo.find("part", 1)->value, "one");
  EXPECT_FALSE(memo.find("part", 2));
  EXPECT_FALSE(memo.find("parts", 1));
  memo.remember("part", 1, "another", 7);  // already held: kept as it was
  EXPECT_EQ(memo.find("part", 1)->value, "one");
  memo.remember("", 1, "empty", 5);
  EXPECT_FALSE(memo.find("", 1));
  const std::string big(Memo::kMaxPartBytes + 1, 'b');
  memo.remember(big, 1, "big", 3);
  EXPECT_FALSE(memo.find(big, 1));
  memo.remember("huge value", 1, "v", Memo::kMaxHeldBytes);
  EXPECT_FALSE(memo.find("huge value", 1));

  for (int i = 0; i < static_cast<int>(Memo::kEntries); ++i) memo.remember("other", i, "o", 1);
  EXPECT_FALSE(memo.find("part", 1));  // the least recent went
  ASSERT_TRUE(memo.find("other", 0));
  const std::string large(Memo::kMaxPartBytes, 'l');
  for (int i = 0; i < static_cast<int>(Memo::kMaxHeldBytes / large.size()); ++i) memo.remember(large, i, "l", 0);
  EXPECT_FALSE(memo.find("other", 0));  // pushed out by bytes
  EXPECT_TRUE(memo.find(large, static_cast<int>(Memo::kMaxHeldBytes / large.size()) - 1));
  memo.clear();
  EXPECT_FALSE(memo.find(large, 0));
}

// A part scanned again gives the records its first scan gave, from the memo or not.
TEST(RecentResults, OwnerRecordsOfAPartScannedAgainAreTheFirstOnes) {
  const std::string part =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
      "<w:p><w:r><w:t>plain</w:t></w:r></w:p>"
      "<w:p xmlns:x=\"urn:x\"><w:r><x:y/><w:t>kept</w:t></w:r></w:p></w:body></w:document>";
  for (const std::string& xml : {part, part.substr(0, part.find("<w:p xmlns")) + "</w:body></w:document>"}) {
    detail::owner_records_memo().clear();
    auto first = collect_retained_namespace_owners(std::optional<std::string_view>(xml));
    ASSERT_TRUE(first);
    for (int again = 0; again < 2; ++again) {
      auto next = collect_retained_namespace_owners(std::optional<std::string_view>(std::string(xml)));
      ASSERT_TRUE(next);
      EXPECT_EQ(*next, *first);
    }
  }
  // A failure is worked out again each time, with the same error.
  const std::string open_owner = part.substr(0, part.find("<w:t>kept"));
  for (int again = 0; again < 2; ++again) {
    auto failed = collect_retained_namespace_owners(std::optional<std::string_view>(open_owner));
    ASSERT_FALSE(failed);
    EXPECT_EQ(error_text(failed.error()), "unterminated modeled namespace owner");
  }
}

}  // namespace recent_results_test
}  // namespace tavro::document
