// Drives the story walks over arbitrary part XML: the first byte picks the part's
// kind, the rest is the part. For every story found, its items, each item's text and
// hyperlinks are read; the checks are the spans the walks promise: stories inside the
// part with owner indices counted per kind, items inside their story in (start, end)
// order with the outer span around the item's own, hyperlinks inside their item.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/stories/stories.h"
#include "document/stories/story_hyperlinks.h"
#include "document/stories/story_items.h"
#include "fuzz_checks.h"

namespace story_scan_fuzzer {

using namespace tavro;
using namespace tavro::document;
using tavro::fuzzing::check;

void walk_story(std::string_view xml, const StoryElement& story) {
  auto items = scan_story_items(xml, story.start, story.end);
  if (!items) {
    (void)error_text(items.error());
    return;
  }
  for (size_t i = 0; i < items->size(); ++i) {
    const StoryItemRecord& item = (*items)[i];
    check(story.start <= item.outer_start && item.outer_start <= item.start && item.start <= item.end &&
          item.end <= item.outer_end && item.outer_end <= story.end);
    if (i > 0) {
      const StoryItemRecord& before = (*items)[i - 1];
      check(before.start < item.start || (before.start == item.start && before.end <= item.end));
    }
    auto text = story_item_text(xml, item);
    if (!text) (void)error_text(text.error());
    auto links = scan_story_hyperlinks(xml, item);
    if (!links) {
      (void)error_text(links.error());
      continue;
    }
    for (const HyperlinkRecord& link : *links) {
      check(item.outer_start <= link.start && link.start < link.end && link.end <= item.outer_end);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > tavro::fuzzing::kMaxInput) return 0;
  const auto part_kind = static_cast<StoryKind>(data[0] % 8);
  const std::string xml(reinterpret_cast<const char*>(data + 1), size - 1);
  auto stories = scan_story_elements(xml, part_kind);
  if (!stories) {
    (void)error_text(stories.error());
    return 0;
  }
  std::array<uint64_t, 8> next_index{};
  for (const StoryElement& story : *stories) {
    check(story.start < story.end && story.end <= xml.size());
    check(story.owner_index == next_index[static_cast<size_t>(story.kind)]++);
    check(story.fingerprint == story_fingerprint(std::string_view(xml).substr(story.start, story.end - story.start)));
    walk_story(xml, story);
  }
  return 0;
}

}  // namespace story_scan_fuzzer
