// Tested by tests/cpp/pdf/content_writer_test.cpp.
//
// Each list being walked is a frame on a stack, with the transform accumulated from
// the enclosing transformed groups, the replacement text it inherited (or the groups
// its own pre-scan found), and what closes it: Q after a transformed group, EMC after
// a marked group.
#include "pdf/detail/content_writer.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/str_cat.h"
#include "pdf/detail/font_usage.h"
#include "pdf/detail/marked_content.h"
#include "pdf/detail/page_walk.h"
#include "text/font/glyph_run_rules.h"

namespace tavro::pdf::detail {
namespace {

// Walks a page's tree of items with a stack of its own instead of recursion and writes the
// operators that draw them. write_page_items hands the list to run(), which takes one item at a
// time; item() numbers the leaves and picks the draw overload. A leaf that draws brackets its
// operators in q and Q, while a group writes only its opening and pushes its children, its closer
// following when they are done. The item ordinal and the marked-content number live in the
// context, so they run on across calls that share it. Items with numbers that are not finite are
// skipped, or hidden if they are groups.
bool finite(double v) { return std::isfinite(v); }
bool finite(const text::Point& p) { return finite(p.x) && finite(p.y); }
bool finite(const text::Rect& r) { return finite(r.x) && finite(r.y) && finite(r.width) && finite(r.height); }
bool finite(const text::Transform& t) {
  return finite(t.a) && finite(t.b) && finite(t.c) && finite(t.d) && finite(t.e) && finite(t.f);
}

bool finite(const text::Path& path) {
  for (const text::PathCommand& c : path.commands) {
    if (const auto* m = std::get_if<text::MoveTo>(&c)) {
      if (!finite(m->to)) return false;
    } else if (const auto* l = std::get_if<text::LineTo>(&c)) {
      if (!finite(l->to)) return false;
    } else if (const auto* k = std::get_if<text::CurveTo>(&c)) {
      if (!finite(k->control1) || !finite(k->control2) || !finite(k->to)) return false;
    }
  }
  return true;
}

// The size must not be zero because the glyph adjustments divide by it; a negative size passes.
bool text_is_placeable(double size, double x, double y) { return size != 0 && finite(size) && finite(x) && finite(y); }

// NaN, infinite and negative widths all become 0, so the line is still drawn.
double stroke_width(double w) { return finite(w) && w >= 0 ? w : 0.0; }

// A dash array a reader accepts: at least one length, each finite and non-negative,
// not all zero once written as 32-bit floats.
bool dash_is_valid(std::span<const double> lengths) {
  if (lengths.empty()) return false;
  bool any = false;
  for (const double v : lengths) {
    // The cast catches lengths that are finite only as doubles: 1e39 becomes infinite as a float.
    // Likewise 1e-50 becomes 0 and does not count as a positive length below.
    if (!finite(v) || v < 0 || !std::isfinite(static_cast<float>(v))) return false;
    any = any || static_cast<float>(v) > 0;
  }
  return any;
}

// A frame has either inherited text or groups of its own, since push() looks for groups only when
// nothing was inherited.
struct Frame {
  std::span<const text::PageItem> items;
  size_t next = 0;
  text::Transform accumulated;
  std::optional<std::string> inherited;
  std::vector<ActualTextGroup> groups;
  // Moves only forward, so choose_text must be asked for indices in ascending order, as run()
  // does.
  size_t group_cursor = 0;
  std::string_view closer;   // written when the list ends
};

class PageContentWriter {
 public:
  PageContentWriter(ContentStream& out, PageWriteContext& context, std::span<const text::PageItem> items)
      : out_(out), c_(context), drawable_(items) {}

  void run(std::span<const text::PageItem> items, const text::Transform& accumulated,
           std::optional<std::string_view> inherited) {
    frames_.reserve(16);
    push(items, accumulated, inherited ? std::optional<std::string>(*inherited) : std::nullopt, {});
    while (!frames_.empty()) {
      // A group's draw pushes its children's frame last, after which this reference
      // is not used again: the next turn takes the back anew.
      Frame& frame = frames_.back();
      if (frame.next == frame.items.size()) {
        // Copied out first, because popping destroys the frame that holds it.
        const std::string_view closer = frame.closer;
        frames_.pop_back();
        if (!closer.empty()) out_.op(closer);
        continue;
      }
      // Advanced before the draw, since a group's draw may move the frames and the reference could
      // not be used afterwards.
      const size_t index = frame.next++;
      item(frame, index);
    }
  }

