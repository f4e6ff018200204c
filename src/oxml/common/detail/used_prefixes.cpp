// Tested through tests/cpp/oxml/common/fragment_namespaces_test.cpp and prefix_bookkeeping_test.cpp.
#include "oxml/common/detail/used_prefixes.h"

#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml::detail {

Result<void, xml::OxmlError> OpenDeclarations::open(std::string_view tag) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> declared,
                         collect_tag_namespace_declarations(tag));
  std::vector<std::string> prefixes;
  prefixes.reserve(declared.size());
  for (NamespaceBinding& d : declared) {
    ++open_count_[d.prefix];
    prefixes.push_back(std::move(d.prefix));
  }
  stack_.push_back(std::move(prefixes));
  return Ok{};
}

void OpenDeclarations::close() {
  if (stack_.empty()) return;
  for (const std::string& prefix : stack_.back()) --open_count_[prefix];
  stack_.pop_back();
}

bool OpenDeclarations::declares(std::string_view prefix) const {
  const auto it = open_count_.find(std::string(prefix));
  return it != open_count_.end() && it->second > 0;
}

}  // namespace tavro::oxml::detail
