// The styles part model: CT_Styles (`w:styles`) with its document defaults
// (CT_DocDefaults) and style definitions (CT_Style, CT_TblStylePr), and its reader.
// The writer is styles_writer.h, the style set of a blank document default_styles.h.
//
// A style keeps its attributes and scalar children as typed values, its paragraph, run
// and table properties as the shared property records, and every other child as a
// self-contained fragment with its rank (its place in the schema sequence of a style),
// so that the writer puts it back in order. A scalar child in an unusual form (start and
// end tag, another prefix, attributes besides w:val) is also kept as read
// (`scalar_sources`), and written back byte for byte while the model agrees with it;
// so are a style's w:pPr, w:rPr and w:tblPr. The children come back in the order they
// were read; children added in memory take their place in the schema sequence.
// Outside the styles, the root's attributes and every root child but w:docDefaults and
// w:style (w:latentStyles above all) are kept with their position.
//
// Values that cannot be typed do not fail the part: a w:type outside the four tokens is
// kept as written, a toggle or w:uiPriority that does not parse stays a retained child
// of its rank and leaves the field as it was.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_Styles styles, read_styles_part(bytes));
//
// Linear in the part: retained children and kept root children (w:latentStyles) are
// copied once (a slice where capturing could not change them); a style's w:pPr and
// w:rPr are read straight from the part, their text copied once; table style overrides
// and w:tblPr are read a second time from their own copy. Within one part, property
// elements written alike (the same bytes in the same scope) are read once and share
// their record (oxml/body/detail/property_interning.h), and so do overrides whose kept
// text is the same; the texts kept of elements written alike are then one shared block
// (KeptText) rather than copies. A part of a few hundred kilobytes is read in pieces on
// several threads (read_styles_part_in_pieces), to the same model. The model owns all
// its bytes.
#ifndef TAVRO_OXML_STYLES_STYLES_H_
#define TAVRO_OXML_STYLES_STYLES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/boxed_optional.h"
#include "core/result.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "oxml/styles/kept_text.h"
#include "oxml/table/cell_properties.h"
#include "oxml/table/table_properties.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

enum class ST_StyleType : uint8_t { Paragraph, Character, Table, Numbering };

std::string_view st_style_type_token(ST_StyleType type);
std::optional<ST_StyleType> st_style_type_from_token(std::string_view token);

// Ranks of the children of w:style: the schema sequence. 15 to 18 are unassigned.
namespace style_rank {
inline constexpr uint8_t kName = 0, kAliases = 1, kBasedOn = 2, kNext = 3, kLink = 4, kAutoRedefine = 5,
                         kHidden = 6, kUiPriority = 7, kSemiHidden = 8, kUnhideWhenUsed = 9, kQFormat = 10,
                         kLocked = 11, kPersonal = 12, kPersonalCompose = 13, kPersonalReply = 14, kRsid = 19,
                         kPPr = 20, kRPr = 21, kTblPr = 22, kTrPr = 23, kTcPr = 24, kTblStylePr = 25, kOther = 26;
}  // namespace style_rank

// Where a child stood among the children of its w:style as read (0 for the first).
// The writer puts the children back in that order; a child without a position (one
// added in memory) goes where its rank puts it among the others. Where a child stood
// is not a value of the model: two positions always compare equal, so that a style
// read back equals the style that was written.
struct StyleChildPosition {
  std::optional<uint32_t> index;

  friend bool operator==(const StyleChildPosition&, const StyleChildPosition&) { return true; }
};

// A style's w:pPr or w:rPr as read: the properties then and the element's text. The
// writer appends the text while the model still holds those properties, so children
// the property writers would reorder keep their order. The text is kept only when it
// needs no declaration beyond those of the root (which the writer puts back): the
// property readers would otherwise read the added declarations as the element's own.
// Like a position, the kept text is not a value of the model and always compares equal.
template <class Properties>
struct KeptProperties {
  BoxedOptional<Properties> as_read;  // boxed: the property sets are kilobytes each
  KeptText xml;                       // shared by the styles that wrote it alike

  friend bool operator==(const KeptProperties&, const KeptProperties&) { return true; }
};

// One kept child of w:style, or one kept source of a scalar child.
struct StyleChildFragment {
  uint8_t rank = style_rank::kOther;
  std::string xml;  // the whole element, self-contained but for the canonical w and r
  StyleChildPosition position;  // set for retained children; unused for sources

