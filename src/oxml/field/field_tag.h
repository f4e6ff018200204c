// The start tag of a retained w:fldChar or w:fldSimple rewritten to carry the model's
// typed values, every other attribute kept as written.
// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
//
// (Reading a Word attribute of a retained tag is `find_retained_start_attribute` in
// oxml/body/fragment_readers.h.)
//
//   TAVRO_TRY(rewrite_field_start_tag(w, tag, "w:fldChar", prefixes,
//                                     {"fldCharType", "begin"}, true, false, true));
#ifndef TAVRO_OXML_FIELD_FIELD_TAG_H_
#define TAVRO_OXML_FIELD_FIELD_TAG_H_

#include <optional>
#include <string_view>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

struct TypedFieldAttribute {
  std::string_view local;  // "fldCharType" or "instr"
  std::string_view value;  // unescaped
};

// Writes `element_name` with the attributes of `tag` (raw content of the source start
// or empty tag) as written, less: with `declare_w`, xmlns:w; Word-bound attributes with
// the typed local name or "dirty". Then xmlns:w (with `declare_w`), w:<typed local> and
// w:dirty ("1"/"0") when `dirty` is given. An empty-element tag when `empty`, else a
// start tag (the caller writes the end tag). Errors: XmlAttr for a malformed attribute;
// nothing is written then.
[[nodiscard]] Result<void, xml::OxmlError> rewrite_field_start_tag(xml::Writer& writer, std::string_view tag,
                                                                 std::string_view element_name,
                                                                 const WordPrefixScope& word_prefixes,
                                                                 TypedFieldAttribute typed, std::optional<bool> dirty,
                                                                 bool declare_w, bool empty);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_FIELD_TAG_H_
