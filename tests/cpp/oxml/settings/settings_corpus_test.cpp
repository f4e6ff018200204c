// Reads every word/settings.xml of the corpus: an unchanged model writes the part byte
// for byte, and an edited default tab stop is written into it with nothing else lost.
#include <gtest/gtest.h>

#include <string>

#include "oxml/settings/settings.h"
#include "oxml/settings/settings_writer.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"
#include "support/xml_tree_dump.h"
#include "xml/well_formedness.h"

namespace tavro::oxml {
namespace settings_corpus_test {

TEST(SettingsCorpus, EveryPartWritesBackAndTakesAnEdit) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  if (tavro::testing::corpus_documents().empty()) GTEST_SKIP() << "no corpus";
  size_t parts = 0;
  tavro::testing::for_each_corpus_entry("word/settings.xml", [&](const std::filesystem::path& path,
                                                          const tavro::testing::ArchiveEntry& e) {
    auto model = read_settings_part(e.data);
    if (!model.ok()) return;  // a part in another namespace has no settings root
    SCOPED_TRACE(path.filename().string());
    ++parts;
    auto written = write_settings_part(*model);
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(*written == e.data);
    model->default_tab_stop = 1234;
    auto edited = write_settings_part(*model);
    ASSERT_TRUE(edited.ok()) << edited.error().to_string();
    EXPECT_TRUE(xml::check_xml_well_formed(*edited).ok());
    auto back = read_settings_part(*edited);
    ASSERT_TRUE(back.ok()) << back.error().to_string();
    EXPECT_TRUE(static_cast<const SettingsFields&>(*back) == static_cast<const SettingsFields&>(*model));
    if (settings_as_read(*model)->default_tab_stop) {
      // Undoing the edit gives a part that holds what the source held.
      back->default_tab_stop = settings_as_read(*model)->default_tab_stop;
      auto undone = write_settings_part(*back);
      ASSERT_TRUE(undone.ok());
      EXPECT_TRUE(tavro::testing::xml_tree_dump(*undone) == tavro::testing::xml_tree_dump(e.data));
    }
  });
  EXPECT_GT(parts, 0u);
}

}  // namespace settings_corpus_test
}  // namespace tavro::oxml
