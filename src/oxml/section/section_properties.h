// CT_SectPr, the model of a `w:sectPr` element, its reader and its writer.
// Tested by tests/cpp/oxml/section/section_properties_test.cpp.
//
// A child written with a start and an end tag is modelled only when it carries nothing
// the model cannot hold, and is otherwise retained verbatim; a modelled empty-element
// child is read directly, with whatever the model has no field for kept beside it.
// Retained children carry a position: a schema slot, or, among the header and footer
// references, the neighbouring references as anchors, so they find their place again
// after references are added or removed. One pass: linear in the size of the element.
//
//   after the <w:sectPr> start tag:
//   TAVRO_ASSIGN_OR_RETURN(CT_SectPr s, read_section_properties(reader, scope, bindings));
#ifndef TAVRO_OXML_SECTION_SECTION_PROPERTIES_H_
#define TAVRO_OXML_SECTION_SECTION_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "oxml/section/page_setup.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/body/revision.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {

// A reference used as an anchor: a copy of it and how many equal references precede it.
struct CT_SectPrReferenceAnchor {
  HdrFtrRef reference;
  uint64_t source_occurrence = 0;
  friend bool operator==(const CT_SectPrReferenceAnchor&, const CT_SectPrReferenceAnchor&) = default;
};

struct SectPrSchemaPosition {
  uint8_t slot = 0;
  uint64_t occurrence = 0;  // 1 for slot 6: after the page-numbering element

  SectPrSchemaPosition() = default;
  SectPrSchemaPosition(uint8_t s, uint64_t o) : slot(s), occurrence(o) {}
  friend bool operator==(const SectPrSchemaPosition&, const SectPrSchemaPosition&) = default;
};
struct SectPrHeaderPosition {
  std::optional<CT_SectPrReferenceAnchor> preceding;  // absent: before the first
  std::optional<CT_SectPrReferenceAnchor> following;  // absent: after the last
  friend bool operator==(const SectPrHeaderPosition&, const SectPrHeaderPosition&) = default;
};
struct SectPrFooterPosition {
  std::optional<CT_SectPrReferenceAnchor> preceding;
  std::optional<CT_SectPrReferenceAnchor> following;
  friend bool operator==(const SectPrFooterPosition&, const SectPrFooterPosition&) = default;
};
using SectPrChildPosition = std::variant<SectPrSchemaPosition, SectPrHeaderPosition, SectPrFooterPosition>;

// Slots of the w:sectPr children in schema order.
inline constexpr uint8_t kSectPrHeaderSlot = 0;
inline constexpr uint8_t kSectPrFooterSlot = 1;
inline constexpr uint8_t kSectPrNotePrSlot = 2;
inline constexpr uint8_t kSectPrTypeSlot = 3;
inline constexpr uint8_t kSectPrPgSzSlot = 4;
inline constexpr uint8_t kSectPrPgMarSlot = 5;
inline constexpr uint8_t kSectPrPgNumTypeSlot = 6;
inline constexpr uint8_t kSectPrColsSlot = 7;
inline constexpr uint8_t kSectPrTitlePgSlot = 8;
inline constexpr uint8_t kSectPrChangeSlot = 9;

// The list a modelled header or footer reference went to.
enum class HdrFtrRefKind : uint8_t { Header, Footer };

// The keys of the page measurements kept as written (CT_SectPr::written_measures).
enum class SectPrMeasure : uint8_t {
  PageWidth, PageHeight, MarginTop, MarginRight, MarginBottom, MarginLeft, Gutter, HeaderDistance, FooterDistance,
};

struct CT_SectPr {
  static constexpr std::string_view kXmlName = "w:sectPr";

  std::optional<Twips> page_width;                 // w:pgSz w:w
  std::optional<Twips> page_height;                // w:pgSz w:h
  std::optional<ST_PageOrientation> orientation;   // w:pgSz w:orient
  std::optional<Twips> margin_top;                 // w:pgMar w:top
  std::optional<Twips> margin_right;               // w:pgMar w:right or w:end
  std::optional<Twips> margin_bottom;              // w:pgMar w:bottom
  std::optional<Twips> margin_left;                // w:pgMar w:left or w:start
  std::optional<Twips> gutter;                     // w:pgMar w:gutter
  std::optional<Twips> header_distance;            // w:pgMar w:header
  std::optional<Twips> footer_distance;            // w:pgMar w:footer
  std::optional<ST_SectionType> section_type;      // w:type w:val
  std::optional<CT_Columns> columns;               // w:cols
  std::optional<CT_PageNumberType> page_number;    // the first w:pgNumType
  std::optional<bool> title_pg;                    // w:titlePg
  std::vector<HdrFtrRef> header_refs;              // in document order
  std::vector<HdrFtrRef> footer_refs;              // in document order
  std::vector<HdrFtrRefKind> reference_order;      // the kind of every modelled reference in
                                                   // reading order, when a header followed a
                                                   // footer; the writer interleaves them so while
                                                   // it counts both lists
  std::vector<std::string> extra_xml;              // retained children, completed
  std::vector<SectPrChildPosition> extra_xml_positions;  // one per fragment
  std::optional<CT_Revision> change;               // the last readable w:sectPrChange
  // Kept beyond the model so that a save loses nothing:
  std::optional<std::string> orientation_token;    // w:orient outside the enumeration
  std::optional<std::string> section_type_token;   // w:type w:val outside the enumeration
  std::vector<ModelledChildAttributes> extra_attributes;  // unnamed attributes of the
                                                   // modelled empty-element pgSz, pgMar,
                                                   // type, titlePg, by slot
  std::vector<ExtraAttribute> attributes;          // attributes of the w:sectPr tag itself
                                                   // (w:rsidR, ...), when its reader saw it
  WrittenMeasures written_measures;                // page size and margins written with a
                                                   // unit, by SectPrMeasure

  friend bool operator==(const CT_SectPr&, const CT_SectPr&) = default;
};

// Reads the children of a `w:sectPr` whose start tag the reader has just delivered, up
// to the end tag with local name "sectPr" or the end of input. `scope` is the element's
// scope, `bindings` the declarations in force there (they complete fragments). Fails
// with Xml, XmlAttr (also for a duplicated attribute), Utf8, ParseInt (a page-size or
// margin number outside signed 32-bit, any unparsable one in the empty-element form,
// w:num/w:space of w:cols, w:w/w:space of w:col), and capture and completion errors.
[[nodiscard]] Result<CT_SectPr, xml::OxmlError> read_section_properties(
    xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

// read_section_properties for callers that hold the w:sectPr start tag: the tag's
// attributes other than namespace declarations are kept in `attributes`.
[[nodiscard]] Result<CT_SectPr, xml::OxmlError> read_section_properties_element(
    xml::Reader& reader, std::string_view tag, const WordPrefixScope& scope,
    const std::vector<NamespaceBinding>& bindings);

// True when the completed fragment's root has a child element, a reference, or
// non-whitespace text or CDATA. Fails with the reader's error.
[[nodiscard]] Result<bool, xml::OxmlError> fragment_has_child_content(std::string_view fragment);

// The anchor of every reference: a copy of it with the number of equal references
// before it, which the reader records and the writer matches. O(n log n).
std::vector<CT_SectPrReferenceAnchor> reference_anchors(const std::vector<HdrFtrRef>& refs);

// The schema slot of an unmodelled Word child (footnotePr 2, paperSrc 5, docGrid 8, ...),
// or nothing (modelled names and non-Word names included).
std::optional<uint8_t> sectpr_child_schema_slot(std::string_view qname, const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_SECTION_SECTION_PROPERTIES_H_
