// Reads every word/fontTable.xml of the corpus, writes it, and checks that the written
// part reads back equal, that a second write is byte-identical, and that nothing the
// source held is lost (namespace-resolved tree, with the writer's own root additions).
#include <gtest/gtest.h>

#include <string>

#include "oxml/font_table/font_table.h"
#include "oxml/font_table/font_table_writer.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"
#include "support/xml_tree_dump.h"

namespace tavro::oxml {
namespace font_table_corpus_test {

// The dump without its first line (the root start tag, to which the writer adds the
// private namespace to the ignorable list).
std::string body_dump(std::string_view xml) {
  std::string d = tavro::testing::xml_tree_dump(xml);
  return d.substr(d.find('\n') + 1);
}

TEST(FontTableCorpus, EveryPartReadsWritesAndReadsBackWithNothingLost) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  if (tavro::testing::corpus_documents().empty()) GTEST_SKIP() << "no corpus";
  size_t parts = 0;
  tavro::testing::for_each_corpus_entry("word/fontTable.xml", [&](const std::filesystem::path& path,
                                                           const tavro::testing::ArchiveEntry& e) {
    if (e.data.find(kWordMainNamespace) == std::string::npos) return;  // another namespace
    SCOPED_TRACE(path.filename().string());
    ++parts;
    auto model = read_font_table_part(e.data);
    ASSERT_TRUE(model.ok()) << model.error().to_string();
    auto written = write_font_table_part(*model);
    ASSERT_TRUE(written.ok()) << written.error().to_string();
    auto again = read_font_table_part(*written);
    ASSERT_TRUE(again.ok()) << again.error().to_string();
    EXPECT_TRUE(again->fonts == model->fonts);
    auto rewritten = write_font_table_part(*again);
    ASSERT_TRUE(rewritten.ok());
    EXPECT_TRUE(*rewritten == *written);
    EXPECT_TRUE(body_dump(*written) == body_dump(e.data));
  });
  EXPECT_GT(parts, 0u);
}

}  // namespace font_table_corpus_test
}  // namespace tavro::oxml
