#include "opc/detail/deflated_memo.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "opc/detail/deflate_pipeline.h"
#include "opc/zip_writer.h"

namespace tavro::opc {
namespace deflated_memo_test {

// Bytes are kept only from their second sighting, are found only with their own CRC
// and bytes, and go once the bounds push them out.
TEST(DeflatedMemo, KeepsBytesMetTwiceWithinItsBounds) {
  detail::DeflatedMemo memo;
  EXPECT_FALSE(memo.sight(5, 1));
  EXPECT_TRUE(memo.sight(5, 1));
  EXPECT_FALSE(memo.sight(5, 2));  // another CRC is another sighting
  memo.remember("bytes", 1, "stream");
  ASSERT_TRUE(memo.find("bytes", 1));
  EXPECT_EQ(memo.find("bytes", 1)->stream, "stream");
  EXPECT_FALSE(memo.find("bytes", 2));
  EXPECT_FALSE(memo.find("bytez", 1));
  EXPECT_FALSE(memo.sight(0, 0));
  EXPECT_FALSE(memo.sight(0, 0));
  const std::string big(detail::DeflatedMemo::kMaxEntryBytes + 1, 'b');
  EXPECT_FALSE(memo.sight(big.size(), 3));
  EXPECT_FALSE(memo.sight(big.size(), 3));
  memo.remember(big, 3, "s");
  EXPECT_FALSE(memo.find(big, 3));
  for (size_t i = 0; i < detail::DeflatedMemo::kEntries; ++i) memo.remember("other " + std::to_string(i), 9, "s");
  EXPECT_FALSE(memo.find("bytes", 1));  // the least recent went
  EXPECT_TRUE(memo.find("other 1", 9));
  const std::string large(detail::DeflatedMemo::kMaxEntryBytes, 'l');
  for (size_t i = 0; i <= detail::DeflatedMemo::kMaxHeldBytes / large.size(); ++i)
    memo.remember(large.substr(0, large.size() - i), 4, "s");
  EXPECT_FALSE(memo.find("other 1", 9));  // pushed out by bytes
  memo.clear();
  EXPECT_FALSE(memo.find(large, 4));
}

std::string archive_of(const std::vector<std::pair<std::string, std::string>>& entries, unsigned threads) {
  std::vector<ZipEntryInput> inputs;
  for (const auto& [name, data] : entries) inputs.push_back({name, data});
  std::string out;
  StringZipSink sink(out);
  ZipWriter w(sink, threads);
  EXPECT_TRUE(w.write_entries(inputs));
  EXPECT_TRUE(w.finish());
  return out;
}

// Entries met before, whole or cut in pieces, small and at the limit of a whole
// entry, give the archive that compressing them afresh gives, on one thread or many.
TEST(DeflatedMemo, AnArchiveOfEntriesMetBeforeIsTheArchiveMadeAfresh) {
  std::string text;
  for (int i = 0; text.size() < detail::kWholeEntryLimit + 1000; ++i)
    text += "<w:p><w:r><w:t>line " + std::to_string(i * 7919 % 1000) + "</w:t></w:r></w:p>";
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"small.xml", text.substr(0, 3000)},
      {"whole.xml", text.substr(0, detail::kWholeEntryLimit)},
      {"cut.xml", text},
      {"again.xml", text.substr(0, 3000)},
      {"empty.xml", ""},
  };
  detail::DeflatedMemo::shared().clear();
  const std::string fresh = archive_of(entries, 1);
  for (int round = 0; round < 3; ++round)
    for (const unsigned threads : {1u, 4u}) EXPECT_EQ(archive_of(entries, threads), fresh) << round << ", " << threads;
  // The small entry was taken from the memo, not only compressed again.
  const std::string& small = entries[0].second;
  const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(small.data()), static_cast<uInt>(small.size())));
  EXPECT_TRUE(detail::DeflatedMemo::shared().find(small, crc));
  detail::DeflatedMemo::shared().clear();
}

}  // namespace deflated_memo_test
}  // namespace tavro::opc
