// Tested through tests/cpp/oxml/common/fragment_namespaces_test.cpp and prefix_bookkeeping_test.cpp.
#include "oxml/common/detail/used_prefixes.h"

#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml::detail {

// The declarations are collected before any member changes, so a tag that fails leaves the open
// path as it was.
Result<void, xml::OxmlError> OpenDeclarations::open(std::string_view tag) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> declared,
                         collect_tag_namespace_declarations(tag));
  // Pushed even when it is 0, since close() takes one entry per tag.
  declared_.push_back(declared.size());
  for (NamespaceBinding& d : declared) {
    if (counted_) ++open_count_[d.prefix];
    path_.push_back(std::move(d.prefix));
  }
  // With the 17th open prefix the whole path, this tag's included, is counted once. From then on
  // open() and close() keep the counts in step.
  if (!counted_ && path_.size() > kFlatOpen) {
    for (const std::string& prefix : path_) ++open_count_[prefix];
    counted_ = true;
  }
  return Ok{};
}

void OpenDeclarations::close() {
  if (declared_.empty()) return;
  for (size_t i = declared_.back(); i > 0; --i) {
    // A prefix closed everywhere stays in the map with 0, hence the test in declares().
    if (counted_) --open_count_[path_.back()];
    path_.pop_back();
  }
  declared_.pop_back();
}

bool OpenDeclarations::declares(std::string_view prefix) const {
  if (counted_) {
    const auto it = open_count_.find(std::string(prefix));
    return it != open_count_.end() && it->second > 0;
  }
  for (const std::string& open : path_)
    if (open == prefix) return true;
  return false;
}

}  // namespace tavro::oxml::detail
