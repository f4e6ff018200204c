// Tested by tests/cpp/layout/flow/image_table_test.cpp.
#include "layout/flow/image_table.h"

#include <algorithm>
#include <vector>

namespace tavro::layout {

std::uint64_t ImageTable::key_for(std::string_view input_key) const {
  // The map is keyed by std::string with the default hash, so the view has to be copied for the
  // lookup.
  auto it = keys_by_relationship.find(std::string(input_key));
  return it == keys_by_relationship.end() ? kEmptyKey : it->second;
}

const ImageTableEntry& ImageTable::entry(std::uint64_t key) const {
  // Static, so that the reference returned for an unknown key outlives the call.
  static const ImageTableEntry kEmpty;
  auto it = images_by_key.find(key);
  return it == images_by_key.end() ? kEmpty : it->second;
}

ImageTable build_image_table(const std::unordered_map<std::string, LayoutImage>& images) {
  ImageTable table;
  // Entered first so that images without bytes share this entry and no other content can take its
  // key.
  table.images_by_key.emplace(ImageTable::kEmptyKey, ImageTableEntry{});
  std::vector<const std::pair<const std::string, LayoutImage>*> entries;
  entries.reserve(images.size());
  for (const auto& entry : images) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* entry : entries) {
    std::string_view bytes = entry->second.data.view();
    std::uint64_t key = fnv1a_64(bytes);
    // Ends at a free key or at one that already holds the same bytes. If one content holds key 100
    // and a different one also hashes to 100, the second is stored under 101.
    for (;;) {
      auto found = table.images_by_key.find(key);
      if (found == table.images_by_key.end()) {
        table.images_by_key.emplace(key, ImageTableEntry{entry->second.data, entry->second.content_type});
        break;
      }
      if (found->second.data.view() == bytes) break;
      ++key;
    }
    table.keys_by_relationship.insert_or_assign(entry->first, key);
  }
  return table;
}

}  // namespace tavro::layout
