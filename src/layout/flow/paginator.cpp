// Tested by tests/cpp/layout/flow/paginator_test.cpp.
//
// One Paginator walks every flow item of the document. `used` is the height taken on
// the current page below the top margin; a page is finished (footnotes placed, header
// and footer drawn, record appended) when content does not fit, at page breaks and at
// section starts. The placement rules of a paragraph, in order: space before is
// dropped at the top of a page; a paragraph that does not fit moves whole when it
// keeps its lines together or has fewer than three lines, else it is split where its
// lines stop fitting, widow control keeping at least two lines on each side; a
// paragraph that keeps with the next moves when the next item's first line would not
// fit after it.
//
// Explicit breaks: a line that ends in a page (or column) break is a paragraph's last
// line on its page: the paragraph is placed in pieces, one per break, each piece
// followed by a new page. Columns are not laid out, so a column break, like a
// next-column section start, starts a new page.
//
// Footnote lines that could never fit (taller than the body less the separator gap)
// are forced onto the page one at a time; otherwise such a note would be carried,
// with its height reserved, onto every following page.
#include "layout/flow/paginator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <variant>

#include "layout/fields/page_number_text.h"
#include "layout/flow/note_placement.h"
#include "layout/flow/rich_text_output.h"
#include "layout/float/anchored_objects.h"
#include "layout/float/float_wrap.h"
#include "layout/header/header_footer_drawing.h"
#include "layout/header/header_footer_story.h"
#include "layout/table/border_line.h"
#include "layout/table/table_row_drawing.h"
#include "text/output/color.h"

namespace tavro::layout {
namespace {

constexpr double kSeparatorGap = 6;
constexpr double kFitTolerance = 0.01;
// The most paragraphs a keep-with-next chain is followed through.
constexpr std::size_t kMaxKeepChain = 32;
// The most lines broken again, over all its pages, for the continued lines of one
// paragraph split across pages: each page whose floats meet them breaks the whole
// paragraph again, so a long paragraph beside floats on many pages would otherwise
// cost the square of its length. Past it the continued lines stay as they are.
constexpr std::size_t kMaxContinuedRebreakLines = std::size_t{1} << 18;

struct NoteRef {
  std::uint32_t id = 0;
  bool endnote = false;
  friend bool operator==(const NoteRef&, const NoteRef&) = default;
};
struct CarriedNote {
  NoteRef note;
  std::size_t first_line = 0;
  friend bool operator==(const CarriedNote&, const CarriedNote&) = default;
};

double line_sum(std::span<const text::LayoutLine> lines) {
  double sum = 0;
  for (const auto& line : lines) sum += line.height;
  return sum;
}

// The footnote references of the lines' items, in order.
void collect_line_notes(std::span<const text::LayoutLine> lines, std::vector<NoteRef>& out) {
  auto visit_run = [&](const text::ShapedRun& run) {
    if (run.note_reference && run.note_reference->endnote == 0) out.push_back({run.note_reference->note_id, false});
  };
  for (const auto& line : lines) {
    for (const auto& item : line.items) {
      const text::LineItem* current = &item;
      while (const auto* link = std::get_if<text::line_item::Link>(current)) current = &*link->item;
      if (const auto* t = std::get_if<text::line_item::Text>(current)) visit_run(t->run);
      if (const auto* s = std::get_if<text::line_item::Shaped>(current)) visit_run(s->glyphs.run);
      if (const auto* l = std::get_if<text::line_item::ListLabel>(current)) visit_run(l->run);
    }
  }
}

// A paragraph made of some lines of another: the same indents, borders and flags, as
// the caller sets them.
LaidOutParagraph piece_of(const LaidOutParagraph& whole, std::span<const text::LayoutLine> lines) {
  LaidOutParagraph piece;
  piece.has_shading = whole.has_shading;
  piece.shading = whole.shading;
  piece.lines.assign(lines.begin(), lines.end());
  piece.borders = whole.borders;
  piece.space_before = whole.space_before;
  piece.space_after = whole.space_after;
  piece.left_indent = whole.left_indent;
  piece.right_indent = whole.right_indent;
  piece.extra_height = whole.extra_height;
  piece.numbered = whole.numbered;
  piece.num_id = whole.num_id;
  piece.ilvl = whole.ilvl;
  piece.changed = whole.changed;
  piece.keep_next = whole.keep_next;
  piece.keep_lines = whole.keep_lines;
  piece.page_break_before = whole.page_break_before;
  piece.widow_control = whole.widow_control;
  piece.alignment = whole.alignment;
  piece.structure_node = whole.structure_node;
  return piece;
}

// What is left of a paragraph after a split: no space before, no extra height, no
// keep-lines, no page break before.
LaidOutParagraph remainder_of(const LaidOutParagraph& whole, std::span<const text::LayoutLine> lines) {
  LaidOutParagraph rest = piece_of(whole, lines);
  rest.space_before = 0;
  rest.extra_height = 0;
  rest.keep_lines = false;
  rest.page_break_before = false;
  return rest;
}

bool ends_in_page_break(const LaidOutParagraph& p, std::size_t line) {
  return p.lines[line].final_line && line + 1 < p.lines.size();
}

class Paginator {
 public:
  Paginator(const std::vector<FlowItem>& items, const FootnoteCache& notes, const ImageTable& images,
            const PaginationOptions& options)
      : items_(items), notes_(notes), images_(images), options_(options) {
    page_index_ = options.first_page_index;
    displayed_page_ = options.first_displayed_page;
    first_page_of_run_ = options.fresh;
    if (!options.fresh && options.start_item < items.size()) {
      resume_at_checkpoint();
      return;
    }
    for (const FlowItem& item : items) {
      if (const auto* section = std::get_if<FlowSectionStart>(&item)) {
        apply_section(*section);
        break;
      }
    }
  }

