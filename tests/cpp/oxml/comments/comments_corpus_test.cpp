// Corpus check of src/oxml/comments/: every comments and commentsExtended part of the
// real documents reads, writes, and reads back into the same comments (entries); the
// root's declarations may change places once, since the writer declares its own
// prefixes first, so from there on the written bytes must stay the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opc/package.h"
#include "oxml/comments/comments_extended_part.h"
#include "oxml/comments/comments_extended_part_writer.h"
#include "oxml/comments/comments_part.h"
#include "oxml/comments/comments_part_writer.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"

namespace tavro::oxml {
namespace comments_corpus_test {

TEST(CommentsCorpus, ReadWriteReadGivesTheSameModel) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t comments_parts = 0;
  for (const tavro::testing::CorpusPackage& doc : tavro::testing::corpus_packages()) {
    const std::string where = doc.file.filename().string();
    if (auto bytes = opc::part_data(doc.package, "/word/comments.xml")) {
      ++comments_parts;
      auto model = read_comments_part(*bytes);
      ASSERT_TRUE(model) << where << ": " << model.error().to_string();
      auto written = write_comments_part(*model);
      ASSERT_TRUE(written) << where << ": " << written.error().to_string();
      auto again = read_comments_part(*written);
      ASSERT_TRUE(again) << where << ": " << again.error().to_string();
      EXPECT_EQ(again->comments, model->comments) << where;
      auto second = write_comments_part(*again);
      ASSERT_TRUE(second) << where << ": " << second.error().to_string();
      EXPECT_EQ(*second, *written) << where;
    }
    if (auto bytes = opc::part_data(doc.package, "/word/commentsExtended.xml")) {
      auto model = read_comments_extended_part(*bytes);
      ASSERT_TRUE(model) << where << ": " << model.error().to_string();
      const std::string written = write_comments_extended_part(*model);
      auto again = read_comments_extended_part(written);
      ASSERT_TRUE(again) << where << ": " << again.error().to_string();
      EXPECT_EQ(again->entries, model->entries) << where;
      EXPECT_EQ(write_comments_extended_part(*again), written) << where;
    }
  }
  EXPECT_GT(comments_parts, 0u) << "the corpus holds documents with comments";
}

}  // namespace comments_corpus_test
}  // namespace tavro::oxml
