// Tested by tests/cpp/layout/cache/compact_page_test.cpp.
//
// The packed form is private to this file and lives only in memory: it is written and
// read by the same build, so it carries no version. Reading trusts the bytes, since
// only compact_page wrote them.
#include "layout/cache/compact_page.h"

#include <bit>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>

#include "layout/cache/reuse_queue.h"

namespace tavro::layout {
namespace {

// Stored as the byte in front of each item. A new kind needs both a branch in pack_items and a
// case in unpack_items, which has no default to skip an unknown one. The values may be reordered
// freely, as the bytes never outlive the process.
enum class PackedKind : std::uint8_t { Plain, Rich, Line, Rect, Link, Group };

// Exact in single precision, negative zero and all (infinities and NaNs as they are).
bool is_single(double v) {
  // Narrows, widens again and compares bits: 5.5 comes back unchanged and passes, while 0.1 comes
  // back with other low bits and fails. Comparing bits instead of values keeps -0.0 distinct from
  // 0.0.
  const float f = static_cast<float>(v);
  return std::bit_cast<std::uint64_t>(static_cast<double>(f)) == std::bit_cast<std::uint64_t>(v);
}

// Appends to a buffer owned by the caller, which must outlive the writer. Fields carry no names or
// tags, so PageReader has to call the matching methods in exactly the same order; one field added
// on one side only shifts everything after it.
class PageWriter {
 public:
  explicit PageWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void byte(std::uint8_t b) { out_.push_back(b); }
  // Seven bits per byte, lowest first, with the high bit set on all but the last. 127 takes one
  // byte; 300 is 0x12C, so its low seven bits 0x2C go out as 0xAC, and the remaining 2 follows as
  // 0x02.
  void count(std::uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(v));
  }
  void real(double v) {
    std::uint8_t raw[sizeof(double)];
    std::memcpy(raw, &v, sizeof raw);
    out_.insert(out_.end(), raw, raw + sizeof raw);
  }
  void text(const std::string& s) {
    count(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // The leading flag keeps a missing string apart from an empty one: the first is the byte 0, the
  // second is 1 followed by a length of 0.
  void optional_text(const std::optional<std::string>& s) {
    byte(s ? 1 : 0);
    if (s) text(*s);
  }
  void single(float v) {
    std::uint8_t raw[sizeof(float)];
    std::memcpy(raw, &v, sizeof raw);
    out_.insert(out_.end(), raw, raw + sizeof raw);
  }
  // Most glyph arrays beside the advances are all zero, and advances of a font size in
  // whole or half points are mostly exact in single precision.
  void reals(const std::vector<double>& values) {
    // The length goes out before the mode because even an all-zero array needs it to be rebuilt.
    // An empty array counts as all zero and takes two bytes.
    count(values.size());
    bool zero = true;
    bool single_exact = true;
    for (double v : values) {
      // Tested on the bits, so an array holding -0.0 is not taken for zero and its sign survives.
      zero = zero && std::bit_cast<std::uint64_t>(v) == 0;
      single_exact = single_exact && is_single(v);
    }
    // One mode serves the whole array: 0 has no values after it, 1 has doubles, 2 has singles. Two
    // advances of 5.5 and 6.0 take 2 + 8 bytes, but 5.5 and 0.1 take 2 + 16, since a single
    // inexact value makes all of them doubles.
    byte(zero ? 0 : single_exact ? 2 : 1);
    if (zero) return;
    for (double v : values) {
      if (single_exact) {
        single(static_cast<float>(v));
      } else {
        real(v);
      }
    }
  }
  // A value of a text item: the same as the previous item's in one byte, else as
  // short as it is exact.
  void scalar(double v, double& previous) {
    // With baselines 72.5, 72.5, 72.5 the first item costs five bytes and the next two cost one
    // each. The very first value is compared with the initial 0, so a leading 0 also takes one
    // byte.
    if (std::bit_cast<std::uint64_t>(v) == std::bit_cast<std::uint64_t>(previous)) {
      byte(0);
    } else if (is_single(v)) {
      byte(1);
      single(static_cast<float>(v));
    } else {
      byte(2);
      real(v);
    }
    previous = v;
  }
  // Per-page state of scalar(): x, baseline and size of the text items.
  double previous[3] = {0, 0, 0};
  void glyphs(const std::vector<std::uint16_t>& ids) {
    count(ids.size());
    for (std::uint16_t id : ids) count(id);
  }
  void color(const text::Color& c) {
    // The default colour takes one byte, any other 33. PageReader::color relies on this by
    // returning a default-constructed Color for the flag 0.
    if (c == text::Color{}) {
      byte(0);
      return;
    }
    byte(1);
    real(c.r);
    real(c.g);
    real(c.b);
    real(c.a);
  }
  void rect(const text::Rect& r) {
    real(r.x);
    real(r.y);
    real(r.width);
    real(r.height);
  }
  // Hands this writer to a shared function that calls back into its methods. What that function
  // emits must stay in step with the switch in PageReader::dynamic, and likewise for note() below.
  void dynamic(const text::DynamicNumber& number) { text::write_dynamic_number(*this, number); }
  void note(const std::optional<text::NoteReference>& note) { text::write_note_reference(*this, note); }

 private:
  std::vector<std::uint8_t>& out_;
};

class PageReader {
 public:
  explicit PageReader(const std::vector<std::uint8_t>& in) : in_(in) {}

  bool done() const { return at_ >= in_.size(); }
  std::uint8_t byte() { return in_[at_++]; }
  std::uint64_t count() {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t b = in_[at_++];
      // Undoes PageWriter::count: for 0xAC 0x02 the first byte gives 0x2C, which is 44, the second
      // gives 2 << 7, which is 256, and the sum is 300.
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
  }
  std::uint32_t count32() { return static_cast<std::uint32_t>(count()); }
  double real() {
    double v = 0;
    // Copied bytewise because a value may start at any offset in the buffer, aligned for a double
    // or not.
    std::memcpy(&v, in_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  std::string text() {
    const std::size_t n = count();
    std::string s(reinterpret_cast<const char*>(in_.data() + at_), n);
    at_ += n;
    return s;
  }
  std::optional<std::string> optional_text() {
    if (byte() == 0) return std::nullopt;
    return text();
  }
  float single() {
    float v = 0;
    std::memcpy(&v, in_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  // Read where they lie, the cursor moved once: a page unpacks thousands of advances.
  std::vector<double> reals() {
    const std::size_t n = count();
    // Starts as n zeros, so mode 0 needs no further work and leaves the cursor just behind the
    // mode byte.
    std::vector<double> values(n);
    const std::uint8_t mode = byte();
    const std::uint8_t* from = in_.data() + at_;
    if (mode == 1) {
      // The guard keeps memcpy from being given the null pointer that an empty vector's data() may
      // return.
      if (n != 0) std::memcpy(values.data(), from, n * sizeof(double));
      at_ += n * sizeof(double);
    } else if (mode == 2) {
      for (std::size_t i = 0; i < n; ++i) {
        float v = 0;
        std::memcpy(&v, from + i * sizeof v, sizeof v);
        values[i] = v;
      }
      at_ += n * sizeof(float);
    }
    return values;
  }
  double scalar(double& previous) {
    const std::uint8_t mode = byte();
    // Mode 0 changes nothing and returns the value already held. Because previous is updated as in
    // the writer, both sides agree on it at each item.
    if (mode == 1) previous = single();
    if (mode == 2) previous = real();
    return previous;
  }
  // Must start at the same values as the writer's array, as the first mode 0 of a page refers to
  // them.
  double previous[3] = {0, 0, 0};
  // Through a local cursor, stored back once: a page unpacks thousands of glyph ids,
  // and a member cursor would be reloaded after every id stored.
  std::vector<std::uint16_t> glyphs() {
    // The length is read through at_ first; only then may the local cursor be taken from it.
    std::vector<std::uint16_t> ids(count());
    const std::uint8_t* at = in_.data() + at_;
    for (std::uint16_t& id : ids) {
      std::uint64_t v = 0;
      for (int shift = 0;; shift += 7) {
        const std::uint8_t b = *at++;
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) break;
      }
      id = static_cast<std::uint16_t>(v);
    }
    at_ = static_cast<std::size_t>(at - in_.data());
    return ids;
  }
  text::Color color() {
    text::Color c;
    if (byte() != 0) {
      c.r = real();
      c.g = real();
      c.b = real();
      c.a = real();
    }
    return c;
  }
  text::Rect rect() {
    text::Rect r;
    r.x = real();
    r.y = real();
    r.width = real();
    r.height = real();
    return r;
  }
  text::NumberSwitches switches() {
    text::NumberSwitches s;
    s.picture = optional_text();
    s.formats.resize(count());
    for (std::string& f : s.formats) f = text();
    return s;
  }
  text::DynamicNumber dynamic() {
    // The byte selects the alternative, and 0 means no dynamic number. Each case reads just the
    // payload of its own alternative, which leaves the cursor at the glyph ids that pack_plain and
    // pack_rich write next.
    switch (byte()) {
      case 1:
        return text::CurrentPage{switches()};
      case 2:
        return text::TotalPages{switches()};
      case 3: {
        text::KeyedPage keyed;
        keyed.key = count();
        keyed.switches = switches();
        return keyed;
      }
      case 4:
        return text::PageReferenceTarget{count()};
      default:
        return std::monostate{};
    }
  }
  std::optional<text::NoteReference> note() {
    if (byte() == 0) return std::nullopt;
    text::NoteReference n;
    n.note_id = count32();
    n.endnote = byte();
    return n;
  }

 private:
  const std::vector<std::uint8_t>& in_;
  std::size_t at_ = 0;
};

void pack_plain(PageWriter& w, const text::PlainText& t) {
  w.dynamic(t.dynamic_number);
  w.glyphs(t.glyph_ids);
  w.reals(t.advances);
  w.text(t.text);
  w.note(t.note_reference);
  // Slots 0, 1 and 2 are shared with pack_rich, so a rich item following a plain one on the same
  // baseline still stores it in one byte. Groups do not reset them, which ties each item's bytes
  // to the text items before it: a page can only be read from its start.
  w.scalar(t.x, w.previous[0]);
  w.scalar(t.baseline, w.previous[1]);
  w.scalar(t.size, w.previous[2]);
  w.color(t.color);
  w.count(t.font);
  w.count(t.source);
  w.count(t.source_start);
  w.count(t.source_end);
  w.byte(t.bold);
  w.byte(t.italic);
}

// Into the item in its list, so that nothing is moved into it afterwards.
void unpack_plain(PageReader& r, text::PlainText& t) {
  t.dynamic_number = r.dynamic();
  t.glyph_ids = r.glyphs();
  t.advances = r.reals();
  t.text = r.text();
  t.note_reference = r.note();
  t.x = r.scalar(r.previous[0]);
  t.baseline = r.scalar(r.previous[1]);
  t.size = r.scalar(r.previous[2]);
  t.color = r.color();
  t.font = r.count32();
  t.source = r.count32();
  t.source_start = r.count32();
  t.source_end = r.count32();
  t.bold = r.byte();
  t.italic = r.byte();
}

void pack_rich(PageWriter& w, const text::RichText& t) {
  w.dynamic(t.dynamic_number);
  w.glyphs(t.glyph_ids);
  w.reals(t.x_advances);
  w.reals(t.y_advances);
  w.reals(t.x_offsets);
  w.reals(t.y_offsets);
  // The number of clusters comes first, so that the reader can size the array before filling it.
  w.count(t.clusters.size());
  for (const text::GlyphCluster& c : t.clusters) {
    w.count(c.glyph_start);
    w.count(c.glyph_end);
    w.count(c.char_start);
    w.count(c.char_end);
  }
  w.text(t.text);
  w.optional_text(t.language);
  w.note(t.note_reference);
  w.scalar(t.x, w.previous[0]);
  w.scalar(t.baseline, w.previous[1]);
  w.scalar(t.size, w.previous[2]);
  w.count(t.source_offset);
  w.color(t.color);
  w.count(t.font);
  w.count(t.source);
  w.count(t.source_start);
  w.count(t.source_end);
  w.byte(t.bold);
  w.byte(t.italic);
  w.byte(t.direction);
  w.byte(t.script);
  w.byte(t.bidi_level);
}

text::RichText unpack_rich(PageReader& r) {
  text::RichText t;
  t.dynamic_number = r.dynamic();
  t.glyph_ids = r.glyphs();
  t.x_advances = r.reals();
  t.y_advances = r.reals();
  t.x_offsets = r.reals();
  t.y_offsets = r.reals();
  t.clusters.resize(r.count());
  for (text::GlyphCluster& c : t.clusters) {
    c.glyph_start = r.count32();
    c.glyph_end = r.count32();
    c.char_start = r.count32();
    c.char_end = r.count32();
  }
  t.text = r.text();
  t.language = r.optional_text();
  t.note_reference = r.note();
  t.x = r.scalar(r.previous[0]);
  t.baseline = r.scalar(r.previous[1]);
  t.size = r.scalar(r.previous[2]);
  t.source_offset = r.count();
  t.color = r.color();
  t.font = r.count32();
  t.source = r.count32();
  t.source_start = r.count32();
  t.source_end = r.count32();
  t.bold = r.byte();
  t.italic = r.byte();
  t.direction = r.byte();
  t.script = r.byte();
  t.bidi_level = r.byte();
  return t;
}

// A group's children follow it, `count` of them; nesting is bounded by what layout
// makes (a label inside a paragraph group), but walked without recursion all the same.
bool pack_items(PageWriter& w, const std::vector<text::PageItem>& top) {
  struct Frame {
    const std::vector<text::PageItem>* list;
    std::size_t next;
  };
  std::vector<Frame> stack{{&top, 0}};
  w.count(top.size());
  // Writes depth first: after a group's header come all its children, and only then its next
  // sibling. The stack takes the place of recursion.
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.list->size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before a group is pushed, because the push may move the frames and leave
    // `frame` dangling. `item` stays valid, as it lies in the page's list and not in the stack.
    const text::PageItem& item = (*frame.list)[frame.next++];
    if (const auto* plain = std::get_if<text::PlainText>(&item)) {
      w.byte(static_cast<std::uint8_t>(PackedKind::Plain));
      pack_plain(w, *plain);
    } else if (const auto* rich = std::get_if<text::RichText>(&item)) {
      w.byte(static_cast<std::uint8_t>(PackedKind::Rich));
      pack_rich(w, *rich);
    } else if (const auto* line = std::get_if<text::Line>(&item)) {
      w.byte(static_cast<std::uint8_t>(PackedKind::Line));
      w.byte(line->dash ? 1 : 0);
      if (line->dash) {
        w.real(line->dash->first);
        w.real(line->dash->second);
      }
      w.real(line->from.x);
      w.real(line->from.y);
      w.real(line->to.x);
      w.real(line->to.y);
      w.real(line->width);
      w.color(line->color);
    } else if (const auto* filled = std::get_if<text::FilledRect>(&item)) {
      w.byte(static_cast<std::uint8_t>(PackedKind::Rect));
      w.rect(filled->rect);
      w.color(filled->color);
    } else if (const auto* link = std::get_if<text::Link>(&item)) {
      w.byte(static_cast<std::uint8_t>(PackedKind::Link));
      w.text(link->target);
      w.rect(link->rect);
    } else if (const auto* group = std::get_if<text::Group>(&item)) {
      w.byte(static_cast<std::uint8_t>(PackedKind::Group));
      w.count(group->structure_element);
      w.count(group->children.size());
      stack.push_back({&group->children, 0});
    } else {
      // An item of any other kind makes the whole page unpackable. The bytes written so far are
      // dropped with the CompactPage in compact_page.
      return false;
    }
  }
  return true;
}

void unpack_items(PageReader& r, std::vector<text::PageItem>& top) {
  struct Frame {
    std::vector<text::PageItem>* list;
    std::size_t left;
  };
  const std::size_t n = r.count();
  top.reserve(n);
  std::vector<Frame> stack{{&top, n}};
  while (!stack.empty()) {
    if (stack.back().left == 0) {
      stack.pop_back();
      continue;
    }
    // Counted down before the item is read, since a group pushes a new frame on top. `list` below
    // refers to the vector itself and not to the frame, so it survives that push.
    --stack.back().left;
    std::vector<text::PageItem>& list = *stack.back().list;
    switch (static_cast<PackedKind>(r.byte())) {
      case PackedKind::Plain:
        unpack_plain(r, std::get<text::PlainText>(list.emplace_back(std::in_place_type<text::PlainText>)));
        break;
      case PackedKind::Rich:
        list.emplace_back(unpack_rich(r));
        break;
      case PackedKind::Line: {
        text::Line line;
        if (r.byte() != 0) {
          // Read into a local first: the order in which function arguments are evaluated is
          // unspecified, so two reads inside make_pair could swap the dash's two lengths.
          const double on = r.real();
          line.dash = std::make_pair(on, r.real());
        }
        line.from.x = r.real();
        line.from.y = r.real();
        line.to.x = r.real();
        line.to.y = r.real();
        line.width = r.real();
        line.color = r.color();
        list.emplace_back(std::move(line));
        break;
      }
      case PackedKind::Rect: {
        text::FilledRect filled;
        filled.rect = r.rect();
        filled.color = r.color();
        list.emplace_back(filled);
        break;
      }
      case PackedKind::Link: {
        text::Link link;
        link.target = r.text();
        link.rect = r.rect();
        list.emplace_back(std::move(link));
        break;
      }
      case PackedKind::Group: {
        text::Group group;
        group.structure_element = r.count32();
        const std::size_t children = r.count();
        group.children.reserve(children);
        // Moved into the list while still empty, so that the pointer pushed below refers to the
        // group's final place and not to the local.
        list.emplace_back(std::move(group));
        // The list does not grow while its group's children are read: they go into
        // the group, and the frame below resumes only after them.
        auto& added = std::get<text::Group>(list.back());
        stack.push_back({&added.children, children});
        break;
      }
    }
  }
}

}  // namespace

std::uint64_t CompactPage::heap_size() const {
  // Counts capacity, not size, since that is what the allocations hold. The additions to
  // sizeof(CompactPage) cover the packed bytes and the page number text.
  return saturating_add(sizeof(CompactPage) + items.capacity(), header.displayed_page_text.capacity());
}

std::optional<CompactPage> compact_page(const LayoutPageRecord& page) {
  CompactPage out;
  PageWriter writer(out.items);
  if (!pack_items(writer, page.items)) return std::nullopt;
  // The buffer grew by appending and may hold spare capacity, which heap_size would count for as
  // long as the page is kept.
  out.items.shrink_to_fit();
  // header.items stays empty, which expand_page depends on: it copies the header and appends the
  // unpacked items to it. A field of LayoutPageRecord not copied here comes back with its default
  // value.
  out.header.page_number = page.page_number;
  out.header.displayed_page_number = page.displayed_page_number;
  out.header.page_number_format = page.page_number_format;
  out.header.displayed_page_text = page.displayed_page_text;
  out.header.width = page.width;
  out.header.height = page.height;
  return out;
}

LayoutPageRecord expand_page(const CompactPage& page) {
  LayoutPageRecord out = page.header;
  PageReader reader(page.items);
  unpack_items(reader, out.items);
  return out;
}

LayoutPageRecord DeferredCompactPage::make() const {
  // Expands into a fresh record on each call, so the font ids and groups changed below never touch
  // the packed page, which can be expanded again.
  LayoutPageRecord out = expand_page(*page_);
  // As finishing does: a font missing from the numbering is left as it was.
  (void)remap_item_font_ids(out.items, *fonts_);
  wrap_items_in_groups(out.items);
  return out;
}

}  // namespace tavro::layout