  PaginationResult run() {
    if (options_.start_item >= items_.size() && !options_.fresh) {
      if (options_.anchor_map) result_.anchor_map = *options_.anchor_map;
      return std::move(result_);
    }
    bool first_section_seen = false;
    for (std::size_t i = options_.start_item; i < items_.size() && !result_.stopped; ++i) {
      const FlowItem& item = items_[i];
      if (const auto* section = std::get_if<FlowSectionStart>(&item)) {
        // A resumed run stands past the start of the section it resumes at.
        const bool resumed_here = !options_.fresh && i == options_.start_item;
        if (!resumed_here && (first_section_seen || i != first_section_index())) start_section(*section, i);
        first_section_seen = true;
      } else if (const auto* paragraph = std::get_if<FlowParagraph>(&item)) {
        place_flow_paragraph(*paragraph, i);
      } else if (const auto* table = std::get_if<FlowTable>(&item)) {
        place_table(*table);
      }
    }
    if (!result_.stopped) {
      if (page_has_content_ || result_.pages.empty()) finish_page();
      while (!carried_.empty()) {
        std::vector<CarriedNote> before = carried_;
        finish_page();
        if (carried_ == before) break;
      }
    }
    result_.anchor_map = std::move(floats_.anchor_map);
    return std::move(result_);
  }

 private:
  std::size_t first_section_index() const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (std::holds_alternative<FlowSectionStart>(items_[i])) return i;
    }
    return items_.size();
  }

  // The state a checkpoint stands for: the section in effect at the start item with the
  // checkpoint's displayed number and form (a section's own number start was applied
  // before the checkpoint was recorded, and a blank page for parity may lie between),
  // and a first page of its section when the checkpoint is a section's start.
  void resume_at_checkpoint() {
    const FlowSectionStart* section = nullptr;
    for (std::size_t i = options_.start_item + 1; i-- > 0;) {
      section = std::get_if<FlowSectionStart>(&items_[i]);
      if (section != nullptr) break;
    }
    if (section != nullptr) apply_section(*section);
    displayed_page_ = options_.first_displayed_page;
    if (options_.first_page_number_format) page_number_format_ = *options_.first_page_number_format;
    first_page_of_run_ = std::holds_alternative<FlowSectionStart>(items_[options_.start_item]);
    begin_page_geometry();
  }

  void apply_section(const FlowSectionStart& section) {
    section_geometry_ = section.geometry;
    header_footer_ = &section.header_footer;
    title_page_ = section.title_page;
    if (section.page_number_start) displayed_page_ = *section.page_number_start;
    page_number_format_ = section.page_number_format;
    begin_page_geometry();
  }

  // The body of a new page keeps clear of the header and footer it shows.
  void begin_page_geometry() { geometry_ = body_geometry_for_page(section_geometry_, selected_variant()); }

  // A section after the first: a new page unless continuous, and a blank page when
  // an odd or even section would otherwise start on a page of the wrong parity.
  void start_section(const FlowSectionStart& section, std::size_t index) {
    if (section.start == SectionStart::Continuous && page_has_content_) {
      // The page's top stays where its content began.
      const double top = geometry_.top;
      section_geometry_ = section.geometry;
      header_footer_ = &section.header_footer;
      title_page_ = section.title_page;
      begin_page_geometry();
      geometry_.top = top;
      return;
    }
    if (page_has_content_ || !carried_.empty() || !pending_.empty()) finish_page();
    apply_section(section);
    first_page_of_run_ = true;
    begin_page_geometry();
    bool want_odd = section.start == SectionStart::OddPage;
    if ((section.start == SectionStart::OddPage || section.start == SectionStart::EvenPage) &&
        !result_.pages.empty() && (displayed_page_ % 2 == 1) != want_odd) {
      finish_page();
      first_page_of_run_ = true;
      begin_page_geometry();
    }
    record_checkpoint(index);
  }

  double body_height() const { return geometry_.body_height(); }

  double footnote_area_height(const std::vector<CarriedNote>& carried, const std::vector<NoteRef>& pending) const {
    if (carried.empty() && pending.empty()) return 0;
    double height = kSeparatorGap;
    const double width = geometry_.text_width();
    for (const CarriedNote& c : carried) {
      if (const LaidOutNote* note = notes_.find(c.note.id, c.note.endnote, width)) {
        for (std::size_t k = c.first_line; k < note->lines.size(); ++k) height += note->lines[k].height;
      }
    }
    for (const NoteRef& n : pending) {
      if (const LaidOutNote* note = notes_.find(n.id, n.endnote, width)) {
        for (const NoteLine& line : note->lines) height += line.height;
      }
    }
    return height;
  }

