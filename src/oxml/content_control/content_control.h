// CT_Sdt, a content control (w:sdt), and its reader.
// Tested by tests/cpp/oxml/content_control/content_control_test.cpp.
//
// A content control wraps story content with properties (w:sdtPr: alias, tag, id, a
// control type, a data binding) and stands among the blocks of a body or a cell (level
// kBlockLevel, kCellBlockLevel), the rows of a table (kRowLevel), the cells of a row
// (kCellLevel) or the runs of a paragraph (kRunLevel). The content is read at that level;
// what the level does not admit, and everything else the model does not name, is kept
// as XML in its source place, so that the control is written back in its source order.
//
// A modelled property child keeps its bytes as read (`*_source`): a control type's list
// items, date format or check-box state, and any attribute beyond the value, go back
// with it while the value is unchanged.
//
// Callers reach the reader through parse_content_control_fragment, which turns every
// failure into nothing: the caller then keeps the whole w:sdt as XML. Controls nest;
// the nesting (through controls and the tables inside them) is bounded by
// kMaxContentControlDepth, beyond which a control stays XML.
//
// Plain values: copyable, compared field by field. Reading re-reads each nested
// control's captured bytes once per level of nesting.
//
//   std::optional<CT_Sdt> sdt = parse_content_control_fragment(bytes, scope, kBlockLevel);
#ifndef TAVRO_OXML_CONTENT_CONTROL_CONTENT_CONTROL_H_
#define TAVRO_OXML_CONTENT_CONTROL_CONTENT_CONTROL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/box.h"
#include "core/boxed_optional.h"
#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/raw_xml.h"
#include "oxml/body/revision.h"
#include "oxml/body/run.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/table/table.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// Where a w:sdt stands, which decides the content it models.
inline constexpr uint8_t kBlockLevel = 1;      // blocks of a story body: p, tbl
inline constexpr uint8_t kRowLevel = 2;        // rows of a w:tbl: tr
inline constexpr uint8_t kCellLevel = 3;       // cells of a w:tr: tc
inline constexpr uint8_t kCellBlockLevel = 4;  // blocks of a w:tc: p, tbl
inline constexpr uint8_t kRunLevel = 5;        // runs of a w:p: r

// Controls nested deeper than this (counting every control on the way) stay XML.
inline constexpr size_t kMaxContentControlDepth = 32;

// (qualified name as written, decoded value).
using SdtAttribute = std::pair<std::string, std::string>;

enum class SdtControlType : uint8_t {
  RichText,              // richText
  PlainText,             // text
  Picture,               // picture
  CheckBox,              // checkbox (w14)
  ComboBox,              // comboBox
  DropDownList,          // dropDownList
  Date,                  // date
  DocumentPartList,      // docPartList
  DocumentPartObject,    // docPartObj
  Group,                 // group
  RepeatingSection,      // repeatingSection (w15)
  RepeatingSectionItem,  // repeatingSectionItem (w15)
  Citation,              // citation
  Equation,              // equation
  Bibliography,          // bibliography
};

// The local name of the w:sdtPr child that selects `type`.
std::string_view sdt_control_type_local_name(SdtControlType type);
// The element the writer names for `type` ("w:text", "w14:checkbox", ...).
std::string_view sdt_control_type_element(SdtControlType type);

struct CT_DataBinding {
  static constexpr std::string_view kXmlName = "w:dataBinding";

  std::optional<std::string> prefix_mappings;  // w:prefixMappings
  std::optional<std::string> xpath;            // w:xpath
  std::optional<std::string> store_item_id;    // w:storeItemID
  std::vector<SdtAttribute> extra_attributes;  // every other attribute, in order
  friend bool operator==(const CT_DataBinding&, const CT_DataBinding&) = default;
};

struct SdtPrSlot {
  enum class Kind : uint8_t { Alias, Tag, Id, Type, DataBinding, Raw };
  Kind kind = Kind::Raw;
  std::string raw;  // Raw: the child (or text, comment) as serialized XML
  friend bool operator==(const SdtPrSlot&, const SdtPrSlot&) = default;
};

// The bytes of a modelled property child as read, with its value then (the decimal id,
// the type's local name); written back verbatim while the value is unchanged.
struct SdtPrChildSource {
  std::string value;
  std::string xml;
  friend bool operator==(const SdtPrChildSource&, const SdtPrChildSource&) = default;
};

struct CT_SdtPr {
  static constexpr std::string_view kXmlName = "w:sdtPr";

