// FlowItem: one entry of what the paginator places, in document order: a laid-out
// paragraph, a laid-out table as rows, or the start of a section with the geometry,
// header and footer set and numbering of the pages that follow; and the laid-out
// footnotes the paginator reserves room for.
#ifndef TAVRO_LAYOUT_FLOW_FLOW_ITEM_H_
#define TAVRO_LAYOUT_FLOW_FLOW_ITEM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "layout/flow/page_geometry.h"
#include "oxml/numbering/number_format.h"
#include "layout/paragraph/laid_out_paragraph.h"
#include "layout/table/table_layout.h"
#include "text/page_item.h"

namespace tavro::layout {

using SharedParagraph = std::shared_ptr<const LaidOutParagraph>;

struct FlowParagraph {
  SharedParagraph paragraph;
  bool fragments = false;        // record body fragments
  std::uint64_t body_index = 0;  // top-level body index
  std::uint8_t direction = 0;    // 1 left to right, 2 right to left, 0 none
};

// A laid-out table, placed row by row: rows go whole onto a page, or are divided
// between pages where they allow it; the leading header rows repeat on continuation
// pages.
struct FlowTable {
  std::shared_ptr<const TableLayout> layout;
  bool fragments = false;
  std::uint64_t body_index = 0;
};

// A laid-out header or footer story (layout/header/header_footer_story.h), shared by
// every section and page that shows it.
struct HeaderFooterStory;

struct HeaderFooterVariant {
  std::shared_ptr<const HeaderFooterStory> header;
  std::shared_ptr<const HeaderFooterStory> footer;
};

struct HeaderFooterSet {
  HeaderFooterVariant default_variant;
  HeaderFooterVariant first;
  HeaderFooterVariant even;
  bool even_and_odd_headers = false;
};

struct FlowSectionStart {
  PageGeometry geometry;
  SectionStart start = SectionStart::NextPage;
  std::optional<std::uint32_t> page_number_start;
  oxml::ST_NumberFormat page_number_format;  // the form its pages' numbers are shown in
  bool title_page = false;
  HeaderFooterSet header_footer;
};

using FlowItem = std::variant<FlowParagraph, FlowTable, FlowSectionStart>;

// One line of a laid-out note: the paragraph it belongs to and its index there.
struct NoteLine {
  SharedParagraph paragraph;
  std::size_t line = 0;
  double height = 0;
  bool first_of_paragraph = false;
};

// The number shown at the start of a note's text: its id in decimal, small and raised.
struct NoteMark {
  std::vector<std::uint16_t> glyph_ids;
  std::vector<double> advances;
  std::string text;
  text::FontId font = 0;
  double size = 0;
  double rise = 0;  // of its baseline above the baseline of the note's first line
};

struct LaidOutNote {
  std::vector<NoteLine> lines;
  std::optional<NoteMark> mark;  // absent when no face could show it
};

// Laid-out notes by (note id, endnote flag, text width compared bit for bit).
struct FootnoteKey {
  std::uint32_t note_id = 0;
  std::uint8_t endnote = 0;
  std::uint64_t width_bits = 0;
  friend bool operator==(const FootnoteKey&, const FootnoteKey&) = default;
};
struct FootnoteKeyHash {
  std::size_t operator()(const FootnoteKey& key) const noexcept {
    return std::hash<std::uint64_t>()(key.width_bits ^ (std::uint64_t{key.note_id} << 1) ^ key.endnote);
  }
};

struct FootnoteCache {
  std::unordered_map<FootnoteKey, LaidOutNote, FootnoteKeyHash> notes;
  bool full_width_continuation_separator = false;

  static FootnoteKey key(std::uint32_t note_id, bool endnote, double width);
  const LaidOutNote* find(std::uint32_t note_id, bool endnote, double width) const;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_FLOW_ITEM_H_
