// Page-reference target anchors: where a bookmark that some PAGEREF field names
// starts in a paragraph, an invisible text item of no width that carries the target's
// number travels through line breaking and pagination, so that page finishing learns
// the page the bookmark landed on.
// Tested by tests/cpp/layout/fields/layout_field_test.cpp.
//
//   // before the run at listing position i (and once more after the last run):
//   TAVRO_TRY(append_pageref_target_anchors(p.bookmark_markers, i, input.revision_markup,
//                                           lookups, fonts, items));
//
// Linear in the paragraph's markers; the target list and bookmark index were built
// once for the layout run.
#ifndef TAVRO_LAYOUT_FIELDS_PAGEREF_ANCHORS_H_
#define TAVRO_LAYOUT_FIELDS_PAGEREF_ANCHORS_H_

#include <cstddef>
#include <span>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/fields/field_lookups.h"
#include "oxml/body/bookmark_marker.h"
#include "text/font/font_context.h"
#include "text/rich_text_item.h"

namespace tavro::layout {

// One anchor per named bookmark start at `position` (tracked_run_index under revision
// markup, else projected_run_index) that resolves and is a target, in marker order.
// Errors: those of resolving the default face for the first anchor (nothing has been
// appended then).
[[nodiscard]] Result<void, document::TextLayoutError> append_pageref_target_anchors(
    std::span<const oxml::BookmarkMarker> markers, std::size_t position, bool revision_markup,
    const FieldLookups& lookups, text::FontContext& fonts, std::vector<text::RichTextItem>& items);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_PAGEREF_ANCHORS_H_
