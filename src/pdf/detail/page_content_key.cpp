// Tested by tests/cpp/pdf/page_content_cache_test.cpp.
//
// The page is written as a tagged, length-prefixed dump (every list with its count,
// every text with its length, every group before its children with their count), so
// that two pages give the same bytes only when they are the same page; the registry
// answers follow the item they belong to. The dump is hashed as it is written, never
// kept: small fields gather in the hasher's block, long runs are read where they lie.
#include "pdf/detail/page_content_key.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <variant>
#include <vector>

#include "pdf/detail/font_registry.h"
#include "pdf/detail/graphics_resources.h"

namespace tavro::pdf::detail {
namespace {

// Every field of these records enters the key; one added to them must be added below
// as well, and the sizes say when that is due (on the platform they were taken on).
#if defined(__x86_64__) && defined(__GLIBCXX__)
static_assert(sizeof(text::PlainText) == 256);
static_assert(sizeof(text::RichText) == 400);
static_assert(sizeof(text::Line) == 96);
static_assert(sizeof(text::FilledRect) == 64);
static_assert(sizeof(text::Link) == 64);
static_assert(sizeof(text::Group) == 32);
static_assert(sizeof(text::Color) == 32);
static_assert(sizeof(text::GlyphCluster) == 16);
static_assert(sizeof(text::NoteReference) == 8);
static_assert(sizeof(text::NumberSwitches) == 64);
static_assert(sizeof(text::DynamicNumber) == 80);
#endif

std::uint64_t rotl(std::uint64_t v, int b) { return (v << b) | (v >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  }
};

// Whole words are one load where the platform is little-endian: the digest is most of
// the cost of a kept page, and a byte loop here halves its speed.
std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n == 8) {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      return v;
    }
  }
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

SipStream::SipStream(const SipKey& key)
    : v0_(key.k0 ^ 0x736f6d6570736575ULL),
      v1_((key.k1 ^ 0x646f72616e646f6dULL) ^ 0xee),
      v2_(key.k0 ^ 0x6c7967656e657261ULL),
      v3_(key.k1 ^ 0x7465646279746573ULL) {}

void SipStream::absorb(const unsigned char* p, std::size_t words) {
  SipState s{v0_, v1_, v2_, v3_};
  for (std::size_t i = 0; i < words; ++i) s.absorb(load_le(p + 8 * i, 8));
  v0_ = s.v0;
  v1_ = s.v1;
  v2_ = s.v2;
  v3_ = s.v3;
}

void SipStream::append_long(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  const std::size_t fill = kBlock - used_;
  std::memcpy(block_ + used_, p, fill);
  absorb(block_, kBlock / 8);
  p += fill;
  size -= fill;
  const std::size_t whole = size - size % 8;
  absorb(p, whole / 8);
  used_ = size % 8;
  std::memcpy(block_, p + whole, used_);
}

PageContentDigest SipStream::finish() {
  const std::size_t whole = used_ - used_ % 8;
  absorb(block_, whole / 8);
  SipState s{v0_, v1_, v2_, v3_};
  s.absorb((total_ << 56) | load_le(block_ + whole, used_ % 8));
  s.v2 ^= 0xee;
  for (int i = 0; i < 4; ++i) s.round();
  PageContentDigest d;
  d.low = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  s.v1 ^= 0xdd;
  for (int i = 0; i < 4; ++i) s.round();
  d.high = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  return d;
}

