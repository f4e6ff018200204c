// Tested by tests/cpp/layout/cache/paragraph_reuse_cache_test.cpp.
#include "layout/cache/paragraph_reuse_cache.h"

#include <algorithm>
#include <bit>
#include <variant>

namespace tavro::layout {
namespace {

// Capacities are counted rather than sizes, since a list holds on to all it has reserved. The
// run's own struct is left out: callers count it with the list or item that contains it.
std::uint64_t reuse_shaped_run_heap_size(const text::ShapedRun& run) {
  std::uint64_t size = run.text.capacity();
  size = saturating_add(size, run.glyph_ids.capacity() * sizeof(std::uint16_t));
  size = saturating_add(size, run.advances.capacity() * sizeof(double));
  if (run.link_target) size = saturating_add(size, run.link_target->capacity());
  return size;
}

// Adds to the inner run's bytes the four position lists, the clusters and the language, so a
// shaped item costs more than a plain text item of the same glyphs.
std::uint64_t reuse_glyph_run_heap_size(const text::GlyphRun& glyphs) {
  std::uint64_t size = reuse_shaped_run_heap_size(glyphs.run);
  for (const auto* list : {&glyphs.x_advances, &glyphs.y_advances, &glyphs.x_offsets, &glyphs.y_offsets}) {
    size = saturating_add(size, list->capacity() * sizeof(double));
  }
  size = saturating_add(size, glyphs.clusters.capacity() * sizeof(text::GlyphCluster));
  if (glyphs.language) size = saturating_add(size, glyphs.language->capacity());
  return size;
}

// Links and described pictures nest one item in another: walked with a loop.
std::uint64_t reuse_line_item_heap_size(const text::LineItem& item) {
  std::uint64_t size = 0;
  const text::LineItem* current = &item;
  while (current != nullptr) {
    const text::LineItem* inner = nullptr;
    if (const auto* t = std::get_if<text::line_item::Text>(current)) {
      size = saturating_add(size, reuse_shaped_run_heap_size(t->run));
    } else if (const auto* s = std::get_if<text::line_item::Shaped>(current)) {
      size = saturating_add(size, reuse_glyph_run_heap_size(s->glyphs));
    } else if (const auto* tab = std::get_if<text::line_item::Tab>(current)) {
      if (tab->leader) size = saturating_add(size, reuse_shaped_run_heap_size(*tab->leader));
    } else if (const auto* label = std::get_if<text::line_item::ListLabel>(current)) {
      size = saturating_add(size, reuse_shaped_run_heap_size(label->run));
    } else if (const auto* link = std::get_if<text::line_item::Link>(current)) {
      // A nested item lives outside the list of the line, so its struct is added here, and the
      // next turn of the loop adds what it owns.
      size = saturating_add(size, saturating_add(link->target.capacity(), sizeof(text::LineItem)));
      inner = &*link->item;
    } else if (const auto* described = std::get_if<text::line_item::Described>(current)) {
      size = saturating_add(size, saturating_add(described->alt_text.capacity(), sizeof(text::LineItem)));
      inner = &*described->item;
    } else if (std::holds_alternative<text::line_item::InlineDrawing>(*current)) {
      // The maximum absorbs every later saturating_add, so one drawing at any depth makes the cost
      // of the whole paragraph the maximum too.
      return std::numeric_limits<std::uint64_t>::max();  // drawings are never kept
    }
    current = inner;
  }
  return size;
}

// A linear search instead of a set keeps the fonts in order of first use.
void reuse_note_item_font(text::FontId id, std::vector<text::FontId>& fonts) {
  if (std::find(fonts.begin(), fonts.end(), id) == fonts.end()) fonts.push_back(id);
}

}  // namespace

const CachedParagraphLayout* find_cached_paragraph(const ParagraphReuseCache& cache, const ParagraphReuseKey& key) {
  // Comparing bits makes the match exact: widths that differ in the last bit miss, and so do 0.0
  // and -0.0, although they compare equal as doubles.
  const std::uint64_t width_bits = std::bit_cast<std::uint64_t>(key.width);
  return cache.find(key.fingerprint, [&](const CachedParagraphLayout& entry) {
    // The cheap comparisons come first; the full paragraph model is compared last, only for
    // entries that agree in everything else.
    if (entry.width_bits != width_bits || entry.source != key.source) return false;
    // An entry without a structure matches only a null one in the key. This also guarantees that
    // both sides exist when the next line dereferences them.
    if (entry.structure.has_value() != (key.structure != nullptr)) return false;
    if (key.structure != nullptr && !(*entry.structure == *key.structure)) return false;
    return entry.paragraph == *key.paragraph;
  });
}

const CachedParagraphLayout* find_retaggable_paragraph(const ParagraphReuseCache& cache,
                                                       const ParagraphReuseKey& key) {
  // Source 0 means untagged, and such a key can take no retagged copy.
  if (key.source == 0) return nullptr;
  const std::uint64_t width_bits = std::bit_cast<std::uint64_t>(key.width);
  return cache.find(key.fingerprint, [&](const CachedParagraphLayout& entry) {
    // Source id and structure are not compared, so an entry that matches the key exactly is
    // returned as well; a result does not imply that the tags differ.
    return entry.width_bits == width_bits && entry.source != 0 && entry.paragraph == *key.paragraph;
  });
}

std::uint64_t paragraph_source_heap_size(const oxml::CT_P& paragraph) {
  std::uint64_t size = paragraph.runs.size() * sizeof(oxml::CT_R);
  if (paragraph.properties) size = saturating_add(size, sizeof(oxml::CT_PPr));
  for (const oxml::CT_R& run : paragraph.runs) {
    // Each piece of content counts by its element size, and only run text adds bytes of its own
    // below. Whatever the properties or other kinds of content own further down is not measured.
    size = saturating_add(size, run.content.size() * sizeof(oxml::RunContent));
    if (run.properties) size = saturating_add(size, sizeof(oxml::CT_RPr));
    for (const oxml::RunContent& content : run.content) {
      if (const auto* text = std::get_if<oxml::RunText>(&content)) {
        size = saturating_add(size, text->value.text.capacity());
      }
    }
  }
  return size;
}

std::uint64_t laid_out_paragraph_heap_size(const LaidOutParagraph& laid) {
  // Anchored content gives the paragraph the maximum cost, as an inline drawing does, before
  // line_settings is read.
  if (!laid.anchored.empty()) return std::numeric_limits<std::uint64_t>::max();
  std::uint64_t size = sizeof(LaidOutParagraph);
  size = saturating_add(size, laid.lines.capacity() * sizeof(text::LayoutLine));
  for (const text::LayoutLine& line : laid.lines) {
    size = saturating_add(size, line.items.capacity() * sizeof(text::LineItem));
    for (const text::LineItem& item : line.items) size = saturating_add(size, reuse_line_item_heap_size(item));
  }
  if (laid.outline) size = saturating_add(size, laid.outline->title.capacity());
  size = saturating_add(size, sizeof(ParagraphLineInput));
  // line_settings is dereferenced without a check, so a paragraph with no anchored content must
  // have it set.
  size = saturating_add(size, laid.line_settings->items.capacity() * sizeof(text::RichTextItem));
  return size;
}

// Walks lines and items in order, following links and described items inward. An item is one
// alternative of the variant, so at most one of the tests below applies to it; inline drawings add
// no font.
std::vector<text::FontId> paragraph_item_fonts(const LaidOutParagraph& laid) {
  std::vector<text::FontId> fonts;
  for (const text::LayoutLine& line : laid.lines) {
    for (const text::LineItem& item : line.items) {
      const text::LineItem* current = &item;
      while (current != nullptr) {
        const text::LineItem* inner = nullptr;
        if (const auto* t = std::get_if<text::line_item::Text>(current)) reuse_note_item_font(t->run.font_id, fonts);
        if (const auto* s = std::get_if<text::line_item::Shaped>(current)) {
          reuse_note_item_font(s->glyphs.run.font_id, fonts);
        }
        if (const auto* tab = std::get_if<text::line_item::Tab>(current)) {
          if (tab->leader) reuse_note_item_font(tab->leader->font_id, fonts);
        }
        if (const auto* label = std::get_if<text::line_item::ListLabel>(current)) {
          reuse_note_item_font(label->run.font_id, fonts);
        }
        if (const auto* link = std::get_if<text::line_item::Link>(current)) inner = &*link->item;
        if (const auto* described = std::get_if<text::line_item::Described>(current)) inner = &*described->item;
        current = inner;
      }
    }
  }
  return fonts;
}

// `layout` and `key.paragraph` must not be null. The paragraph and structure are copied, so the
// entry does not depend on the key's pointers afterwards.
CachedParagraphLayout make_cached_paragraph(const ParagraphReuseKey& key, SharedParagraph layout,
                                            std::uint8_t direction, std::vector<std::string> diagnostics,
                                            std::vector<text::FontId> font_ids) {
  CachedParagraphLayout entry;
  entry.key = key.fingerprint;
  entry.paragraph = *key.paragraph;
  entry.width_bits = std::bit_cast<std::uint64_t>(key.width);
  entry.source = key.source;
  if (key.structure != nullptr) entry.structure = *key.structure;
  entry.item_fonts = paragraph_item_fonts(*layout);
  entry.diagnostics = std::move(diagnostics);
  entry.font_ids = std::move(font_ids);
  entry.direction = direction;
  std::uint64_t cost = sizeof(CachedParagraphLayout);
  // Measured on the entry's copy, not the key's paragraph, because a copy may have other
  // capacities and it is the copy that is retained.
  cost = saturating_add(cost, paragraph_source_heap_size(entry.paragraph));
  cost = saturating_add(cost, laid_out_paragraph_heap_size(*layout));
  for (const std::string& text : entry.diagnostics) cost = saturating_add(cost, text.capacity() + sizeof(std::string));
  // Both font lists weigh 4 per entry: three recorded fonts and two drawn ones add 4 * (3 + 2) =
  // 20.
  cost = saturating_add(cost, 4 * (entry.font_ids.size() + entry.item_fonts.size()));
  if (entry.structure) {
    cost = saturating_add(cost, 4 * (entry.structure->figures.capacity() + entry.structure->anchored.capacity()));
  }
  entry.cost = cost;
  // Moved last: the item fonts and the cost above are both read through `layout`, which is empty
  // after the move.
  entry.layout = std::move(layout);
  return entry;
}

}  // namespace tavro::layout
