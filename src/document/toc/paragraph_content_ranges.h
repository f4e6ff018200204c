// collect_paragraph_content_ranges: where the content of every numbered paragraph of the
// serialized main part begins and ends, so that markers can be spliced into it.
// Tested by tests/cpp/document/toc/paragraph_content_ranges_test.cpp.
//
// One pass over the XML (plus the content-control checks of story_element_tracking.h).
//
//   TAVRO_ASSIGN_OR_RETURN(auto ranges, collect_paragraph_content_ranges(main_xml));
//   ranges[3].start   // just after paragraph 3's start tag or its w:pPr
#ifndef TAVRO_DOCUMENT_TOC_PARAGRAPH_CONTENT_RANGES_H_
#define TAVRO_DOCUMENT_TOC_PARAGRAPH_CONTENT_RANGES_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

struct ParagraphContentRange {
  uint64_t start = 0;  // after the start tag, or after its w:pPr child
  uint64_t end = 0;    // the '<' of its end tag; an empty-element paragraph: both at the tag
  friend bool operator==(const ParagraphContentRange&, const ParagraphContentRange&) = default;
};

// One range per numbered paragraph, in index order. Fails with Other "invalid table of
// contents XML: {}", "table of contents XML has an unmatched end element" and the
// errors of the content-control checks and namespace declarations.
[[nodiscard]] Result<std::vector<ParagraphContentRange>, DocumentError> collect_paragraph_content_ranges(
    std::string_view xml);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_PARAGRAPH_CONTENT_RANGES_H_
