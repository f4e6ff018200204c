// Tested through tests/cpp/oxml/common/property_reading_test.cpp and the reader tests.
#include "oxml/common/detail/property_xml.h"

#include <utility>

#include "oxml/common/fragment_namespaces.h"
#include "xml/capture.h"

namespace tavro::oxml::detail {

// Expects the prefix without its colon: for w:val the attribute walk passes just w.
bool is_word_prefix(std::string_view prefix, const WordPrefixScope& prefixes) {
  return has_word_entry(prefixes, prefix);
}

Result<std::string, xml::OxmlError> complete_fragment(std::string fragment,
                                                      const std::vector<NamespaceBinding>& bindings) {
  // A cheap test first: a fragment that can use none of the bindings goes back unchanged and skips
  // the analysis, the one step here that can fail.
  if (!fragment_may_use_bindings(fragment, bindings)) return fragment;
  return analyze_fragment_namespaces(fragment, bindings);
}

Result<std::string, xml::OxmlError> capture_completed(xml::Reader& reader, const xml::Event& start,
                                                      const std::vector<NamespaceBinding>& bindings) {
  // The start tag is already consumed, so the capture takes it from the event and the rest from
  // the reader; a capture error returns before any completion.
  TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader, start));
  return complete_fragment(std::move(raw), bindings);
}

Result<std::string, xml::OxmlError> serialize_completed(const xml::Event& empty,
                                                        const std::vector<NamespaceBinding>& bindings) {
  return complete_fragment(xml::serialize_empty_element(empty.content), bindings);
}

Result<std::string, xml::OxmlError> retain_completed(xml::Reader& reader, const xml::Event& ev,
                                                     const std::vector<NamespaceBinding>& bindings) {
  // Only a start tag has a subtree to read, so the reader moves on for <w:x>...</w:x>, while
  // <w:x/> is rebuilt from its event alone and leaves the reader where it was.
  return ev.is_empty() ? serialize_completed(ev, bindings) : capture_completed(reader, ev, bindings);
}

}  // namespace tavro::oxml::detail
