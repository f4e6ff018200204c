// The line-breaker items of one run's content (text, tabs, breaks, inline pictures and
// charts, note reference marks, field results), and the count of characters a run
// adds to its paragraph's plain text, which source ranges are measured in.
// Tested by tests/cpp/layout/paragraph/layout_paragraph_test.cpp, through layout_paragraph.
#ifndef TAVRO_LAYOUT_PARAGRAPH_DETAIL_RUN_ITEMS_H_
#define TAVRO_LAYOUT_PARAGRAPH_DETAIL_RUN_ITEMS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/fields/layout_field.h"
#include "layout/input/layout_input.h"
#include "layout/paragraph/layout_paragraph.h"
#include "layout/paragraph/run_formatting.h"
#include "oxml/body/run.h"
#include "text/font/font_context.h"
#include "text/rich_text_item.h"

namespace tavro::layout::detail {

// The format of one run of a field's stored display, from that run's own properties
// (none: the paragraph's and the styles' alone), resolved as the paragraph's runs are.
class SegmentFormatter {
 public:
  virtual RunFormat format(const oxml::CT_RPr* properties) const = 0;

 protected:
  ~SegmentFormatter() = default;
};

struct RunItemContext {
  const LayoutInput& input;
  const ObjectLookup& objects;
  text::FontContext& fonts;
  std::uint32_t source_id = 0;           // 0: items carry no source range
  bool hyphenate = false;                // runs with a language become hyphenatable
  const std::string* link_target = nullptr;
  FieldLayoutContext fields;             // what fields shown by layout look up
  // nullptr: a stored display takes the field run's format throughout.
  const SegmentFormatter* segments = nullptr;
  // Where charts that cannot be drawn say so; nullptr: nowhere.
  std::vector<std::string>* diagnostics = nullptr;
};

// Characters of the run in its paragraph's plain text: text, a tab or a break one
// each, a read field its stored result; what else the run holds adds none.
std::uint64_t run_character_count(const oxml::CT_R& run);

// Appends the items of `run`'s content formatted by `format`; `offset` is the run's
// first character in the paragraph's plain text and is advanced past the run.
// Errors: those of shape_styled_text.
[[nodiscard]] Result<void, document::TextLayoutError> append_run_items(const oxml::CT_R& run, const RunFormat& format,
                                                                     const RunItemContext& context,
                                                                     std::uint64_t& offset,
                                                                     std::vector<text::RichTextItem>& out);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_PARAGRAPH_DETAIL_RUN_ITEMS_H_
