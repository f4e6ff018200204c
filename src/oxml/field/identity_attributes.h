// Identity attributes in story XML: bookmark, comment, content-control and drawing ids
// and bookmark names renamed in the serialized main part, every other byte kept.
// Tested by tests/cpp/oxml/field/identity_attributes_test.cpp.
//
// Inside w:body the scan finds each attribute that carries such an identifier, and the
// bookmark names that hyperlinks (w:anchor) and PAGEREF and REF field instructions
// refer to, and replaces only the value text. New values are escaped for where they
// go. A field instruction's bookmark is found by the position of its token, never by
// searching the text, so a bookmark "a" is never taken for part of "ab".
//
// One pass over the XML plus the edits; linear in its size.
//
//   IdentityRemap remap;
//   remap.bookmark_names["_Toc1"] = "_Toc9";
//   TAVRO_ASSIGN_OR_RETURN(std::string xml, scan_story_identity_attributes(part, remap));
#ifndef TAVRO_OXML_FIELD_IDENTITY_ATTRIBUTES_H_
#define TAVRO_OXML_FIELD_IDENTITY_ATTRIBUTES_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Old value text to new value text, compared on the unescaped value; new values are
// plain text (escaped when written).
struct IdentityRemap {
  std::map<std::string, std::string> bookmark_ids;        // w:id of w:bookmarkStart/End
  std::map<std::string, std::string> comment_ids;        // w:id of comment ranges and references
  std::map<std::string, std::string> content_control_ids; // w:val of w:id in w:sdtPr
  std::map<std::string, std::string> drawing_ids;        // id of wp:docPr
  std::map<std::string, std::string> drawing_object_ids; // id of a DrawingML cNvPr
  std::map<std::string, std::string> bookmark_names;     // w:name, w:anchor, PAGEREF/REF
};

// The rewritten XML. Errors (InvalidValue with these texts): "invalid document identity
// XML: {}" (malformed XML), "invalid XML attribute: {}", "invalid XML attribute value:
// {}", "invalid XML attribute entity: {}", "document identity attribute source was not
// found", "invalid field instruction text: {}", "invalid field instruction entity: {}".
[[nodiscard]] Result<std::string, xml::OxmlError> scan_story_identity_attributes(std::string_view xml,
                                                                               const IdentityRemap& remap);

// The instruction text with the bookmark of a PAGEREF or REF field renamed, the token
// re-quoted only as its new text needs; nothing when nothing changes.
std::optional<std::string> remap_field_bookmark_reference(std::string_view instruction,
                                                          const std::map<std::string, std::string>& bookmark_names);

// The byte range of the value of attribute `qname` inside the raw text of a tag
// ("<w:x a='1'>"), between its quotes (to the end of the text when the value is not
// closed); nothing when there is no such attribute. Names are compared as written,
// prefix included; values are not unescaped.
std::optional<std::pair<size_t, size_t>> locate_attribute_value(std::string_view tag_text, std::string_view qname);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_IDENTITY_ATTRIBUTES_H_
