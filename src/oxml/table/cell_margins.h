// CT_TblCellMar, the cell margins of a table (`w:tblCellMar`) or a cell (`w:tcMar`), and
// its reader. Tested by tests/cpp/oxml/table/cell_margins_test.cpp.
//
// The four edges are modelled as lengths from the w:w of Word-prefixed empty-element
// edge children (w:start fills `left`, w:end fills `right`). So that a save loses
// nothing, an edge's other attributes (its w:type, mostly "dxa") are kept by edge, and
// every child the model does not take (an edge without w:w, an edge written with a
// start and an end tag, foreign children) is kept whole in document order. Children with
// content are consumed whole. One pass: linear in the element's size.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_TblCellMar m, read_cell_margins(reader, scope, bindings));
#ifndef TAVRO_OXML_TABLE_CELL_MARGINS_H_
#define TAVRO_OXML_TABLE_CELL_MARGINS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// Index of an edge in CT_TblCellMar::edge_attributes.
enum class CellMarginEdge : uint8_t { Top, Bottom, Left, Right };

struct CT_TblCellMar {
  std::optional<Twips> top;
  std::optional<Twips> bottom;
  std::optional<Twips> left;    // w:left or w:start
  std::optional<Twips> right;   // w:right or w:end
  // Kept beyond the model so that a save loses nothing:
  std::array<std::vector<ExtraAttribute>, 4> edge_attributes;  // by CellMarginEdge: every
                                // attribute of the modelled edge but w:w (w:type included)
  bool left_is_start = false;   // `left` was read from w:start
  bool right_is_end = false;    // `right` was read from w:end
  std::vector<std::string> extra_xml;      // children not taken, completed, in document order
  std::vector<ExtraAttribute> attributes;  // attributes of the container tag itself (filled by
                                           // the container readers, which hold that tag)

  friend bool operator==(const CT_TblCellMar&, const CT_TblCellMar&) = default;
};

// Reads the children of a `w:tblCellMar` or `w:tcMar` whose start tag the reader has just
// delivered, up to its end tag or the end of input. An edge without a Word w is absent
// (undoing an earlier value of that edge) and is kept whole among `extra_xml`. An edge
// written as a start and an end tag with nothing but white space between is read like
// its empty-element form; one with content is kept whole. Fails
// with Xml, XmlAttr, Utf8, InvalidValue (the measurement errors of w:w), and the errors
// of capturing and completing.
[[nodiscard]] Result<CT_TblCellMar, xml::OxmlError> read_cell_margins(xml::Reader& reader,
                                                                     const WordPrefixScope& scope,
                                                                     const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_CELL_MARGINS_H_
