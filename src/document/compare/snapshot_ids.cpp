// Tested by tests/cpp/document/compare/comparison_driver_test.cpp.
#include "document/compare/snapshot_ids.h"

#include <map>
#include <optional>
#include <vector>

#include "document/compare/comparison_xml_spans.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"

namespace tavro::document {

Result<std::string, DocumentError> canonical_pairing_ids(std::string_view story) {
  std::map<std::string, size_t, std::less<>> bookmarks;
  std::map<std::string, size_t, std::less<>> drawings;
  std::vector<SpanReplacement> values;
  xml::NsReader reader(story);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) break;
    if (!ev->is_tag()) continue;
    const xml::ResolvedName element = reader.resolve_element(ev->name);
    std::map<std::string, size_t, std::less<>>* ids = nullptr;
    bool word_id = false;
    if (element.ns.is(oxml::kWordMainNamespace) &&
        (element.local == "bookmarkStart" || element.local == "bookmarkEnd")) {
      ids = &bookmarks;
      word_id = true;
    } else if (element.ns.is(oxml::kWordprocessingDrawingNamespace) && element.local == "docPr") {
      ids = &drawings;
    }
    if (ids == nullptr) continue;
    xml::Attributes attributes(*ev);
    std::optional<xml::Attribute> found;
    auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
      if (found) return;
      const xml::ResolvedName n = reader.resolve_attribute(a.name);
      if (n.local != "id") return;
      if (word_id ? n.ns.is(oxml::kWordMainNamespace) : a.name == "id") found = a;
    });
    if (!walked) return Err(DocumentError::other(xml::error_text(walked.error())));
    if (!found) continue;
    auto [at, added] = ids->try_emplace(std::string(found->value), ids->size());
    const size_t offset = static_cast<size_t>(found->value.data() - story.data());
    values.push_back({{offset, offset + found->value.size()}, std::to_string(at->second)});
  }
  return splice_span_replacements(story, values);
}

}  // namespace tavro::document
