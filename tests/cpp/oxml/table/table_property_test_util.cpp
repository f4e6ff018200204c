/*
 * Builds XML literals that declare the w prefix themselves, and dumps fragments through the shared
 * model dumper.
 */
#include "table_property_test_util.h"

#include "support/model_dump.h"

namespace tavro::oxml::testing {

// The leading space lets callers append this directly after a tag name.
std::string word_declaration() {
  std::string out = " xmlns:w=\"";
  out += kWordNs;
  out += '"';
  return out;
}

// Pass the name without its prefix; both arguments are inserted unescaped.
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

std::string dump_fragments(const std::vector<TablePropertyFragment>& list) { return dump_table_fragments(list); }

}  // namespace tavro::oxml::testing
