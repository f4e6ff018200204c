// CT_TblBorders, the border set of a table (`w:tblBorders`) or a cell (`w:tcBorders`),
// and its reader. Tested by tests/cpp/oxml/table/table_borders_test.cpp.
//
// The six edges are modelled from Word-prefixed empty-element edge children; every other
// child (an edge written with a start and an end tag, the diagonals w:tl2br and w:tr2bl,
// foreign children) is kept whole, in document order, as a completed fragment that
// declares what it uses. Children with content are consumed whole, so a nested element
// named like the container cannot end the set early. One pass: linear in its size.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_TblBorders b, read_table_borders(reader, scope, bindings));
#ifndef TAVRO_OXML_TABLE_TABLE_BORDERS_H_
#define TAVRO_OXML_TABLE_TABLE_BORDERS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/property_values.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

struct CT_TblBorders {
  std::optional<CT_BorderEdge> top;
  std::optional<CT_BorderEdge> bottom;
  std::optional<CT_BorderEdge> left;      // w:left or w:start
  std::optional<CT_BorderEdge> right;     // w:right or w:end
  std::optional<CT_BorderEdge> inside_h;  // w:insideH
  std::optional<CT_BorderEdge> inside_v;  // w:insideV
  std::vector<std::string> extra_xml;     // retained children, completed, in document order
  // Kept beyond the model so that a save loses nothing:
  bool left_is_start = false;             // `left` was read from w:start (a bidi-aware edge)
  bool right_is_end = false;              // `right` was read from w:end
  std::vector<ExtraAttribute> attributes;  // attributes of the container tag itself (filled by
                                           // the container readers, which hold that tag)

  friend bool operator==(const CT_TblBorders&, const CT_TblBorders&) = default;
};

// Reads the children of a `w:tblBorders` or `w:tcBorders` whose start tag the reader has
// just delivered, up to its end tag or the end of input. `scope` is the container's
// scope, `bindings` complete retained fragments. An edge written as a start and an end
// tag with nothing but white space between is read like its empty-element form; one
// with content is kept whole. Fails with Xml, XmlAttr, Utf8 and
// ParseInt (from read_border_edge), and the errors of capturing and completing.
[[nodiscard]] Result<CT_TblBorders, xml::OxmlError> read_table_borders(xml::Reader& reader,
                                                                      const WordPrefixScope& scope,
                                                                      const std::vector<NamespaceBinding>& bindings);
// The same into `borders`, a fresh set, read in place. On failure `borders` is partly
// read.
[[nodiscard]] Result<void, xml::OxmlError> read_table_borders_into(xml::Reader& reader, const WordPrefixScope& scope,
                                                                  const std::vector<NamespaceBinding>& bindings,
                                                                  CT_TblBorders& borders);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_BORDERS_H_
