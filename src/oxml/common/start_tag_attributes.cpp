// Tested by tests/cpp/oxml/common/start_tag_attributes_test.cpp.
#include "oxml/common/start_tag_attributes.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {

namespace {

// Tags carry a handful of prefixes: membership is a scan while there are few, and a hash
// set past that, so that a tag with thousands of declarations stays linear. The views
// must outlive the set.
class PrefixSet {
 public:
  bool contains(std::string_view prefix) const {
    if (!hashed_.empty()) return hashed_.contains(prefix);
    for (std::string_view p : few_) {
      if (p == prefix) return true;
    }
    return false;
  }
  void insert(std::string_view prefix) {
    if (contains(prefix)) return;
    if (hashed_.empty() && few_.size() < kFew) {
      few_.push_back(prefix);
      return;
    }
    if (hashed_.empty()) hashed_.insert(few_.begin(), few_.end());
    hashed_.insert(prefix);
  }

 private:
  static constexpr size_t kFew = 16;
  std::vector<std::string_view> few_;
  std::unordered_set<std::string_view> hashed_;
};

// The namespace the last inherited declaration of `prefix` binds, if any. A scan from
// the back while the product of the two sizes is small (the common case: a few prefixed
// attributes under a root's few dozen declarations); a map otherwise.
class InheritedBindings {
 public:
  InheritedBindings(const std::vector<NamespaceBinding>& inherited, size_t lookups) : inherited_(inherited) {
    if (inherited.size() * lookups <= kScanBudget) return;
    for (const NamespaceBinding& b : inherited) in_force_[b.prefix] = &b;
  }
  const NamespaceBinding* find(std::string_view prefix) const {
    if (!in_force_.empty()) {
      const auto found = in_force_.find(prefix);
      return found == in_force_.end() ? nullptr : found->second;
    }
    for (auto b = inherited_.rbegin(); b != inherited_.rend(); ++b) {
      if (b->prefix == prefix) return &*b;
    }
    return nullptr;
  }

 private:
  static constexpr size_t kScanBudget = 1024;
  const std::vector<NamespaceBinding>& inherited_;
  std::unordered_map<std::string_view, const NamespaceBinding*> in_force_;
};

}  // namespace

Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_start_tag_attributes(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited) {
  std::vector<ExtraAttribute> kept;
  PrefixSet own;  // prefixes the tag declares itself (views into `tag`)
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    std::string_view declared;
    const bool declaration = xml::is_namespace_declaration(attr.name, &declared);
    if (declaration) {
      own.insert(declared);
      if (declared == "w" || declared == "r") return Ok{};
    }
    if (auto valid = validate_utf8(attr.name); !valid) return Err(detail::from_utf8_error(valid.error()));
    // A namespace name is taken as the scope took it, UTF-8 or not, so that the written
    // declaration reads again wherever the source one did.
    std::string value;
    if (declaration) {
      TAVRO_ASSIGN_OR_RETURN(value, xml::unescape(attr.value));
    } else {
      TAVRO_ASSIGN_OR_RETURN(value, decode_attribute_value(attr.value));
    }
    const std::string_view prefix = xml::name_prefix(attr.name);
    const bool word = !declaration && attr.name.find(':') != std::string_view::npos &&
                      detail::is_word_prefix(prefix, scope);
    kept.push_back(ExtraAttribute{std::string(attr.name), std::move(value), word});
    return Ok{};
  }));
  if (inherited.empty()) return kept;
  const size_t count = kept.size();
  const InheritedBindings in_force(inherited, count);
  PrefixSet added;  // views into `inherited`: appending to `kept` moves its strings
  for (size_t i = 0; i < count; ++i) {
    if (kept[i].is_word || xml::is_namespace_declaration(kept[i].name)) continue;
    const std::string_view prefix = xml::name_prefix(kept[i].name);
    if (prefix.empty() || prefix == "xml" || own.contains(prefix) || added.contains(prefix)) continue;
    const NamespaceBinding* binding = in_force.find(prefix);
    if (binding == nullptr) continue;
    added.insert(binding->prefix);
    kept.push_back(ExtraAttribute{"xmlns:" + binding->prefix, binding->namespace_uri, false});
  }
  return kept;
}

void write_start_tag_attributes(xml::Writer& writer, const std::vector<ExtraAttribute>& attributes,
                                std::string_view skip) {
  // Two Word prefixes of one source tag can give the same written name; the tag would
  // not be well-formed with both, so the first one stands. Names are views into the
  // attributes, or into `word_names` for the Word ones (reserved up front, so they never
  // move).
  std::vector<std::string> word_names;
  word_names.reserve(attributes.size());
  PrefixSet written;
  for (const ExtraAttribute& a : attributes) {
    if (a.name == "xmlns:w" || a.name == "xmlns:r" || (!skip.empty() && a.name == skip)) continue;
    std::string_view name = a.name;
    if (a.is_word) name = word_names.emplace_back("w:" + std::string(xml::local_name(a.name)));
    if (written.contains(name)) continue;
    written.insert(name);
    writer.attribute(name, a.value);
  }
}

}  // namespace tavro::oxml