 private:
  void push(std::span<const text::PageItem> items, const text::Transform& accumulated,
            std::optional<std::string> inherited, std::string_view closer) {
    Frame& f = frames_.emplace_back();
    f.items = items;
    f.accumulated = accumulated;
    f.inherited = std::move(inherited);
    // A list of one item is not scanned: its run uses its own text unless the enclosing group
    // passed some down.
    if (!f.inherited && items.size() > 1) f.groups = collect_actual_text_groups(items);
    f.closer = closer;
  }

  // The replacement text of the run or single-run group at `index`: a view of the
  // frame's or the run's own text, to be used before another frame is pushed (which
  // may move the frames).
  std::string_view choose_text(Frame& f, size_t index, const text::RichText& run) {
    if (f.inherited) return *f.inherited;
    while (f.group_cursor < f.groups.size() && f.groups[f.group_cursor].last < index) ++f.group_cursor;
    if (f.group_cursor < f.groups.size() && f.groups[f.group_cursor].first <= index) {
      const ActualTextGroup& g = f.groups[f.group_cursor];
      // The first run of a group carries the whole text and the others an empty one, so that it is
      // read once. For a group spanning items 2 to 4, item 2 returns the text and items 3 and 4
      // return nothing.
      return index == g.first ? std::string_view(g.text) : std::string_view();
    }
    return run.text;
  }

  void item(Frame& frame, size_t index) {
    const text::PageItem& item = frame.items[index];
    // A leaf is counted even when its draw then writes nothing. Images and gradient patterns are
    // looked up by this number, so skipping one would shift all that follow.
    if (takes_ordinal(item) && !is_group(item)) ordinal_ = c_.item_ordinal++;
    current_ = &item;
    std::visit([&](const auto& v) { draw(frame, index, v); }, item.variant());
  }

  void color(const text::Color& c, std::string_view op) {
    out_.real(c.r);
    out_.real(c.g);
    out_.real(c.b);
    out_.op(op);
  }

  void alpha_state(double alpha) {
    // Without a state for this alpha no operator is written and the current one stays in force.
    if (const AlphaState* s = c_.graphics->alpha_state(alpha)) {
      out_.name(s->name);
      out_.op("gs");
    }
  }

  const EmbeddedFont* font(text::FontId id) const { return c_.fonts->find(id); }

  void begin_text(text::FontId id, double size, double x, double y) {
    out_.op("BT");
    // The resource name is F and the decimal id, such as F12 for id 12, and must match the name in
    // the page's font resources.
    char font_name[16] = {'F'};
    const auto [end, ec] = std::to_chars(font_name + 1, font_name + sizeof font_name, id);
    out_.name(std::string_view(font_name, ec == std::errc() ? end : font_name + 1));
    out_.real(size);
    out_.op("Tf");
    // The page's y axis points down, so the text matrix flips it back to keep glyphs upright.
    out_.written_operands("1 0 0 -1");  // as real() writes them
    out_.real(x);
    out_.real(y);
    out_.op("Tm");
  }

  void draw(Frame& frame, size_t, const text::PlainText& t) {
    if (t.text.empty() && t.glyph_ids.empty()) return;
    const EmbeddedFont* f = font(t.font);
    if (f == nullptr || !text_is_placeable(t.size, t.x, t.baseline)) return;
    out_.op("q");
    // Glyphs that do not pair one to one with the characters (a ligature, a
    // right-to-left run) map no characters of their own: the span carries the text.
    const bool spanned = plain_glyph_pairing(t) == PlainPairing::None;
    // The span opens before BT and closes after ET, because its cm operators are not allowed
    // inside a text object.
    if (spanned) open_span(frame.accumulated, t.text);
    color(t.color, "rg");
    alpha_state(t.color.a);
    begin_text(t.font, t.size, t.x, t.baseline);
    out_.begin_array();
    const size_t count = t.glyph_ids.size();
    out_.array_entries(count, 2, [&](size_t k, ArrayOperands& operands) {
      // A glyph missing from the map is drawn as CID 0, the font's .notdef glyph.
      const uint16_t cid = f->cid_map.cid(t.glyph_ids[k]).value_or(0);
      operands.code(cid);
      if (k + 1 < count) {
        const double advance = k < t.advances.size() ? t.advances[k] : 0.0;
        // TJ subtracts its numbers, in thousandths of the size, from the pen position. At size 10
        // with a width of 500 and an advance of 6, this gives 500 - 600 = -100, which moves the
        // pen 1 unit further than the glyph's own 5. The last glyph needs none, as nothing follows
        // it.
        operands.real(f->width(cid) - advance * 1000 / t.size);
      }
    });
    out_.end_array();
    out_.op("TJ");
    out_.op("ET");
    if (spanned) out_.op("EMC");
    out_.op("Q");
  }

