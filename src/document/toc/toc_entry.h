// TocEntry: one line of a table of contents, and the decisions about a paragraph that
// make it one: its level from the custom styles, heading styles or outline level a TOC
// field asks for, whether a TC field belongs to the field, and the entry order.
// Tested by tests/cpp/document/toc/toc_entry_test.cpp.
//
//   toc_paragraph_level(paragraph, styles, options)   // 2 for a "heading 2" paragraph under \o "1-3"
#ifndef TAVRO_DOCUMENT_TOC_TOC_ENTRY_H_
#define TAVRO_DOCUMENT_TOC_TOC_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/field/tc_field.h"
#include "document/field/toc_switches.h"
#include "oxml/body/paragraph.h"
#include "oxml/styles/styles.h"

namespace tavro::document {

struct TocEntry {
  std::string text;
  std::optional<std::string> page_prefix;  // the \s sequence's last value before it
  std::optional<std::string> label;        // numbering label and its suffix
  size_t source_paragraph = 0;             // in the document paragraph order
  bool omit_page_number = false;
  bool needs_bookmark = false;  // for its page number or its hyperlink
  uint8_t level = kMinTocLevel;

  friend bool operator==(const TocEntry&, const TocEntry&) = default;
};

// The level 1 to 9 of a heading-style name ("heading 2", "Heading+3"): White_Space
// removed and ASCII letters lower-cased, "heading", then an optional '+' and digits
// valued 1 to 9. Nothing for any other name.
std::optional<uint8_t> heading_style_level(std::string_view name);

// The level the options give the paragraph: the first \t style that its style id or
// style name matches; else, under \o, the first of its style id and style name that is a
// heading style within the range; else, under \u, its own outline level plus one.
// Nothing when the paragraph is no entry.
std::optional<uint8_t> toc_paragraph_level(const oxml::CT_P& paragraph, const oxml::CT_Styles& styles,
                                           const TocOptions& options);

// Whether the options take the TC entry: \f present, and its identifier (when it has one)
// equal to the entry's ignoring ASCII case.
bool toc_takes_tc_entry(const TocOptions& options, const TcFieldResult& entry);

// Whether the \n range of the options holds the level.
bool toc_omits_page_number(const TocOptions& options, uint8_t level);

// A stable sort on the source paragraph: entries of one paragraph keep their order.
void sort_toc_entries(std::vector<TocEntry>& entries);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_ENTRY_H_
