// Tested by tests/cpp/layout/flow/rich_text_output_test.cpp.
//
// Each line is drawn with a pen that starts where the alignment puts the line and
// moves right item by item. Under justification the free width of a line is shared
// among its gaps: the spaces of its text runs and one per tab piece; a space's glyph
// grows by the share when the run has one glyph per character, else every glyph grows
// by an equal part of the run's share.
#include "layout/flow/rich_text_output.h"

#include <cmath>
#include <variant>

#include "core/overloaded.h"
#include "layout/flow/detail/reading_order.h"
#include "text/right_to_left.h"

namespace tavro::layout {
namespace {

using text::LineItem;
using text::PageItem;

std::size_t count_spaces(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += c == ' ';
  return n;
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The innermost item of a chain of links and described objects.
const LineItem& innermost(const LineItem& item) {
  const LineItem* current = &item;
  while (true) {
    if (const auto* link = std::get_if<text::line_item::Link>(current)) {
      current = &*link->item;
    } else if (const auto* described = std::get_if<text::line_item::Described>(current)) {
      current = &*described->item;
    } else {
      return *current;
    }
  }
}

double item_width(const LineItem& item) {
  return std::visit(Overloaded{
                        [](const text::line_item::Text& t) { return t.run.width; },
                        [](const text::line_item::Shaped& s) { return s.glyphs.run.width; },
                        [](const text::line_item::Tab& t) { return t.width; },
                        [](const text::line_item::InlineImage& i) { return i.width; },
                        [](const text::line_item::InlineDrawing& d) { return d.width; },
                        [](const text::line_item::Link&) { return 0.0; },
                        [](const text::line_item::Described&) { return 0.0; },
                        [](const text::line_item::ListLabel& l) { return l.run.width; },
                    },
                    innermost(item).variant());
}

std::size_t item_gaps(const LineItem& item) {
  return std::visit(Overloaded{
                        [](const text::line_item::Text& t) { return count_spaces(t.run.text); },
                        [](const text::line_item::Shaped& s) { return count_spaces(s.glyphs.run.text); },
                        [](const text::line_item::Tab&) { return std::size_t{1}; },
                        [](const text::line_item::ListLabel& l) { return count_spaces(l.run.text); },
                        [](const auto&) { return std::size_t{0}; },
                    },
                    innermost(item).variant());
}

struct LineFrame {
  double top = 0;
  double baseline = 0;
  double height = 0;
  double extra = 0;  // justification share per gap
  std::size_t first_item = 0;  // where the line's items start in the list
};

// Whether `next` continues `last` on the line: the same face, size, colour, baseline,
// flags and source, its pen where `last` ends and its source range the same run's or
// right after it.
bool continues(const text::PlainText& last, const text::PlainText& next) {
  if (!std::holds_alternative<std::monostate>(last.dynamic_number) ||
      !std::holds_alternative<std::monostate>(next.dynamic_number) || last.note_reference ||
      next.note_reference) {
    return false;
  }
  // Right-to-left pieces come in drawing order, against their text: joined, their
  // words would read backwards. Each keeps its own text.
  if (text::has_right_to_left_char(last.text) || text::has_right_to_left_char(next.text)) return false;
  if (last.font != next.font || last.size != next.size || last.color != next.color ||
      last.baseline != next.baseline || last.bold != next.bold || last.italic != next.italic ||
      last.source != next.source) {
    return false;
  }
  // Pieces of one run carry the run's range; consecutive runs meet end to start.
  const bool same_range = last.source_start == next.source_start && last.source_end == next.source_end;
  if (last.source != 0 && !same_range && last.source_end != next.source_start) {
    return false;
  }
  double end = last.x;
  for (double advance : last.advances) end += advance;
  return std::abs(end - next.x) < 1e-6;
}

// Appends a text item, joining it to the line's previous item when that is the same
// run of text continued: the line breaker gives a word or a space at a time, and one
// item per word would multiply what a page holds.
void push_text(std::vector<PageItem>& items, PageItem item, std::size_t first_item) {
  auto* next = std::get_if<text::PlainText>(&item);
  if (next && items.size() > first_item) {
    if (auto* last = std::get_if<text::PlainText>(&items.back()); last && continues(*last, *next)) {
      last->glyph_ids.insert(last->glyph_ids.end(), next->glyph_ids.begin(), next->glyph_ids.end());
      last->advances.insert(last->advances.end(), next->advances.begin(), next->advances.end());
      last->text += next->text;
      last->source_end = next->source_end;
      return;
    }
  }
  items.push_back(std::move(item));
}

// Underline, then strike-through: a styled run draws its strike and its double strike
// (all three lines when both are set), a multilingual run one or the other.
void draw_decorations(const text::ShapedRun& run, bool multilingual, double pen, double w, double b,
                      std::vector<PageItem>& items) {
  const double size = run.font_size;
  if (run.underline != text::UnderlineKind::None) {
    double t = run.underline == text::UnderlineKind::Double  ? size / 24
               : run.underline == text::UnderlineKind::Thick ? size / 12
                                                             : size / 18;
    double u = b + run.descent * 0.3;
    items.push_back(text::Line{std::nullopt, {pen, u}, {pen + w, u}, t, run.color});
    if (run.underline == text::UnderlineKind::Double) {
      items.push_back(text::Line{std::nullopt, {pen, u + t * 2.5}, {pen + w, u + t * 2.5}, t, run.color});
    }
  }
  double s = b - run.ascent * 0.3;
  if (run.strike && !(multilingual && run.double_strike)) {
    items.push_back(text::Line{std::nullopt, {pen, s}, {pen + w, s}, size / 24, run.color});
  }
  if (run.double_strike) {
    items.push_back(text::Line{std::nullopt, {pen, s - size / 24}, {pen + w, s - size / 24}, size / 24, run.color});
    items.push_back(text::Line{std::nullopt, {pen, s + size / 24}, {pen + w, s + size / 24}, size / 24, run.color});
  }
}

// The fields both text items take from a run.
template <class TextItem>
void copy_run_fields(const text::ShapedRun& run, double x, double baseline, TextItem& out) {
  out.dynamic_number = run.dynamic_number;
  out.glyph_ids = run.glyph_ids;
  out.text = run.text;
  out.note_reference = run.note_reference;
  out.x = x;
  out.baseline = baseline;
  out.size = run.font_size;
  out.color = run.color;
  out.font = run.font_id;
  out.source = run.source;
  out.source_start = run.source_start;
  out.source_end = run.source_end;
  out.bold = run.bold;
  out.italic = run.italic;
}

text::PlainText plain_text_of(const text::ShapedRun& run, double x, double baseline) {
  text::PlainText out;
  copy_run_fields(run, x, baseline, out);
  out.advances = run.advances;
  return out;
}

// A run's highlight, its text item (made by `make_text` at the run's baseline, the
// justification share included), its decorations and its link. Returns its width.
template <class MakeText>
double draw_run(const text::ShapedRun& run, bool multilingual, double pen, const LineFrame& line,
                std::vector<PageItem>& items, MakeText make_text) {
  const std::size_t spaces = count_spaces(run.text);
  const double w = run.width + line.extra * static_cast<double>(spaces);
  const double b = line.baseline - run.baseline_shift;
  if (run.highlight) items.push_back(text::FilledRect{{pen, line.top, w, line.height}, *run.highlight});
  push_text(items, make_text(b, spaces), line.first_item);
  draw_decorations(run, multilingual, pen, w, b, items);
  if (run.link_target) items.push_back(text::Link{*run.link_target, {pen, line.top, w, line.height}});
  return w;
}

// A styled run (text or list label): a space's glyph grows by the share when the run
// has one glyph per character, else every glyph by an equal part of the run's share.
double draw_styled_run(const text::ShapedRun& run, double pen, const LineFrame& line, std::vector<PageItem>& items) {
  return draw_run(run, false, pen, line, items, [&](double b, std::size_t spaces) -> PageItem {
    text::PlainText plain = plain_text_of(run, pen, b);
    if (line.extra == 0 || spaces == 0 || plain.advances.empty()) return plain;
    if (plain.glyph_ids.size() == count_chars(run.text)) {
      std::size_t i = 0;
      for (std::size_t byte = 0; byte < run.text.size(); ++byte) {
        unsigned char c = static_cast<unsigned char>(run.text[byte]);
        if ((c & 0xC0) == 0x80) continue;
        if (c == ' ' && i < plain.advances.size()) plain.advances[i] += line.extra;
        ++i;
      }
    } else {
      double share = line.extra * static_cast<double>(spaces) / static_cast<double>(plain.advances.size());
      for (double& advance : plain.advances) advance += share;
    }
    return plain;
  });
}

// A multilingual run: each cluster's spaces widen its last glyph.
double draw_glyph_run(const text::GlyphRun& glyphs, double pen, const LineFrame& line, std::vector<PageItem>& items) {
  const text::ShapedRun& run = glyphs.run;
  return draw_run(run, true, pen, line, items, [&](double b, std::size_t spaces) -> PageItem {
    text::RichText rich;
    copy_run_fields(run, pen, b, rich);
    rich.x_advances = glyphs.x_advances;
    rich.y_advances = glyphs.y_advances;
    rich.x_offsets = glyphs.x_offsets;
    rich.y_offsets = glyphs.y_offsets;
    rich.clusters = glyphs.clusters;
    rich.language = glyphs.language;
    rich.source_offset = run.char_range ? run.char_range->first : 0;
    rich.direction = glyphs.direction == text::TextDirection::RightToLeft ? 2 : 1;
    rich.script = static_cast<std::uint8_t>(glyphs.script);
    rich.bidi_level = glyphs.bidi_level;
    if (line.extra == 0 || spaces == 0) return rich;
    std::vector<std::size_t> char_starts;  // byte offset of each character
    for (std::size_t byte = 0; byte < run.text.size(); ++byte) {
      if ((static_cast<unsigned char>(run.text[byte]) & 0xC0) != 0x80) char_starts.push_back(byte);
    }
    for (const text::GlyphCluster& cluster : rich.clusters) {
      std::size_t k = 0;
      for (std::uint32_t c = cluster.char_start; c < cluster.char_end && c < char_starts.size(); ++c) {
        k += run.text[char_starts[c]] == ' ';
      }
      if (k > 0 && cluster.glyph_end > 0 && cluster.glyph_end <= rich.x_advances.size()) {
        rich.x_advances[cluster.glyph_end - 1] += line.extra * static_cast<double>(k);
      }
    }
    return rich;
  });
}

double draw_item(const LineItem& item, double pen, const LineFrame& line, const ImageTable& images,
                 std::vector<PageItem>& items) {
  return std::visit(
      Overloaded{
          [&](const text::line_item::Text& t) { return draw_styled_run(t.run, pen, line, items); },
          [&](const text::line_item::ListLabel& l) { return draw_styled_run(l.run, pen, line, items); },
          [&](const text::line_item::Shaped& s) { return draw_glyph_run(s.glyphs, pen, line, items); },
          [&](const text::line_item::Tab& t) {
            if (t.leader) {
              text::PlainText leader = plain_text_of(*t.leader, pen, line.baseline);
              leader.dynamic_number = {};
              leader.note_reference.reset();
              leader.source = leader.source_start = leader.source_end = 0;
              items.push_back(std::move(leader));
            }
            return t.width + line.extra;
          },
          [&](const text::line_item::InlineImage& i) {
            const ImageTableEntry& entry = images.entry(i.image_key);
            std::string_view bytes = entry.data.view();
            items.push_back(text::Image{std::vector<unsigned char>(bytes.begin(), bytes.end()), entry.format_hint,
                                        {pen, line.top, i.width, i.height}, i.image_key});
            return i.width;
          },
          [&](const text::line_item::InlineDrawing& d) {
            text::TransformedGroup group;
            group.children = d.items;
            group.transform.e += pen;
            group.transform.f += d.baseline_applied ? line.baseline - d.ascent : line.top;
            items.push_back(std::move(group));
            return d.width;
          },
          [&](const text::line_item::Link& l) {
            double w = draw_item(*l.item, pen, line, images, items);
            if (!l.target.empty()) items.push_back(text::Link{l.target, {pen, line.top, w, line.height}});
            return w;
          },
          // A picture or drawing, grouped under its figure; anything else draws nothing.
          [&](const text::line_item::Described& d) {
            const LineItem& inner = innermost(item);
            const bool drawable = std::holds_alternative<text::line_item::InlineImage>(inner) ||
                                  std::holds_alternative<text::line_item::InlineDrawing>(inner);
            if (drawable) {
              std::vector<PageItem> drawn;
              draw_item(inner, pen, line, images, drawn);
              text::Group figure;
              figure.children = std::move(drawn);
              figure.structure_element = d.figure;
              items.push_back(std::move(figure));
            }
            return item_width(inner);
          },
      },
      item.variant());
}

// Records the text items that drawing line item `k` appended from `before` on (a piece
// joined to the line's previous text item appends nothing), with the class its kind
// gives; a record's source replaces their own non-zero one.
void record_text_items(std::vector<PageItem>& items, std::size_t before, std::size_t k, const LineItem& drawn,
                       std::optional<std::uint32_t> text_source, std::uint32_t label_element,
                       std::vector<detail::RecordedText>& recorded) {
  using detail::TextClass;
  TextClass cls = TextClass::Styled;
  if (std::holds_alternative<text::line_item::Shaped>(drawn)) cls = TextClass::Multilingual;
  if (std::holds_alternative<text::line_item::Tab>(drawn)) cls = TextClass::AdvancePiece;
  if (std::holds_alternative<text::line_item::ListLabel>(drawn)) cls = TextClass::Label;
  for (std::size_t i = before; i < items.size(); ++i) {
    bool shows_something = true;
    if (auto* plain = std::get_if<text::PlainText>(&items[i])) {
      if (text_source && plain->source != 0) plain->source = *text_source;
      shows_something = !plain->text.empty() || !plain->glyph_ids.empty();
    } else if (auto* rich = std::get_if<text::RichText>(&items[i])) {
      if (text_source && rich->source != 0) rich->source = *text_source;
    } else {
      continue;
    }
    // A list label is the content of its list item, not of the paragraph; it is grouped
    // now, and the reading order looks through such a group.
    if (cls == TextClass::Label && label_element != 0 && shows_something) {
      text::Group group;
      group.structure_element = label_element;
      group.children.push_back(std::move(items[i]));
      items[i] = std::move(group);
    }
    recorded.push_back({i, k, cls});
  }
}

}  // namespace

void emit_rich_text_lines(std::span<const text::LayoutLine> lines, const LaidOutParagraph& paragraph,
                          const RichTextContext& context, const ImageTable& images, double x, double y, double dy,
                          std::vector<text::PageItem>& items) {
  const std::size_t first_item = items.size();
  const auto alignment = paragraph.alignment.value_or(ParagraphAlignment::Left);
  const std::optional<std::uint32_t> text_source =
      context.record ? std::optional<std::uint32_t>(context.record->text_source) : std::nullopt;
  const std::span<const text::RichTextItem> paragraph_items = paragraph.line_settings->items;
  std::vector<detail::RecordedText> recorded;
  std::vector<std::size_t> tabs;  // line item indexes of the line's tabs
  const std::uint32_t label_element = context.record ? 0 : paragraph.list_item_node;
  double top = y + dy + paragraph.extra_height;
  for (const text::LayoutLine& line : lines) {
    double used = 0;
    std::size_t gaps = 0;
    for (const LineItem& item : line.items) {
      used += item_width(item);
      gaps += item_gaps(item);
    }
    const double free = line.available_width - used;
    LineFrame frame{top, top + line.ascent, line.height, 0, items.size()};
    double pen = x + line.x;
    if (alignment == ParagraphAlignment::Center) {
      pen += free * 0.5;
    } else if (alignment == ParagraphAlignment::Right) {
      pen += free;
    } else if (alignment == ParagraphAlignment::Both && free > 0 && !line.final_line && !line.items.empty() &&
               gaps > 0) {
      frame.extra = free / static_cast<double>(gaps);
    }
    recorded.clear();
    tabs.clear();
    for (std::size_t k = 0; k < line.items.size(); ++k) {
      const std::size_t before = items.size();
      pen += draw_item(line.items[k], pen, frame, images, items);
      record_text_items(items, before, k, innermost(line.items[k]), text_source, label_element, recorded);
      if (std::holds_alternative<text::line_item::Tab>(line.items[k])) tabs.push_back(k);
    }
    detail::restore_reading_order(items, recorded, {paragraph_items, text_source, tabs, context.direction});
    top += line.height;
  }
  const std::uint32_t element = context.record ? context.record->element : paragraph.structure_node;
  if (element != 0) {
    for (std::size_t i = first_item; i < items.size(); ++i) {
      if (std::holds_alternative<text::Link>(items[i]) || std::holds_alternative<text::Group>(items[i])) continue;
      bool text_with_content = false;
      if (const auto* plain = std::get_if<text::PlainText>(&items[i])) {
        text_with_content = !plain->text.empty() || !plain->glyph_ids.empty();
      }
      text::Group group;
      group.structure_element = std::holds_alternative<text::RichText>(items[i]) || text_with_content ? element : 0;
      group.children.push_back(std::move(items[i]));
      items[i] = std::move(group);
    }
  }
}

void emit_rich_text_lines(std::span<const text::LayoutLine> lines, const LaidOutParagraph& paragraph,
                          const ImageTable& images, double x, double y, double dy,
                          std::vector<text::PageItem>& items) {
  // Paragraph layout settled the direction, so a caller without a record still reads
  // a right-to-left line's tab leaders the way the paragraph runs.
  RichTextContext context;
  context.direction = paragraph.line_settings->direction == text::BaseDirection::RightToLeft ? 2 : 1;
  emit_rich_text_lines(lines, paragraph, context, images, x, y, dy, items);
}

void draw_change_bar(const PageGeometry& geometry, std::uint64_t page_index, std::vector<text::PageItem>& items,
                     double y, double height) {
  if (!(height > 0) || !std::isfinite(height)) return;
  double x = page_index % 2 == 1 ? geometry.width - geometry.right * 0.5 : geometry.left * 0.5;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(y + height)) return;
  items.push_back(text::Line{std::nullopt, {x, y}, {x, y + height}, 1.5, text::Color{0, 0, 0, 1}});
}

}  // namespace tavro::layout