  bool note_known(const NoteRef& note) const {
    return notes_.find(note.id, note.endnote, geometry_.text_width()) != nullptr;
  }
  bool note_waiting(const NoteRef& note) const {
    return std::find(pending_.begin(), pending_.end(), note) != pending_.end() ||
           std::any_of(carried_.begin(), carried_.end(), [&](const CarriedNote& c) { return c.note == note; });
  }

  // The pending notes plus the new ones the lines refer to.
  std::vector<NoteRef> pending_with(std::span<const text::LayoutLine> lines) const {
    std::vector<NoteRef> pending = pending_;
    if (notes_.notes.empty()) return pending;
    std::vector<NoteRef> refs;
    collect_line_notes(lines, refs);
    for (const NoteRef& ref : refs) {
      if (note_known(ref) && !note_waiting(ref) && std::find(pending.begin(), pending.end(), ref) == pending.end()) {
        pending.push_back(ref);
      }
    }
    return pending;
  }

  double available_height(std::span<const text::LayoutLine> lines) const {
    return std::max(body_height() - footnote_area_height(carried_, pending_with(lines)), 0.0);
  }

  // The footnotes each line adds are gathered as the walk goes, so the count is linear
  // in the lines.
  std::size_t count_fitting_lines(std::span<const text::LayoutLine> lines, double offset) const {
    double sum = 0;
    std::vector<NoteRef> pending = pending_;
    double room = footnote_area_height(carried_, pending);
    for (std::size_t j = 0; j < lines.size(); ++j) {
      if (!notes_.notes.empty()) {
        std::vector<NoteRef> refs;
        collect_line_notes(lines.subspan(j, 1), refs);
        bool grew = false;
        for (const NoteRef& ref : refs) {
          if (note_known(ref) && !note_waiting(ref) && std::find(pending.begin(), pending.end(), ref) == pending.end()) {
            pending.push_back(ref);
            grew = true;
          }
        }
        if (grew) room = footnote_area_height(carried_, pending);
      }
      if (offset + sum + lines[j].height > body_height() - room + kFitTolerance &&
          (sum != 0 || j != 0 || page_has_content_)) {
        return j;
      }
      sum += lines[j].height;
    }
    return lines.size();
  }

  void register_footnote_references(std::span<const text::LayoutLine> lines) {
    if (notes_.notes.empty()) return;
    std::vector<NoteRef> refs;
    collect_line_notes(lines, refs);
    for (const NoteRef& ref : refs) {
      if (note_known(ref) && !note_waiting(ref)) pending_.push_back(ref);
    }
  }

  void record_fragment(bool fragments, std::uint64_t body_index, text::Rect rect) {
    if (!fragments || !(rect.width > 0) || !(rect.height > 0)) return;
    auto& list = result_.fragments;
    if (!list.empty() && list.back().first == body_index && list.back().second.physical_page == page_index_) {
      text::Rect& last = list.back().second.bounds;
      double x0 = std::min(last.x, rect.x);
      double y0 = std::min(last.y, rect.y);
      double x1 = std::max(last.x + last.width, rect.x + rect.width);
      double y1 = std::max(last.y + last.height, rect.y + rect.height);
      last = {x0, y0, x1 - x0, y1 - y0};
      return;
    }
    list.push_back({body_index, LayoutFragmentRecord{page_index_, displayed_page_, rect}});
  }

  void record_checkpoint(std::size_t index) {
    if (!carried_.empty() || !pending_.empty()) return;
    // Floats reach into what follows them: no restart where one is placed or known.
    if (!floats_.floats.empty() || !floats_.anchor_map.empty() ||
        (options_.anchor_map != nullptr && !options_.anchor_map->empty())) {
      return;
    }
    PaginationCheckpoint checkpoint{index, page_index_ - 1, displayed_page_, page_number_format_};
    result_.checkpoints.push_back(checkpoint);
    // Only checkpoints of the same item can equal it, and they stand together.
    auto at = std::lower_bound(options_.targets.begin(), options_.targets.end(), index,
                               [](const PaginationCheckpoint& c, std::size_t item) { return c.item < item; });
    bool listed = false;
    for (; at != options_.targets.end() && at->item == index && !listed; ++at) listed = *at == checkpoint;
    if ((options_.target && *options_.target == checkpoint) || listed) {
      result_.matched = checkpoint;
      result_.stopped = true;
    }
  }

  // A checkpoint only where an item starts: pagination restarted there places it whole.
  // A heading that moves on keeps its outline entry with its first line.
  void break_page_before(std::size_t index) {
    finish_page();
    if (open_outline_) {
      result_.outline[*open_outline_].page_index = page_index_ - 1;
      result_.outline[*open_outline_].y = geometry_.top + used_;
    }
    if (!placing_rest_) record_checkpoint(index);
  }

