// Tested by tests/cpp/layout/fields/layout_field_test.cpp.
#include "layout/fields/pageref_anchors.h"

#include <optional>

#include "text/font/font_fallback.h"

namespace tavro::layout {

// Turns the bookmark starts at one run position into zero-width text items that carry a target
// number. The caller calls it for each position in turn, so that an anchor lands in the item list
// just before the run it belongs to. The font face is looked up at most once per call, and not at
// all when no marker qualifies.
Result<void, document::TextLayoutError> append_pageref_target_anchors(
    std::span<const oxml::BookmarkMarker> markers, std::size_t position, bool revision_markup,
    const FieldLookups& lookups, text::FontContext& fonts, std::vector<text::RichTextItem>& items) {
  std::optional<text::FontId> face;
  for (const oxml::BookmarkMarker& marker : markers) {
    const std::size_t at = revision_markup ? marker.tracked_run_index : marker.projected_run_index;
    if (!marker.start || at != position || !marker.name) continue;
    const std::optional<std::uint64_t> target = lookups.targets.index_of(*marker.name);
    // A name must be both a listed target and a bookmark that resolves; otherwise no anchor is
    // made.
    if (!target || !lookups.bookmarks.resolves(*marker.name)) continue;
    if (!face) {
      TAVRO_ASSIGN_OR_RETURN(face, text::resolve_font_for_text(fonts, std::nullopt, false, false, " "));
    }
    text::ShapedRun anchor;
    anchor.text = "\u2060";  // WORD JOINER: nothing to see, nothing to break at
    anchor.glyph_ids = {0};
    // The single glyph has one matching advance of zero, so the anchor adds no width to its line.
    anchor.advances = {0.0};
    anchor.font_id = *face;
    anchor.font_size = 1.0;
    anchor.color = text::Color{0, 0, 0, 1};
    anchor.dynamic_number = text::PageReferenceTarget{*target};
    items.push_back(text::rich_item::Text{std::move(anchor)});
  }
  return Ok();
}

}  // namespace tavro::layout
