// For the checks that a reading shortcut (property sharing, a per-part memo, a reading
// straight from the part's reader) changes nothing: an input, or every corpus XML part
// of one kind, read with the shortcut and again while a guard that switches it off
// lives, both outcomes the same.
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

// Reads `bytes` with `read` (bytes -> Result), then again while an `Off` lives. Both
// must fail alike (the same error text) or both succeed, and then `same(with, without)`
// checks the two values (with EXPECT_*). Returns whether both read.
template <class Off, class Read, class Same>
bool expect_read_alike(std::string_view bytes, Read read, Same same) {
  auto with = read(bytes);
  std::optional<decltype(with)> without;
  {
    Off off;
    without.emplace(read(bytes));
  }
  EXPECT_EQ(with.ok(), without->ok()) << (with.ok() ? without->error().to_string() : with.error().to_string());
  if (with.ok() != without->ok()) return false;
  if (!with.ok()) {
    EXPECT_EQ(with.error().to_string(), without->error().to_string());
    return false;
  }
  same(*with, **without);
  return true;
}

// expect_read_alike over each corpus XML part whose "file!entry" name ends with
// `suffix`. Returns how many parts read on both sides.
template <class Off, class Read, class Same>
size_t expect_reads_alike(std::string_view suffix, Read read, Same same) {
  size_t compared = 0;
  for (const CorpusPart& part : corpus_xml_parts()) {
    if (!std::string_view(part.where).ends_with(suffix)) continue;
    SCOPED_TRACE(part.where);
    if (expect_read_alike<Off>(part.bytes, read, same)) ++compared;
  }
  return compared;
}

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_READ_WITH_AND_WITHOUT_H_
