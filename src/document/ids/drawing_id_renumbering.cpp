// Tested by tests/cpp/document/ids/drawing_id_renumbering_test.cpp.
#include "document/ids/drawing_id_renumbering.h"

#include <vector>

#include "document/ids/id_allocation.h"
#include "document/scan/story_identifiers.h"

namespace tavro::document {

Result<std::string, DocumentError> renumber_drawing_ids_in_xml(std::string_view xml, std::set<uint32_t>& used_ids) {
  // Every span is found before any id is taken, so a malformed story takes none.
  TAVRO_ASSIGN_OR_RETURN(const std::vector<ValueSpan> spans, collect_drawing_id_value_spans(xml));
  std::string out;
  out.reserve(xml.size());
  size_t copied = 0;  // bytes of `xml` already in `out`
  // Spans come in document order and do not overlap, so the output is built front to back.
  for (const ValueSpan& span : spans) {
    TAVRO_ASSIGN_OR_RETURN(const uint32_t fresh, allocate_id_above_maximum(used_ids, 1, "drawing"));
    out.append(xml.substr(copied, span.begin - copied));
    out += std::to_string(fresh);
    copied = span.end;
  }
  out.append(xml.substr(copied));
  return out;
}

}  // namespace tavro::document
