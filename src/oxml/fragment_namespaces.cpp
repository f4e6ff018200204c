// Tested by tests/cpp/oxml/fragment_namespaces_test.cpp.
//
// Two passes. The first walks the fragment keeping, for each prefix, how many open
// tags (and the current tag) declare it, and notes in first-use order the prefixes
// that are used but declared nowhere on their path. The second finds the root tag and
// splices the needed declarations in before its closing.
#include "oxml/fragment_namespaces.h"

#include <algorithm>
#include <unordered_map>

#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// The prefixes that a tag uses: its element's (possibly empty) and those of its
// prefixed attributes other than declarations, in that order.
Result<std::vector<std::string_view>, xml::OxmlError> used_prefixes(const xml::Event& tag) {
  std::vector<std::string_view> used;
  const size_t colon = tag.name.find(':');
  used.push_back(colon == std::string_view::npos ? std::string_view() : tag.name.substr(0, colon));
  xml::Attributes attributes(tag, /*check_duplicates=*/true);
  for (;;) {
    auto next = attributes.next();
    if (!next) return Err(xml::OxmlError::xml_attr(std::move(next).error()));
    if (!*next) return used;
    const std::string_view name = (*next)->name;
    if (xml::is_namespace_declaration(name)) continue;
    const size_t attr_colon = name.find(':');
    if (attr_colon != std::string_view::npos) used.push_back(name.substr(0, attr_colon));
  }
}

}  // namespace

Result<std::string, xml::OxmlError> analyze_fragment_namespaces(
    std::string_view fragment, const std::vector<NamespaceBinding>& bindings) {
  if (bindings.empty()) return std::string(fragment);

  std::vector<std::string> needed;
  {
    xml::Reader reader(fragment);
    // Open declarations per prefix, and the prefixes each open tag declared.
    std::unordered_map<std::string, size_t> open_count;
    std::vector<std::vector<std::string>> stack;
    for (;;) {
      auto next = reader.next();
      if (!next) return Err(xml::OxmlError::xml(std::move(next).error()));
      const xml::Event& ev = *next;
      if (ev.is_eof()) break;
      if (ev.is_end()) {
        if (!stack.empty()) {
          for (const std::string& prefix : stack.back()) --open_count[prefix];
          stack.pop_back();
        }
        continue;
      }
      if (!ev.is_tag()) continue;
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> declared,
                             collect_tag_namespace_declarations(ev.content));
      std::vector<std::string> prefixes;
      prefixes.reserve(declared.size());
      for (NamespaceBinding& d : declared) {
        ++open_count[d.prefix];
        prefixes.push_back(std::move(d.prefix));
      }
      TAVRO_ASSIGN_OR_RETURN(std::vector<std::string_view> used, used_prefixes(ev));
      for (std::string_view prefix : used) {
        const auto it = open_count.find(std::string(prefix));
        if (it != open_count.end() && it->second > 0) continue;
        const bool bound = std::any_of(bindings.begin(), bindings.end(),
                                       [&](const NamespaceBinding& b) { return b.prefix == prefix; });
        if (bound && std::find(needed.begin(), needed.end(), prefix) == needed.end()) {
          needed.emplace_back(prefix);
        }
      }
      if (ev.is_start()) {
        stack.push_back(std::move(prefixes));
      } else {
        for (const std::string& prefix : prefixes) --open_count[prefix];
      }
    }
  }
  if (needed.empty()) return std::string(fragment);

  xml::Reader reader(fragment);
  xml::Event root;
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(std::move(next).error()));
    if (next->is_eof()) return std::string(fragment);
    if (next->is_tag()) {
      root = *next;
      break;
    }
  }

  std::string out;
  out.reserve(fragment.size() + 64 * needed.size());
  out.append(fragment.substr(0, root.begin));
  out.push_back('<');
  out.append(root.content);
  // Each needed prefix once, with its first binding, in binding order.
  std::vector<std::string_view> added;
  for (const NamespaceBinding& b : bindings) {
    if (std::find(needed.begin(), needed.end(), b.prefix) == needed.end()) continue;
    if (std::find(added.begin(), added.end(), b.prefix) != added.end()) continue;
    added.push_back(b.prefix);
    out.append(b.prefix.empty() ? " xmlns" : " xmlns:");
    out.append(b.prefix);
    out.append("=\"");
    xml::append_escaped(out, b.namespace_uri);
    out.push_back('"');
  }
  out.append(root.is_empty() ? "/>" : ">");
  out.append(fragment.substr(root.end));
  return out;
}

}  // namespace tavro::oxml
