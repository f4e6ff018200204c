// The numbering part reader: the bytes of `word/numbering.xml` into a CT_Numbering
// (numbering.h), and the reading rules that the level override reader shares.
// Tested by tests/cpp/oxml/numbering/numbering_reader_test.cpp.
//
// One pass of the pull reader. Names are matched by namespace through scope lists
// (word_prefix_scope.h), never by prefix alone; end tags of records are recognised by
// the local name after the first colon. Everything the model does not type is kept
// as raw XML with its slot. Nothing is checked but what must be read: ids are not
// compared, and only unreadable XML and unparsable required numbers fail.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_Numbering numbering, read_numbering_part(bytes));
//
// Linear in the part: unmodelled subtrees are copied once, only level overrides are
// read a second time from their own copy.
#ifndef TAVRO_OXML_NUMBERING_NUMBERING_READER_H_
#define TAVRO_OXML_NUMBERING_NUMBERING_READER_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/numbering/numbering.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Reads the numbering part. A document element other than the Word w:numbering,
// w:abstractNum or w:num is kept whole at root slot 1 and nothing is modelled; input
// that ends inside a record keeps what was read of it.
// Errors: Xml (malformed XML, an unresolvable reference), XmlAttr (a malformed
// attribute), Utf8 (a name or value that is not UTF-8), ParseInt (an abstractNumId,
// numId or ilvl attribute, a w:abstractNumId value, or a w:start / w:lvlRestart with
// content, that is not an unsigned 32-bit number), InvalidValue from the level
// override reader; the errors of the property readers.
[[nodiscard]] Result<CT_Numbering, xml::OxmlError> read_numbering_part(std::string_view bytes);

// The value of the first attribute of `tag` (raw content) whose prefix is a Word prefix
// of `scope` (the tag's own scope) and whose local name is `local`, references
// resolved. Errors: XmlAttr, Xml, Utf8.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> find_word_attribute(
    std::string_view tag, const WordPrefixScope& scope, std::string_view local);

// That attribute as an unsigned 32-bit decimal: 0 when missing, one leading "+"
// allowed. Errors: ParseInt with the standard reasons, and those above.
[[nodiscard]] Result<uint32_t, xml::OxmlError> read_word_u32_attribute(std::string_view tag,
                                                                     const WordPrefixScope& scope,
                                                                     std::string_view local);

// Every attribute of `tag` in order, as (name as written, resolved value), except the
// Word attributes named in `typed`. Declarations count like other attributes.
[[nodiscard]] Result<std::vector<NumberingAttribute>, xml::OxmlError> collect_unmodelled_attributes(
    std::string_view tag, const WordPrefixScope& scope, std::initializer_list<std::string_view> typed);

// Every attribute of the root tag except exactly xmlns:w of the WordprocessingML
// namespace and exactly xmlns:r of the relationships namespace.
[[nodiscard]] Result<std::vector<NumberingAttribute>, xml::OxmlError> collect_numbering_root_attributes(
    std::string_view tag);

// The slot of an abstract numbering child that no typed rule took, and the next
// current slot: w:nsid (0, 1), w:tmpl (2, 3), w:name (3, 4), w:styleLink (4, 5),
// w:numStyleLink (5, 6), anything else (current, current).
std::pair<uint64_t, uint64_t> abstract_num_child_slot(std::string_view qname, const WordPrefixScope& scope,
                                                      uint64_t current);

// Fills tplc (eight hexadecimal digits only), tentative (an on/off token only) and
// extra_attributes of `lvl` from the level's tag; an unusable tplc or tentative stays
// among the extra attributes. Errors: XmlAttr, Xml, Utf8.
[[nodiscard]] Result<void, xml::OxmlError> read_level_start_attributes(std::string_view tag,
                                                                     const WordPrefixScope& scope,
                                                                     CT_Lvl& lvl);

// Reads one w:lvlOverride from its copied text; `scope` is the scope in force at the
// element. The override keeps the text and its fields in `as_read`.
// Errors: InvalidValue "numbering level override has no root element"; ParseInt for an
// ilvl that is not an unsigned 32-bit number; Xml, XmlAttr, Utf8; the level reader's.
[[nodiscard]] Result<CT_NumLvl, xml::OxmlError> read_level_override(std::string_view text,
                                                                  const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NUMBERING_NUMBERING_READER_H_