  void draw(Frame& frame, size_t index, const text::RichText& t) {
    const EmbeddedFont* f = font(t.font);
    if (f == nullptr || !text_is_placeable(t.size, t.x, t.baseline)) return;
    // A right-to-left run whose glyphs map to its characters is read through them.
    const bool spanned = frame.inherited || !rich_glyphs_carry_text(t);
    // A run that needs no span does not ask for its text; the group cursor catches up at the next
    // run that does.
    const std::string_view actual = spanned ? choose_text(frame, index, t) : std::string_view();
    out_.op("q");
    if (spanned) open_span(frame.accumulated, actual);
    color(t.color, "rg");
    alpha_state(t.color.a);
    begin_text(t.font, t.size, t.x, t.baseline);
    // The loops below index the advances and offsets by glyph without checks, so they depend on
    // this test. An inconsistent run shows no glyphs but still writes its span and an empty text
    // object.
    if (text::glyph_run_is_consistent(t)) {
      bool flat = true;
      // TJ can only shift along the baseline, so one vertical advance or offset sends the whole
      // run to the slower form with a Td per glyph.
      for (size_t k = 0; k < t.glyph_ids.size(); ++k) flat = flat && t.y_advances[k] == 0 && t.y_offsets[k] == 0;
      if (flat) {
        // pen sums the run's advances, while expected is where the reader's pen stands after the
        // last glyph. At size 10, with a width of 500, advances of 6 and no offsets, the second
        // glyph has expected 5 and target 6, hence an adjustment of -100.
        double pen = 0, expected = 0;
        out_.begin_array();
        out_.array_entries(t.glyph_ids.size(), 2, [&](size_t k, ArrayOperands& operands) {
          const double target = pen + t.x_offsets[k];
          const double n = (expected - target) / t.size * 1000;
          if (n != 0) operands.real(n);
          const uint16_t cid = f->cid_map.cid(t.glyph_ids[k]).value_or(0);
          operands.code(cid);
          expected = target + t.size * f->width(cid) / 1000;
          pen += t.x_advances[k];
        });
        out_.end_array();
        out_.op("TJ");
      } else {
        // (px, py) is the pen and (qx, qy) the start of the current text line. Td moves from that
        // line start, not from the end of the last glyph, so the difference is taken between glyph
        // origins.
        double px = 0, py = 0, qx = 0, qy = 0;
        for (size_t k = 0; k < t.glyph_ids.size(); ++k) {
          const double tx = px + t.x_offsets[k], ty = py + t.y_offsets[k];
          if (tx - qx != 0 || ty - qy != 0) {
            out_.real(tx - qx);
            out_.real(ty - qy);
            out_.op("Td");
          }
          out_.begin_array();
          out_.code(f->cid_map.cid(t.glyph_ids[k]).value_or(0));
          out_.end_array();
          out_.op("TJ");
          qx = tx;
          qy = ty;
          px += t.x_advances[k];
          py += t.y_advances[k];
        }
      }
    }
    out_.op("ET");
    if (spanned) out_.op("EMC");
    out_.op("Q");
  }