  friend bool operator==(const StyleChildFragment&, const StyleChildFragment&) = default;
};

// The document defaults as read, written back byte for byte while the model still
// holds these values (an empty w:pPrDefault and unmodelled children survive so).
struct DocDefaultsSource {
  std::string xml;  // the w:docDefaults element, self-contained
  std::optional<CT_RPr> run_properties;
  std::optional<CT_PPr> paragraph_properties;

  friend bool operator==(const DocDefaultsSource&, const DocDefaultsSource&) = default;
};

struct CT_DocDefaults {
  static constexpr std::string_view kXmlName = "w:docDefaults";

  std::optional<CT_RPr> run_properties;        // w:rPrDefault/w:rPr
  std::optional<CT_PPr> paragraph_properties;  // w:pPrDefault/w:pPr
  std::optional<DocDefaultsSource> source;     // set by the reader

  friend bool operator==(const CT_DocDefaults&, const CT_DocDefaults&) = default;
};

// One w:tblStylePr. Its w:rPr, w:trPr and other content live only in `xml`.
struct TableStyleOverrideContent;

// What the reader made of an override's kept text, so that the writer can tell an
// unchanged override without reading the text again. Valid only while the override's
// `xml` is still `xml` here; a cache, equal to any other, shared between copies.
struct TableStyleOverrideAsRead {
  KeptText xml;                                             // the text it was read from
  std::shared_ptr<const TableStyleOverrideContent> content;  // null: nothing recorded
  friend bool operator==(const TableStyleOverrideAsRead&, const TableStyleOverrideAsRead&) { return true; }
};

struct CT_TblStylePr {
  static constexpr std::string_view kXmlName = "w:tblStylePr";

  std::string override_type;                   // w:type as written, empty when absent
  std::vector<ExtraAttribute> extra_attributes;  // every attribute but w:type
  KeptText xml;                                // the element as read, self-contained
  BoxedOptional<CT_PPr> paragraph_properties;
  BoxedOptional<CT_TblPr> table_properties;
  BoxedOptional<CT_TcPr> cell_properties;
  StyleChildPosition position;
  TableStyleOverrideAsRead as_read;            // the three properties as read from `xml`

  friend bool operator==(const CT_TblStylePr&, const CT_TblStylePr&) = default;
};

struct CT_Style {
  static constexpr std::string_view kXmlName = "w:style";

  ST_StyleType style_type = ST_StyleType::Paragraph;  // w:type
  std::optional<std::string> style_type_token;   // a w:type outside the four tokens, as
                                                 // written (style_type stays Paragraph);
                                                 // written instead of style_type while set
  std::string style_id;                          // w:styleId
  bool is_default = false;                       // w:default, an ST_OnOff: "1", "true", "on"
  // Kept so that a rewrite writes what was read: w:default as written when not "1"
  // (while it still reads as is_default), and which of w:type and w:styleId the tag
  // lacked (left out while the value is still the one their absence gives).
  std::optional<std::string> default_token;
  bool type_absent = false;
  bool style_id_absent = false;
  std::optional<std::string> name;               // w:name
  std::optional<std::string> based_on;           // w:basedOn
  std::optional<std::string> next_style;         // w:next
  std::optional<std::string> linked_style;       // w:link
  std::optional<bool> auto_redefine;             // w:autoRedefine
  std::optional<bool> hidden;                    // w:hidden
  std::optional<uint32_t> priority;              // w:uiPriority
  std::optional<bool> semi_hidden;               // w:semiHidden
  std::optional<bool> unhide_when_used;          // w:unhideWhenUsed
  std::optional<bool> quick_format;              // w:qFormat
  std::optional<bool> locked;                    // w:locked
  // The property sets are kilobytes each and mostly absent, so they are boxed.
  BoxedOptional<CT_PPr> paragraph_properties;    // the first w:pPr with content
  KeptProperties<CT_PPr> paragraph_properties_source;
  BoxedOptional<CT_RPr> run_properties;          // the first w:rPr with content
  KeptProperties<CT_RPr> run_properties_source;
  BoxedOptional<CT_TblPr> table_properties;      // the first w:tblPr with content
  BoxedOptional<CT_TblPr> table_properties_as_read;  // its copy when read
  std::optional<KeptText> table_properties_xml;      // its text as read, self-contained
  std::vector<CT_TblStylePr> table_style_overrides;
  std::vector<ExtraAttribute> extra_attributes;  // attributes of w:style beyond the three
  std::vector<StyleChildFragment> scalar_sources;    // scalar children kept as read
  std::vector<StyleChildFragment> retained_children;  // everything else, in document order
  // Where the modelled children stood, by rank: the scalar ranks (the first usable child
  // of each), w:pPr, w:rPr and w:tblPr. Other ranks are unused.
  std::array<StyleChildPosition, style_rank::kOther + 1> modelled_positions{};

