// Scans of serialized story XML (the main document, headers, footers, notes,
// comments) for the identities that point across the package: the relationship ids
// that r: attributes name, and the ids of wp:docPr, which must be unique in the
// document. Tested by tests/cpp/document/scan/story_identifiers_test.cpp.
//
// Every scan is one pass of the namespace-resolving reader over bytes in memory:
// elements and attributes are matched by namespace URI and local name, whatever their
// prefix, and only as declared in the XML itself (plus, for relationship ids, the
// declarations the caller says are in force where the story will stand). Offsets are
// byte offsets into the scanned XML. The scans keep no state between calls.
//
//   TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> ids,
//                          collect_story_relationship_ids(header_xml, {{"xmlns:r", rels_uri}}));
//   TAVRO_ASSIGN_OR_RETURN(std::set<uint32_t> drawing_ids, collect_story_drawing_ids(xml));
#ifndef TAVRO_DOCUMENT_SCAN_STORY_IDENTIFIERS_H_
#define TAVRO_DOCUMENT_SCAN_STORY_IDENTIFIERS_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/merge/namespace_scope.h"
#include "document/scan/attribute_value_span.h"
#include "xml/ns_reader.h"

namespace tavro::document {

// One drawing container (wp:anchor or wp:inline) whose identity a save may renumber.
struct DrawingIdOccurrence {
  size_t value_start = 0;         // of the wp:docPr id value, inside its quotes
  size_t value_end = 0;           // just after the value
  bool authored_picture = false;  // it shows a picture the model authored in this story
  uint32_t id = 0;                // the id as read
  friend bool operator==(const DrawingIdOccurrence&, const DrawingIdOccurrence&) = default;
};

// Whether the attribute `qname`, read by `reader`, is in the relationships namespace:
// its prefix resolves there in the XML, or the XML declares the prefix nowhere in
// scope and `inherited` binds it there. A declaration in the XML always wins over an
// inherited one, so a prefix rebound to another namespace never counts. Unprefixed
// attributes and declarations never count.
bool is_story_relationship_attribute(const xml::NsReader& reader, std::string_view qname,
                                     const NamespaceScope& inherited);

// The distinct relationship ids that attributes in the relationships namespace name,
// in order of first use. A prefix the XML declares nowhere in scope counts when
// `inherited` (declarations as (attribute name, value) pairs) binds it to that
// namespace. Unprefixed attributes and declarations never count.
// Errors (Other): "invalid story XML: {}" for a reader or attribute error, "invalid
// story relationship id: {}" for a value that cannot be unescaped.
[[nodiscard]] Result<std::vector<std::string>, DocumentError> collect_story_relationship_ids(
    std::string_view xml, const NamespaceScope& inherited);

// The ids (the unprefixed id attribute) of every wp:docPr.
// Errors (Other): "invalid story XML: {}"; "invalid drawing id: {}" for a value that
// cannot be unescaped; "invalid drawing id" for one that is not an optional '+' and
// digits within 32 bits unsigned.
[[nodiscard]] Result<std::set<uint32_t>, DocumentError> collect_story_drawing_ids(std::string_view xml);

// The drawing containers of a story in source order, matched against the ids the
// model expects there (one entry per expected occurrence) and the relationship ids of
// pictures it authored. A container showing an authored picture is always listed; any
// other is listed while its id still has an expected occurrence left; the rest are
// passed over. Nested containers belong to the outermost one.
// Errors (Other): "invalid story XML: {}"; "invalid story relationship id: {}" (an
// r:embed that cannot be unescaped); "invalid story drawing id: {}" and "invalid
// story drawing id" (as for collect_story_drawing_ids); "authored picture has no
// wp:docPr identity"; "authored drawing occurrences changed during source-order
// allocation" when an expected occurrence was not found.
[[nodiscard]] Result<std::vector<DrawingIdOccurrence>, DocumentError> collect_story_drawing_occurrences(
    std::string_view xml, const std::vector<uint32_t>& expected_ids,
    const std::unordered_set<std::string>& authored_picture_relationships);

// The value (between its quotes, as written) of the unprefixed id of every wp:docPr, in
// document order; what a save rewrites to give drawings fresh ids.
// Errors (Other): "invalid story XML: {}"; "wp:docPr requires an unqualified id
// attribute".
[[nodiscard]] Result<std::vector<ValueSpan>, DocumentError> collect_drawing_id_value_spans(std::string_view xml);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SCAN_STORY_IDENTIFIERS_H_
