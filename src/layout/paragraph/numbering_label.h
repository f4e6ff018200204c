// The number label of a numbered paragraph: the list counters of the layout run moved
// on, the label text made from its level's text and the current numbers, the list
// context that REF fields print recorded, and the label with its suffix made into the
// paragraph's first line-breaker items.
// Tested by tests/cpp/layout/paragraph/numbering_label_test.cpp.
//
//   NumberingIndex index(*input.numbering);  // once per layout run
//   if (auto label = number_paragraph(index, num_id, ilvl, registry.list_counters)) {
//     record_list_context(*label, paragraph, source_id, registry);
//     TAVRO_TRY(append_label_items(*label, paragraph, input, fonts, &registry.styles, items));
//   }
//
// Counters belong to the numbering instance (w:num): two instances of one abstract
// numbering count apart. A paragraph whose instance, abstract numbering or level is
// missing gets no label and moves no counter. Constant work per level per call.
#ifndef TAVRO_LAYOUT_PARAGRAPH_NUMBERING_LABEL_H_
#define TAVRO_LAYOUT_PARAGRAPH_NUMBERING_LABEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/input/layout_input.h"
#include "layout/paragraph/detail/style_cache.h"
#include "layout/paragraph/list_context.h"
#include "layout/paragraph/list_number_format.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "oxml/body/paragraph.h"
#include "oxml/numbering/numbering.h"
#include "text/font/font_context.h"
#include "text/rich_text_item.h"

namespace tavro::layout {

// The deepest list level (levels are 0 to 8).
inline constexpr std::uint32_t kDeepestListLevel = 8;

struct NumberingLabel {
  std::string text;                      // the label as shown
  const oxml::CT_Lvl* level = nullptr;   // the effective level: suffix, run properties
  ListContext context;                   // what REF fields print of the paragraph
};

// Moves the counters of instance `num_id` on for a paragraph at `ilvl` (deeper levels
// restart unless their lvlRestart says otherwise; the level's own counter is raised,
// saturating, or starts at its start value) and makes its label. Nothing, with the
// counters untouched, when the instance, its abstract numbering or the level is
// missing; nothing, with the counters moved, when the level's format shows no number
// (none) or the text shows a level whose format is bullet or none. Formats without a
// rule of their own are shown in decimal (list_number_format.h).
std::optional<NumberingLabel> number_paragraph(const NumberingIndex& numbering, std::uint32_t num_id,
                                               std::uint32_t ilvl, ListCounters& counters);

// The list context under the paragraph's source id (when not 0) and under the name of
// every bookmark that starts in it; a later paragraph with the same key replaces it.
void record_list_context(const NumberingLabel& label, const oxml::CT_P& paragraph, std::uint32_t source_id,
                         ParagraphLayoutRegistry& registry);

// The label text as drawn: the signs of the Symbol and Wingdings fonts, which layout
// does not have, as the Unicode characters they show (Symbol's bullet at U+F0B7 is
// U+2022); everything else as it is. The list context keeps the text as written.
std::string bullet_display_text(std::string_view text, const std::optional<std::string>& family);

// Appends the label (a ListLabel item in the level's own run properties: its size, else
// the paragraph style's, else 11 points; its font; its colour, else black) and its
// suffix: a tab, a shaped space, or nothing. An empty label text adds only the suffix.
// Errors: those of resolving the face and shaping (FontNotFound, FontParse, Shaping).
[[nodiscard]] Result<void, document::TextLayoutError> append_label_items(const NumberingLabel& label,
                                                                       const oxml::CT_P& paragraph,
                                                                       const LayoutInput& input,
                                                                       text::FontContext& fonts,
                                                                       detail::StyleCache* styles,
                                                                       std::vector<text::RichTextItem>& items);

// The stop that the tab after a label of a hanging-indent paragraph reaches: the
// paragraph's left indent, `hanging` from the start of the first line (where the
// label stands), unless a stop before it comes first. Inserted in position order; a
// stop already there is kept.
void add_label_tab_stop(std::vector<text::TabStop>& stops, double hanging);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_NUMBERING_LABEL_H_