  friend bool operator==(const CT_Style&, const CT_Style&) = default;
};

// A root child other than w:docDefaults and w:style, kept whole. `position` counts the
// modelled children (the defaults, then each style) the writer puts before it.
struct StylesRootFragment {
  size_t position = 0;
  std::string xml;  // self-contained but for the canonical w and r

  friend bool operator==(const StylesRootFragment&, const StylesRootFragment&) = default;
};

struct CT_Styles {
  static constexpr std::string_view kXmlName = "w:styles";

  std::optional<CT_DocDefaults> doc_defaults;    // the last w:docDefaults
  std::vector<CT_Style> styles;                  // document order, duplicates kept
  std::vector<ExtraAttribute> root_attributes;   // root attributes but xmlns:w and xmlns:r
  std::vector<StylesRootFragment> root_children;  // w:latentStyles and the like

  friend bool operator==(const CT_Styles&, const CT_Styles&) = default;
};

// Reads the styles part. Empty input, or input without a Word w:styles, gives an empty
// set. Errors: Xml (malformed XML), XmlAttr (a malformed attribute), Utf8 (a value that
// is not UTF-8), InvalidValue "xmlns:{} conflicts with the fixed style writer namespace"
// (a w:style or w:tblStylePr in whose scope w or r is bound elsewhere), and the errors
// of the property readers.
[[nodiscard]] Result<CT_Styles, xml::OxmlError> read_styles_part(std::string_view bytes);

// The same read with the root's children in pieces of about `piece_bytes`, on up to
// `threads` threads (0: as many as run_parallel_jobs gives): the model and the errors are
// read_styles_part's whatever the two are, pieces cut where no child begins included;
// only which repeated property elements share one box differs. A part of fewer than two
// pieces is read in one. read_styles_part reads so with kStylePieceBytes.
inline constexpr size_t kStylePieceBytes = 64 * 1024;
[[nodiscard]] Result<CT_Styles, xml::OxmlError> read_styles_part_in_pieces(std::string_view bytes, unsigned threads,
                                                                         size_t piece_bytes);

// The rank of a child of w:style (the schema sequence above); `scope` is the child's.
uint8_t style_child_rank(std::string_view qname, const WordPrefixScope& scope);

// A toggle's value: no Word val gives true, "1", "true", "on" true, "0", "false", "off"
// false; any other token gives none. Errors: XmlAttr, Xml, Utf8.
[[nodiscard]] Result<std::optional<bool>, xml::OxmlError> read_style_toggle(std::string_view tag,
                                                                          const WordPrefixScope& scope);

// A w:uiPriority value: digits, optionally after one "+", at most 4294967295.
std::optional<uint32_t> parse_style_priority(std::string_view text);

// What a table style override holds as properties, read from its kept text under the
// Word prefixes `scope`: the last w:pPr, w:tblPr and w:tcPr met at any depth.
struct TableStyleOverrideContent {
  BoxedOptional<CT_PPr> paragraph_properties;
  BoxedOptional<CT_TblPr> table_properties;
  BoxedOptional<CT_TcPr> cell_properties;
};
[[nodiscard]] Result<TableStyleOverrideContent, xml::OxmlError> read_table_style_override_content(
    std::string_view xml, const WordPrefixScope& scope);

// The styles of the chain that starts at `style_id` and follows w:basedOn: indexes into
// `styles.styles`, the style itself first. The walk stops at a missing style and at the
// first style met twice, so a looping chain ends. Linear in chain length times styles.
std::vector<size_t> style_chain(const CT_Styles& styles, std::string_view style_id);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_STYLES_STYLES_H_
