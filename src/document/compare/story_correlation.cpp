// Tested by tests/cpp/document/compare/story_correlation_test.cpp.
#include "document/compare/story_correlation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/str_cat.h"
#include "document/compare/comparison_story_document.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/serialized_body.h"
#include "document/compare/story_kinds.h"
#include "document/compare/text_box_hosts.h"
#include "opc/package.h"

namespace tavro::document {

namespace {

// Detects content that crossed from one story to another by comparing signature counts, and
// chooses marker names for text-box hosts when text boxes are ignored.
// correlate_comparison_stories fills a base and an edited list in the same order, so one index
// means the same story in both, then fails on a signature that one story lost and another gained.
// prepare_text_box_host_names runs on its own over the same kind of part list. The two share the
// byte lookup and the marker helper, and keep no state between calls.
struct CorrelatedStory {
  std::string key;
  std::vector<std::string> signatures;
};

// Both texts are checked for UTF-8 before either is scanned. The prefix comes from the base's root
// alone, while the name is picked against both texts, so one marker serves the two sides.
Result<std::string, DocumentError> correlation_marker_name(std::string_view base, std::string_view edited,
                                                    ComparisonStoryKind kind) {
  TAVRO_TRY(require_comparison_utf8(base));
  TAVRO_TRY(require_comparison_utf8(edited));
  TAVRO_ASSIGN_OR_RETURN(std::string prefix, story_root_prefix(base, story_root_name(kind)));
  return fresh_text_box_marker_name(base, edited, prefix);
}

}  // namespace

Result<std::string_view, DocumentError> story_part_bytes(const WordDocument& copy, const RelatedStoryPart& part) {
  const std::optional<std::string_view> bytes = opc::part_data(copy.package, part.part_name);
  if (!bytes) {
    return Err(DocumentError::other(str_cat({"missing ", story_kind_name(part.kind), " story ", part.part_name})));
  }
  return *bytes;
}

Result<std::string_view, DocumentError> main_story_bytes(const WordDocument& copy) {
  const std::optional<std::string_view> bytes = opc::part_data(copy.package, copy.main_part_name);
  if (!bytes) return Err(DocumentError::other("missing main story " + copy.main_part_name));
  return *bytes;
}

std::unordered_map<std::string, size_t> count_signature_occurrences(const std::vector<std::string>& signatures) {
  std::unordered_map<std::string, size_t> counts;
  for (const std::string& s : signatures) ++counts[s];
  return counts;
}

// The main story comes from the parsed model, so base.body and edited.body must be set unless Main
// is ignored; related stories are read from their bytes. Only Main is filtered here: every entry
// of `parts` is compared, and one missing on either side is an error.
Result<void, DocumentError> correlate_comparison_stories(const WordDocument& base, const WordDocument& edited,
                                                         const std::vector<RelatedStoryPart>& parts,
                                                         const ComparisonOptions& options) {
  std::vector<CorrelatedStory> base_stories;
  std::vector<CorrelatedStory> edited_stories;
  if (!story_kind_ignored(options.ignored_stories, ComparisonStoryKind::Main)) {
    base_stories.push_back({"document", body_item_signatures(base.body->body.items, options)});
    edited_stories.push_back({"document", body_item_signatures(edited.body->body.items, options)});
  }
  const bool text_boxes_ignored = story_kind_ignored(options.ignored_stories, ComparisonStoryKind::TextBox);
  for (const RelatedStoryPart& part : parts) {
    // Part keys hold a colon, as in footer:/word/footer2.xml, so none can equal the body's key,
    // document.
    std::string key = str_cat({story_kind_name(part.kind), ":", part.part_name});
    TAVRO_ASSIGN_OR_RETURN(std::string_view base_bytes, story_part_bytes(base, part));
    TAVRO_ASSIGN_OR_RETURN(std::string_view edited_bytes, story_part_bytes(edited, part));
    std::optional<std::string> marker;
    if (text_boxes_ignored) {
      TAVRO_ASSIGN_OR_RETURN(marker, correlation_marker_name(base_bytes, edited_bytes, part.kind));
    }
    std::optional<std::string_view> marker_view;
    if (marker) marker_view = *marker;
    TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> a, story_item_signatures(base_bytes, part.kind, options, marker_view));
    TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> b,
                           story_item_signatures(edited_bytes, part.kind, options, marker_view));
    // The key is copied for the base first and moved only afterwards; in the other order the base
    // would copy a moved-from string.
    base_stories.push_back({key, std::move(a)});
    edited_stories.push_back({std::move(key), std::move(b)});
  }

  // Per signature, the stories that lost it and the stories that gained it; a story
  // never does both for one signature, so two different keys mean a cross-story move.
  std::unordered_map<std::string, std::vector<const std::string*>> removals;
  std::unordered_map<std::string, std::vector<const std::string*>> additions;
  const size_t n = std::min(base_stories.size(), edited_stories.size());
  // Take a signature that drops from two to one in the footer and rises from none to one in the
  // body: the footer goes into removals (2 > 1), the body into additions (1 > 0), and the
  // comparison is refused. A reorder inside one story leaves its counts equal and passes.
  for (size_t i = 0; i < n; ++i) {
    const auto a = count_signature_occurrences(base_stories[i].signatures);
    const auto b = count_signature_occurrences(edited_stories[i].signatures);
    // The maps keep pointers to these keys, so base_stories must not grow or change until the
    // check below is done. The base's key stands for both sides, as both lists were given the same
    // one.
    const std::string* key = &base_stories[i].key;
    for (const auto& [s, count] : a) {
      auto found = b.find(s);
      const size_t other = found == b.end() ? 0 : found->second;
      auto& entry = removals[s];
      if (count > other) entry.push_back(key);
    }
    for (const auto& [s, count] : b) {
      auto found = a.find(s);
      const size_t other = found == a.end() ? 0 : found->second;
      auto& entry = additions[s];
      if (count > other) entry.push_back(key);
    }
  }
  for (const auto& [s, removed_from] : removals) {
    // Entries are made even for signatures whose count did not drop, so an empty list means that
    // no story lost this one.
    if (removed_from.empty()) continue;
    auto added = additions.find(s);
    if (added == additions.end()) continue;
    for (const std::string* from : removed_from) {
      for (const std::string* to : added->second) {
        if (*from != *to) return Err(DocumentError::other("comparison cannot represent a move between Word stories"));
      }
    }
  }
  return {};
}

