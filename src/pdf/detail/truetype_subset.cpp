// Tested by tests/cpp/pdf/truetype_subset_test.cpp.
//
// One pass over the glyph list, which grows as composites bring in their components:
// each glyph's bytes are copied, with the component ids of a composite rewritten, and
// the loca, hmtx, hhea, maxp, head and post tables are made for the new numbering.
#include "pdf/detail/truetype_subset.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/detail/sfnt_builder.h"

namespace tavro::pdf::detail {
namespace {

// Composite glyph flags.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;

// Tables copied unchanged when present.
constexpr uint32_t kCopiedTables[] = {tag("cvt "), tag("fpgm"), tag("prep"), tag("gasp"), tag("OS/2")};

struct GlyphSource {
  std::string_view glyf;
  std::string_view loca;
  bool long_offsets;
  uint16_t glyph_count;

  std::string_view bytes(uint16_t glyph) const {
    if (glyph >= glyph_count) return {};
    std::optional<uint32_t> begin, end;
    if (long_offsets) {
      begin = read_u32(loca, size_t{glyph} * 4);
      end = read_u32(loca, size_t{glyph} * 4 + 4);
    } else {
      const auto b = read_u16(loca, size_t{glyph} * 2), e = read_u16(loca, size_t{glyph} * 2 + 2);
      if (b) begin = uint32_t{*b} * 2;
      if (e) end = uint32_t{*e} * 2;
    }
    if (!begin || !end || *begin >= *end || *end > glyf.size()) return {};
    return glyf.substr(*begin, *end - *begin);
  }
};

class Subsetter {
 public:
  Subsetter(const GlyphSource& source, std::span<const uint16_t> glyphs) : source_(source) {
    for (const uint16_t g : glyphs) {
      if (order_.size() == kMaxSubsetGlyphs) break;
      if (index_.emplace(g, static_cast<uint16_t>(order_.size())).second) order_.push_back(g);
    }
  }

  // The new number of `glyph`, appending it when the list does not hold it yet; glyph 0
  // when the list is full.
  uint16_t number_of(uint16_t glyph) {
    const auto it = index_.find(glyph);
    if (it != index_.end()) return it->second;
    if (order_.size() == kMaxSubsetGlyphs) return 0;
    const auto number = static_cast<uint16_t>(order_.size());
    index_.emplace(glyph, number);
    order_.push_back(glyph);
    return number;
  }

  // Appends the glyph's bytes to `glyf`, with composite components renumbered; a
  // composite whose records run past its bytes is cut after its last whole record.
  void copy_glyph(uint16_t glyph, std::string& glyf) {
    const std::string_view bytes = source_.bytes(glyph);
    if (bytes.size() < 10) return;
    const auto contours = read_i16(bytes, 0);
    if (!contours || *contours >= 0) {
      glyf.append(bytes);
      return;
    }
    std::string copy(bytes);
    size_t pos = 10;
    while (true) {
      const auto flags = read_u16(copy, pos);
      const auto component = read_u16(copy, pos + 2);
      if (!flags || !component) break;
      size_t length = 4 + ((*flags & kArgsAreWords) ? 4 : 2);
      if (*flags & kHaveScale) {
        length += 2;
      } else if (*flags & kHaveXYScale) {
        length += 4;
      } else if (*flags & kHaveTwoByTwo) {
        length += 8;
      }
      if (pos + length > copy.size()) break;
      set_u16(copy, pos + 2, number_of(*component < source_.glyph_count ? *component : 0));
      pos += length;
      if (!(*flags & kMoreComponents)) break;
    }
    glyf.append(copy);
  }

  const std::vector<uint16_t>& order() const { return order_; }

 private:
  const GlyphSource& source_;
  std::vector<uint16_t> order_;
  std::unordered_map<uint16_t, uint16_t> index_;
};

}  // namespace

std::optional<std::string> subset_truetype(const FontTables& face, std::span<const uint16_t> glyphs) {
  std::string head(face.table(tag("head")));
  std::string hhea(face.table(tag("hhea")));
  std::string maxp(face.table(tag("maxp")));
  const std::string_view glyf = face.table(tag("glyf"));
  const std::string_view loca = face.table(tag("loca"));
  const std::string_view hmtx = face.table(tag("hmtx"));
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || loca.empty()) return std::nullopt;
  if (glyf.empty()) return std::nullopt;
  const auto loca_format = read_i16(head, 50);
  const auto glyph_count = read_u16(maxp, 4);
  const auto long_metrics = read_u16(hhea, 34);
  if (!loca_format || !glyph_count || !long_metrics) return std::nullopt;
  const GlyphSource source{glyf, loca, *loca_format != 0, *glyph_count};

  Subsetter subsetter(source, glyphs);
  std::string new_glyf;
  std::string new_loca;
  std::string new_hmtx;
  for (size_t k = 0; k < subsetter.order().size(); ++k) {
    const uint16_t glyph = subsetter.order()[k];  // the list may grow while it is walked
    put_u32(new_loca, static_cast<uint32_t>(new_glyf.size()));
    subsetter.copy_glyph(glyph, new_glyf);
    new_glyf.resize((new_glyf.size() + 3) & ~size_t{3}, '\0');
    uint16_t advance = 0;
    int16_t lsb = 0;
    if (glyph < *glyph_count && *long_metrics > 0) {
      const size_t metric = std::min<size_t>(glyph, *long_metrics - 1);
      advance = read_u16(hmtx, metric * 4).value_or(0);
      lsb = glyph < *long_metrics
                ? read_i16(hmtx, size_t{glyph} * 4 + 2).value_or(0)
                : read_i16(hmtx, size_t{*long_metrics} * 4 + (size_t{glyph} - *long_metrics) * 2).value_or(0);
    }
    put_u16(new_hmtx, advance);
    put_u16(new_hmtx, static_cast<uint16_t>(lsb));
  }
  put_u32(new_loca, static_cast<uint32_t>(new_glyf.size()));
  const auto count = static_cast<uint16_t>(subsetter.order().size());

  set_u32(head, 8, 0);   // checksum adjustment, set when the file is built
  set_u16(head, 50, 1);  // long glyph offsets
  set_u16(hhea, 34, count);
  set_u16(maxp, 4, count);

  std::string post;
  put_u32(post, 0x00030000);  // no glyph names
  const std::string_view old_post = face.table(tag("post"));
  if (old_post.size() >= 32) {
    post.append(old_post.substr(4, 28));
  } else {
    post.append(28, '\0');
  }

  std::vector<std::pair<uint32_t, std::string>> tables;
  tables.emplace_back(tag("head"), std::move(head));
  tables.emplace_back(tag("hhea"), std::move(hhea));
  tables.emplace_back(tag("maxp"), std::move(maxp));
  tables.emplace_back(tag("hmtx"), std::move(new_hmtx));
  tables.emplace_back(tag("loca"), std::move(new_loca));
  tables.emplace_back(tag("glyf"), std::move(new_glyf));
  tables.emplace_back(tag("post"), std::move(post));
  for (const uint32_t t : kCopiedTables) {
    if (face.has(t)) tables.emplace_back(t, std::string(face.table(t)));
  }
  return build_sfnt(0x00010000, std::move(tables));
}

}  // namespace tavro::pdf::detail
