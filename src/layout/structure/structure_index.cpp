// Tested by tests/cpp/layout/structure/structure_builder_test.cpp.
#include "layout/structure/structure_index.h"

#include <variant>

namespace tavro::layout {

// Looks up a source paragraph's structure ids and copies them into its laid-out form. Described
// objects carry no key of their own and are matched to figures purely by order, so the lines must
// list them in the order in which the index was filled.
const ParagraphStructure* StructureIndex::find(std::uint32_t source) const {
  if (source == 0) return nullptr;
  const auto it = paragraphs.find(source);
  return it == paragraphs.end() ? nullptr : &it->second;
}

void stamp_paragraph_structure(LaidOutParagraph& paragraph, const StructureIndex* index, std::uint32_t source) {
  const ParagraphStructure* entry = index != nullptr ? index->find(source) : nullptr;
  paragraph.structure_node = entry != nullptr ? entry->node : 0;
  paragraph.list_item_node = entry != nullptr ? entry->list_item : 0;
  // Counts across all lines of the paragraph, not per line.
  std::size_t next = 0;
  for (text::LayoutLine& line : paragraph.lines) {
    for (text::LineItem& item : line.items) {
      // A described object sits on the line itself or inside the link around it.
      text::LineItem* current = &item;
      while (auto* link = std::get_if<text::line_item::Link>(current)) current = &*link->item;
      auto* described = std::get_if<text::line_item::Described>(current);
      if (described == nullptr) continue;
      // With figures 7 and 9, three described objects get 7, 9 and 0.
      described->figure = entry != nullptr && next < entry->figures.size() ? entry->figures[next] : 0;
      ++next;
    }
  }
  std::size_t figure = 0;
  for (AnchorRecord& record : paragraph.anchored) {
    // An undescribed record is left untouched and uses up no id.
    if (!record.described) continue;
    record.object_id = entry != nullptr && figure < entry->anchored.size() ? entry->anchored[figure] : 0;
    ++figure;
  }
}

}  // namespace tavro::layout
