// CT_PPr, the model of a `w:pPr` element (paragraph properties), and its reader.
// Tested by tests/cpp/oxml/properties/paragraph_properties_test.cpp.
//
// Eighteen children are modelled; every other child is kept as a completed fragment
// with its RetainedChildPosition, so the writers put it back in schema order
// (property_order.h), and so is a modelled child in a form the reader does not take.
// Beyond the fields, so that a save loses nothing: a w:jc token outside ST_Jc is kept as
// written (`jc_token`, also for the aliases of Both), and the attributes of modelled empty-element children without a
// field (w:spacing beforeLines, w:ind *Chars, ...) are kept by slot (`extra_attributes`).
//
// One pass over the events of the container: linear in its size, plus the nested
// readers' passes over captured fragments.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_PPr ppr, parse_paragraph_properties_fragment(bytes, scope));
#ifndef TAVRO_OXML_PROPERTIES_PARAGRAPH_PROPERTIES_H_
#define TAVRO_OXML_PROPERTIES_PARAGRAPH_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/properties/borders.h"
#include "oxml/properties/numbering_reference.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/body/revision.h"
#include "oxml/properties/run_properties.h"
#include "oxml/section/section_properties.h"
#include "oxml/properties/tabs.h"
#include "oxml/common/measurement.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// The keys of the paragraph measurements kept as written (CT_PPr::written_measures).
enum class PprMeasure : uint8_t {
  SpaceBefore, SpaceAfter, LineSpacing, IndLeft, IndRight, IndStart, IndEnd, IndFirstLine, IndHanging,
};

struct CT_PPr {
  static constexpr std::string_view kXmlName = "w:pPr";

  std::optional<std::string> style_id;          // w:pStyle w:val
  std::optional<ST_Jc> jc;                      // w:jc w:val
  std::optional<Twips> space_before;            // w:spacing w:before
  std::optional<Twips> space_after;             // w:spacing w:after
  std::optional<Twips> line_spacing;            // w:spacing w:line
  std::optional<std::string> line_rule;         // w:spacing w:lineRule, not validated
  std::optional<bool> before_autospacing;       // w:spacing w:beforeAutospacing
  std::optional<bool> after_autospacing;        // w:spacing w:afterAutospacing
  std::optional<Twips> ind_left;                // w:ind w:left
  std::optional<Twips> ind_right;               // w:ind w:right
  std::optional<Twips> ind_start;               // w:ind w:start
  std::optional<Twips> ind_end;                 // w:ind w:end
  std::optional<Twips> ind_first_line;          // w:ind w:firstLine
  std::optional<Twips> ind_hanging;             // w:ind w:hanging
  std::optional<bool> keep_next;                // w:keepNext
  std::optional<bool> keep_lines;               // w:keepLines
  std::optional<bool> page_break_before;        // w:pageBreakBefore
  std::optional<bool> widow_control;            // w:widowControl
  std::optional<bool> suppress_auto_hyphens;    // w:suppressAutoHyphens
  std::optional<bool> bidi;                     // w:bidi
  std::optional<uint32_t> outline_lvl;          // w:outlineLvl w:val
  std::optional<CT_PBdr> borders;               // w:pBdr
  std::optional<CT_Tabs> tabs;                  // w:tabs
  std::optional<CT_Shd> shading;                // w:shd
  std::optional<CT_RPr> rpr;                    // w:rPr of the paragraph mark
  std::optional<uint32_t> num_ilvl;             // w:numPr/w:ilvl
  std::optional<NumberingChildCopy> num_ilvl_raw;
  std::optional<uint32_t> num_id;               // w:numPr/w:numId
  std::optional<NumberingChildCopy> num_id_raw;
  std::vector<std::pair<std::string, std::string>> num_pr_extra_attributes;  // of w:numPr
  std::vector<NumberingExtraFragment> num_pr_extra_xml;  // other w:numPr children
  std::optional<CT_SectPr> sect_pr;             // w:sectPr
  std::optional<CT_Revision> numbering_revision;  // w:numPr/w:ins
  std::vector<std::string> numbering_revision_xml;
  std::vector<NumberingPosition> numbering_revision_xml_positions;
  std::optional<NumberingPosition> numbering_revision_position;
  std::optional<CT_Revision> change;            // the last readable w:pPrChange
  std::vector<std::string> revision_xml;        // retained children, completed fragments
  std::vector<RetainedChildPosition> revision_xml_positions;  // one per fragment
  // Kept beyond the model so that a save loses nothing:
  std::optional<std::string> jc_token;          // the last w:jc w:val as written when it is not
                                                // the writers' token of `jc`: outside ST_Jc (jc
                                                // absent) or an alias of Both ("justify",
                                                // "lowKashida", ...); whoever sets jc clears it
  std::vector<ModelledChildAttributes> extra_attributes;  // unnamed attributes of modelled
                                                // empty-element children, by slot
  std::vector<ExtraAttribute> attributes;       // attributes of the w:pPr tag itself (filled by
                                                // parse_paragraph_properties_fragment)
  std::vector<uint8_t> source_order;            // the slot of every child as read, when they
                                                // stood out of schema order; the writer keeps
                                                // that order while the same children are written
  WrittenMeasures written_measures;             // spacing and indents written with a unit,
                                                // by PprMeasure

