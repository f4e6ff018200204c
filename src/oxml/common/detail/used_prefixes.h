// A walk over a fragment's tags that reports each name that uses a prefix together
// with whether a declaration inside the fragment is open for that prefix there.
// Shared by the fragment completion (oxml/common/fragment_namespaces.h) and the retained
// source check (oxml/common/prefix_bookkeeping.h), which differ only in what they do with
// each name. Tested through tests/cpp/oxml/common/fragment_namespaces_test.cpp and
// prefix_bookkeeping_test.cpp.
//
// Open declarations are kept as one list of prefixes along the path rather than as a
// stack of scope copies. A path holds a few (a drawing's "a" and "pic"), and a name is
// compared with them in place; past kFlatOpen of them they are counted per prefix as
// well, so a deep fragment with many declarations stays linear in its size.
#ifndef TAVRO_OXML_COMMON_DETAIL_USED_PREFIXES_H_
#define TAVRO_OXML_COMMON_DETAIL_USED_PREFIXES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/ns_reader.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// The prefix of a qualified name; empty when it has none.
inline std::string_view prefix_of(std::string_view qname) {
  const size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

// The declarations open on the path of the tag being visited.
class OpenDeclarations {
 public:
  // Opens the declarations of a start or empty-element tag (its raw content).
  // Errors: those of `collect_tag_namespace_declarations`.
  [[nodiscard]] Result<void, xml::OxmlError> open(std::string_view tag);
  // Closes the declarations opened last; nothing when none are open.
  void close();
  // Whether a tag on the path (the visited one included) declares `prefix`.
  bool declares(std::string_view prefix) const;

 private:
  // Open prefixes compared one by one up to this many; past it, looked up by count.
  static constexpr size_t kFlatOpen = 16;

  std::vector<std::string> path_;      // the open tags' declared prefixes, outermost first
  std::vector<size_t> declared_;       // per open tag, how many of path_ are its own
  std::unordered_map<std::string, size_t> open_count_;  // per prefix, once path_ outgrew kFlatOpen
  bool counted_ = false;               // open_count_ counts path_
};

// Calls `on_name(name, is_element, open)` for every element name and every attribute
// name other than a declaration, tag by tag in document order, the element's name
// before its attributes; `open` holds the declarations in force at that tag, its own included.
// `on_name` returns Result<void, xml::OxmlError>; its first error stops the walk.
// Errors: those of `on_name`; XmlAttr for a malformed or repeated attribute; those of
// `OpenDeclarations::open`; Xml with the reader's error.
template <typename OnName>
[[nodiscard]] Result<void, xml::OxmlError> for_each_used_name(std::string_view fragment,
                                                              OnName&& on_name) {
  OpenDeclarations open;
  xml::Reader reader(fragment);
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(std::move(next).error()));
    const xml::Event& ev = *next;
    if (ev.is_eof()) return Ok{};
    if (ev.is_end()) {
      open.close();
      continue;
    }
    if (!ev.is_tag()) continue;
    TAVRO_TRY(open.open(ev.content));
    TAVRO_TRY(on_name(ev.name, /*is_element=*/true, std::as_const(open)));
    const auto attribute_name = [&](const xml::Attribute& a) -> AttributeStep {
      if (xml::is_namespace_declaration(a.name)) return Ok{};
      return on_name(a.name, /*is_element=*/false, std::as_const(open));
    };
    // Opening the tag's declarations read its attributes without fault and, as a rule,
    // left them in the thread's memo: they are taken from there, not tokenised again.
    if (const TagAttributeMemo::Hit* hit = TagAttributeMemo::for_thread().find(ev.content)) {
      for (size_t i = 0; i < hit->size(); ++i) TAVRO_TRY(attribute_name(hit->attribute(ev.content, i)));
    } else {
      xml::Attributes attributes(ev, /*check_duplicates=*/true);
      TAVRO_TRY(detail::for_each_attribute(attributes, attribute_name));
    }
    if (!ev.is_start()) open.close();
  }
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_USED_PREFIXES_H_
