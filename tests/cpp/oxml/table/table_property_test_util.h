// Helpers shared by the table property reader tests: reading a container or a set from
// a literal, as the table reader calls the readers, and compact dumps.
#ifndef TAVRO_TESTS_OXML_TABLE_TABLE_PROPERTY_TEST_UTIL_H_
#define TAVRO_TESTS_OXML_TABLE_TABLE_PROPERTY_TEST_UTIL_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/table/table_property_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::testing {

inline constexpr std::string_view kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// " xmlns:w=\"...main\"".
std::string word_declaration();

// Reads the first element of `xml` with `read`(reader, scope, bindings): the scope and the
// bindings are those of that element's start tag, built from an empty scope.
template <typename Read>
auto read_first(std::string_view xml, Read read) -> decltype(read(std::declval<xml::Reader&>(),
                                                                  std::declval<const WordPrefixScope&>(),
                                                                  std::declval<const std::vector<NamespaceBinding>&>())) {
  xml::Reader reader(xml);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError(ev.error()));
    if (ev->is_eof() || !ev->is_start()) {
      if (ev->is_eof()) return Err(xml::OxmlError::missing_element("test element"));
      continue;
    }
    auto decls = collect_word_namespace_declarations(ev->content, {});
    if (!decls) return Err(decls.error());
    auto scope = extend_namespace_scope(ev->content, {});
    if (!scope) return Err(scope.error());
    return read(reader, *scope, *decls);
  }
}

// Reads `xml` after its first event (a start tag) with the scope {"w"} and no bindings,
// as the styles reader calls the readers.
template <typename Read>
auto read_plain(std::string_view xml, Read read) -> decltype(read(std::declval<xml::Reader&>(),
                                                                  std::declval<const WordPrefixScope&>(),
                                                                  std::declval<const std::vector<NamespaceBinding>&>())) {
  xml::Reader reader(xml);
  auto ev = reader.next();
  if (!ev) return Err(xml::OxmlError(ev.error()));
  return read(reader, WordPrefixScope{"w"}, std::vector<NamespaceBinding>{});
}

// "<w:NAME xmlns:w=...>" + children + "</w:NAME>".
std::string wrapped(std::string_view name, std::string_view children);

// "slot=fragment" per retained child, joined by " | ".
std::string dump_fragments(const std::vector<TablePropertyFragment>& list);

}  // namespace tavro::oxml::testing

#endif  // TAVRO_TESTS_OXML_TABLE_TABLE_PROPERTY_TEST_UTIL_H_