  friend bool operator==(const CT_PPr&, const CT_PPr&) = default;
};

inline constexpr uint8_t kPprDirectionSlot = 18;  // bidi
inline constexpr uint8_t kPprNumPrSlot = 6;
inline constexpr uint8_t kPprSectionSlot = 34;    // sectPr (retained only in its empty-element form)
inline constexpr uint8_t kPprChangeSlot = 35;     // pPrChange
inline constexpr uint8_t kPprLastSlot = 36;       // any other name; the container's end

// Reads the children of a `w:pPr` whose start tag the reader has just delivered, up to
// and including its end tag, or to the end of input. `scope` is in force at the w:pPr
// (its own declarations applied), `bindings` completes retained fragments. Fails with
// Xml, XmlAttr, Utf8, ParseInt (w:spacing, w:ind, w:outlineLvl, nested readers),
// InvalidValue "tab XML depth exceeds 64", and the errors of the nested readers and of
// capturing and completing fragments.
[[nodiscard]] Result<CT_PPr, xml::OxmlError> read_paragraph_properties(
    xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

// The same into `ppr`, a fresh record that may stand where the caller keeps it (the
// container readers read into the model's own record). After an error `ppr` holds what
// was read before it.
[[nodiscard]] Result<void, xml::OxmlError> read_paragraph_properties_into(
    CT_PPr& ppr, xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

// Reads a captured `w:pPr`: an empty-element root or no element gives the default
// record; a start-tag root of any name is read with its declarations applied.
[[nodiscard]] Result<CT_PPr, xml::OxmlError> parse_paragraph_properties_fragment(
    std::string_view bytes, const WordPrefixScope& scope);

// The same read straight from `reader`, which has just delivered the element's start or
// empty-element tag `tag` (read under `scope`, the parent's): gives what
// parse_paragraph_properties_fragment gives for the element's capture, with the reader
// after its end tag.
[[nodiscard]] Result<CT_PPr, xml::OxmlError> read_paragraph_properties_element(
    xml::Reader& reader, const xml::Event& tag, const WordPrefixScope& scope);

// The slot of a Word name whose local name is one of the eighteen modelled children.
std::optional<uint8_t> modelled_ppr_child_slot(std::string_view qname, const WordPrefixScope& prefixes);

struct PprChildClass {
  bool known_word_child = false;  // a Word name with a slot other than the last
  uint8_t slot = kPprLastSlot;    // by the local name after the last colon
};
PprChildClass known_ppr_child_slot(std::string_view qname, const WordPrefixScope& prefixes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_PARAGRAPH_PROPERTIES_H_