  std::optional<std::string> alias;             // w:alias w:val
  std::optional<std::string> tag;               // w:tag w:val
  std::optional<int32_t> id;                    // w:id w:val
  std::optional<SdtControlType> control_type;   // the first control-type child
  std::optional<CT_DataBinding> data_binding;   // the last w:dataBinding
  std::vector<SdtAttribute> extra_attributes;   // of the w:sdtPr tag, in order
  std::vector<SdtPrSlot> slots;                 // the children in source order
  std::optional<SdtPrChildSource> alias_source;  // the last w:alias as read
  std::optional<SdtPrChildSource> tag_source;
  std::optional<SdtPrChildSource> id_source;
  std::optional<SdtPrChildSource> type_source;
  friend bool operator==(const CT_SdtPr&, const CT_SdtPr&) = default;
};

struct SdtSlot {
  enum class Kind : uint8_t { Properties, Content, Raw };
  Kind kind = Kind::Raw;
  std::string raw;  // Raw: the child as serialized XML
  friend bool operator==(const SdtSlot&, const SdtSlot&) = default;
};

struct CT_Sdt;

// One item of a control's content.
using ControlContent = std::variant<CT_P, CT_Tbl, CT_Row, CT_Tc, CT_R, Box<CT_Sdt>, RawXml>;

// A run of the content as read, so that an unedited run is written from its bytes.
struct InlineRunSource {
  size_t content_index = 0;  // the Run item's index in `content`
  std::string raw_xml;       // the run's bytes as read
  CT_R original;             // the run as read
  friend bool operator==(const InlineRunSource&, const InlineRunSource&) = default;
};

struct CT_Sdt {
  static constexpr std::string_view kXmlName = "w:sdt";

  BoxedOptional<CT_SdtPr> properties;                    // the first w:sdtPr start tag
  std::vector<ControlContent> content;                   // of the first w:sdtContent
  std::vector<std::pair<size_t, CT_Revision>> revisions;  // RawXml items that read as
                                                         // tracked changes, by index
  std::vector<SdtAttribute> extra_attributes;            // of the w:sdt tag, in order
  std::vector<SdtAttribute> content_attributes;          // of the w:sdtContent tag
  std::vector<SdtSlot> slots;                            // the children in source order
  WordPrefixScope word_prefixes;                         // in scope at w:sdt
  WordPrefixScope content_word_prefixes;                 // in scope at w:sdtContent
  std::vector<InlineRunSource> inline_run_sources;       // one per Run item
  std::vector<std::pair<std::string, std::string>> pending_inline_field_edits;  // editing's
  friend bool operator==(const CT_Sdt&, const CT_Sdt&) = default;
};

// Reads one w:sdt whose start tag `start` the reader just delivered, up to its end tag;
// `scope` is the scope of the sdt's parent, `level` where it stands.
// Errors: MissingElement "w:sdt end", "w:sdtPr end", "w:sdtContent end" (the input ends
// inside), "w:val attribute" (w:alias, w:tag or w:id without a Word val), "inline
// control run"; ParseInt (w:id); XmlAttr, Utf8, Xml; the errors of the paragraph, table,
// row, cell and run readers.
[[nodiscard]] Result<CT_Sdt, xml::OxmlError> read_content_control(xml::Reader& reader, const xml::Event& start,
                                                                 const WordPrefixScope& scope, uint8_t level);

// Re-reads the captured bytes of a w:sdt (from its first start tag named sdt) with a
// fresh reader; nothing on any failure, and beyond kMaxContentControlDepth.
std::optional<CT_Sdt> parse_content_control_fragment(std::string_view bytes, const WordPrefixScope& scope,
                                                     uint8_t level);

// Whether parse_content_control_fragment yields a control from `bytes`, found without
// reading the controls nested in it: a nested control that does not read stays XML, so
// they never decide. Linear in `bytes`, where the full read re-reads each nested
// control once per level.
bool content_control_fragment_reads(std::string_view bytes, const WordPrefixScope& scope, uint8_t level);

// Every attribute of a tag, in order, values decoded. Errors: XmlAttr, Utf8, Xml.
[[nodiscard]] Result<std::vector<SdtAttribute>, xml::OxmlError> collect_element_attributes(std::string_view tag);

// The run in the captured bytes of a w:r. Errors: MissingElement "inline control run"
// (no r element), those of read_run.
[[nodiscard]] Result<CT_R, xml::OxmlError> read_inline_control_run(std::string_view bytes,
                                                                  const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_CONTENT_CONTROL_CONTENT_CONTROL_H_
