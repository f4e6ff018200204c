// The numbering part writer: a CT_Numbering (numbering.h) into the bytes of
// `word/numbering.xml`. Tested by tests/cpp/oxml/numbering/numbering_writer_test.cpp.
//
// Before writing, every namespace declaration of the retained XML is collected, and
// the writer's own prefixes are chosen so that they never collide: "w" and "r" unless
// retained content binds them to another namespace (then "w1", "w2", ...), and the
// preserved-property and markup-compatibility prefixes ("tavroPreserve", "mc") unless
// retained content uses them at all. When "w" or "r" had to give way and the source's
// root had declared it canonically, the root declares that binding too, since retained
// bytes read under that root may use it. Typed children follow the typed-child rule
// (numbering_level_writer.h), retained children come back at their slots, and a level
// override left alone is written as the bytes it was read from. The output is indented
// by two spaces per level; appended bytes keep their own layout.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string bytes, write_numbering_part(numbering));
//
// Linear in the model and its retained bytes (each fragment is read once for its
// declarations).
#ifndef TAVRO_OXML_NUMBERING_NUMBERING_WRITER_H_
#define TAVRO_OXML_NUMBERING_NUMBERING_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/numbering/numbering.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The whole part. Errors: Xml, XmlAttr, Utf8 from a retained fragment that cannot be
// read; the level writer's and the typed-child rule's. Nothing is returned on error.
[[nodiscard]] Result<std::string, xml::OxmlError> write_numbering_part(const CT_Numbering& numbering);

// Appends (prefix, namespace) for every attribute named "xmlns:" + prefix.
void collect_attribute_namespace_declarations(const std::vector<NumberingAttribute>& attributes,
                                              std::vector<NamespaceBinding>& declarations);

// Appends a pair for every "xmlns:" attribute of every tag of the fragment, at any
// depth, the value unescaped. Errors: Xml (also for an element left open at the end of
// the fragment), XmlAttr, Utf8.
[[nodiscard]] Result<void, xml::OxmlError> collect_fragment_namespace_declarations(
    std::string_view fragment, std::vector<NamespaceBinding>& declarations);

// `p` when no declaration binds it to a namespace other than `uri`; otherwise the first
// of p1, p2, ... that none does.
std::string choose_canonical_prefix(const std::vector<NamespaceBinding>& declarations, std::string_view p,
                                    std::string_view uri);

// True when some attribute is named exactly "xmlns:" + prefix with exactly `uri`.
bool has_namespace_declaration(const std::vector<NumberingAttribute>& attributes, std::string_view prefix,
                               std::string_view uri);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NUMBERING_NUMBERING_WRITER_H_
