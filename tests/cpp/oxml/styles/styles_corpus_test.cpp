// Reads every word/styles.xml of the corpus, writes it, and checks that the written part
// reads back to an equal model, that a second write is byte-identical, and that as a
// namespace-resolved tree it holds exactly what the part as read held.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "oxml/body/detail/property_interning.h"
#include "oxml/styles/styles.h"
#include "oxml/styles/styles_writer.h"
#include "oxml/table/detail/recent_edges.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"
#include "support/read_with_and_without.h"
#include "support/xml_tree_dump.h"

namespace tavro::oxml {
namespace styles_corpus_test {

// The property writers spell an on/off value their own way (bare for true, "false" for
// false): a tag whose only attribute is a Word val with an on/off token is dumped in
// that spelling on both sides.
std::string canonical_on_off(std::string dump) {
  const std::string val = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}val=";
  std::string out;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(at, end - at);
    at = end + 1;
    const size_t space = line.find(' ', 6);
    if (line.rfind("start ", 0) == 0 && space != std::string::npos && line.find(' ', space + 1) == std::string::npos &&
        line.compare(space + 1, val.size(), val) == 0) {
      const std::string token = line.substr(space + 1 + val.size());
      if (token == "1" || token == "true" || token == "on") line = line.substr(0, space);
      if (token == "0" || token == "off") line = line.substr(0, space + 1) + val + "false";
    }
    out += line;
    out += '\n';
  }
  return out;
}

// The lines of a dump, sorted: the writers put the children of a style and of the
// property containers in schema order, which a source need not follow.
std::vector<std::string> sorted_lines(const std::string& dump) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    lines.push_back(dump.substr(at, end - at));
    at = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(StylesCorpus, EveryPartReadsWritesAndReadsBackWithNothingLost) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  if (tavro::testing::corpus_documents().empty()) GTEST_SKIP() << "no corpus";
  size_t parts = 0;
  tavro::testing::for_each_corpus_entry("word/styles.xml", [&](const std::filesystem::path& path,
                                                        const tavro::testing::ArchiveEntry& e) {
    // Only the Transitional namespace is read; a part in another is no style set.
    if (e.data.find(kWordMainNamespace) == std::string::npos) return;
    SCOPED_TRACE(path.filename().string());
    ++parts;
    auto model = read_styles_part(e.data);
    ASSERT_TRUE(model.ok()) << model.error().to_string();
    auto written = write_styles_part(*model);
    ASSERT_TRUE(written.ok()) << written.error().to_string();
    auto again = read_styles_part(*written);
    ASSERT_TRUE(again.ok()) << again.error().to_string();
    EXPECT_TRUE(*again == *model) << "the written part reads back differently";
    auto rewritten = write_styles_part(*again);
    ASSERT_TRUE(rewritten.ok());
    EXPECT_TRUE(*rewritten == *written) << "a second write differs from the first";
    const std::string got = canonical_on_off(tavro::testing::xml_tree_dump(*written));
    const std::string want = canonical_on_off(tavro::testing::xml_tree_dump(e.data));
    EXPECT_TRUE(got == want || sorted_lines(got) == sorted_lines(want)) << tavro::testing::first_dump_difference(want, got);
  });
  EXPECT_GT(parts, 0u);
}

// Every table style override of the corpus holds what its kept text reads as under the
// writer's w, which is what tells the writer that an override was left alone, and so
// does the record of its reading; most are read straight from the part instead.
TEST(StylesCorpus, EveryOverrideHoldsWhatItsKeptTextReadsAs) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t overrides = 0;
  tavro::testing::for_each_corpus_entry("word/styles.xml", [&](const std::filesystem::path& path,
                                                        const tavro::testing::ArchiveEntry& e) {
    auto model = read_styles_part(e.data);
    if (!model.ok()) return;
    SCOPED_TRACE(path.filename().string());
    for (const CT_Style& style : model->styles) {
      for (const CT_TblStylePr& o : style.table_style_overrides) {
        ++overrides;
        auto text = read_table_style_override_content(o.xml, WordPrefixScope{"w"});
        ASSERT_TRUE(text.ok()) << text.error().to_string();
        EXPECT_TRUE(o.paragraph_properties == text->paragraph_properties) << o.xml;
        EXPECT_TRUE(o.table_properties == text->table_properties) << o.xml;
        EXPECT_TRUE(o.cell_properties == text->cell_properties) << o.xml;
        // The record of the reading, which overrides read alike share.
        ASSERT_TRUE(o.as_read.content != nullptr) << o.xml;
        EXPECT_EQ(o.as_read.xml, o.xml);
        EXPECT_TRUE(o.as_read.content->paragraph_properties == text->paragraph_properties) << o.xml;
        EXPECT_TRUE(o.as_read.content->table_properties == text->table_properties) << o.xml;
        EXPECT_TRUE(o.as_read.content->cell_properties == text->cell_properties) << o.xml;
      }
    }
  });
  if (overrides == 0) GTEST_SKIP() << "no table style overrides in the corpus";
}

// Every styles part of the corpus read with a shortcut and again while an `Off` keeps it
// from being taken: the same model, the same bytes written, and the same faults.
template <class Off>
void expect_parts_read_and_write_alike_without() {
  const size_t compared = tavro::testing::expect_reads_alike<Off>(
      "!word/styles.xml", read_styles_part, [](const CT_Styles& with, const CT_Styles& plain) {
        EXPECT_TRUE(with == plain);
        auto a = write_styles_part(with);
        auto b = write_styles_part(plain);
        ASSERT_EQ(a.ok(), b.ok());
        if (a.ok()) {
          EXPECT_TRUE(*a == *b) << "written otherwise";
        }
      });
  EXPECT_GT(compared, 0u);
}

// Property elements repeated within a part are read once: every styles part of the
// corpus reads to the same model, writes the same bytes and fails alike with and
// without that.
TEST(StylesCorpus, EveryPartReadsAndWritesAsWithoutPropertySharing) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  expect_parts_read_and_write_alike_without<detail::PropertyInterningOff>();
}

// Border edges read in one set are copied into the sets after it: the same with and
// without that.
TEST(StylesCorpus, EveryPartReadsAndWritesAsWithoutEdgesOfEarlierSets) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  expect_parts_read_and_write_alike_without<detail::RecentEdgesOff>();
}

}  // namespace styles_corpus_test
}  // namespace tavro::oxml
