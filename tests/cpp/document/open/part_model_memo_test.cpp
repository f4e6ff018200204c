#include "document/open/detail/part_model_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/boxed_optional.h"
#include "document/open/detail/early_part_reads.h"
#include "document/word_package_fixture.h"
#include "oxml/styles/styles.h"
#include "oxml/styles/styles_writer.h"

namespace tavro::document {
namespace part_model_memo_test {

using testing::word_part_xml;

// A "part" read as its length, counting the reads, failing on "bad".
struct CountingRead {
  int* reads;
  Result<size_t, xml::OxmlError> operator()(std::string_view bytes) const {
    ++*reads;
    if (bytes == "bad") return Err(xml::OxmlError::missing_element("bad"));
    return bytes.size();
  }
};

// Which reads a sequence of parts costs: a part is read on its first two sightings and
// copied from then on, while it is among the last four met; a failure is never kept,
// and empty or oversized parts are always read. Alike when the memo keeps a share of
// each part's bytes, which the caller then drops: each part comes in a buffer of its own.
TEST(PartModelMemo, KeepsTheLastPartsMetTwice) {
  const std::string big(detail::PartModelMemo<size_t>::kMaxBytes + 1, 'x');
  const struct {
    const char* what;
    std::vector<std::string> parts;
    int reads;
  } cases[] = {
      {"once", {"a"}, 1},
      {"twice, then copied", {"a", "a", "a", "a"}, 2},
      {"alternating", {"a", "b", "a", "b", "a", "b"}, 4},
      {"four kept", {"a", "b", "c", "d", "a", "b", "c", "d", "a", "b", "c", "d"}, 8},
      {"a fifth pushes out the least recent", {"a", "a", "b", "c", "d", "e", "a"}, 7},
      {"one met lately stays", {"a", "a", "b", "c", "d", "a", "e", "a"}, 6},
      {"failures", {"bad", "bad", "bad"}, 3},
      {"empty", {"", "", ""}, 3},
      {"oversized", {big, big, big}, 3},
  };
  for (const bool shared : {false, true}) {
    for (const auto& c : cases) {
      detail::PartModelMemo<size_t> memo;
      int reads = 0;
      for (const std::string& part : c.parts) {
        const SharedBytes bytes{std::string(part)};
        const auto model = shared ? memo.read(bytes, CountingRead{&reads}, &bytes) : memo.read(part, CountingRead{&reads});
        ASSERT_EQ(model.ok(), part != "bad") << c.what << shared;
        if (model) {
          ASSERT_TRUE(model->has_value()) << c.what << shared;
          EXPECT_EQ(**model, part.size()) << c.what << shared;
        }
      }
      EXPECT_EQ(reads, c.reads) << c.what << shared;
    }
  }
}

// A styles model from the memo is the one the reader makes, on any thread; documents
// given it share it with the memo, and a change one of them makes gives it a copy of
// its own, which leaves the memo's and the others' as they were.
TEST(PartModelMemo, SharedStylesAreWhatTheReaderMakesAndChangeApart) {
  detail::clear_part_model_memos();
  std::string styles_xml;
  for (int i = 0; i < 40; ++i)
    styles_xml += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) +
                  "\"><w:name w:val=\"Style\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr>"
                  "</w:style>";
  const std::string part = word_part_xml("styles", "<w:latentStyles w:count=\"1\"><w:lsdException w:name=\"x\"/>"
                                                   "</w:latentStyles>" + styles_xml);
  const auto direct = oxml::read_styles_part(part);
  ASSERT_TRUE(direct);
  const std::string written = *oxml::write_styles_part(*direct);
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> threads;
    std::vector<BoxedOptional<oxml::CT_Styles>> copies(4);
    for (size_t t = 0; t < copies.size(); ++t)
      threads.emplace_back([&, t] {
        auto read = detail::read_styles(part);
        if (read) copies[t] = std::move(*read);
      });
    for (std::thread& t : threads) t.join();
    for (const BoxedOptional<oxml::CT_Styles>& copy : std::as_const(copies)) {
      ASSERT_TRUE(copy.has_value());
      EXPECT_TRUE(*copy == *direct);
      EXPECT_EQ(*oxml::write_styles_part(*copy), written);
    }
    // Reads one after another share the model kept once the bytes were met twice (the
    // threads' reads may each have found the memo busy and read the part themselves).
    ASSERT_TRUE(detail::read_styles(part));
    const auto kept = detail::read_styles(part);
    const auto kept_again = detail::read_styles(part);
    ASSERT_TRUE(kept && kept_again);
    EXPECT_TRUE(kept->shares_value_with(*kept_again));
    copies[0] = *kept;
    copies[0]->styles[0].paragraph_properties->jc.reset();
    copies[0]->styles[0].name = "changed";
    EXPECT_FALSE(copies[0].shares_value_with(*kept));
    EXPECT_FALSE(std::as_const(copies[0])->styles[0].paragraph_properties->jc);
    const auto again = detail::read_styles(part);
    ASSERT_TRUE(again);
    EXPECT_TRUE(**again == *direct);
    EXPECT_TRUE(*copies[1] == *direct);
  }
  // A part that fails to read fails each time with the reader's error.
  const std::string bad = part.substr(0, part.size() / 2);
  const auto failure = oxml::read_styles_part(bad);
  ASSERT_FALSE(failure);
  for (int i = 0; i < 3; ++i) {
    const auto memo_failure = detail::read_styles(bad);
    ASSERT_FALSE(memo_failure);
    EXPECT_EQ(memo_failure.error(), failure.error());
  }
  detail::clear_part_model_memos();
}

}  // namespace part_model_memo_test
}  // namespace tavro::document