  // The paragraph's pieces between its page breaks, each but the last ending a page.
  void place_flow_paragraph(const FlowParagraph& flow, std::size_t index) {
    const LaidOutParagraph& p = *flow.paragraph;
    placing_item_ = index;
    placing_rest_ = false;
    open_outline_.reset();
    if (p.page_break_before && page_has_content_) {
      break_page_before(index);
      if (result_.stopped) return;
    }
    if (p.outline) {
      open_outline_ = result_.outline.size();
      result_.outline.push_back({p.outline->title, page_index_ - 1, geometry_.top + used_, p.outline->level});
    }
    std::size_t start = 0;
    std::size_t pieces = 0;
    bool broken = false;
    for (std::size_t k = 0; k < p.lines.size(); ++k) {
      if (!ends_in_page_break(p, k)) continue;
      broken = true;
      LaidOutParagraph piece = start == 0 ? piece_of(p, std::span(p.lines).subspan(0, k + 1))
                                          : remainder_of(p, std::span(p.lines).subspan(start, k + 1 - start));
      // Each piece wraps around the floats of its own page.
      piece.line_settings = Box<ParagraphLineInput>(piece_line_input(*p.line_settings, pieces++));
      piece_ends_page_ = true;
      piece.space_after = 0;
      piece.keep_next = false;
      // The box around the paragraph opens on its first piece and closes on its last.
      piece.borders.bottom.reset();
      if (start != 0) piece.borders.top.reset();
      if (start == 0) piece.anchored = p.anchored;
      place_paragraph(piece, flow, index);
      piece_ends_page_ = false;
      if (result_.stopped) return;
      open_outline_.reset();
      placing_rest_ = true;
      break_page_before(index);
      if (result_.stopped) return;
      start = k + 1;
    }
    if (!broken) {
      place_paragraph(p, flow, index);
    } else if (start < p.lines.size()) {
      LaidOutParagraph last = remainder_of(p, std::span(p.lines).subspan(start));
      last.line_settings = Box<ParagraphLineInput>(piece_line_input(*p.line_settings, pieces));
      last.borders.top.reset();
      place_paragraph(last, flow, index);
    }
    open_outline_.reset();
    placing_rest_ = false;
  }

  // The lines a paragraph keeps together at the foot of a page: all of them when it
  // keeps its lines, has fewer than four or is three under widow control (those move
  // whole rather than split), else the first two under widow control, else the first.
  static double leading_height(const LaidOutParagraph& q) {
    const std::size_t count = q.lines.size();
    std::size_t keep = 1;
    if (q.keep_lines || count < 3 || (q.widow_control && count == 3)) {
      keep = count;
    } else if (q.widow_control) {
      keep = 2;
    }
    return line_sum(std::span(q.lines).subspan(0, std::min(keep, count)));
  }

  // What must fit after a keep-with-next paragraph: what the next paragraph keeps
  // together at the foot of a page (its first row for a table); when the next paragraphs keep with their next too (a
  // chapter heading, then a section heading), each of them whole and then the first
  // lines after them, so that the chain moves together. A chain taller than the body,
  // or longer than kMaxKeepChain paragraphs, cannot be kept together: then only the
  // next item's leading lines count. -1 when nothing follows.
  double next_item_first_height(std::size_t index) const {
    double chain = 0;
    std::size_t chained = 0;
    double first = -1;
    for (std::size_t i = index + 1; i < items_.size(); ++i) {
      double head = 0;
      if (const auto* next = std::get_if<FlowParagraph>(&items_[i])) {
        const LaidOutParagraph& q = *next->paragraph;
        // It starts a new page whatever comes before it: keeping with it could only
        // move this paragraph onto a page of its own.
        if (q.page_break_before) break;
        head = leading_height(q);
        if (first < 0) first = head;
        if (q.keep_next && ++chained <= kMaxKeepChain) {
          chain += q.space_before + q.extra_height + line_sum(q.lines) + q.space_after;
          if (chain > body_height()) return first;
          continue;
        }
        return chained > kMaxKeepChain ? first : chain + q.space_before + head;
      }
      if (const auto* table = std::get_if<FlowTable>(&items_[i])) {
        const TableLayout& laid = *table->layout;
        head = laid.rows.empty() ? 0 : row_part_minimum(laid.rows.front(), {});
        return first < 0 ? head : chain + head;
      }
      break;  // a section start: the next page is new anyway
    }
    if (first < 0) return index + 1 < items_.size() ? 0 : -1;
    return chain;
  }

  // The paragraph broken again around the floats it meets on this page, when any do.
  std::optional<LaidOutParagraph> wrapped_around_floats(const LaidOutParagraph& p, std::size_t index) const {
    if (options_.fonts == nullptr || p.line_settings->items.empty()) return std::nullopt;
    const FloatWrapContext context{geometry_,   items_,          index,           used_, used_ != 0 ? p.space_before : 0,
                                   page_index_, floats_.floats, options_.anchor_map, *options_.fonts,
                                   piece_ends_page_};
    return wrap_paragraph_around_floats(p, context);
  }

