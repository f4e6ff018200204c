// Tested by tests/cpp/document/compare/comparison_driver_test.cpp.
#include "document/compare/snapshot_ids.h"

#include <map>
#include <optional>
#include <vector>

#include "oxml/common/namespaces.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"

namespace tavro::document {

namespace {

struct SnapshotIdValue {
  size_t offset = 0;  // of the value in the story
  size_t size = 0;
  std::string renamed;
};

}  // namespace

Result<std::string, DocumentError> canonical_pairing_ids(std::string_view story) {
  std::map<std::string, size_t, std::less<>> bookmarks;
  std::map<std::string, size_t, std::less<>> drawings;
  std::vector<SnapshotIdValue> values;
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
    values.push_back({static_cast<size_t>(found->value.data() - story.data()), found->value.size(),
                      std::to_string(at->second)});
  }
  std::string out;
  out.reserve(story.size());
  size_t cursor = 0;
  for (const SnapshotIdValue& v : values) {
    out.append(story.substr(cursor, v.offset - cursor));
    out += v.renamed;
    cursor = v.offset + v.size;
  }
  out.append(story.substr(cursor));
  return out;
}

}  // namespace tavro::document
