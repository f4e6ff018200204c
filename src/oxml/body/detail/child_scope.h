// The scope of a child tag as extend_namespace_scope gives it, with no reading of a tag
// that is its name alone. Tested by tests/cpp/oxml/body/child_scope_test.cpp.
//
// Most property containers and many containers (`w:tcPr`, `w:tc`, `w:rPr`) are written
// as a bare name. Such a tag has no attribute: it declares nothing and has nothing to
// fault, so its scope is its parent's, shared, exactly as extend_namespace_scope would
// give it after scanning the tag and leaving it in the thread's memo. Here the scan and
// the memo are skipped. A reading is cleared instead of noted, so no note made for an
// earlier tag stands for this one, and the kept attributes of the tag (none) are then
// read without one.
//
//   TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, detail::child_scope(ev, parent, reading));
#ifndef TAVRO_OXML_BODY_DETAIL_CHILD_SCOPE_H_
#define TAVRO_OXML_BODY_DETAIL_CHILD_SCOPE_H_

#include <string_view>

#include "core/result.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

// Whether a start or empty-element tag's content is its name alone: the name runs to
// the first white space, so a content no longer than the name holds none.
inline bool is_bare_name(const xml::Event& ev) { return ev.content.size() == ev.name.size(); }

// The same for the content of a tag alone, looked through for white space.
inline bool is_bare_name(std::string_view tag) {
  for (const char c : tag)
    if (xml::is_xml_space(c)) return false;
  return true;
}

inline Result<WordPrefixScope, xml::OxmlError> child_scope(const xml::Event& ev, const WordPrefixScope& parent,
                                                           StartTagReading& reading) {
  if (is_bare_name(ev)) {
    reading.clear();
    return parent;
  }
  return extend_namespace_scope(ev.content, parent, reading);
}

inline Result<WordPrefixScope, xml::OxmlError> child_scope(const xml::Event& ev, const WordPrefixScope& parent) {
  if (is_bare_name(ev)) return parent;
  return extend_namespace_scope(ev.content, parent);
}

// For a walk that hands its scope reader the tag's content only.
inline auto bare_or_extended_scope_of(const WordPrefixScope& parent, StartTagReading& reading) {
  return [&parent, &reading](std::string_view tag) -> Result<WordPrefixScope, xml::OxmlError> {
    if (is_bare_name(tag)) {
      reading.clear();
      return parent;
    }
    return extend_namespace_scope(tag, parent, reading);
  };
}
inline auto bare_or_extended_scope_of(const WordPrefixScope& parent) {
  return [&parent](std::string_view tag) -> Result<WordPrefixScope, xml::OxmlError> {
    if (is_bare_name(tag)) return parent;
    return extend_namespace_scope(tag, parent);
  };
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_BODY_DETAIL_CHILD_SCOPE_H_
