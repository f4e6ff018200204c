// scope_toc_fields_in_xml: every complex TOC field of the serialized main part, with
// where its instruction, separator, stored result and end marker lie, which numbered
// paragraphs hold them, how the body reader's model addresses the runs around its
// result, and the containers that must be closed and re-opened around a new result.
// Simple TOC fields are only counted (simple_toc_field_count.h).
// Tested by tests/cpp/document/toc/toc_field_scope_test.cpp.
//
// One pass over the XML, plus a second read of each hyperlink directly in a numbered
// paragraph and of each content control checked, and the content-range pass at the end.
//
//   TAVRO_ASSIGN_OR_RETURN(auto scopes, scope_toc_fields_in_xml(main_xml));
//   for (const TocFieldScope& s : scopes) splice(s.result_start, s.end_marker_start);
#ifndef TAVRO_DOCUMENT_TOC_TOC_FIELD_SCOPE_H_
#define TAVRO_DOCUMENT_TOC_TOC_FIELD_SCOPE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/toc/story_element_tracking.h"

namespace tavro::document {

// Container kinds of a run locator.
inline constexpr uint64_t kBehindDirectRun = 0;
inline constexpr uint64_t kWrapperRun = 1;
inline constexpr uint64_t kDirectRun = 2;

// A run of the instruction, from its start tag to just after its end tag, with the
// bindings in force at its start tag (without its own declarations).
struct TocInstructionRun {
  uint64_t start = 0;
  uint64_t end = 0;
  SharedStoryScope scope;
};

struct TocFieldScope {
  StoryRunLocator result_start_locator;  // just behind the separator's run
  StoryRunLocator end_marker_locator;    // the run holding the end marker
  std::string instruction;
  std::string paragraph_element_name;        // the begin paragraph's, as written
  std::vector<std::string> open_containers;  // open around the separator's run, outermost first
  std::vector<TocInstructionRun> instruction_runs;
  std::vector<std::pair<uint64_t, uint64_t>> end_marker_wrappers;  // start tags around the end run
  uint64_t begin_offset = 0;       // the begin w:fldChar
  uint64_t end_marker_offset = 0;  // the end w:fldChar
  uint64_t begin_paragraph = 0;    // of the begin marker and the separator
  uint64_t end_paragraph = 0;
  uint64_t begin_run_offset = 0;
  uint64_t begin_paragraph_offset = 0;
  uint64_t result_start = 0;       // just after the separator's run
  uint64_t end_marker_start = 0;   // start tag of the end marker's run
  uint64_t end_marker_end = 0;     // just after that run
  uint64_t end_paragraph_offset = 0;
  uint64_t end_paragraph_content_start = 0;
};

// The TOC fields by begin offset, none inside another's result. A field whose whole
// result lies in the paragraph of its begin marker and separator is left out: no
// paragraphs of entries can take its place, and it stays as it stands. Fails with
// Other and the messages of the scan ("table of contents result must span paragraph
// boundaries" (a result that ends in the separator's paragraph begun elsewhere),
// "nested table of contents fields have ambiguous ownership", "table of contents fields
// nest too deeply" (more open at once than the readers nest fields), ...), and the errors of
// the element tracking, attribute reads and content ranges.
[[nodiscard]] Result<std::vector<TocFieldScope>, DocumentError> scope_toc_fields_in_xml(std::string_view xml);

// The same scopes with the number of TOC fields left out for lying in one paragraph.
struct TocFieldScopes {
  std::vector<TocFieldScope> scopes;
  uint64_t in_one_paragraph = 0;
};
[[nodiscard]] Result<TocFieldScopes, DocumentError> scope_and_count_toc_fields_in_xml(std::string_view xml);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_FIELD_SCOPE_H_