namespace {

// The glyphs each embedded font draws on a page, each once: a page draws a few
// thousand glyphs but only some dozens of distinct ones, so the registry's answer for
// a glyph (its CID and width) enters the key once per page instead of once per use.
// The bit sets are kept from page to page by the thread, and left empty.
class PageGlyphs {
 public:
  void note(text::FontId font, const EmbeddedFont& embedded, const std::vector<std::uint16_t>& glyphs) {
    Set& set = set_of(font, embedded);
    for (const std::uint16_t glyph : glyphs) {
      const std::size_t word = glyph >> 6;
      set.bits[word] |= std::uint64_t{1} << (glyph & 63);
      set.low = std::min(set.low, word);
      set.high = std::max(set.high, word + 1);
    }
  }
  // Calls answer(font, embedded, distinct glyph count) for each font in first-use order,
  // then glyph(id) for each of its glyphs in ascending order, and empties the sets.
  template <class Font, class Glyph>
  void drain(Font&& answer, Glyph&& glyph) {
    for (std::size_t s = 0; s < used_; ++s) {
      Set& set = sets_[s];
      std::size_t distinct = 0;
      for (std::size_t w = set.low; w < set.high; ++w) distinct += static_cast<std::size_t>(std::popcount(set.bits[w]));
      answer(set.font, *set.embedded, distinct);
      for (std::size_t w = set.low; w < set.high; ++w) {
        for (std::uint64_t bits = set.bits[w]; bits != 0; bits &= bits - 1) {
          glyph(static_cast<std::uint16_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        }
        set.bits[w] = 0;
      }
      set.low = kWords;
      set.high = 0;
    }
    used_ = 0;
    // A page of many fonts leaves no more sets behind than a usual one needs.
    if (sets_.size() > kKeptSets) sets_.resize(kKeptSets);
  }
  std::size_t fonts() const { return used_; }
  void clear() {
    drain([](text::FontId, const EmbeddedFont&, std::size_t) {}, [](std::uint16_t) {});
  }

 private:
  static constexpr std::size_t kWords = 65536 / 64;
  static constexpr std::size_t kKeptSets = 16;
  struct Set {
    text::FontId font = 0;
    const EmbeddedFont* embedded = nullptr;
    std::vector<std::uint64_t> bits = std::vector<std::uint64_t>(kWords, 0);
    std::size_t low = kWords, high = 0;  // the words that may hold bits
  };
  Set& set_of(text::FontId font, const EmbeddedFont& embedded) {
    for (std::size_t s = 0; s < used_; ++s) {
      if (sets_[s].font == font) return sets_[s];
    }
    if (used_ == sets_.size()) sets_.emplace_back();
    Set& set = sets_[used_++];
    set.font = font;
    set.embedded = &embedded;
    return set;
  }
  std::vector<Set> sets_;
  std::size_t used_ = 0;
};

// Hashes the dump of a page.
class KeyWriter {
 public:
  KeyWriter(SipStream& out, const DocumentRegistries& registries, PageGlyphs& glyphs, PageKeyQuestions* questions)
      : out_(out), r_(registries), glyphs_(glyphs), questions_(questions) {}

  // False for a page that gets no key.
  bool page(const PdfPage& page) {
    real(page.height);
    byte(r_.structure != nullptr ? 1 : 0);
    bool ok = true;
    std::vector<std::pair<std::span<const text::PageItem>, std::size_t>> stack;
    stack.emplace_back(page.page_items(), 0);
    count(page.page_items().size());
    while (ok && !stack.empty()) {
      auto& [list, next] = stack.back();
      if (next == list.size()) {
        stack.pop_back();
        continue;
      }
      const text::PageItem& item = list[next++];
      byte(static_cast<std::uint8_t>(item.index()));
      if (const auto* g = std::get_if<text::Group>(&item)) {
        if (!group(*g)) return false;
        count(g->children.size());
        stack.emplace_back(g->children, 0);
        continue;
      }
      std::visit([&](const auto& v) { ok = leaf(v); }, item.variant());
    }
    if (!ok) return false;
    // The answers for the glyphs noted on the way.
    count(glyphs_.fonts());
    glyphs_.drain(
        [&](text::FontId font, const EmbeddedFont& embedded, std::size_t distinct) {
          raw(font);
          count(distinct);
          answering_ = &embedded;
          if (questions_ != nullptr) questions_->glyphs.emplace_back(font, std::vector<std::uint16_t>());
        },
        [&](std::uint16_t glyph) {
          const std::uint16_t cid = answering_->cid_map.cid(glyph).value_or(0);
          raw(glyph);
          raw(cid);
          raw(std::bit_cast<std::uint64_t>(answering_->width(cid)));
          if (questions_ != nullptr) questions_->glyphs.back().second.push_back(glyph);
        });
    if (questions_ != nullptr) {
      for (const std::uint32_t id : structures_) {
        if (id != 0) questions_->nodes.push_back(id);
      }
    }
    return true;
  }

 private:
  template <class T>
  void raw(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out_.append(&v, sizeof v);
  }