  // Opens the replacement-text span. Its property list is written under the page's
  // flipped default matrix, so the accumulated matrix is undone around it.
  void open_span(const text::Transform& m, std::string_view actual) {
    const double h = c_.page_height;
    // The second matrix written is (a, b, -c, -d, x, y), and inverse is its exact inverse, so the
    // pair leaves the current matrix as it was. With m = (2, 0, 0, -2, 0, 800) and a page height
    // of 800, y is -800, the first is (0.5, 0, 0, 0.5, 0, 400) and the second (2, 0, 0, 2, 0,
    // -800).
    const double x = m.c * h + m.e, y = m.d * h + m.f;
    const double det = m.a * m.d - m.b * m.c;
    const double inverse[] = {m.d / det, m.b / det, -m.c / det, -m.a / det, (m.c * y - m.d * x) / det,
                              (m.a * y - m.b * x) / det};
    // The divisions above may have given infinities or NaN, which are caught here before anything
    // is written. Both cm operators depend on this one flag, because writing just one would
    // misplace the run.
    bool invertible = det != 0 && finite(det);
    for (const double v : inverse) invertible = invertible && finite(v);
    if (invertible) {
      for (const double v : inverse) out_.real(v);
      out_.op("cm");
    }
    out_.name("Span");
    out_.begin_property_list("ActualText");
    out_.text_string(actual);
    out_.end_property_list();
    out_.op("BDC");
    if (invertible) {
      for (const double v : {m.a, m.b, -m.c, -m.d, x, y}) out_.real(v);
      out_.op("cm");
    }
  }

  void draw(Frame&, size_t, const text::Line& l) {
    if (!finite(l.from) || !finite(l.to)) return;
    out_.op("q");
    color(l.color, "RG");
    alpha_state(l.color.a);
    out_.real(stroke_width(l.width));
    out_.op("w");
    dash(l.dash);
    out_.real(l.from.x);
    out_.real(l.from.y);
    out_.op("m");
    out_.real(l.to.x);
    out_.real(l.to.y);
    out_.op("l");
    out_.op("S");
    out_.op("Q");
  }

  void draw(Frame&, size_t, const text::FilledRect& r) {
    if (!finite(r.rect)) return;
    out_.op("q");
    color(r.color, "rg");
    alpha_state(r.color.a);
    out_.real(r.rect.x);
    out_.real(r.rect.y);
    out_.real(r.rect.width);
    out_.real(r.rect.height);
    out_.op("re");
    out_.op("f");
    out_.op("Q");
  }

  void draw(Frame&, size_t, const text::Image& image) {
    if (image.data.empty() || c_.images == nullptr || !finite(image.rect)) return;
    // An image not registered under this page and ordinal is left out before q is written, so no
    // unknown resource is named.
    if (c_.images->find(c_.page_index, ordinal_) == nullptr) return;
    const text::Rect& r = image.rect;
    out_.op("q");
    out_.real(r.width);
    out_.real(0);
    out_.real(0);
    // An image fills the unit square with its top at y = 1, while page y grows downwards, hence
    // the negative height and the origin at the bottom edge. A 100 by 50 picture at (10, 20) gets
    // 100 0 0 -50 10 70, which puts its top at 70 - 50 = 20.
    out_.real(-r.height);
    out_.real(r.x);
    out_.real(r.y + r.height);
    out_.op("cm");
    out_.name(str_cat({"Im", std::to_string(c_.page_index), "_", std::to_string(ordinal_)}));
    out_.op("Do");
    out_.op("Q");
  }

  // Links put nothing in the content stream, but the visit needs an overload for them.
  void draw(Frame&, size_t, const text::Link&) {}

  // What a paint resolves to: a colour, a pattern, or nothing.
  struct Resolved {
    // Points into the item's own paint, so it is valid only while the item is.
    const text::Color* color = nullptr;
    const GradientPattern* pattern = nullptr;
    bool present() const { return color != nullptr || pattern != nullptr; }
  };

  Resolved resolve(const text::Paint& paint, bool stroke) const {
    Resolved r;
    if (const auto* solid = std::get_if<text::SolidPaint>(&paint)) {
      r.color = &solid->color;
    } else if (std::holds_alternative<text::LinearPaint>(paint) || std::holds_alternative<text::RadialPaint>(paint)) {
      // Fill and stroke are looked up apart because one shape may have a gradient in each. A null
      // result makes the paint count as absent.
      r.pattern = c_.graphics->pattern(c_.page_index, ordinal_, stroke);
    }
    return r;
  }

