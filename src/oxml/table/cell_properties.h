// CT_TcPr, the model of a `w:tcPr` element (table cell properties), its enumerations,
// and its reader. Tested by tests/cpp/oxml/table/cell_properties_test.cpp.
//
// Modelled: tcW, gridSpan, hMerge, vMerge, tcBorders, shd, vAlign, noWrap, tcMar,
// textDirection and cnfStyle. Every other child, and a modelled one in a form the
// reader does not take, is kept as a completed fragment with its schema slot
// (table_property_child.h). A modelled child written with a start and an end tag but
// nothing between them is read like its empty-element form; one with content is kept
// whole, so that its content is not lost. Beyond the fields, so that a save loses
// nothing: a w:vAlign token that is not the writers' token of `v_align` is kept as
// written, and the attributes of modelled children without a field are kept by slot.
// One pass over the container: linear in its size.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_TcPr p, read_table_cell_properties(reader, scope, bindings));
#ifndef TAVRO_OXML_TABLE_CELL_PROPERTIES_H_
#define TAVRO_OXML_TABLE_CELL_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/table/cell_margins.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/table/table_borders.h"
#include "oxml/table/table_property_child.h"
#include "oxml/table/table_width.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

enum class ST_Merge : uint8_t { Restart, Continue };
enum class ST_VerticalJc : uint8_t { Top, Center, Bottom };

// "center" gives Center, "bottom" Bottom, anything else Top. Never fails.
ST_VerticalJc parse_vertical_alignment(std::string_view text);
// The writers' token: "top", "center", "bottom".
std::string_view st_vertical_jc_token(ST_VerticalJc v);

struct CT_TcPr {
  static constexpr std::string_view kXmlName = "w:tcPr";

  std::optional<CT_TblWidth> width;             // w:tcW
  std::optional<uint32_t> grid_span;            // w:gridSpan w:val, never 0
  std::optional<std::string> h_merge;           // w:hMerge w:val as written; empty without one
  std::optional<ST_Merge> v_merge;              // w:vMerge
  std::optional<CT_TblBorders> borders;         // w:tcBorders
  std::optional<CT_Shd> shading;                // w:shd
  std::optional<ST_VerticalJc> v_align;         // w:vAlign
  std::optional<bool> no_wrap;                  // the on/off value of w:noWrap
  std::optional<CT_TblCellMar> cell_margin;     // w:tcMar
  std::optional<std::string> text_direction;    // w:textDirection w:val as written
  std::optional<std::string> cnf_style;         // w:cnfStyle w:val as written
  std::vector<TablePropertyFragment> extra_xml;  // retained children with their slots
  // Kept beyond the model so that a save loses nothing:
  std::optional<std::string> v_align_token;     // the last w:vAlign w:val when it is not the
                                                // writers' token of `v_align` ("both", ...)
  std::vector<ModelledChildAttributes> extra_attributes;  // unnamed attributes of modelled
                                                // children, by slot
  std::vector<ExtraAttribute> attributes;       // attributes of the w:tcPr tag itself (not filled
                                                // by read_table_cell_properties)

  friend bool operator==(const CT_TcPr&, const CT_TcPr&) = default;
};

// Applies one child tag (empty-element, or a start tag without content) to `cell`, by the
// rules of the modelled names other than tcBorders and tcMar; `scope` is the child's own
// scope, `bindings` complete the prefixes of kept attributes. Gives false when the child
// is not taken (the caller keeps it). Fails with XmlAttr, Xml, Utf8, ParseInt
// (w:gridSpan not unsigned 32-bit), InvalidValue "w:gridSpan must be positive",
// "invalid w:vMerge value {text}" (other than "restart" and "continue"), and the
// measurement errors of w:tcW.
[[nodiscard]] Result<bool, xml::OxmlError> apply_cell_property_child(std::string_view tag, CT_TcPr& cell,
                                                                    const WordPrefixScope& scope,
                                                                    const std::vector<NamespaceBinding>& bindings);

// Reads the children of a `w:tcPr` whose start tag the reader has just delivered, up to
// and including its end tag, or to the end of input. Fails with the errors of
// apply_cell_property_child, of the border and margin readers, and of capturing.
[[nodiscard]] Result<CT_TcPr, xml::OxmlError> read_table_cell_properties(
    xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

// The same into `cell`, a fresh record that may stand where the caller keeps it (the
// styles reader reads into the box that keeps it). After an error `cell` holds what was
// read before it.
[[nodiscard]] Result<void, xml::OxmlError> read_table_cell_properties_into(
    CT_TcPr& cell, xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_CELL_PROPERTIES_H_
