// Finding the w:ffData of a field's source: shared by the form data reader and its
// write-back, which must agree on which element is the form element.
// Tested by tests/cpp/oxml/field/legacy_form_field_test.cpp.
#ifndef TAVRO_OXML_FIELD_DETAIL_FORM_ELEMENT_H_
#define TAVRO_OXML_FIELD_DETAIL_FORM_ELEMENT_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

// The local name of `qname` when it is a Word name in `scope`: exactly one colon and a
// Word prefix before it, or no colon and the default namespace Word's.
std::optional<std::string_view> word_local_name(std::string_view qname, const WordPrefixScope& scope);

// The owner is the first Word fldChar of type "begin"; the form element is a Word
// ffData directly inside it, or one at depth 0 before any owner was seen.
class FormElementLocator {
 public:
  // A start (empty = false) or empty-element tag at `depth` (open ancestors), `local`
  // its Word local name. True when it is the form element.
  // Errors: InvalidValue "duplicate direct w:ffData owner" for a second one.
  [[nodiscard]] Result<bool, xml::OxmlError> at_tag(std::optional<std::string_view> local, size_t depth,
                                                  std::string_view tag, const WordPrefixScope& scope, bool empty);
  // An end tag closing the element at `depth`. True when it closes the owner; no later
  // element qualifies then.
  bool at_end(size_t depth) {
    if (!owner_open_ || depth != owner_depth_) return false;
    owner_open_ = false;
    return true;
  }

 private:
  size_t owner_depth_ = 0;
  bool owner_seen_ = false;
  bool owner_open_ = false;  // the owner is a start tag not yet closed
  bool found_ = false;
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_FIELD_DETAIL_FORM_ELEMENT_H_
