// Tested by tests/cpp/layout/cache/block_retag_test.cpp.
#include "layout/cache/block_retag.h"

#include <variant>

namespace tavro::layout {
namespace {

// Links and described pictures hold their item boxed: walked with a loop.
template <class Retag>
void retag_line_item(text::LineItem& item, const Retag& retag_run) {
  // Each pass retags the current item's own run, or steps into the item boxed in a link or
  // described picture. A link around a described picture around text therefore takes three passes,
  // and only the last one changes a run.
  text::LineItem* current = &item;
  while (current != nullptr) {
    text::LineItem* inner = nullptr;
    if (auto* t = std::get_if<text::line_item::Text>(current)) {
      retag_run(t->run);
    } else if (auto* s = std::get_if<text::line_item::Shaped>(current)) {
      retag_run(s->glyphs.run);
    } else if (auto* tab = std::get_if<text::line_item::Tab>(current)) {
      // A tab has a run to retag only when a leader is present.
      if (tab->leader) retag_run(*tab->leader);
    } else if (auto* label = std::get_if<text::line_item::ListLabel>(current)) {
      retag_run(label->run);
    } else if (auto* link = std::get_if<text::line_item::Link>(current)) {
      inner = &*link->item;
    } else if (auto* described = std::get_if<text::line_item::Described>(current)) {
      inner = &*described->item;
    }
    // Stays null for everything except the two wrappers, so the loop ends at the innermost item.
    current = inner;
  }
}

template <class Retag>
void retag_rich_item(text::RichTextItem& item, const Retag& retag_run) {
  text::RichTextItem* current = &item;
  while (current != nullptr) {
    text::RichTextItem* inner = nullptr;
    if (auto* t = std::get_if<text::rich_item::Text>(current)) {
      retag_run(t->run);
    } else if (auto* s = std::get_if<text::rich_item::Shaped>(current)) {
      retag_run(s->glyphs.run);
    } else if (auto* language = std::get_if<text::rich_item::LanguageText>(current)) {
      retag_run(language->run);
    } else if (auto* label = std::get_if<text::rich_item::ListLabel>(current)) {
      retag_run(label->run);
    } else if (auto* link = std::get_if<text::rich_item::Link>(current)) {
      inner = &*link->item;
    } else if (auto* described = std::get_if<text::rich_item::Described>(current)) {
      inner = &*described->item;
    }
    current = inner;
  }
}

// Applies one callback to both places that hold runs, the broken lines and the input they were
// made from, so that the two never disagree about an id. The paragraph must have its
// line_settings, which is dereferenced without a test.
template <class Retag>
void retag_paragraph(LaidOutParagraph& paragraph, const Retag& retag_run) {
  for (text::LayoutLine& line : paragraph.lines) {
    for (text::LineItem& item : line.items) retag_line_item(item, retag_run);
  }
  for (text::RichTextItem& item : paragraph.line_settings->items) retag_rich_item(item, retag_run);
}

}  // namespace

// Gives one id to all tagged runs, whatever they held before. Assigning 0 cannot be undone here,
// since a later call skips the runs that are then 0.
void assign_block_item_tags(LaidOutParagraph& paragraph, std::uint32_t source) {
  retag_paragraph(paragraph, [source](text::ShapedRun& run) {
    if (run.source != 0) run.source = source;
  });
}

void move_block_item_tags(LaidOutParagraph& paragraph, std::uint32_t first_moved, std::int64_t by) {
  retag_paragraph(paragraph, [first_moved, by](text::ShapedRun& run) {
    // The test against 0 matters only when first_moved is 0; otherwise the first comparison
    // already excludes untagged runs.
    if (run.source >= first_moved && run.source != 0) {
      // Added as signed 64-bit because the shift may be negative: with first_moved 10 and by -3,
      // id 12 becomes 9 while id 9 stays.
      run.source = static_cast<std::uint32_t>(static_cast<std::int64_t>(run.source) + by);
    }
  });
}

}  // namespace tavro::layout
