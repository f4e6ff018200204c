// Tested by tests/cpp/document/compare/comparison_driver_test.cpp.
#include "document/compare/snapshot_ids.h"

#include <map>
#include <string>
#include <optional>
#include <vector>

#include "document/compare/comparison_xml_spans.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"

namespace tavro::document {

namespace {

// Whether an element is a block of a story's own item list: the round-trip check leaves
// range markers there out (a marker on one side is kept on both), so their ids must not
// shift the numbers of the ids the check compares.
bool snapshot_ids_story_level(std::string_view parent) {
  return parent == "body" || parent == "hdr" || parent == "ftr" || parent == "footnote" || parent == "endnote" ||
         parent == "comment";
}

struct SnapshotIdUse {
  bool bookmark = false;
  bool story_level = false;
  XmlSpan value;
};

}  // namespace

Result<std::string, DocumentError> canonical_pairing_ids(std::string_view story) {
  std::vector<SnapshotIdUse> uses;
  // The Word-namespace local name of each open element (empty for other namespaces).
  std::vector<std::string> open;
  xml::NsReader reader(story);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) break;
    if (ev->is_end()) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (!ev->is_tag()) continue;
    const xml::ResolvedName element = reader.resolve_element(ev->name);
    const bool word = element.ns.is(oxml::kWordMainNamespace);
    const bool story_level = !open.empty() && snapshot_ids_story_level(open.back());
    if (ev->is_start()) open.emplace_back(word ? element.local : std::string_view());
    bool word_id = false;
    bool counted = false;
    if (word && (element.local == "bookmarkStart" || element.local == "bookmarkEnd")) {
      counted = true;
      word_id = true;
    } else if (element.ns.is(oxml::kWordprocessingDrawingNamespace) && element.local == "docPr") {
      counted = true;
    }
    if (!counted) continue;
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
    const size_t offset = static_cast<size_t>(found->value.data() - story.data());
    uses.push_back({word_id, word_id && story_level, {offset, offset + found->value.size()}});
  }
  // Ids met inside the items are numbered first, in order; those met only at the
  // story's level after them.
  std::map<std::string, size_t, std::less<>> bookmarks;
  std::map<std::string, size_t, std::less<>> drawings;
  for (const bool story_level : {false, true}) {
    for (const SnapshotIdUse& use : uses) {
      if (use.story_level != story_level) continue;
      auto& ids = use.bookmark ? bookmarks : drawings;
      ids.try_emplace(std::string(story.substr(use.value.begin, use.value.end - use.value.begin)), ids.size());
    }
  }
  std::vector<SpanReplacement> values;
  values.reserve(uses.size());
  for (const SnapshotIdUse& use : uses) {
    const auto& ids = use.bookmark ? bookmarks : drawings;
    const auto at = ids.find(story.substr(use.value.begin, use.value.end - use.value.begin));
    values.push_back({use.value, std::to_string(at->second)});
  }
  return splice_span_replacements(story, values);
}

}  // namespace tavro::document