  // A paragraph that moves to the next page is wrapped again there, around that page's
  // floats, from the lines it came with.
  void place_paragraph(const LaidOutParagraph& given, const FlowParagraph& flow, std::size_t index) {
    for (;;) {
      const std::optional<LaidOutParagraph> wrapped = wrapped_around_floats(given, index);
      const LaidOutParagraph& p = wrapped ? *wrapped : given;
      const std::span<const text::LayoutLine> lines(p.lines);
      const std::size_t count = lines.size();
      double before = used_ != 0 ? p.space_before : 0;
      const double height = line_sum(lines);
      const double needed = before + p.extra_height + height;
      const double room = available_height(lines) - used_;
      if (needed > room && page_has_content_) {
        if (p.keep_lines || count < 3) {
          break_page_before(index);
          if (result_.stopped) return;
          continue;
        }
        std::size_t n = count_fitting_lines(lines, before + used_ + p.extra_height);
        if (n <= 1 && p.widow_control) {
          break_page_before(index);
          if (result_.stopped) return;
          continue;
        }
        if (n >= 3 && (n == count || n == count - 1) && p.widow_control) {
          split(p, flow, n - 1, before);
        } else if (n == 2 && count == 3 && p.widow_control) {
          // Two and one would leave the last line alone at the top of the next page,
          // which is what widow control is for: the paragraph moves whole.
          break_page_before(index);
          if (result_.stopped) return;
          continue;
        } else if (n >= 1) {
          split(p, flow, n, before);
        } else {
          break_page_before(index);
          if (result_.stopped) return;
          continue;
        }
        return;
      }
      if (needed > available_height(lines) && used_ == 0) {
        std::size_t n = count_fitting_lines(lines, p.extra_height);
        if (n > 0 && n < count) {
          split(p, flow, n, 0);
          return;
        }
      }
      // The next item starts below this paragraph's space after, so that space counts:
      // without it a heading whose space after pushes the next lines off the page
      // would stay alone at its foot.
      const double next = p.keep_next ? next_item_first_height(index) : -1;
      if (next >= 0 && before + used_ + height + p.extra_height + p.space_after + next > available_height(lines) &&
          page_has_content_) {
        break_page_before(index);
        if (result_.stopped) return;
        if (wrapped) continue;  // its lines were broken for the page it left
        before = 0;
      }
      used_ += before;
      draw_whole(p, flow);
      return;
    }
  }

  void draw_whole(const LaidOutParagraph& p, const FlowParagraph& flow) {
    const std::span<const text::LayoutLine> lines(p.lines);
    const double w = geometry_.text_width() - p.left_indent - p.right_indent;
    const double h = p.extra_height + line_sum(lines);
    const double x0 = geometry_.left + p.left_indent;
    const double y0 = geometry_.top + used_;
    if (w > 0 && h > 0) {
      record_fragment(flow.fragments, flow.body_index, {x0, y0, w, h});
      draw_shading_and_borders(p, x0, x0 + w, y0, y0 + h, true, true);
    }
    place_paragraph_floats(p);
    emit_rich_text_lines(lines, p, images_, geometry_.left, geometry_.top + used_, 0, page_items_);
    if (p.changed && std::isnormal(h)) draw_change_bar(geometry_, page_index_, page_items_, y0, h);
    register_footnote_references(lines);
    used_ += h;
    content_bottom_ = used_;
    used_ += p.space_after;
    page_has_content_ = true;
  }

  void place_paragraph_floats(const LaidOutParagraph& p) {
    if (p.anchored.empty()) return;
    place_anchored_objects(p.anchored, {placing_item_, page_index_, used_, p.left_indent}, geometry_, images_,
                           floats_, page_items_);
  }

  void draw_border_line(const oxml::CT_BorderEdge& edge, text::Point a, text::Point b);
  // The shading over the rectangle, then its border edges: the sides always, the top
  // and bottom edges as asked (a paragraph split across pages draws them once each).
  void draw_shading_and_borders(const LaidOutParagraph& p, double x0, double x1, double y0, double y1, bool top,
                                bool bottom);

  // The first k lines on this page (after `offset`), the rest after it: as many
  // pages as the remainder needs, each taking the lines that fit (no widow control),
  // the last piece placed whole. A loop over spans of the paragraph's lines, so a
  // paragraph of any length costs neither stack nor copies.
  void split(const LaidOutParagraph& p, const FlowParagraph& flow, std::size_t k, double offset) {
    const std::span<const text::LayoutLine> lines(p.lines);
    used_ += offset;
    const double w = geometry_.text_width() - p.left_indent - p.right_indent;
    const double x0 = geometry_.left + p.left_indent;
    const auto first = lines.subspan(0, k);
    const double h = p.extra_height + line_sum(first);
    if (w > 0 && h > 0) {
      record_fragment(flow.fragments, flow.body_index, {x0, geometry_.top + used_, w, h});
      // Each piece draws its part of the box: the top edge here, the bottom edge with
      // the last piece, the sides and the shading with every piece.
      draw_shading_and_borders(p, x0, x0 + w, geometry_.top + used_, geometry_.top + used_ + h, true, false);
    }
    place_paragraph_floats(p);
    emit_rich_text_lines(first, p, images_, geometry_.left, geometry_.top + used_, 0, page_items_);
    if (p.changed && std::isnormal(h)) draw_change_bar(geometry_, page_index_, page_items_, geometry_.top + used_, h);
    register_footnote_references(first);
    content_bottom_ = used_ + h;
    page_has_content_ = true;
    finish_page();

    const LaidOutParagraph rest = remainder_of(p, {});  // the style of every later piece
    // The lines as last broken: those still to come are broken again on each page
    // whose floats they meet, the placed ones staying as they were.
    std::vector<text::LayoutLine> rebroken;
    std::optional<ParagraphLineInput> rebroken_input;
    std::span<const text::LayoutLine> all = lines;
    std::size_t done = k;
    std::size_t budget = kMaxContinuedRebreakLines;
    for (;;) {
      used_ = 0;
      if (auto continued = continued_around_floats(p, rebroken_input ? *rebroken_input : *p.line_settings, all,
                                                   done, budget)) {
        rebroken = std::move(continued->lines);
        rebroken_input = std::move(continued->input);
        all = rebroken;
        used_ = continued->push_down;
      }
      const std::span<const text::LayoutLine> remaining_lines = all.subspan(done);
      const double remaining = line_sum(remaining_lines);
      std::size_t m = remaining_lines.size();
      if (available_height(remaining_lines) - used_ < remaining) {
        std::size_t fitting = count_fitting_lines(remaining_lines, used_);
        if (fitting > 0 && fitting < remaining_lines.size()) m = fitting;
      }
      const auto piece = remaining_lines.subspan(0, m);
      const double piece_height = m == remaining_lines.size() ? remaining : line_sum(piece);
      const double y = geometry_.top + used_;
      if (w > 0 && piece_height > 0) {
        record_fragment(flow.fragments, flow.body_index, {x0, y, w, piece_height});
        draw_shading_and_borders(p, x0, x0 + w, y, y + piece_height, false, m == remaining_lines.size());
      }
      emit_rich_text_lines(piece, rest, images_, geometry_.left, y, 0, page_items_);
      if (p.changed && std::isnormal(piece_height)) draw_change_bar(geometry_, page_index_, page_items_, y, piece_height);
      register_footnote_references(piece);
      content_bottom_ = used_ + piece_height;
      page_has_content_ = true;
      if (m == remaining_lines.size()) {
        used_ = content_bottom_ + p.space_after;
        return;
      }
      finish_page();
      done += m;
    }
  }