  // The colour and alpha, or the pattern, of a fill or a stroke.
  void paint_setup(const Resolved& r, bool stroking) {
    if (r.color != nullptr) {
      color(*r.color, stroking ? "RG" : "rg");
      alpha_state(r.color->a);
    } else {
      out_.name("Pattern");
      out_.op(stroking ? "CS" : "cs");
      out_.name(r.pattern->name);
      out_.op(stroking ? "SCN" : "scn");
    }
  }

  void fill_setup(const Resolved& r) { paint_setup(r, false); }

  void dash(std::span<const double> lengths) {
    // An invalid array is dropped, which leaves the line solid.
    if (!dash_is_valid(lengths)) return;
    out_.begin_array();
    for (const double v : lengths) out_.real(v);
    out_.end_array();
    out_.integer(0);
    out_.op("d");
  }
  // The optional forms write nothing when empty, and otherwise pass through the same check as the
  // span form.
  void dash(const std::optional<std::pair<double, double>>& pattern) {
    if (!pattern) return;
    const double lengths[2] = {pattern->first, pattern->second};
    dash(lengths);
  }
  void dash(const std::optional<std::vector<double>>& lengths) {
    if (lengths) dash(std::span<const double>(*lengths));
  }

  void stroke_style(const text::Stroke& s) {
    out_.real(stroke_width(s.width));
    out_.op("w");
    // The enumerator values go out as the operands of J and, below, of j, so their numbering is
    // part of the output and must stay that of PDF.
    out_.integer(static_cast<int>(s.cap));
    out_.op("J");
    out_.integer(static_cast<int>(s.join));
    out_.op("j");
    out_.integer(10);
    out_.op("M");
    dash(s.dash);
  }

  void stroke_setup(const text::Stroke& s, const Resolved& r) {
    stroke_style(s);
    paint_setup(r, true);
  }

  // Callers check that the path is finite first. A command that is not a move, line or curve is
  // written as a close.
  void path(const text::Path& p) {
    for (const text::PathCommand& command : p.commands) {
      if (const auto* m = std::get_if<text::MoveTo>(&command)) {
        out_.real(m->to.x);
        out_.real(m->to.y);
        out_.op("m");
      } else if (const auto* l = std::get_if<text::LineTo>(&command)) {
        out_.real(l->to.x);
        out_.real(l->to.y);
        out_.op("l");
      } else if (const auto* k = std::get_if<text::CurveTo>(&command)) {
        for (const text::Point& pt : {k->control1, k->control2, k->to}) {
          out_.real(pt.x);
          out_.real(pt.y);
        }
        out_.op("c");
      } else {
        out_.op("h");
      }
    }
  }

  void draw(Frame&, size_t, const text::Shape& shape) {
    const text::PathElement& e = shape.element;
    const Resolved fill = e.fill ? resolve(*e.fill, false) : Resolved{};
    const Resolved stroke = e.stroke ? resolve(e.stroke->paint, true) : Resolved{};
    // Tested on the resolved paints, so a shape whose only gradient has no pattern writes nothing,
    // not even q and Q.
    if (!fill.present() && !stroke.present()) return;
    if (e.path.commands.empty() || !finite(e.path)) return;
    const bool even_odd = e.path.fill_rule == text::FillRule::EvenOdd;
    out_.op("q");
    if (fill.present() && !stroke.present()) {
      fill_setup(fill);
      path(e.path);
      out_.op(even_odd ? "f*" : "f");
    } else if (!fill.present()) {
      stroke_setup(*e.stroke, stroke);
      path(e.path);
      out_.op("S");
    } else if (fill.color != nullptr && stroke.color != nullptr &&
               normalize_alpha(fill.color->a) == normalize_alpha(stroke.color->a)) {
      color(*fill.color, "rg");
      alpha_state(fill.color->a);
      stroke_style(*e.stroke);
      color(*stroke.color, "RG");
      path(e.path);
      out_.op(even_odd ? "B*" : "B");
    } else {
      // Each half gets a q and Q of its own so that the fill's pattern or alpha does not carry
      // over to the stroke. The path is written twice because painting it uses it up.
      out_.op("q");
      fill_setup(fill);
      path(e.path);
      out_.op(even_odd ? "f*" : "f");
      out_.op("Q");
      out_.op("q");
      stroke_setup(*e.stroke, stroke);
      path(e.path);
      out_.op("S");
      out_.op("Q");
    }
    out_.op("Q");
  }

