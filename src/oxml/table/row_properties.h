// CT_TrPr, the model of a `w:trPr` element (table row properties), and its reader.
// Tested by tests/cpp/oxml/table/row_properties_test.cpp.
//
// Only empty-element children are modelled (trHeight, tblHeader, jc, gridBefore,
// gridAfter, cnfStyle, cantSplit, and the row's w:ins and w:del marks); trHeight,
// tblHeader, jc, cnfStyle and cantSplit are recognised by local name whatever their
// prefix, as documents in the wild write them. Every other child, a start tag of a
// modelled name included, is kept as a completed fragment with its schema slot. Beyond
// the fields, so that a save loses nothing: a w:jc token that is not the writers' token
// of `jc` is kept as written, and the attributes of modelled children without a field
// (a w:val on w:tblHeader or w:cantSplit, the w:firstRow... of w:cnfStyle) are kept by
// slot. One pass over the container: linear in its size, plus the revision reader's
// pass over each w:ins and w:del.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_TrPr p, read_row_properties(reader, scope, bindings));
#ifndef TAVRO_OXML_TABLE_ROW_PROPERTIES_H_
#define TAVRO_OXML_TABLE_ROW_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/measurement.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/body/revision.h"
#include "oxml/table/table_property_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

struct CT_TrPr {
  static constexpr std::string_view kXmlName = "w:trPr";

  std::optional<Twips> height;              // w:trHeight val
  std::optional<std::string> height_rule;   // w:trHeight hRule as written
  std::optional<bool> header;               // the on/off value of w:tblHeader
  std::optional<ST_Jc> jc;                  // w:jc val
  std::optional<uint32_t> grid_before;      // w:gridBefore w:val
  std::optional<uint32_t> grid_after;       // w:gridAfter w:val
  std::optional<bool> cant_split;           // the on/off value of w:cantSplit
  std::optional<std::string> cnf_style;     // w:cnfStyle val as written
  std::vector<CT_Revision> revision_markers;  // the w:ins and w:del that read, in order
  std::vector<std::string> revision_xml;    // the w:ins and w:del that did not read, whole
  std::vector<size_t> revision_xml_positions;  // one schema slot per entry of revision_xml
  std::vector<TablePropertyFragment> extra_xml;  // retained children with their slots
  // Kept beyond the model so that a save loses nothing:
  std::optional<std::string> jc_token;      // the last w:jc val as written when it is not the
                                            // writers' token of `jc`; whoever sets jc clears it
  std::vector<ModelledChildAttributes> extra_attributes;  // unnamed attributes of modelled
                                            // children, by slot
  std::vector<ExtraAttribute> attributes;   // attributes of the w:trPr tag itself (not filled
                                            // by read_row_properties, which never sees it)
  WrittenMeasures written_measures;         // w:trHeight val written with a unit (key 0)

  friend bool operator==(const CT_TrPr&, const CT_TrPr&) = default;
};

// Reads the children of a `w:trPr` whose start tag the reader has just delivered, up to
// and including its end tag, or to the end of input. `scope` is the scope of the w:trPr,
// `bindings` complete retained fragments. Fails with Xml, XmlAttr, Utf8, ParseInt
// (w:trHeight val not a signed 32-bit number; w:gridBefore, w:gridAfter not unsigned
// 32-bit), and the errors of capturing and completing. A w:ins or w:del that does not
// read is kept, not an error.
[[nodiscard]] Result<CT_TrPr, xml::OxmlError> read_row_properties(xml::Reader& reader, const WordPrefixScope& scope,
                                                                  const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_ROW_PROPERTIES_H_
