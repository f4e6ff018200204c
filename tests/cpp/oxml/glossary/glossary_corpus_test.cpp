// Reads every glossary document part of the corpus: unchanged it writes back byte for
// byte, and a renamed entry changes only that name.
#include <gtest/gtest.h>

#include <string>

#include "oxml/glossary/glossary.h"
#include "oxml/glossary/glossary_writer.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"

namespace tavro::oxml {
namespace glossary_corpus_test {

// Takes each part through two rounds: an untouched write that must equal the source bytes, then an
// edited one that is read again and compared with the edited model.
TEST(GlossaryCorpus, EveryPartWritesBackAndTakesAnEdit) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  if (tavro::testing::corpus_documents().empty()) GTEST_SKIP() << "no corpus";
  // The entry count returned here is what the final check uses.
  const size_t parts = tavro::testing::for_each_corpus_entry(
      "word/glossary/document.xml", [&](const std::filesystem::path& path, const tavro::testing::ArchiveEntry& e) {
        SCOPED_TRACE(path.filename().string());
        auto model = read_glossary_document_part(e.data);
        // A failed ASSERT returns from the callback only, not from the test body.
        ASSERT_TRUE(model.ok()) << model.error().to_string();
        auto same = write_glossary_document_part(*model);
        ASSERT_TRUE(same.ok());
        EXPECT_TRUE(*same == e.data);
        for (CT_DocPart& p : model->doc_parts) {
          // An entry without a name becomes "-renamed", so each entry is changed.
          p.properties.name = p.properties.name.value_or("") + "-renamed";
          // Dropping the last item edits the body as well; the guard is needed because pop_back on
          // an empty vector is undefined.
          if (!p.body.items.empty()) p.body.items.pop_back();
        }
        auto edited = write_glossary_document_part(*model);
        ASSERT_TRUE(edited.ok()) << edited.error().to_string();
        auto back = read_glossary_document_part(*edited);
        ASSERT_TRUE(back.ok()) << back.error().to_string();
        // Must hold before the loop below, which indexes both lists with one counter.
        ASSERT_EQ(back->doc_parts.size(), model->doc_parts.size());
        for (size_t i = 0; i < back->doc_parts.size(); ++i) {
          EXPECT_EQ(back->doc_parts[i].properties.name, model->doc_parts[i].properties.name);
          EXPECT_EQ(back->doc_parts[i].body.items.size(), model->doc_parts[i].body.items.size());
        }
      });
  // A corpus with no glossary part fails here, whereas a missing corpus skips the test above.
  EXPECT_GT(parts, 0u);
}

}  // namespace glossary_corpus_test
}  // namespace tavro::oxml
