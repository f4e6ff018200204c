#include "table_property_test_util.h"

namespace tavro::oxml::testing {

std::string word_declaration() {
  std::string out = " xmlns:w=\"";
  out += kWordNs;
  out += '"';
  return out;
}

std::string wrapped(std::string_view name, std::string_view children) {
  std::string out = "<w:";
  out += name;
  out += word_declaration();
  out += '>';
  out += children;
  out += "</w:";
  out += name;
  out += '>';
  return out;
}

std::string dump_fragments(const std::vector<TablePropertyFragment>& list) {
  std::string out;
  for (const TablePropertyFragment& f : list) {
    if (!out.empty()) out += " | ";
    out += std::to_string(f.slot);
    out += '=';
    out += f.fragment;
  }
  return out;
}

}  // namespace tavro::oxml::testing
