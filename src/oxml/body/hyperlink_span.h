// HyperlinkSpan: a `w:hyperlink` of a paragraph, as the range of the paragraph's runs it
// holds. Tested by tests/cpp/oxml/body/paragraph_test.cpp.
//
// The hyperlink's runs live in the paragraph's run list; the span records which, the
// modelled target attributes, every other attribute as written and the hyperlink's own
// retained children with their places among its runs.
#ifndef TAVRO_OXML_BODY_HYPERLINK_SPAN_H_
#define TAVRO_OXML_BODY_HYPERLINK_SPAN_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::oxml {

// One retained child of a hyperlink.
struct HyperlinkFragment {
  size_t run_offset = 0;        // the hyperlink's runs read before it
  size_t revisions_before = 0;  // the hyperlink's tracked changes read since its last run
  std::string xml;              // exact bytes

  friend bool operator==(const HyperlinkFragment&, const HyperlinkFragment&) = default;
};

struct HyperlinkSpan {
  static constexpr std::string_view kXmlName = "w:hyperlink";

  std::optional<std::string> rel_id;       // the id attribute in the relationships namespace
  std::optional<std::string> anchor;       // w:anchor
  std::optional<std::string> tooltip;      // w:tooltip
  std::optional<std::string> doc_location; // w:docLocation
  size_t run_start = 0;                    // first run of the paragraph it holds
  size_t run_end = 0;                      // one past its last run
  std::vector<std::pair<std::string, std::string>> extra_attributes;  // every other
                                           // attribute (declarations too): name as
                                           // written, decoded value, in order
  std::vector<HyperlinkFragment> extra_xml;  // its retained children, in order
  std::optional<size_t> preserved_raw_before;  // a hyperlink without runs: index of its own
                                           // source among the paragraph's fragments at
                                           // `run_start`

  friend bool operator==(const HyperlinkSpan&, const HyperlinkSpan&) = default;
};

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_HYPERLINK_SPAN_H_
