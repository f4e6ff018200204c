// Drives the table, row and cell property readers over arbitrary bytes and checks the
// invariants the writers will rely on. The first byte picks the container; the rest is
// the element's XML, read after its first start tag as the table reader calls them.
#include <cstdint>
#include <array>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "oxml/table/cell_properties.h"
#include "oxml/table/row_properties.h"
#include "oxml/table/table_properties.h"
#include "xml/reader.h"

namespace table_property_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

template <size_t N>
void check_slots(const std::vector<TablePropertyFragment>& list, const std::array<std::string_view, N>&) {
  for (const TablePropertyFragment& f : list) check(f.slot <= N && !f.fragment.empty());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  xml::Reader reader(xml);
  auto ev = reader.next();
  while (ev && !ev->is_eof() && !ev->is_start()) ev = reader.next();
  if (!ev || !ev->is_start()) return 0;
  auto scope = extend_namespace_scope(ev->content, {"w"});
  if (!scope) return 0;
  const std::vector<NamespaceBinding> bindings{{"x", "urn:x"}};
  switch (data[0] % 3) {
    case 0: {
      auto p = read_table_properties(reader, *scope, bindings);
      if (p) check_slots(p->extra_xml, kTblPrChildNames);
      break;
    }
    case 1: {
      auto p = read_row_properties(reader, *scope, bindings);
      if (!p) break;
      check_slots(p->extra_xml, kTrPrChildNames);
      check(p->revision_xml.size() == p->revision_xml_positions.size());
      break;
    }
    default: {
      auto p = read_table_cell_properties(reader, *scope, bindings);
      if (!p) break;
      check_slots(p->extra_xml, kTcPrChildNames);
      check(!p->grid_span || *p->grid_span != 0);
      break;
    }
  }
  return 0;
}

}  // namespace table_property_fuzzer
