// For the checks that a reading shortcut (property sharing, a per-part memo) changes
// nothing: every corpus XML part of one kind read with the shortcut and again while a
// guard that switches it off lives, both outcomes the same.
//
//   const size_t compared = tavro::testing::expect_reads_alike<detail::LevelPropertyMemoOff>(
//       "!word/numbering.xml", read_numbering_part, [](const auto& a, const auto& b) { ... });
#ifndef TAVRO_TESTS_SUPPORT_READ_WITH_AND_WITHOUT_H_
#define TAVRO_TESTS_SUPPORT_READ_WITH_AND_WITHOUT_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "support/corpus_archives.h"

namespace tavro::testing {

// Reads each corpus XML part whose "file!entry" name ends with `suffix` with `read`
// (bytes -> Result), then again while an `Off` lives. Both must fail alike (the same
// error text) or both succeed, and then `same(with, without)` checks the two values
// (with EXPECT_*). Returns how many parts read on both sides.
template <class Off, class Read, class Same>
size_t expect_reads_alike(std::string_view suffix, Read read, Same same) {
  size_t compared = 0;
  for (const CorpusPart& part : corpus_xml_parts()) {
    if (!std::string_view(part.where).ends_with(suffix)) continue;
    SCOPED_TRACE(part.where);
    auto with = read(part.bytes);
    std::optional<decltype(with)> without;
    {
      Off off;
      without.emplace(read(part.bytes));
    }
    EXPECT_EQ(with.ok(), without->ok());
    if (with.ok() != without->ok()) continue;
    if (!with.ok()) {
      EXPECT_EQ(with.error().to_string(), without->error().to_string());
      continue;
    }
    same(*with, **without);
    ++compared;
  }
  return compared;
}

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_READ_WITH_AND_WITHOUT_H_
