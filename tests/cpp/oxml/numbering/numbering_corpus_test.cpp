// Reads every word/numbering.xml of the corpus with read_numbering_part, writes it with
// write_numbering_part, and checks that the written part reads back to an equal model
// and holds, as a namespace-resolved tree, exactly what the part as read held.
#include <gtest/gtest.h>

#include <string>

#include "support/xml_tree_dump.h"
#include "oxml/numbering/numbering.h"
#include "oxml/numbering/numbering_writer.h"
#include "numbering_test_util.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"

namespace tavro::oxml {
namespace numbering_corpus_test {

TEST(NumberingCorpus, EveryPartReadsWritesAndReadsBackWithNothingLost) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t levels = 0, overrides = 0;
  const size_t parts = tavro::testing::for_each_corpus_entry(
      "word/numbering.xml", [&](const std::filesystem::path& path, const tavro::testing::ArchiveEntry& e) {
        SCOPED_TRACE(path.filename().string());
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
        const std::string got = tavro::testing::xml_tree_dump(*written), want = tavro::testing::xml_tree_dump(e.data);
        EXPECT_TRUE(got == want) << tavro::testing::first_dump_difference(want, got);
        for (const CT_AbstractNum& a : model->abstract_nums) levels += a.levels.size();
        for (const CT_Num& n : model->nums) overrides += n.lvl_overrides.size();
      });
  EXPECT_GT(parts, 0u);
  EXPECT_GT(levels, 0u);
  EXPECT_GT(overrides, 0u);
}

}  // namespace numbering_corpus_test
}  // namespace tavro::oxml
