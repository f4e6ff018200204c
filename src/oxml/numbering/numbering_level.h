// CT_Lvl, one level of a numbering definition (`w:lvl`), the records that keep its
// children's sources, and the level reader. Tested by
// tests/cpp/oxml/numbering/numbering_level_test.cpp.
//
// A level is a typed view over retained sources. Each typed child keeps, beside its
// value, the element as captured (a RetainedSource) whenever the value alone would not
// give it back: a child written with a start tag, or an empty tag carrying anything
// besides one Word `val`. Every child that is not typed, not valid or repeated is kept
// as raw XML with its slot among the level's children (the schema order below), so the
// level writer (numbering_level_writer.h) puts it back where it stood. A repeat of a
// typed child that was taken is kept one slot later, after the typed child, so that
// the written level read again takes the same child.
//
// The paragraph and run properties of a level are read into CT_PPr and CT_RPr and
// always keep the captured element as their source: a level read and written without
// edits gives them back as the bytes that were read, whether or not the record could
// carry all of it (scan_property_fragment, level_property_vocabulary.h, tells). A
// second w:pPr or w:rPr is retained after the first, which stays typed.
//
//   ... after the <w:lvl w:ilvl="0"> start tag:
//   TAVRO_ASSIGN_OR_RETURN(CT_Lvl lvl, read_numbering_level(reader, 0, scope));
//
// One pass over the level's events; captured children are copied once, the property
// containers read a second time from their copy, except that within one numbering part
// a w:pPr or w:rPr captured alike in the same scope is read once and its records shared
// (detail/level_property_memo.h). Linear in the level's size.
#ifndef TAVRO_OXML_NUMBERING_NUMBERING_LEVEL_H_
#define TAVRO_OXML_NUMBERING_NUMBERING_LEVEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/boxed_optional.h"
#include "core/result.h"
#include "oxml/numbering/level_property_vocabulary.h"
#include "oxml/numbering/number_format.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/common/property_values.h"
#include "oxml/properties/run_properties.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// An attribute kept as read: qualified name as written, value with references resolved.
using NumberingAttribute = std::pair<std::string, std::string>;

// A retained child of a numbering record: its slot among the modelled children and
// its bytes as read.
struct NumberingFragment {
  uint64_t position = 0;
  std::string xml;

  friend bool operator==(const NumberingFragment&, const NumberingFragment&) = default;
};

// A typed child as it was read: the element's bytes (start tag to end tag, or the
// empty-element tag written out again), the typed value taken from it, and the scope
// in force at the element (its own declarations applied).
template <class T>
struct RetainedSource {
  std::string raw;
  T as_read{};
  WordPrefixScope bindings;

  friend bool operator==(const RetainedSource&, const RetainedSource&) = default;
};

enum class LevelSuffix : uint8_t { Tab, Space, Nothing };
// "tab", "space", "nothing".
std::string_view level_suffix_token(LevelSuffix s);

// The slots of the level's children in schema order; a retained child at slot p is
// written just before the child of slot p, kLvlEndSlot after w:rPr.
enum LevelSlot : uint8_t {
  kLvlStartSlot = 0,
  kLvlNumFmtSlot = 1,
  kLvlRestartSlot = 2,
  kLvlPStyleSlot = 3,
  kLvlIsLglSlot = 4,
  kLvlSuffSlot = 5,
  kLvlTextSlot = 6,
  kLvlPicBulletIdSlot = 7,
  kLvlLegacySlot = 8,
  kLvlJcSlot = 9,
  kLvlPPrSlot = 10,
  kLvlRPrSlot = 11,
  kLvlEndSlot = 12,
};

struct CT_Lvl {
  static constexpr std::string_view kXmlName = "w:lvl";