  // The paragraph's lines broken again so that those after the first `placed` wrap
  // around the floats of the new page they continue on, while the budget of lines
  // broken again for it lasts.
  std::optional<ContinuedLines> continued_around_floats(const LaidOutParagraph& p, const ParagraphLineInput& input,
                                                        std::span<const text::LayoutLine> lines, std::size_t placed,
                                                        std::size_t& budget) const {
    if (options_.fonts == nullptr || input.items.empty() || placed >= lines.size()) return std::nullopt;
    // Each breaking costs about the paragraph's lines, and a pass breaks at most twice.
    const std::size_t cost = 2 * lines.size();
    if (cost > budget) return std::nullopt;
    const FloatWrapContext context{geometry_,   items_,          placing_item_,       0, 0,
                                   page_index_, floats_.floats, options_.anchor_map, *options_.fonts,
                                   piece_ends_page_};
    auto continued = wrap_continued_lines(input, lines, placed, p.left_indent, p.right_indent, context);
    if (continued) budget -= cost;
    return continued;
  }

  // Rows go onto the page whole when they fit. One that does not fit starts a new
  // page, unless it may be divided: then each cell shows the lines that fit here and
  // continues on the next page. The leading header rows repeat at the top of each
  // continuation page, but only when a part of the next row still fits below them.
  // The footnotes cited in a row's cells wait for the page its first part goes on, and
  // the row's fit test counts their room.
  void place_table(const FlowTable& table) {
    const TableLayout& laid = *table.layout;
    const std::size_t headers = leading_header_rows(laid);
    double header_height = 0;
    for (std::size_t h = 0; h < headers; ++h) header_height += laid.rows[h].height;
    for (std::size_t r = 0; r < laid.rows.size(); ++r) {
      const TableRowLayout& row = laid.rows[r];
      const std::vector<NoteRef> notes = table_row_notes(row);
      auto new_page = [&](const std::vector<double>& from) {
        finish_page();
        if (r >= headers && headers > 0 &&
            header_height + row_part_minimum(row, from) <= table_available(notes) + kFitTolerance) {
          for (std::size_t h = 0; h < headers; ++h) draw_row(table, h, nullptr);
        }
        table_page_start_ = true;
      };
      std::optional<bool> divisible;  // found only for rows that do not fit
      std::vector<double> from;
      bool registered = false;
      bool page_begun = false;  // a page was just started for the row: it goes on this one
      for (;;) {
        const double available = table_available(registered ? std::vector<NoteRef>{} : notes);
        const bool fits = used_ + row.height <= available + kFitTolerance;
        if (!fits && !divisible) divisible = row_can_split(row);
        if (from.empty() && (fits || !*divisible)) {
          if (!fits && page_has_content_ && !page_begun) {
            new_page({});
            page_begun = true;
            continue;
          }
          draw_row(table, r, nullptr);
          if (!registered) register_notes(notes);
          break;
        }
        RowPart part = split_row_part(row, from, std::max(available - used_, 0.0), false);
        if (!row_part_advances(part)) {
          if (page_has_content_ && !page_begun) {
            new_page(from);
            page_begun = true;
            continue;
          }
          part = split_row_part(row, from, std::max(available - used_, 0.0), true);  // lines taller than a page
        }
        draw_row(table, r, &part);
        if (!registered) register_notes(notes);
        registered = true;
        if (row_part_completes(row, part)) break;
        from = part.end;
        new_page(from);
        page_begun = true;
      }
    }
  }

