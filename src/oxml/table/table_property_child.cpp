// Tested by tests/cpp/oxml/table/table_properties_test.cpp.
#include "oxml/table/table_property_child.h"

namespace tavro::oxml {
namespace {

// Places a child in the schema order of its container: a name from the table gets its own index,
// any other child the running slot unchanged. The three functions below differ only in the table
// they pass.
template <size_t N>
ChildSlot classify(std::string_view qname, size_t running, const std::array<std::string_view, N>& names,
                   const WordPrefixScope& scope) {
  // The running slot can also go back: a w:tblStyle after w:tblLook sets it from 15 to 1.
  if (std::optional<size_t> slot = table_child_schema_slot(qname, names, scope)) return ChildSlot{*slot, *slot + 1};
  return ChildSlot{running, running};
}

}  // namespace

ChildSlot classify_table_property_child(std::string_view qname, size_t running, const WordPrefixScope& scope) {
  return classify(qname, running, kTblPrChildNames, scope);
}

ChildSlot classify_row_property_child(std::string_view qname, size_t running, const WordPrefixScope& scope) {
  return classify(qname, running, kTrPrChildNames, scope);
}

ChildSlot classify_cell_property_child(std::string_view qname, size_t running, const WordPrefixScope& scope) {
  return classify(qname, running, kTcPrChildNames, scope);
}

}  // namespace tavro::oxml
