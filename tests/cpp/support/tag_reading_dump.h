// A compact dump of what the model readers make of one start tag, for the tests that
// compare a reading shortcut with the exact reading: the tag's scope (and whether it
// shares its parent's list), its kept attributes and the declarations it makes, in that
// order; the first reading that fails shows its error and ends the dump, as a reader
// stops there.
//
//   EXPECT_EQ(dump_tag_reading(tag, parent, inherited), expected);
#ifndef TAVRO_TESTS_SUPPORT_TAG_READING_DUMP_H_
#define TAVRO_TESTS_SUPPORT_TAG_READING_DUMP_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"

namespace tavro::testing {

// The bytes with each NUL (the binding records' separator) shown as "\0".
inline std::string shown_bytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out;
}

inline std::string dump_tag_reading(std::string_view tag, const oxml::WordPrefixScope& parent,
                                    const std::vector<oxml::NamespaceBinding>& inherited) {
  auto scope = oxml::extend_namespace_scope(tag, parent);
  if (!scope) return "scope error: " + scope.error().to_string();
  std::string out = "scope:";
  for (const std::string& e : *scope) out += " [" + shown_bytes(e) + "]";
  out += scope->shares_entries_with(parent) ? " (shared)" : "";
  auto list = oxml::collect_start_tag_attribute_list(tag, *scope, inherited);
  if (!list) return out + "; list error: " + list.error().to_string();
  out += "; list:";
  for (oxml::ExtraAttributeView a : *list)
    out += str_cat({" ", shown_bytes(a.name), "=", shown_bytes(a.value), a.is_word ? "(w)" : ""});
  auto declared = oxml::collect_tag_namespace_declarations(tag);
  if (!declared) return out + "; declarations error: " + declared.error().to_string();
  out += "; declares:";
  for (const oxml::NamespaceBinding& b : *declared) out += str_cat({" ", b.prefix, "=", b.namespace_uri});
  return out;
}

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_TAG_READING_DUMP_H_
