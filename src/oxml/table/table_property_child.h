// The scheme the three table property containers (`w:tblPr`, `w:trPr`, `w:tcPr`) share:
// a retained child with its schema slot, and the running slot that places a child the
// schema table does not name after the last child it does name.
// Tested by tests/cpp/oxml/table/table_properties_test.cpp.
//
// A child's slot is the index of its local name in the container's table of child names
// (schema order) when the name is Word-prefixed in the child's own scope. The running
// slot starts at 0 and becomes slot + 1 after each child that has a slot; a child
// without one gets the running slot and leaves it unchanged, so a retained child records
// the place after the last recognised child before it. Linear in the table's length.
//
//   ChildSlot c = classify_table_property_child("w:tblW", 0, {"w"});  // {6, 7}
#ifndef TAVRO_OXML_TABLE_TABLE_PROPERTY_CHILD_H_
#define TAVRO_OXML_TABLE_TABLE_PROPERTY_CHILD_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml {

// One retained child of a table property container: the completed fragment (it declares
// every prefix it uses) and the schema slot the writers put it back at.
struct TablePropertyFragment {
  size_t slot = 0;
  std::string fragment;

  friend bool operator==(const TablePropertyFragment&, const TablePropertyFragment&) = default;
};

// The slot a child gets and the running slot after it.
struct ChildSlot {
  size_t slot = 0;
  size_t running = 0;

  friend bool operator==(const ChildSlot&, const ChildSlot&) = default;
};

// Child names of `w:tblPr`, `w:trPr` and `w:tcPr` in schema order.
inline constexpr std::array<std::string_view, 18> kTblPrChildNames = {
    "tblStyle", "tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize",
    "tblW", "jc", "tblCellSpacing", "tblInd", "tblBorders", "shd", "tblLayout", "tblCellMar",
    "tblLook", "tblCaption", "tblDescription", "tblPrChange"};
inline constexpr std::array<std::string_view, 15> kTrPrChildNames = {
    "cnfStyle", "divId", "gridBefore", "gridAfter", "wBefore", "wAfter", "cantSplit", "trHeight",
    "tblHeader", "tblCellSpacing", "jc", "hidden", "ins", "del", "trPrChange"};
inline constexpr std::array<std::string_view, 18> kTcPrChildNames = {
    "cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge", "tcBorders", "shd", "noWrap", "tcMar",
    "textDirection", "tcFitText", "vAlign", "hideMark", "headers", "cellIns", "cellDel",
    "cellMerge", "tcPrChange"};

// The index of `qname`'s local name in `names` when the name is Word-prefixed in `scope`.
template <size_t N>
std::optional<size_t> table_child_schema_slot(std::string_view qname, const std::array<std::string_view, N>& names,
                                              const WordPrefixScope& scope) {
  const size_t colon = qname.find(':');
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  for (size_t i = 0; i < N; ++i)
    if (names[i] == local) return is_word_qname(qname, local, scope) ? std::optional<size_t>(i) : std::nullopt;
  return std::nullopt;
}

// The slot and new running slot of a child of each container, by the tables above.
// `scope` is the child's own scope (its start tag's declarations applied).
ChildSlot classify_table_property_child(std::string_view qname, size_t running, const WordPrefixScope& scope);
ChildSlot classify_row_property_child(std::string_view qname, size_t running, const WordPrefixScope& scope);
ChildSlot classify_cell_property_child(std::string_view qname, size_t running, const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_PROPERTY_CHILD_H_
