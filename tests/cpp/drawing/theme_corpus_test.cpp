// Corpus check of src/drawing/theme.cpp and theme_writer.cpp: the theme part of
// every real document reads without error, writes back with nothing lost (the same
// namespace-resolved tree: prefixes, attribute order, declarations and indentation
// aside), and the written part reads again into the same Theme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/xml_tree_dump.h"
#include "drawing/theme.h"
#include "drawing/theme_writer.h"
#include "opc/package.h"
#include "opc/package_reader.h"
#include "support/corpus_archives.h"

namespace tavro::drawing {
namespace theme_corpus_test {

constexpr std::string_view kThemePart = "/word/theme/theme1.xml";

// The first line where two dumps differ, with a little context.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
  const size_t at = from == std::string::npos ? 0 : from + 1;
  return "source:\n  " + a.substr(at, 300) + "\nwritten:\n  " + b.substr(at, 300);
}

TEST(ThemeCorpus, EveryThemePartRoundTrips) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t checked = 0;
  for (const auto& path : tavro::testing::corpus_documents()) {
    const std::optional<std::string> bytes = tavro::testing::read_file(path);
    ASSERT_TRUE(bytes.has_value()) << path;
    auto package = opc::read_package_from_bytes(*bytes);
    if (!package) continue;  // a few corpus files are deliberately not packages
    const std::optional<std::string_view> part = opc::part_data(*package, kThemePart);
    if (!part) continue;
    SCOPED_TRACE(path.filename().string());
    ++checked;

    auto theme = read_theme_part(*part);
    ASSERT_TRUE(theme.ok()) << theme.error().to_string();
    auto written = write_theme_part(*theme);
    ASSERT_TRUE(written.ok()) << written.error().to_string();

    const std::string before = tavro::testing::xml_tree_dump(*part);
    const std::string after = tavro::testing::xml_tree_dump(*written);
    ASSERT_EQ(before.rfind("error: ", 0), std::string::npos) << before;
    EXPECT_TRUE(before == after) << first_difference(before, after);

    auto again = read_theme_part(*written);
    ASSERT_TRUE(again.ok()) << again.error().to_string();
    EXPECT_TRUE(*again == *theme) << "the model changed after a write and a read";

    // Writing is a fixed point once the source's own spelling is gone.
    auto twice = write_theme_part(*again);
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(*twice, *written);
  }
  // The corpus holds well over a hundred documents with a theme part; an empty walk
  // would mean the corpus was not found, not that every theme passed.
  EXPECT_GT(checked, 100u);
}

}  // namespace theme_corpus_test
}  // namespace tavro::drawing
