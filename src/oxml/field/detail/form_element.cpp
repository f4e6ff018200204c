// Tested by tests/cpp/oxml/field/legacy_form_field_test.cpp.
#include "oxml/field/detail/form_element.h"

#include "oxml/body/fragment_readers.h"
#include "oxml/common/detail/oxml_errors.h"

namespace tavro::oxml::detail {

// Decides which tag of a field's source is its form element: word_local_name strips a Word prefix,
// so that w:ffData gives ffData, and at_tag weighs that name against the tag's depth and the owner
// seen so far.
std::optional<std::string_view> word_local_name(std::string_view qname, const WordPrefixScope& scope) {
  const size_t colon = qname.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  if (local.find(':') != std::string_view::npos || local.empty()) return std::nullopt;
  for (const std::string& entry : scope)
    if (!is_binding_record(entry) && entry == prefix) return local;
  return std::nullopt;
}

Result<bool, xml::OxmlError> FormElementLocator::at_tag(std::optional<std::string_view> local, size_t depth,
                                                        std::string_view tag, const WordPrefixScope& scope,
                                                        bool empty) {
  if (!local) return false;
  if (*local == "fldChar" && !owner_seen_ && find_retained_start_attribute(tag, "fldCharType", scope) == "begin") {
    owner_seen_ = true;
    owner_depth_ = depth;
    // An empty-element owner has no content, so after it no ffData can qualify.
    owner_open_ = !empty;
    return false;
  }
  if (*local != "ffData") return false;
  // With the owner at depth 1, an ffData qualifies at depth 2 while the owner is open, and one at
  // depth 0 no longer does.
  const bool qualifies = owner_seen_ ? (owner_open_ && depth == owner_depth_ + 1) : depth == 0;
  if (!qualifies) return false;
  if (found_) return Err(invalid_value("duplicate direct w:ffData owner"));
  found_ = true;
  return true;
}

}  // namespace tavro::oxml::detail