  // The height rows may fill: the body less the room of the notes waiting and those
  // the row refers to.
  double table_available(const std::vector<NoteRef>& row_notes) const {
    std::vector<NoteRef> pending = pending_;
    for (const NoteRef& ref : row_notes) {
      if (std::find(pending.begin(), pending.end(), ref) == pending.end()) pending.push_back(ref);
    }
    return std::max(body_height() - footnote_area_height(carried_, pending), 0.0);
  }

  // The footnotes the row's cell paragraphs refer to (nested tables' included) that
  // are known and not yet waiting, in order.
  std::vector<NoteRef> table_row_notes(const TableRowLayout& row) const {
    std::vector<NoteRef> out;
    if (notes_.notes.empty()) return out;
    std::vector<NoteRef> refs;
    std::vector<const TableRowLayout*> work{&row};
    while (!work.empty()) {
      const TableRowLayout* next = work.back();
      work.pop_back();
      for (auto cell = next->cells.rbegin(); cell != next->cells.rend(); ++cell) {
        for (auto block = cell->blocks.rbegin(); block != cell->blocks.rend(); ++block) {
          if (const auto* p = std::get_if<LaidOutParagraph>(&*block)) {
            collect_line_notes(p->lines, refs);
          } else {
            const TableLayout& nested = *std::get<Box<TableLayout>>(*block);
            for (auto inner = nested.rows.rbegin(); inner != nested.rows.rend(); ++inner) work.push_back(&*inner);
          }
        }
      }
    }
    for (const NoteRef& ref : refs) {
      if (note_known(ref) && !note_waiting(ref) && std::find(out.begin(), out.end(), ref) == out.end()) {
        out.push_back(ref);
      }
    }
    return out;
  }

  void register_notes(const std::vector<NoteRef>& notes) {
    for (const NoteRef& ref : notes) {
      if (!note_waiting(ref)) pending_.push_back(ref);
    }
  }

  // Draws a row, or a part of it, at the current position.
  void draw_row(const FlowTable& table, std::size_t r, const RowPart* part) {
    const bool page_start = !page_has_content_ || table_page_start_;
    table_page_start_ = false;
    const TableLayout& laid = *table.layout;
    const double height = part ? part->height : laid.rows[r].height;
    const double x = geometry_.left + laid.x_offset;
    const double y = geometry_.top + used_;
    if (laid.width > 0 && height > 0) record_fragment(table.fragments, table.body_index, {x, y, laid.width, height});
    RowDrawTarget target{geometry_, page_index_, images_, page_items_, &floats_.behind_items};
    draw_table_row(laid, r, x, y, target, {part, page_start, geometry_.top + body_height()});
    used_ += height;
    page_has_content_ = true;
  }

  void draw_note_lines(const LaidOutNote& note, std::size_t from, std::size_t to, bool continued, double& y) {
    y += place_note_lines(page_items_, geometry_, note, from, to - from, continued, y, page_index_, images_);
  }

  void place_footnotes() {
    struct Placement {
      const LaidOutNote* note;
      std::size_t first;
      std::size_t end;
      bool continued;
    };
    struct Queued {
      NoteRef note;
      std::size_t first;
      bool continued;
    };
    std::vector<Queued> queue;
    for (const CarriedNote& c : carried_) queue.push_back({c.note, c.first_line, true});
    for (const NoteRef& n : pending_) queue.push_back({n, 0, false});
    carried_.clear();
    pending_.clear();
    if (queue.empty()) return;

    const double width = geometry_.text_width();
    const double room = std::max(body_height() - content_bottom_ - kSeparatorGap, 0.0) + kFitTolerance;
    double h = 0;
    bool split_here = false;
    std::vector<Placement> placements;
    for (const Queued& q : queue) {
      if (split_here) {
        carried_.push_back({q.note, q.first});
        continue;
      }
      const LaidOutNote* note = notes_.find(q.note.id, q.note.endnote, width);
      if (!note) continue;
      std::size_t k = q.first;
      if (k < note->lines.size()) {
        // A line that fits on no page at all goes onto this one when nothing else of
        // the notes is here yet, so that it does not wait forever.
        bool never_fits = note->lines[k].height > std::max(body_height() - kSeparatorGap, 0.0) + kFitTolerance;
        bool forced = never_fits && placements.empty();
        if (h + note->lines[k].height <= room || forced) {
          std::size_t first = k;
          h += note->lines[k].height;
          ++k;
          while (k < note->lines.size() && h + note->lines[k].height <= room) h += note->lines[k++].height;
          placements.push_back({note, first, k, q.continued});
        }
      }
      if (k < note->lines.size()) {
        carried_.push_back({q.note, k});
        split_here = true;
      }
    }
    if (placements.empty()) return;
    double y = geometry_.height - geometry_.bottom - h - kSeparatorGap;
    double w = geometry_.text_width() * 0.33;
    if (placements.front().continued && notes_.full_width_continuation_separator) w = geometry_.text_width();
    page_items_.push_back(text::Line{std::nullopt, {geometry_.left, y}, {geometry_.left + w, y}, 0.5,
                                     text::Color{0, 0, 0, 1}});
    y += kSeparatorGap;
    for (const Placement& placement : placements) {
      draw_note_lines(*placement.note, placement.first, placement.end, placement.continued, y);
    }
  }

