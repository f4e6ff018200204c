// Every chart part of the corpus that reads is drawn with finite paths and its labels,
// or refused with exactly one diagnostic.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "chart/chart_space.h"
#include "layout/chart/chart_drawing.h"
#include "opc/content_types.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"
#include "text/font/builtin_fonts.h"

namespace tavro::layout {
namespace chart_corpus_drawing_test {

// Packages hold many kinds of part, and the declared content type, not the part's name, picks out
// the charts.
constexpr std::string_view kChartContentType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// Each readable chart is drawn twice: first without fonts, to sort it into drawn or refused, then
// with fonts, to look for labels. The totals are only printed, so a change in how many charts are
// refused does not fail the test.
TEST(ChartCorpusDrawing, EveryChartDrawsOrFallsBack) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t drawn = 0, refused = 0;
  text::FontContext fonts{text::load_builtin_fonts()};
  for (const auto& doc : tavro::testing::corpus_packages()) {
    for (const auto& [name, bytes] : doc.package.parts) {
      if (!opc::check_part_content_type(doc.package, name, kChartContentType, "chart")) continue;
      auto space = chart::read_chart_space_part(bytes);
      if (!space) continue;
      std::vector<std::string> diagnostics;
      // With no font context a refused chart gives an empty list, which is what the branch below
      // relies on.
      const auto items = draw_chart_or_placeholder(*space, "rId1", 432, 252, nullptr, &diagnostics);
      SCOPED_TRACE(doc.file.filename().string() + "!" + name);
      if (items.empty()) {
        ++refused;
        EXPECT_EQ(diagnostics.size(), 1u);
        for (const auto& d : diagnostics) std::cout << "refused: " << d << "\n";
      } else {
        ++drawn;
        EXPECT_TRUE(diagnostics.empty());
        EXPECT_TRUE(check_chart_paths_finite(items).ok());
        // Reading the first plot is valid only in this branch, because an opaque plot area has no
        // plot and is refused.
        const auto& plot = space->chart.plot_area.families->front();
        auto labelled = draw_chart(*space, 432, 252, default_chart_series_colours(plot.series.size()), &fonts);
        ASSERT_TRUE(labelled) << labelled.error().to_string();
        const bool has_text = std::any_of(labelled->children.begin(), labelled->children.end(), [](const auto& c) {
          return std::holds_alternative<text::PlainText>(c.variant());
        });
        // A plot without series has nothing that must be labelled, so the absence of text is
        // accepted there.
        EXPECT_TRUE(has_text || plot.series.empty());
      }
    }
  }
  std::cout << "charts drawn: " << drawn << ", refused: " << refused << "\n";
}

}  // namespace chart_corpus_drawing_test
}  // namespace tavro::layout
