// Fresh drawing identities for serialized story XML: every wp:docPr id of a story the
// save built by editing is given a new id above those the document already uses, so
// that drawing ids stay unique in the document. Tested by
// tests/cpp/document/ids/drawing_id_renumbering_test.cpp.
//
// One pass of the namespace-resolving reader plus a copy of the XML; every byte
// outside the replaced values stays as it was.
//
//   std::set<uint32_t> used = {1, 9};
//   TAVRO_ASSIGN_OR_RETURN(std::string xml, renumber_drawing_ids_in_xml(story, used));  // 10, 11, ...
#ifndef TAVRO_DOCUMENT_IDS_DRAWING_ID_RENUMBERING_H_
#define TAVRO_DOCUMENT_IDS_DRAWING_ID_RENUMBERING_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

// `xml` with every wp:docPr given a fresh id in document order (allocate_id_above_maximum
// with the minimum 1 and the kind "drawing": one above the largest id of `used_ids`, 1
// for an empty set); `used_ids` records each. On failure `used_ids` keeps what was
// taken before it and nothing is returned.
// Errors (Other): "invalid story XML: {}"; "wp:docPr requires an unqualified id
// attribute"; "drawing id range is exhausted" past 4294967295.
[[nodiscard]] Result<std::string, DocumentError> renumber_drawing_ids_in_xml(std::string_view xml,
                                                                             std::set<uint32_t>& used_ids);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_IDS_DRAWING_ID_RENUMBERING_H_