  const HeaderFooterVariant* selected_variant() const {
    if (!header_footer_) return nullptr;
    if (first_page_of_run_ && title_page_) return &header_footer_->first;
    if (!header_footer_->even_and_odd_headers || displayed_page_ % 2 == 1) return &header_footer_->default_variant;
    return &header_footer_->even;
  }

  void finish_page() {
    place_footnotes();
    auto page = std::make_shared<LayoutPageRecord>();
    const HeaderFooterVariant* variant = selected_variant();
    if (variant && variant->header && variant->header->watermark) page->items.push_back(*variant->header->watermark);
    page->items.insert(page->items.end(), std::make_move_iterator(floats_.behind_items.begin()),
                       std::make_move_iterator(floats_.behind_items.end()));
    if (variant && variant->header) {
      emit_header_footer_story(*variant->header, geometry_, page_index_, images_, geometry_.header_distance,
                               page->items);
    }
    if (page->items.empty()) {
      page->items = std::move(page_items_);
    } else {
      page->items.insert(page->items.end(), std::make_move_iterator(page_items_.begin()),
                         std::make_move_iterator(page_items_.end()));
    }
    page_items_.clear();
    if (variant && variant->footer) {
      emit_header_footer_story(*variant->footer, geometry_, page_index_, images_,
                               footer_top(*variant->footer, geometry_), page->items);
    }
    floats_.clear_page();
    page->width = geometry_.width;
    page->height = geometry_.height;
    page->page_number = page_index_;
    page->displayed_page_number = displayed_page_;
    page->page_number_format = page_number_format_;
    page->displayed_page_text = page_label_text({displayed_page_, page_number_format_});
    result_.pages.push_back(std::move(page));
    ++page_index_;
    ++displayed_page_;
    used_ = 0;
    content_bottom_ = 0;
    page_has_content_ = false;
    first_page_of_run_ = false;
    begin_page_geometry();
  }

  const std::vector<FlowItem>& items_;
  const FootnoteCache& notes_;
  const ImageTable& images_;
  const PaginationOptions& options_;
  PageGeometry section_geometry_;  // the section's own
  PageGeometry geometry_;          // the current page's: margins moved clear of its header and footer
  const HeaderFooterSet* header_footer_ = nullptr;
  bool title_page_ = false;
  double used_ = 0;
  double content_bottom_ = 0;
  bool page_has_content_ = false;
  bool table_page_start_ = false;  // the next table row is the first on its page after repeated headers
  bool first_page_of_run_ = true;
  std::uint64_t page_index_ = 1;
  std::uint64_t displayed_page_ = 1;
  oxml::ST_NumberFormat page_number_format_;
  std::vector<text::PageItem> page_items_;
  std::vector<NoteRef> pending_;
  std::vector<CarriedNote> carried_;
  PageFloats floats_;
  bool piece_ends_page_ = false;  // placing a paragraph's piece that a page break ends
  std::size_t placing_item_ = 0;  // the flow item of the paragraph being placed
  bool placing_rest_ = false;                 // a paragraph's later pieces: no checkpoints
  std::optional<std::size_t> open_outline_;   // the outline entry of a heading not drawn yet
  PaginationResult result_;
};

void Paginator::draw_border_line(const oxml::CT_BorderEdge& edge, text::Point a, text::Point b) {
  layout::draw_border_line(edge, a, b, page_items_);
}

void Paginator::draw_shading_and_borders(const LaidOutParagraph& p, double x0, double x1, double y0, double y1,
                                         bool top, bool bottom) {
  if (p.has_shading) page_items_.push_back(text::FilledRect{{x0, y0, x1 - x0, y1 - y0}, p.shading});
  auto spacing = [](const oxml::CT_BorderEdge& edge) { return edge.space ? static_cast<double>(*edge.space) : 0.0; };
  if (top && p.borders.top) {
    double s = spacing(*p.borders.top);
    draw_border_line(*p.borders.top, {x0, y0 - s}, {x1, y0 - s});
  }
  if (bottom && p.borders.bottom) {
    double s = spacing(*p.borders.bottom);
    draw_border_line(*p.borders.bottom, {x0, y1 + s}, {x1, y1 + s});
  }
  if (p.borders.left) {
    double s = spacing(*p.borders.left);
    draw_border_line(*p.borders.left, {x0 - s, y0}, {x0 - s, y1});
  }
  if (p.borders.right) {
    double s = spacing(*p.borders.right);
    draw_border_line(*p.borders.right, {x1 + s, y0}, {x1 + s, y1});
  }
}

}  // namespace

FootnoteKey FootnoteCache::key(std::uint32_t note_id, bool endnote, double width) {
  FootnoteKey key{note_id, static_cast<std::uint8_t>(endnote ? 1 : 0), 0};
  std::memcpy(&key.width_bits, &width, sizeof width);
  return key;
}

const LaidOutNote* FootnoteCache::find(std::uint32_t note_id, bool endnote, double width) const {
  if (notes.empty()) return nullptr;
  auto it = notes.find(key(note_id, endnote, width));
  return it == notes.end() ? nullptr : &it->second;
}

PaginationResult paginate_flow(const std::vector<FlowItem>& items, const FootnoteCache& notes,
                               const ImageTable& images, const PaginationOptions& options) {
  return Paginator(items, notes, images, options).run();
}

}  // namespace tavro::layout