  uint32_t ilvl = 0;                                // w:ilvl, 0 when absent
  std::optional<std::string> tplc;                  // w:tplc: eight hexadecimal digits
  std::optional<bool> tentative;                    // w:tentative, an on/off token
  std::optional<std::string> tentative_token;       // that token as written ("1", "on", ...);
                                                    // written back while it still reads as
                                                    // `tentative`, else "true" / "false"
  std::vector<NumberingAttribute> extra_attributes;  // every other attribute of the tag
  std::optional<uint32_t> start;                    // w:start
  std::optional<ST_NumberFormat> num_fmt;           // w:numFmt
  std::optional<uint32_t> lvl_restart;              // w:lvlRestart
  std::optional<std::string> p_style;               // w:pStyle
  std::optional<bool> is_lgl;                       // w:isLgl
  std::optional<LevelSuffix> suffix;                // w:suff
  std::optional<std::string> lvl_text;              // w:lvlText, the empty text included
  std::optional<ST_Jc> lvl_jc;                      // w:lvlJc
  BoxedOptional<CT_PPr> p_pr;                       // w:pPr (boxed: kilobytes, and a
                                                    // numbering part holds hundreds of levels)
  BoxedOptional<CT_RPr> r_pr;                       // w:rPr
  std::vector<NumberingFragment> extra_xml;         // retained children, source order
  std::optional<RetainedSource<std::optional<uint32_t>>> start_source;
  std::optional<RetainedSource<std::optional<ST_NumberFormat>>> num_fmt_source;
  std::optional<RetainedSource<std::optional<uint32_t>>> lvl_restart_source;
  std::optional<RetainedSource<std::optional<std::string>>> p_style_source;
  std::optional<RetainedSource<std::optional<bool>>> is_lgl_source;
  std::optional<RetainedSource<std::optional<LevelSuffix>>> suffix_source;
  std::optional<RetainedSource<std::optional<std::string>>> lvl_text_source;
  std::optional<RetainedSource<std::optional<ST_Jc>>> lvl_jc_source;
  BoxedOptional<RetainedSource<CT_PPr>> p_pr_source;
  BoxedOptional<RetainedSource<CT_RPr>> r_pr_source;

  friend bool operator==(const CT_Lvl&, const CT_Lvl&) = default;
};

// On/off values of numbering: "1", "on", "true" give 1; "0", "off", "false" give 0;
// every other text, the empty one included, gives 2. Exact and case-sensitive.
uint8_t parse_numbering_on_off(std::string_view text);

// An on/off element: no Word `val` gives 1, one gives parse_numbering_on_off of it,
// two or more give 2. `scope` is the parent's. Errors: those of extend_namespace_scope,
// XmlAttr, Xml (a value that cannot be unescaped).
[[nodiscard]] Result<uint8_t, xml::OxmlError> read_on_off_element(std::string_view tag,
                                                                const WordPrefixScope& scope);

// The slot of a child that no typed rule took, and the next current position:
// Word w:lvlPicBulletId (7, 8), Word w:legacy (8, 9), anything else (current, current).
std::pair<uint64_t, uint64_t> level_child_slot(std::string_view qname, uint64_t current,
                                               const WordPrefixScope& scope);

// A level's property record and whether its source holds unmodelled content.
template <class T>
struct LevelProperties {
  T record;
  bool unmodelled = false;
};

// A level's captured w:pPr or w:rPr read into its record, with the reader's source
// bookkeeping removed (retained-child lists, numbering copies) and each tab stop's
// source occurrence set to its index, and the answer of scan_property_fragment.
// Errors of the scan and of the property readers pass through.
[[nodiscard]] Result<LevelProperties<CT_PPr>, xml::OxmlError> read_level_paragraph_properties(
    std::string_view raw, const WordPrefixScope& scope);
[[nodiscard]] Result<LevelProperties<CT_RPr>, xml::OxmlError> read_level_run_properties(
    std::string_view raw, const WordPrefixScope& scope);

// Reads the children of a `w:lvl` whose start tag the reader has just delivered, to
// the end tag whose local name is "lvl" (any prefix), and returns
// the level with `ilvl` set and the start-tag fields (tplc, tentative,
// extra_attributes) empty. `scope` is the level's own scope.
// Errors: MissingElement "end of w:lvl" (input ending inside the level); Xml (reader),
// XmlAttr, Utf8 (declarations), and the errors of the property readers. A w:start or
// w:lvlRestart whose value is not an unsigned 32-bit number is retained at its slot.
[[nodiscard]] Result<CT_Lvl, xml::OxmlError> read_numbering_level(xml::Reader& reader, uint32_t ilvl,
                                                                const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NUMBERING_NUMBERING_LEVEL_H_
