// The numbering part model: CT_Numbering (`w:numbering`) with its abstract numberings
// (CT_AbstractNum), numbering instances (CT_Num) and level overrides (CT_NumLvl).
// The reader is below, the writer numbering_writer.h; the levels
// themselves are numbering_level.h.
//
// Writing reproduces the part as read: each typed child remembers the XML it came from
// (RetainedSource), every unmodelled element and attribute is kept with the slot where
// it stood, and an override that was not edited is written back byte for byte from
// `as_read`. Ids are kept as written: no uniqueness check and no check that an
// instance names an existing abstract numbering. Lists keep document order, duplicates
// included. The model is a plain value that owns all its bytes.
//
// Slots of retained children (`extra_xml` positions):
// - root: 0 for every w:numPicBullet, wherever it stood (written first); m + 1 for what
//   followed m abstract numberings and instances, counted together in reading order;
// - abstract numbering: 0 before w:nsid, 1 after it, 2 after w:multiLevelType, 3 after
//   w:tmpl (and every w:name), 4 every w:styleLink, 5 every w:numStyleLink, 6 after it,
//   7 + i before level i, 7 + n after the last of n levels;
// - instance: 0 before w:abstractNumId, i + 1 before override i, n + 1 after the last;
// - override: 0 before w:startOverride (also an unusable one), 1 before w:lvl (also a
//   repeated valid start value), 2 after it (also a repeated level). Repeats of a typed
//   child stand after it, so that the written part, read again, types the same child.
//
// The numbering part reader: the bytes of `word/numbering.xml` into a CT_Numbering
// (above), and the reading rules that the level override reader shares.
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
#ifndef TAVRO_OXML_NUMBERING_NUMBERING_H_
#define TAVRO_OXML_NUMBERING_NUMBERING_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/numbering/numbering_level.h"
#include "oxml/section/page_setup.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

struct CT_AbstractNum {
  static constexpr std::string_view kXmlName = "w:abstractNum";

  uint32_t abstract_num_id = 0;                     // w:abstractNumId, 0 when absent
  std::optional<std::string> nsid;                  // w:nsid w:val as written
  std::optional<RetainedSource<std::optional<std::string>>> nsid_source;
  std::optional<std::string> multi_level_type;      // w:multiLevelType w:val as written
  std::optional<RetainedSource<std::optional<std::string>>> multi_level_type_source;
  std::optional<std::string> tmpl;                  // w:tmpl w:val as written
  std::optional<RetainedSource<std::optional<std::string>>> tmpl_source;
  std::vector<CT_Lvl> levels;                       // every w:lvl, in order, unchecked
  std::vector<NumberingFragment> extra_xml;         // w:name, w:styleLink, ... and repeats
  std::vector<NumberingAttribute> extra_attributes;  // all but the Word abstractNumId

  friend bool operator==(const CT_AbstractNum&, const CT_AbstractNum&) = default;
};

// A level override as read, so that an override left alone is written back verbatim.
struct LevelOverrideAsRead {
  std::optional<CT_Lvl> lvl;
  std::vector<NumberingFragment> extra_xml;
  std::vector<NumberingAttribute> extra_attributes;
  std::optional<uint32_t> start_override;
  uint32_t ilvl = 0;
  std::string raw;  // the whole w:lvlOverride element as read

  friend bool operator==(const LevelOverrideAsRead&, const LevelOverrideAsRead&) = default;
};

struct CT_NumLvl {
  static constexpr std::string_view kXmlName = "w:lvlOverride";

  uint32_t ilvl = 0;                                // w:ilvl, 0 when absent
  std::optional<uint32_t> start_override;           // the first valid w:startOverride
  std::optional<RetainedSource<std::optional<uint32_t>>> start_override_source;
  std::optional<CT_Lvl> lvl;                        // the first w:lvl
  std::vector<NumberingFragment> extra_xml;
  std::vector<NumberingAttribute> extra_attributes;  // all but the Word ilvl
  std::optional<LevelOverrideAsRead> as_read;       // set by the reader for every override

  friend bool operator==(const CT_NumLvl&, const CT_NumLvl&) = default;
};

struct CT_Num {
  static constexpr std::string_view kXmlName = "w:num";

  uint32_t num_id = 0;                              // w:numId, 0 when absent
  uint32_t abstract_num_id = 0;                     // w:abstractNumId w:val, 0 when missing
  std::optional<RetainedSource<uint32_t>> abstract_num_id_source;
  std::vector<CT_NumLvl> lvl_overrides;
  std::vector<NumberingFragment> extra_xml;
  std::vector<NumberingAttribute> extra_attributes;  // all but the Word numId

  friend bool operator==(const CT_Num&, const CT_Num&) = default;
};

struct CT_Numbering {
  static constexpr std::string_view kXmlName = "w:numbering";

  std::vector<CT_AbstractNum> abstract_nums;
  std::vector<CT_Num> nums;
  std::vector<NumberingAttribute> extra_attributes;  // root attributes but the canonical
                                                     // xmlns:w and xmlns:r declarations
  std::vector<NumberingFragment> extra_xml;         // every other root child
  // Whether the Word root declared those canonical xmlns:w and xmlns:r itself. Retained
  // bytes may use the prefixes they bind; a writer that must take other prefixes
  // declares these bindings again on the root.
  bool root_declares_w = false;
  bool root_declares_r = false;

  friend bool operator==(const CT_Numbering&, const CT_Numbering&) = default;
};

// The abstract numbering an instance's w:abstractNumId names: of several with that id
// the last in the part, as Word resolves it (the list keeps them all, so that the part
// is written back as read); nothing when none has it. Linear in the list.
const CT_AbstractNum* find_abstract_num(const CT_Numbering& numbering, uint32_t abstract_num_id);

// Reads the numbering part. A document element other than the Word w:numbering,
// w:abstractNum or w:num is kept whole at root slot 1 and nothing is modelled.
// Errors: MissingElement "end of w:numbering", "end of w:abstractNum", "end of w:num",
// "end of w:lvlOverride", "end of w:lvl" (input that ends inside the element); Xml
// (malformed XML, an unresolvable reference), XmlAttr (a malformed
// attribute), Utf8 (a name or value that is not UTF-8), ParseInt (an abstractNumId,
// numId or ilvl attribute, or a w:abstractNumId value, that is not an unsigned 32-bit
// number), InvalidValue from the level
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

#endif  // TAVRO_OXML_NUMBERING_NUMBERING_H_
