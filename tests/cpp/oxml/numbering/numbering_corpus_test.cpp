// Reads every word/numbering.xml of the corpus with read_numbering_part, writes it with
// write_numbering_part, and checks that the written part reads back to an equal model
// and holds, as a namespace-resolved tree, exactly what the part as read held.
#include <gtest/gtest.h>

#include <string>

#include "support/xml_tree_dump.h"
#include "oxml/numbering/numbering.h"
#include "oxml/numbering/numbering_writer.h"
#include "numbering_test_util.h"
#include "support/corpus_archives.h"

namespace tavro::oxml {
namespace {

// The first line where two dumps differ, with its number, for a short failure message.
std::string first_difference(const std::string& want, const std::string& got) {
  size_t line = 1, i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) {
    if (want[i] == '\n') ++line;
    ++i;
  }
  auto line_at = [&](const std::string& s) {
    size_t b = s.rfind('\n', i == 0 ? 0 : i - 1);
    b = b == std::string::npos ? 0 : b + 1;
    return s.substr(b, s.find('\n', i) - b);
  };
  return "line " + std::to_string(line) + ":\n  read:    " + line_at(want) + "\n  written: " + line_at(got);
}

TEST(NumberingCorpus, EveryPartReadsWritesAndReadsBackWithNothingLost) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t parts = 0, levels = 0, overrides = 0;
  for (const auto& path : testing::corpus_documents()) {
    auto file = testing::read_file(path);
    if (!file) continue;
    auto entries = testing::read_archive_entries(*file);
    if (!entries) continue;
    for (const testing::ArchiveEntry& e : *entries) {
      if (e.name != "word/numbering.xml") continue;
      SCOPED_TRACE(path.filename().string());
      ++parts;
      auto model = read_numbering_part(e.data);
      ASSERT_TRUE(model.ok()) << model.error().to_string();
      auto written = write_numbering_part(*model);
      ASSERT_TRUE(written.ok()) << written.error().to_string();
      auto again = read_numbering_part(*written);
      ASSERT_TRUE(again.ok()) << again.error().to_string();
      EXPECT_TRUE(same_numbering_model(*again, *model));
      auto rewritten = write_numbering_part(*again);
      ASSERT_TRUE(rewritten.ok()) << rewritten.error().to_string();
      EXPECT_TRUE(*rewritten == *written) << "a second write differs from the first";
      const std::string got = testing::xml_tree_dump(*written), want = testing::xml_tree_dump(e.data);
      EXPECT_TRUE(got == want) << first_difference(want, got);
      for (const CT_AbstractNum& a : model->abstract_nums) levels += a.levels.size();
      for (const CT_Num& n : model->nums) overrides += n.lvl_overrides.size();
    }
  }
  EXPECT_GT(parts, 0u);
  EXPECT_GT(levels, 0u);
  EXPECT_GT(overrides, 0u);
}

}  // namespace
}  // namespace tavro::oxml
