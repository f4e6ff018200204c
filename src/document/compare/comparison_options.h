// The options of a comparison, and the story kinds they can leave out. Signatures,
// comparison units, the marking steps and revision resolution all read them.
// Plain values: nothing here needs testing of its own.
#ifndef TAVRO_DOCUMENT_COMPARE_COMPARISON_OPTIONS_H_
#define TAVRO_DOCUMENT_COMPARE_COMPARISON_OPTIONS_H_

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tavro::document {

// The values are those callers pass in ignored_stories; keep them stable.
enum class ComparisonStoryKind : std::uint8_t {
  Main = 0,
  Header = 1,
  Footer = 2,
  Comment = 3,
  TextBox = 4,
  Footnote = 5,
  Endnote = 6,
};

// The unit in which paragraph text is aligned. Values other than these act as
// Characters, so the type is a byte rather than a closed set.
enum class ComparisonGranularity : std::uint8_t {
  WholeRun = 0,
  Words = 1,
  Characters = 2,
};

struct ComparisonOptions {
  std::vector<ComparisonStoryKind> ignored_stories;  // no repeats
  bool ignore_formatting = false;
  bool ignore_whitespace = false;
  bool ignore_fields = false;
  bool ignore_comments = false;
  ComparisonGranularity granularity = ComparisonGranularity::WholeRun;
};

// Whether `kind` is among the ignored story kinds.
inline bool story_kind_ignored(const std::vector<ComparisonStoryKind>& ignored, ComparisonStoryKind kind) {
  return std::find(ignored.begin(), ignored.end(), kind) != ignored.end();
}

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_COMPARISON_OPTIONS_H_