 public:  // what text::write_dynamic_number and write_note_reference write through
  void byte(std::uint8_t v) { out_.append(&v, 1); }
  void count(std::uint64_t v) { raw(v); }
  void real(double v) { raw(std::bit_cast<std::uint64_t>(v)); }
  void text(std::string_view s) {
    count(s.size());
    out_.append(s.data(), s.size());
  }
  void optional_text(const std::optional<std::string>& s) {
    byte(s ? 1 : 0);
    if (s) text(*s);
  }

 private:
  void reals(const std::vector<double>& values) {
    count(values.size());
    out_.append(values.data(), values.size() * sizeof(double));
  }
  void glyph_ids(const std::vector<std::uint16_t>& ids) {
    count(ids.size());
    out_.append(ids.data(), ids.size() * sizeof(std::uint16_t));
  }
  void point(const text::Point& p) {
    real(p.x);
    real(p.y);
  }
  void rect(const text::Rect& r) {
    real(r.x);
    real(r.y);
    real(r.width);
    real(r.height);
  }
  // The colour, then the graphics state its alpha is drawn with.
  void color(const text::Color& c) {
    real(c.r);
    real(c.g);
    real(c.b);
    real(c.a);
    if (questions_ != nullptr) note_once(questions_->alphas, std::bit_cast<std::uint64_t>(c.a));
    const AlphaState* state = r_.graphics.alpha_state(c.a);
    byte(state != nullptr ? 1 : 0);
    if (state != nullptr) text(state->name);
  }
  void dynamic(const text::DynamicNumber& number) { text::write_dynamic_number(*this, number); }
  void note(const std::optional<text::NoteReference>& note) { text::write_note_reference(*this, note); }
  template <class T>
  static void note_once(std::vector<T>& list, T value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
  }
  // Ids by their first appearance on the page, 0 kept as 0.
  static std::uint32_t first_seen(std::vector<std::uint32_t>& seen, std::uint32_t id) {
    if (id == 0) return 0;
    for (std::size_t i = seen.size(); i-- > 0;) {
      if (seen[i] == id) return static_cast<std::uint32_t>(i + 1);
    }
    seen.push_back(id);
    return static_cast<std::uint32_t>(seen.size());
  }
  // Whether the font is embedded; the CID and width of each of its glyphs follow the
  // items, once per glyph (the item holds the glyph ids).
  void glyph_resources(text::FontId id, const std::vector<std::uint16_t>& glyphs) {
    raw(id);
    if (questions_ != nullptr) note_once(questions_->fonts, id);
    const EmbeddedFont* f = r_.fonts.find(id);
    byte(f != nullptr ? 1 : 0);
    if (f != nullptr && !glyphs.empty()) glyphs_.note(id, *f, glyphs);
  }

  bool group(const text::Group& g) {
    const std::uint32_t id = g.structure_element;
    raw(first_seen(structures_, id));
    if (id != 0 && r_.structure != nullptr) {
      if (id > r_.structure->nodes.size()) return false;
      const StructureNode& node = r_.structure->nodes[id - 1];
      byte(node.kind);
      byte(node.heading_level);
    }
    return true;
  }

  bool leaf(const text::PlainText& t) {
    dynamic(t.dynamic_number);
    glyph_ids(t.glyph_ids);
    reals(t.advances);
    text(t.text);
    note(t.note_reference);
    real(t.x);
    real(t.baseline);
    real(t.size);
    color(t.color);
    raw(first_seen(sources_, t.source));
    raw(t.source_start);
    raw(t.source_end);
    byte(t.bold);
    byte(t.italic);
    glyph_resources(t.font, t.glyph_ids);
    return true;
  }
  bool leaf(const text::RichText& t) {
    dynamic(t.dynamic_number);
    glyph_ids(t.glyph_ids);
    reals(t.x_advances);
    reals(t.y_advances);
    reals(t.x_offsets);
    reals(t.y_offsets);
    count(t.clusters.size());
    for (const text::GlyphCluster& c : t.clusters) {
      raw(c.glyph_start);
      raw(c.glyph_end);
      raw(c.char_start);
      raw(c.char_end);
    }
    text(t.text);
    optional_text(t.language);
    note(t.note_reference);
    real(t.x);
    real(t.baseline);
    real(t.size);
    count(t.source_offset);
    color(t.color);
    raw(first_seen(sources_, t.source));
    raw(t.source_start);
    raw(t.source_end);
    byte(t.bold);
    byte(t.italic);
    byte(t.direction);
    byte(t.script);
    byte(t.bidi_level);
    glyph_resources(t.font, t.glyph_ids);
    return true;
  }
  bool leaf(const text::Line& l) {
    byte(l.dash ? 1 : 0);
    if (l.dash) {
      real(l.dash->first);
      real(l.dash->second);
    }
    point(l.from);
    point(l.to);
    real(l.width);
    color(l.color);
    return true;
  }
  bool leaf(const text::FilledRect& f) {
    rect(f.rect);
    color(f.color);
    return true;
  }
  bool leaf(const text::Link& l) {
    text(l.target);
    rect(l.rect);
    return true;
  }
  bool leaf(const text::Image&) { return false; }
  bool leaf(const text::Shape&) { return false; }
  bool leaf(const text::TransformedGroup&) { return false; }
  bool leaf(const text::Group&) { return false; }  // entered by page(), never a leaf

