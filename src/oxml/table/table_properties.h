// CT_TblPr, the model of a `w:tblPr` element (table properties), and its reader.
// Tested by tests/cpp/oxml/table/table_properties_test.cpp.
//
// Nine children are modelled from empty-element tags (tblStyle, tblW, jc, tblLayout,
// tblInd, shd, tblLook) or start tags (tblBorders, tblCellMar); the last readable
// w:tblPrChange is modelled and every other one kept whole. Every other child, and a
// modelled one in the form the reader does not take, is kept as a completed fragment
// with its schema slot (table_property_child.h). There is no check of order and none
// of duplicates: a later child overwrites what an earlier one set. Beyond the fields,
// so that a save loses nothing: a w:jc token that is not the writers' token of `jc`
// (outside ST_Jc, or an alias of Both) is kept as written, and the attributes of
// modelled empty-element children without a field are kept by slot.
//
// One pass over the events of the container: linear in its size, plus the revision
// reader's pass over each captured w:tblPrChange.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_TblPr p, read_table_properties(reader, scope, bindings));
#ifndef TAVRO_OXML_TABLE_TABLE_PROPERTIES_H_
#define TAVRO_OXML_TABLE_TABLE_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/table/cell_margins.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/body/revision.h"
#include "oxml/table/table_borders.h"
#include "oxml/table/table_look.h"
#include "oxml/table/table_property_child.h"
#include "oxml/table/table_width.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

struct CT_TblPr {
  static constexpr std::string_view kXmlName = "w:tblPr";

  std::optional<std::string> style_id;        // w:tblStyle w:val
  std::optional<CT_TblWidth> width;           // w:tblW
  std::optional<ST_Jc> jc;                    // w:jc w:val
  std::optional<CT_TblBorders> borders;       // w:tblBorders
  std::optional<CT_TblCellMar> cell_margin;   // w:tblCellMar
  std::optional<std::string> layout;          // w:tblLayout w:type as written
  std::optional<CT_TblWidth> indent;          // w:tblInd
  std::optional<CT_Shd> shading;              // w:shd
  std::optional<CT_TblLook> look;             // w:tblLook
  std::optional<CT_Revision> change;          // the last readable w:tblPrChange
  std::vector<std::string> revision_xml;      // every other w:tblPrChange, whole, in document order
  std::vector<TablePropertyFragment> extra_xml;  // retained children with their slots
  // Kept beyond the model so that a save loses nothing:
  std::optional<std::string> jc_token;        // the last w:jc w:val as written when it is not the
                                              // writers' token of `jc`; whoever sets jc clears it
  std::vector<ModelledChildAttributes> extra_attributes;  // unnamed attributes of modelled
                                              // empty-element children, by slot
  std::vector<ExtraAttribute> attributes;     // attributes of the w:tblPr tag itself (not filled
                                              // by read_table_properties, which never sees it)

  friend bool operator==(const CT_TblPr&, const CT_TblPr&) = default;
};

inline constexpr size_t kTblPrChangeSlot = 17;

// Reads the children of a `w:tblPr` whose start tag the reader has just delivered, up to
// and including its end tag, or to the end of input. `scope` is the scope of the w:tblPr
// (its own declarations applied); `bindings` complete retained fragments (the styles
// reader passes none). Fails with Xml, XmlAttr, Utf8, ParseInt (border edges),
// InvalidValue (table measurements of w:tblW and w:tblInd, cell margins), and the
// errors of capturing and completing fragments. A w:tblPrChange that does not read is
// kept, not an error.
[[nodiscard]] Result<CT_TblPr, xml::OxmlError> read_table_properties(xml::Reader& reader,
                                                                    const WordPrefixScope& scope,
                                                                    const std::vector<NamespaceBinding>& bindings);

// The same into `properties`, a fresh record that may stand where the caller keeps it
// (the styles reader reads into the box that keeps it). After an error `properties`
// holds what was read before it.
[[nodiscard]] Result<void, xml::OxmlError> read_table_properties_into(CT_TblPr& properties, xml::Reader& reader,
                                                                      const WordPrefixScope& scope,
                                                                      const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_PROPERTIES_H_