  // A clip that leaves nothing visible.
  void clip_everything() {
    out_.real(0);
    out_.real(0);
    out_.op("m");
    out_.op("W");
    out_.op("n");
  }

  void draw(Frame& frame, size_t, const text::TransformedGroup& g) {
    // Stays open until run() writes the closer Q after the last child.
    out_.op("q");
    const bool usable = finite(g.transform);
    if (usable) {
      const text::Transform& t = g.transform;
      for (const double v : {t.a, t.b, t.c, t.d, t.e, t.f}) out_.real(v);
      out_.op("cm");
      if (g.clip) {
        // An unusable clip hides the children instead of letting them show unclipped. The clip
        // comes after cm, so it is in the group's own coordinates.
        if (g.clip->commands.empty() || !finite(*g.clip)) {
          clip_everything();
        } else {
          path(*g.clip);
          out_.op(g.clip->fill_rule == text::FillRule::EvenOdd ? "W*" : "W");
          out_.op("n");
        }
      }
    } else {
      // The children are still walked though nothing of them shows, so ordinals and marked-content
      // numbers advance as usual.
      clip_everything();
    }
    alpha_state(g.opacity);
    const text::Transform accumulated = usable ? text::compose(frame.accumulated, g.transform) : frame.accumulated;
    // Copied before the push, which may move the frames and leave this reference dangling.
    std::optional<std::string> inherited = frame.inherited;
    push(g.children, accumulated, std::move(inherited), "Q");
  }

  void draw(Frame& frame, size_t index, const text::Group& g) {
    std::optional<std::string> inherited = frame.inherited;
    if (!inherited && g.children.size() == 1) {
      const auto* run = std::get_if<text::RichText>(&g.children[0]);
      // The text is chosen here because this frame knows the groups among the siblings, while the
      // child's frame will hold a single item and scan for none.
      if (run != nullptr && !rich_glyphs_carry_text(*run)) inherited = std::string(choose_text(frame, index, *run));
    }
    // A copy, because push() takes the transform by reference and adds a frame before reading it;
    // a reference into the old frame could dangle by then.
    const text::Transform accumulated = frame.accumulated;
    std::string_view closer;
    const bool tagged = c_.structure != nullptr;
    // A structure element without a structure tree gets no marks, and neither does a group that is
    // not among the drawable ones. The children are pushed in either case, with no closer.
    if (!(g.structure_element != 0 && !tagged) && drawable_.contains(*current_)) {
      if (g.structure_element == 0) {
        out_.name("Artifact");
        out_.op("BMC");
      } else {
        // Element numbers start at 1, 0 standing for an artifact, so element 1 is nodes[0].
        const StructureNode& node = c_.structure->nodes[g.structure_element - 1];
        out_.name(role_name(node.kind, node.heading_level));
        out_.begin_property_list("MCID");
        // A number is used up only when the mark is really written, which keeps the numbers free
        // of gaps.
        out_.integer(c_.next_mcid++);
        out_.end_property_list();
        out_.op("BDC");
      }
      closer = "EMC";
    }
    push(g.children, accumulated, std::move(inherited), closer);
  }

  ContentStream& out_;
  PageWriteContext& c_;
  const DrawableGroups drawable_;
  std::vector<Frame> frames_;
  // Set by item() before each visit, because draw receives only the variant's value while
  // drawable_ is asked about the whole item.
  const text::PageItem* current_ = nullptr;  // the item being drawn
  uint32_t ordinal_ = 0;                     // of the leaf being drawn
};

}  // namespace

// The frames last for this call only; what must carry on to the next is kept in the context and
// the stream.
void write_page_items(ContentStream& out, std::span<const text::PageItem> items, PageWriteContext& context,
                      const text::Transform& accumulated, std::optional<std::string_view> inherited_text) {
  PageContentWriter(out, context, items).run(items, accumulated, inherited_text);
}

}  // namespace tavro::pdf::detail
