// Every chart part of the corpus reads into the chart model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/chart_space.h"
#include "opc/content_types.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"

namespace tavro::chart {
namespace chart_corpus_test {

constexpr std::string_view kChartContentType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

TEST(ChartCorpus, EveryChartPartReads) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t parts = 0;
  size_t typed = 0;
  std::vector<std::string> failures;
  for (const auto& doc : tavro::testing::corpus_packages()) {
    for (const auto& [name, bytes] : doc.package.parts) {
      // Parts that do not pass this check are left out of the counts printed below.
      if (!opc::check_part_content_type(doc.package, name, kChartContentType, "chart")) continue;
      ++parts;
      auto space = read_chart_space_part(bytes);
      if (!space) {
        // Failures are gathered here and not asserted, so one unreadable part does not end the
        // walk; the text joins package file name and part name with "!".
        failures.push_back(doc.file.filename().string() + "!" + name + ": " + space.error().to_string());
        continue;
      }
      // A part with an untyped plot area still counts as modelled; this number feeds the printout
      // and no expectation.
      if (space->chart.plot_area.is_typed()) ++typed;
    }
  }
  // The subtraction cannot wrap below zero, because a failure is pushed only after its part was
  // counted.
  std::cout << "chart parts: " << parts << ", modelled: " << parts - failures.size() << " (typed plot areas: "
            << typed << ")\n";
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace chart_corpus_test
}  // namespace tavro::chart
