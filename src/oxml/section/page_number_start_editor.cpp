// Tested by tests/cpp/oxml/section/page_number_start_editor_test.cpp.
//
// The editor scans the first tag once: it finds the closing '>' outside quoted runs,
// then walks name="value" pairs recording each attribute's region (its leading
// whitespace through the closing quote). An edit is a single splice into a copy of the
// source, so every byte outside the edited attribute stays as it was.
#include "oxml/section/page_number_start_editor.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "core/str_cat.h"
#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml {
namespace {

bool is_editor_space(char c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

struct TagAttribute {
  std::string_view name;
  size_t region_begin = 0;  // end of the previous attribute or of the element name
  size_t value_begin = 0;   // first byte after the opening quote
  size_t value_end = 0;     // the closing quote
};

Err<xml::OxmlError> uneditable(std::string_view reason) {
  return Err(xml::OxmlError::invalid_value(str_cat({"cannot edit retained start tag: ", reason})));
}

}  // namespace

Result<std::string, xml::OxmlError> insert_word_attribute_into_start_tag(
    std::string_view source, std::optional<uint32_t> start,
    std::optional<std::string_view> attribute_name,
    std::optional<std::string_view> insertion_prefix,
    const std::vector<std::string>& reserved_prefixes) {
  if (source.empty() || source.front() != '<') return uneditable("no tag at the start");

  // The end of the first tag: the first '>' outside a quoted run.
  size_t end = std::string_view::npos;
  char quote = 0;
  for (size_t i = 1; i < source.size(); ++i) {
    const char c = source[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      end = i;
      break;
    }
  }
  if (end == std::string_view::npos) return uneditable("no closing '>'");

  size_t pos = 1;
  while (pos < end && !is_editor_space(source[pos]) && source[pos] != '/') ++pos;

  std::vector<TagAttribute> attributes;
  for (;;) {
    const size_t region_begin = pos;
    while (pos < end && is_editor_space(source[pos])) ++pos;
    if (pos >= end || source[pos] == '/') break;
    const size_t name_begin = pos;
    while (pos < end && !is_editor_space(source[pos]) && source[pos] != '/' &&
           source[pos] != '=') {
      ++pos;
    }
    TagAttribute attribute;
    attribute.name = source.substr(name_begin, pos - name_begin);
    attribute.region_begin = region_begin;
    while (pos < end && is_editor_space(source[pos])) ++pos;
    if (pos >= end || source[pos] != '=') return uneditable("attribute without '='");
    ++pos;
    while (pos < end && is_editor_space(source[pos])) ++pos;
    if (pos >= end || (source[pos] != '"' && source[pos] != '\'')) {
      return uneditable("unquoted attribute value");
    }
    const char value_quote = source[pos];
    attribute.value_begin = ++pos;
    while (pos < end && source[pos] != value_quote) ++pos;
    if (pos >= end) return uneditable("unterminated attribute value");
    attribute.value_end = pos;
    ++pos;
    attributes.push_back(attribute);
  }

  std::string edited(source);
  if (attribute_name) {
    const auto found = std::find_if(attributes.begin(), attributes.end(),
                                    [&](const TagAttribute& a) { return a.name == *attribute_name; });
    if (found != attributes.end()) {
      if (start) {
        edited.replace(found->value_begin, found->value_end - found->value_begin,
                       std::to_string(*start));
      } else {
        edited.erase(found->region_begin, found->value_end + 1 - found->region_begin);
      }
      return edited;
    }
  }
  if (!start) return edited;

  size_t insert_at = end;
  while (insert_at > 1 && (is_editor_space(source[insert_at - 1]) || source[insert_at - 1] == '/')) {
    --insert_at;
  }
  const std::string digits = std::to_string(*start);
  std::string inserted;
  // An empty prefix would produce ":start", which no reader accepts; it is treated
  // as no usable prefix.
  if (insertion_prefix && !insertion_prefix->empty()) {
    inserted = str_cat({" ", *insertion_prefix, ":start=\"", digits, "\""});
  } else {
    // Every prefix the candidates must avoid, gathered once so that a tag with many
    // attributes does not cost attributes times candidates.
    std::unordered_set<std::string_view> taken(reserved_prefixes.begin(), reserved_prefixes.end());
    const auto take_prefix_of = [&](std::string_view name) {
      const size_t colon = name.find(':');
      if (colon != std::string_view::npos) taken.insert(name.substr(0, colon));
    };
    take_prefix_of(source.substr(1, end - 1));  // the element's own name
    for (const TagAttribute& a : attributes) {
      if (a.name.substr(0, 6) == "xmlns:") taken.insert(a.name.substr(6));
      take_prefix_of(a.name);
    }
    std::string candidate(kFreshWordPrefixBase);
    for (uint64_t n = 1; taken.count(candidate) != 0; ++n) {
      candidate = str_cat({kFreshWordPrefixBase, std::to_string(n)});
    }
    inserted = str_cat({" xmlns:", candidate, "=\"", kWordMainNamespace, "\" ", candidate,
                         ":start=\"", digits, "\""});
  }
  edited.insert(insert_at, inserted);
  return edited;
}

}  // namespace tavro::oxml
