// Tested by tests/cpp/layout/cache/block_retag_test.cpp.
#include "layout/cache/block_retag.h"

#include <variant>

namespace tavro::layout {
namespace {

void retag_run(text::ShapedRun& run, std::uint32_t source) {
  if (run.source != 0) run.source = source;
}

// Links and described pictures hold their item boxed: walked with a loop.
void retag_line_item(text::LineItem& item, std::uint32_t source) {
  text::LineItem* current = &item;
  while (current != nullptr) {
    text::LineItem* inner = nullptr;
    if (auto* t = std::get_if<text::line_item::Text>(current)) {
      retag_run(t->run, source);
    } else if (auto* s = std::get_if<text::line_item::Shaped>(current)) {
      retag_run(s->glyphs.run, source);
    } else if (auto* tab = std::get_if<text::line_item::Tab>(current)) {
      if (tab->leader) retag_run(*tab->leader, source);
    } else if (auto* label = std::get_if<text::line_item::ListLabel>(current)) {
      retag_run(label->run, source);
    } else if (auto* link = std::get_if<text::line_item::Link>(current)) {
      inner = &*link->item;
    } else if (auto* described = std::get_if<text::line_item::Described>(current)) {
      inner = &*described->item;
    }
    current = inner;
  }
}

void retag_rich_item(text::RichTextItem& item, std::uint32_t source) {
  text::RichTextItem* current = &item;
  while (current != nullptr) {
    text::RichTextItem* inner = nullptr;
    if (auto* t = std::get_if<text::rich_item::Text>(current)) {
      retag_run(t->run, source);
    } else if (auto* s = std::get_if<text::rich_item::Shaped>(current)) {
      retag_run(s->glyphs.run, source);
    } else if (auto* language = std::get_if<text::rich_item::LanguageText>(current)) {
      retag_run(language->run, source);
    } else if (auto* label = std::get_if<text::rich_item::ListLabel>(current)) {
      retag_run(label->run, source);
    } else if (auto* link = std::get_if<text::rich_item::Link>(current)) {
      inner = &*link->item;
    } else if (auto* described = std::get_if<text::rich_item::Described>(current)) {
      inner = &*described->item;
    }
    current = inner;
  }
}

}  // namespace

void assign_block_item_tags(LaidOutParagraph& paragraph, std::uint32_t source) {
  for (text::LayoutLine& line : paragraph.lines) {
    for (text::LineItem& item : line.items) retag_line_item(item, source);
  }
  for (text::RichTextItem& item : paragraph.line_settings->items) retag_rich_item(item, source);
}

}  // namespace tavro::layout
