// Tested by tests/cpp/document/compare/comparison_snapshot_test.cpp.
#include "document/compare/comparison_snapshot.h"

#include "document/compare/detail/signature_text.h"
#include "document/compare/story_kinds.h"

namespace tavro::document {
namespace {

void snapshot_quoted_list(std::string& out, const std::vector<std::string>& texts) {
  detail::render_list(out, texts, [](std::string& o, const std::string& t) { detail::render_quoted(o, t); });
}

}  // namespace

std::string render_comparison_snapshot(const ComparisonSnapshot& snapshot) {
  std::string out = "(";
  snapshot_quoted_list(out, snapshot.main);
  out += ", ";
  detail::render_list(out, snapshot.related, [](std::string& o, const StorySnapshot& story) {
    o += '(';
    o += story_kind_variant_name(story.kind);
    o += ", ";
    detail::render_quoted(o, story.part_name);
    o += ", ";
    snapshot_quoted_list(o, story.signatures);
    o += ')';
  });
  out += ')';
  return out;
}

}  // namespace tavro::document