  SipStream& out_;
  const DocumentRegistries& r_;
  PageGlyphs& glyphs_;
  PageKeyQuestions* questions_;
  const EmbeddedFont* answering_ = nullptr;  // the font drain is answering for
  std::vector<std::uint32_t> sources_;
  std::vector<std::uint32_t> structures_;
};

}  // namespace

PageContentDigest siphash128(const SipKey& key, const void* data, std::size_t size) {
  SipStream stream(key);
  stream.append(data, size);
  return stream.finish();
}

std::optional<PageContentDigest> page_content_key(const PdfPage& page, const DocumentRegistries& registries,
                                                  const SipKey& key, PageKeyQuestions* questions) {
  thread_local PageGlyphs glyphs;
  SipStream stream(key);
  if (questions != nullptr) *questions = {};
  KeyWriter writer(stream, registries, glyphs, questions);
  if (!writer.page(page)) {
    glyphs.clear();
    if (questions != nullptr) *questions = {};
    return std::nullopt;
  }
  return stream.finish();
}

std::uint64_t PageKeyQuestions::heap_size() const {
  std::uint64_t size = fonts.capacity() * sizeof(text::FontId) + alphas.capacity() * 8 + nodes.capacity() * 4 +
                       glyphs.capacity() * sizeof(glyphs[0]);
  for (const auto& [font, ids] : glyphs) size += ids.capacity() * 2;
  return size;
}

// Every answer is written with its kind and size fixed by the question, so that two
// strings are equal only when every answer is.
std::string page_key_answers(const PageKeyQuestions& questions, const DocumentRegistries& registries) {
  std::string out;
  const auto put = [&](const auto& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  const auto put_text = [&](std::string_view text) {
    put(static_cast<std::uint64_t>(text.size()));
    out.append(text);
  };
  put(static_cast<std::uint8_t>(registries.structure != nullptr ? 1 : 0));
  for (const text::FontId id : questions.fonts) put(static_cast<std::uint8_t>(registries.fonts.find(id) ? 1 : 0));
  for (const std::uint64_t bits : questions.alphas) {
    const AlphaState* state = registries.graphics.alpha_state(std::bit_cast<double>(bits));
    put(static_cast<std::uint8_t>(state != nullptr ? 1 : 0));
    if (state != nullptr) put_text(state->name);
  }
  for (const std::uint32_t id : questions.nodes) {
    if (registries.structure == nullptr) {
      put(std::uint8_t{0});
    } else if (id > registries.structure->nodes.size()) {
      put(std::uint8_t{1});
    } else {
      const StructureNode& node = registries.structure->nodes[id - 1];
      put(std::uint8_t{2});
      put(node.kind);
      put(node.heading_level);
    }
  }
  for (const auto& [font, ids] : questions.glyphs) {
    const EmbeddedFont* embedded = registries.fonts.find(font);
    put(static_cast<std::uint8_t>(embedded != nullptr ? 1 : 0));
    if (embedded == nullptr) continue;
    for (const std::uint16_t glyph : ids) {
      const std::uint16_t cid = embedded->cid_map.cid(glyph).value_or(0);
      put(cid);
      put(std::bit_cast<std::uint64_t>(embedded->width(cid)));
    }
  }
  return out;
}

}  // namespace tavro::pdf::detail
