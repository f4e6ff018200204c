// Tested by tests/cpp/document/scan/story_element_xml_test.cpp.
//
// All three scans read with the plain pull reader and track nesting themselves: the
// element search starts in the middle of a part, where the reader's own end-name check
// would see end tags of elements it never saw open.
#include "document/scan/story_element_xml.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

DocumentError story_xml_error(std::string_view message, std::string_view detail) {
  return DocumentError::other(str_cat({message, detail}));
}

// The prefix an attribute name declares ("" for xmlns), or nothing when it is no
// declaration.
std::optional<std::string_view> declared_namespace_prefix(std::string_view name) {
  if (name == "xmlns") return std::string_view();
  // The marker is six bytes long, so "xmlns:r" gives "r". A name such as "xmlnsr" matches neither
  // test and counts as an ordinary attribute.
  if (name.starts_with("xmlns:")) return name.substr(6);
  return std::nullopt;
}

xml::ReaderSettings unchecked_end_names() {
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  return settings;
}

}  // namespace

// Writes into the caller's map as it goes, so after an error the declarations read before it are
// still there. The scope search passes a copy it drops on failure.
Result<void, DocumentError> read_scope_namespace_declarations(NamespaceBindings& bindings, std::string_view tag) {
  xml::Attributes attributes(tag);
  for (;;) {
    auto next = attributes.next();
    if (!next) return Err(story_xml_error("story namespace scope attribute failed: ", next.error().to_string()));
    if (!*next) return Ok{};
    const std::optional<std::string_view> prefix = declared_namespace_prefix((*next)->name);
    if (!prefix) continue;
    if (!is_valid_utf8(*prefix)) return Err(story_xml_error("story namespace scope prefix is invalid: ", utf8_lossy(*prefix)));
    auto value = xml::unescape((*next)->value);
    if (!value) return Err(story_xml_error("story namespace scope value is invalid: ", value.error().to_string()));
    bindings.insert_or_assign(std::string(*prefix), std::move(*value));
  }
}

Result<size_t, DocumentError> extract_story_element_xml(std::string_view xml, size_t offset) {
  // An offset equal to the size passes: the reader then gets an empty text and the call ends in
  // the "no matching closing element" error. A larger one has to stop here, because substr would
  // throw.
  if (offset > xml.size()) return Err(DocumentError::other("story element begins outside its source part"));
  xml::Reader reader(xml.substr(offset), unchecked_end_names());
  // Start tags seen and not yet closed, the wanted element's own included.
  size_t open = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(story_xml_error("story element scan failed: ", ev.error().to_string()));
    if (ev->is_eof()) return Err(DocumentError::other("story element has no matching closing element"));
    if (ev->is_start()) {
      ++open;
    } else if (ev->is_end()) {
      // With one element open, this end tag is the wanted element's own. In "<p><p></p></p>" the
      // count goes 1, 2, 1, and the last end tag returns offset + 14. Event positions count from
      // the cut text, hence the added offset.
      if (open < 2) return offset + ev->end;
      --open;
    } else if (ev->is_empty() && open == 0) {
      return offset + ev->end;
    }
  }
}

Result<NamespaceBindings, DocumentError> story_item_namespace_scope(std::string_view xml, size_t offset) {
  // The bottom entry is the empty scope outside the root. It is never popped, so stack.back() is
  // valid at every tag.
  std::vector<NamespaceBindings> stack(1);
  xml::Reader reader(xml, unchecked_end_names());
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(story_xml_error("story namespace scope scan failed: ", ev.error().to_string()));
    if (ev->is_eof()) return Err(DocumentError::other("story item namespace scope was not found"));
    if (ev->is_start()) {
      // A copy of the parent's bindings, so that what this element declares is gone again for its
      // siblings once its entry is popped.
      NamespaceBindings scope = stack.back();
      TAVRO_TRY(read_scope_namespace_declarations(scope, ev->content));
      // Tested after the tag's declarations are applied, since the result must include them. The
      // reader runs over the whole part, so begin and offset count from the same place.
      if (ev->begin == offset) return scope;
      stack.push_back(std::move(scope));
    } else if (ev->is_empty() && ev->begin == offset) {
      NamespaceBindings scope = stack.back();
      TAVRO_TRY(read_scope_namespace_declarations(scope, ev->content));
      return scope;
    } else if (ev->is_end() && stack.size() > 1) {
      stack.pop_back();
    }
  }
}

Result<std::string, DocumentError> complete_fragment_namespaces(std::string_view fragment,
                                                              const NamespaceBindings& bindings) {
  xml::Reader reader(fragment, unchecked_end_names());
  std::optional<xml::Event> root;
  while (!root) {
    auto ev = reader.next();
    if (!ev) return Err(story_xml_error("content fragment scan failed: ", ev.error().to_string()));
    if (ev->is_eof()) return Err(DocumentError::other("content fragment has no root element"));
    if (ev->is_tag()) root = *ev;
  }
  std::set<std::string_view, std::less<>> declared;
  xml::Attributes attributes(*root);
  for (;;) {
    auto next = attributes.next();
    if (!next) return Err(story_xml_error("content fragment attribute scan failed: ", next.error().to_string()));
    if (!*next) break;
    const std::optional<std::string_view> prefix = declared_namespace_prefix((*next)->name);
    if (!prefix) continue;
    if (!is_valid_utf8(*prefix)) return Err(story_xml_error("content fragment namespace prefix is invalid: ", utf8_lossy(*prefix)));
    declared.insert(*prefix);
  }
  std::string added;
  for (const auto& [prefix, uri] : bindings) {
    // The prefix xml is bound in every XML document without a declaration.
    if (prefix == "xml" || declared.contains(prefix)) continue;
    // The leading space parts the declaration from the tag name or from the attribute before it.
    added += prefix.empty() ? std::string(" xmlns") : str_cat({" xmlns:", prefix});
    added += "=\"";
    xml::append_escaped_attribute(added, uri);
    added += '"';
  }
  if (added.empty()) return std::string(fragment);
  // For "<w:p/>" the tag ends at 6 and the insertion point is 4, right after the name; for "<w:p>"
  // it is 5 - 1 = 4 as well.
  const size_t closing = root->is_empty() ? 2 : 1;
  // The first test keeps the unsigned subtraction from wrapping, and the second keeps the
  // insertion point from falling before the tag.
  if (root->end < closing || root->end - closing < root->begin)
    return Err(DocumentError::other("content fragment opening tag is incomplete"));
  const size_t at = root->end - closing;
  std::string out(fragment.substr(0, at));
  out += added;
  out.append(fragment.substr(at));
  return out;
}

}  // namespace tavro::document
