// A start tag read once for both its scope and the attributes its element keeps.
// Tested by tests/cpp/oxml/common/start_tag_reading_test.cpp.
//
// The walks over a body read every child's start tag for its scope, and the tag of a
// paragraph, run, table, row or cell once more for the attributes it keeps. The first
// reading leaves the tag's attributes in the thread's memo (detail/tag_attribute_memo.h);
// handed a detail::StartTagReading, it also notes that it did, and the second reading
// takes them from the note: no second look-up, no comparison of the tag's bytes, and no
// thread-local access of its own. A walk keeps one note for all its tags.
//
//   detail::StartTagReading reading;  // one per walk
//   TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope, reading));
//   TAVRO_ASSIGN_OR_RETURN(StartTagAttributes kept,
//                          collect_start_tag_attribute_list(ev.content, child, bindings, reading));
#ifndef TAVRO_OXML_COMMON_START_TAG_READING_H_
#define TAVRO_OXML_COMMON_START_TAG_READING_H_

#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/start_tag_attribute_list.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// collect_start_tag_attribute_list(tag, scope, inherited) (oxml/common/start_tag_attributes.h),
// with the tag's attributes taken from `reading` when the last scope reading through it
// was of this very view, plain. Same results and errors; linear in the tag. Defined in
// start_tag_attributes.cpp, beside the general reading, with which it shares the
// reading of a plain tag.
[[nodiscard]] Result<StartTagAttributes, xml::OxmlError> collect_start_tag_attribute_list(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited,
    const detail::StartTagReading& reading);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_START_TAG_READING_H_