Result<TextBoxHostNames, DocumentError> prepare_text_box_host_names(const WordDocument& base,
                                                                    const WordDocument& edited,
                                                                    const std::vector<RelatedStoryPart>& parts,
                                                                    const std::vector<ComparisonStoryKind>& ignored) {
  TextBoxHostNames names;
  if (!story_kind_ignored(ignored, ComparisonStoryKind::TextBox)) return names;
  TAVRO_ASSIGN_OR_RETURN(std::string_view base_main, main_story_bytes(base));
  TAVRO_ASSIGN_OR_RETURN(std::string_view edited_main, main_story_bytes(edited));
  TAVRO_TRY(require_comparison_utf8(base_main));
  TAVRO_TRY(require_comparison_utf8(edited_main));
  // The main story's marker has the fixed prefix w, where each part's marker takes the prefix of
  // its base root.
  TAVRO_ASSIGN_OR_RETURN(names.main_marker, fresh_text_box_marker_name(base_main, edited_main, "w"));
  for (const RelatedStoryPart& part : parts) {
    TAVRO_ASSIGN_OR_RETURN(std::string_view a, story_part_bytes(base, part));
    TAVRO_ASSIGN_OR_RETURN(std::string_view b, story_part_bytes(edited, part));
    TAVRO_ASSIGN_OR_RETURN(std::string name, correlation_marker_name(a, b, part.kind));
    names.part_markers[part.part_name] = std::move(name);
  }
  return names;
}

}  // namespace tavro::document
