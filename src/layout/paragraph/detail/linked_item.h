// The item a hyperlink wraps, hyperlinks inside hyperlinks looked through: what the
// paragraph's tests of text items look at.
#ifndef TAVRO_LAYOUT_PARAGRAPH_DETAIL_LINKED_ITEM_H_
#define TAVRO_LAYOUT_PARAGRAPH_DETAIL_LINKED_ITEM_H_

#include <variant>

#include "text/rich_text_item.h"

namespace tavro::layout::detail {

inline const text::RichTextItem& linked_item(const text::RichTextItem& item) {
  const text::RichTextItem* current = &item;
  while (const auto* link = std::get_if<text::rich_item::Link>(current)) current = &*link->item;
  return *current;
}

inline text::RichTextItem& linked_item(text::RichTextItem& item) {
  text::RichTextItem* current = &item;
  while (auto* link = std::get_if<text::rich_item::Link>(current)) current = &*link->item;
  return *current;
}

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_PARAGRAPH_DETAIL_LINKED_ITEM_H_
