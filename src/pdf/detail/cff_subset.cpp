// Tested by tests/cpp/pdf/cff_subset_test.cpp.
//
// The table is read into its pieces (INDEXes, the top and font dictionaries, the
// private dictionaries with their local subroutines, the FDSelect), then written anew
// in the order header, Name, Top DICT, String, Global Subrs, charset, FDSelect,
// CharStrings, FDArray, Private dictionaries. Every offset in a dictionary is written
// as a five-byte integer, so the sizes are known before the offsets are, and the file
// is laid out in one pass and written in a second.
#include "pdf/detail/cff_subset.h"

#include <vector>

#include "pdf/detail/cff_charstring.h"
#include "pdf/detail/font_tables.h"
#include "pdf/detail/sfnt_builder.h"
#include "pdf/detail/truetype_subset.h"

namespace tavro::pdf::detail {
namespace {

constexpr int kStandardStrings = 391;
// Two-byte operators are 1200 + their second byte.
constexpr int kOpCharset = 15, kOpEncoding = 16, kOpCharStrings = 17, kOpPrivate = 18, kOpSubrs = 19;
constexpr int kOpFontMatrix = 1207;
constexpr int kOpCharstringType = 1206, kOpRos = 1230, kOpCidCount = 1234, kOpFdArray = 1236,
              kOpFdSelect = 1237;

// The items are views into the data that was parsed, so that data has to outlive the Index.
struct Index {
  std::vector<std::string_view> items;
  size_t end = 0;  // offset just past the INDEX
};

std::optional<Index> read_index(std::string_view data, size_t offset) {
  const auto count = read_u16(data, offset);
  if (!count) return std::nullopt;
  Index index;
  // An empty INDEX is its two count bytes alone, with no offset size or offsets.
  if (*count == 0) {
    index.end = offset + 2;
    return index;
  }
  if (offset + 3 > data.size()) return std::nullopt;
  const auto off_size = static_cast<unsigned char>(data[offset + 2]);
  if (off_size < 1 || off_size > 4) return std::nullopt;
  const size_t offsets = offset + 3;
  // Offsets count from 1, so `base` is the byte before the data. With 2 items, one-byte offsets
  // and an INDEX at 0, the offsets start at 3, `base` is 5 and the first item begins at 6.
  const size_t base = offsets + (size_t{*count} + 1) * off_size - 1;
  if (base >= data.size() + 1) return std::nullopt;
  const auto at = [&](size_t i) -> std::optional<uint64_t> {
    const size_t p = offsets + i * off_size;
    if (p + off_size > data.size()) return std::nullopt;
    uint64_t v = 0;
    for (size_t k = 0; k < off_size; ++k) v = (v << 8) | static_cast<unsigned char>(data[p + k]);
    return v;
  };
  auto previous = at(0);
  if (!previous || *previous != 1) return std::nullopt;
  for (size_t i = 1; i <= *count; ++i) {
    const auto next = at(i);
    // Offsets may repeat, which gives an empty item, but not fall, as the length below is an
    // unsigned difference.
    if (!next || *next < *previous || base + *next > data.size()) return std::nullopt;
    index.items.push_back(data.substr(base + *previous, *next - *previous));
    previous = next;
  }
  index.end = base + *previous;
  return index;
}

// Keeps the stored bytes beside the decoded operands, so that an entry whose meaning does not
// change can be copied without encoding it again.
struct DictEntry {
  int op = 0;
  std::string_view bytes;          // operands and operator, as stored
  std::vector<double> operands;
};

// Operands come before their operator, so they gather in `operands` until one arrives; `start`
// marks the first byte of the entry being read. Operands with no operator after them are dropped.
// A truncated number or a reserved byte fails the whole dictionary.
std::optional<std::vector<DictEntry>> read_dict(std::string_view dict) {
  std::vector<DictEntry> entries;
  size_t pos = 0, start = 0;
  std::vector<double> operands;
  while (pos < dict.size()) {
    const auto b0 = static_cast<unsigned char>(dict[pos]);
    const auto byte = [&](size_t k) -> std::optional<int> {
      if (pos + k >= dict.size()) return std::nullopt;
      return static_cast<unsigned char>(dict[pos + k]);
    };
    if (b0 <= 21) {
      int op = b0;
      size_t length = 1;
      if (b0 == 12) {
        const auto b1 = byte(1);
        if (!b1) return std::nullopt;
        op = 1200 + *b1;
        length = 2;
      }
      pos += length;
      entries.push_back({op, dict.substr(start, pos - start), std::move(operands)});
      // A moved-from vector has unspecified content, so it is emptied before the next entry.
      operands.clear();
      start = pos;
    } else if (b0 == 28) {
      const auto v = read_i16(dict, pos + 1);
      if (!v) return std::nullopt;
      operands.push_back(*v);
      pos += 3;
    } else if (b0 == 29) {
      const auto v = read_u32(dict, pos + 1);
      if (!v) return std::nullopt;
      operands.push_back(static_cast<int32_t>(*v));
      pos += 5;
    } else if (b0 == 30) {
      // A real: nibbles up to the end nibble 0xf. Only offsets and counts are read
      // here, which are never reals, so its value is not needed.
      ++pos;
      bool done = false;
      while (!done) {
        const auto b = byte(0);
        if (!b) return std::nullopt;
        done = (*b & 0x0F) == 0x0F || (*b >> 4) == 0x0F;
        ++pos;
      }
      // The placeholder keeps later operands at their right positions.
      operands.push_back(0);
    } else if (b0 >= 32 && b0 <= 246) {
      operands.push_back(b0 - 139);
      pos += 1;
    } else if (b0 >= 247 && b0 <= 254) {
      const auto b1 = byte(1);
      if (!b1) return std::nullopt;
      operands.push_back(b0 <= 250 ? (b0 - 247) * 256 + *b1 + 108 : -(b0 - 251) * 256 - *b1 - 108);
      pos += 2;
    } else {
      return std::nullopt;
    }
  }
  return entries;
}

const DictEntry* find(const std::vector<DictEntry>& dict, int op) {
  for (const DictEntry& e : dict) {
    if (e.op == op) return &e;
  }
  return nullptr;
}

// Accepts the null that find() returns for a missing entry, so the two can be chained. The value
// is only held to the length of the table; whether something readable starts there is left to the
// reader of that part.
std::optional<size_t> offset_operand(const DictEntry* e, size_t index, std::string_view cff) {
  if (e == nullptr || e->operands.size() <= index) return std::nullopt;
  const double v = e->operands[index];
  if (v < 0 || v > static_cast<double>(cff.size())) return std::nullopt;
  return static_cast<size_t>(v);
}

void put_int5(std::string& out, int64_t v) {
  out += static_cast<char>(29);
  put_u32(out, static_cast<uint32_t>(static_cast<int32_t>(v)));
}

void put_op(std::string& out, int op) {
  if (op >= 1200) {
    out += static_cast<char>(12);
    out += static_cast<char>(op - 1200);
  } else {
    out += static_cast<char>(op);
  }
}

void put_index(std::string& out, const std::vector<std::string_view>& items) {
  put_u16(out, static_cast<uint16_t>(items.size()));
  if (items.empty()) return;
  out += static_cast<char>(4);
  // There is one offset more than items, the last marking the end: items of 3 and 5 bytes give 1,
  // 4, 9. Offsets take four bytes whatever their value, so the overhead depends only on the number
  // of items.
  uint32_t offset = 1;
  put_u32(out, offset);
  for (const std::string_view item : items) {
    offset += static_cast<uint32_t>(item.size());
    put_u32(out, offset);
  }
  for (const std::string_view item : items) out.append(item);
}

// The charset of a CID-keyed subset of `count` glyphs: glyph k is CID k. Glyph 0 is
// implied, so one glyph needs an empty format 0 charset, more one format 2 range.
void put_identity_charset(std::string& out, size_t count) {
  if (count >= 2) {
    out += '\x02';
    put_u16(out, 1);
    // The range starts at CID 1 and stores how many follow its first: 5 glyphs give 3, that is
    // CIDs 1 to 4.
    put_u16(out, static_cast<uint16_t>(count - 2));
  } else {
    out += '\x00';
  }
}

// A font dictionary's private dictionary: its entries without Subrs, and its local
// subroutines, rewritten to follow it directly.
struct PrivateBlock {
  std::string dict;          // entries except Subrs
  std::string_view subrs;    // the whole local Subrs INDEX, or empty
  // The 6 bytes are the Subrs entry added on writing, a five-byte integer and a one-byte operator.
  // The subroutines themselves are not part of the dictionary's size.
  size_t size() const { return dict.size() + (subrs.empty() ? 0 : 6); }
};

std::optional<PrivateBlock> read_private(std::string_view cff, const DictEntry* private_entry) {
  PrivateBlock block;
  // No private dictionary is a valid case and gives an empty block; nothing is returned only for
  // damaged data.
  if (private_entry == nullptr) return block;
  const auto size = offset_operand(private_entry, 0, cff);
  const auto offset = offset_operand(private_entry, 1, cff);
  if (!size || !offset || *offset + *size > cff.size()) return std::nullopt;
  const auto dict = read_dict(cff.substr(*offset, *size));
  if (!dict) return std::nullopt;
  for (const DictEntry& e : *dict) {
    // The stored Subrs offset would be wrong after the move, so the entry is left out here and
    // written anew by subset_cff.
    if (e.op != kOpSubrs) block.dict.append(e.bytes);
  }
  if (const DictEntry* subrs = find(*dict, kOpSubrs)) {
    const auto relative = offset_operand(subrs, 0, cff);
    if (!relative) return std::nullopt;
    // Subrs counts from the start of the private dictionary, not of the table.
    const auto index = read_index(cff, *offset + *relative);
    if (!index) return std::nullopt;
    block.subrs = cff.substr(*offset + *relative, index->end - (*offset + *relative));
  }
  return block;
}

}  // namespace

std::optional<std::string> subset_cff(std::string_view cff, std::span<const uint16_t> glyphs,
                                      const AccentedGlyphCharstring& accented) {
  if (cff.size() < 4 || cff[0] != 1) return std::nullopt;
  const auto header_size = static_cast<unsigned char>(cff[2]);
  // The Name INDEX starts where the header says it ends, and the next three INDEXes follow back to
  // back, so each can be found only after the one before it is read.
  const auto names = read_index(cff, header_size);
  if (!names || names->items.empty()) return std::nullopt;
  const auto top_dicts = read_index(cff, names->end);
  if (!top_dicts || top_dicts->items.empty()) return std::nullopt;
  const auto strings = read_index(cff, top_dicts->end);
  if (!strings) return std::nullopt;
  const auto global_subrs = read_index(cff, strings->end);
  if (!global_subrs) return std::nullopt;
  // The global subroutines are kept whole. Calls name an entry by number with a bias taken from
  // the table's size, so removing one would redirect calls in the glyphs that stay.
  const std::string_view global_subrs_bytes = cff.substr(strings->end, global_subrs->end - strings->end);
  const auto top = read_dict(top_dicts->items[0]);
  if (!top) return std::nullopt;
  // A missing operator means type 2, the default, and passes.
  if (const DictEntry* type = find(*top, kOpCharstringType); type && !type->operands.empty() && type->operands[0] != 2) {
    return std::nullopt;
  }
  const auto charstrings_offset = offset_operand(find(*top, kOpCharStrings), 0, cff);
  if (!charstrings_offset) return std::nullopt;
  const auto charstrings = read_index(cff, *charstrings_offset);
  if (!charstrings || charstrings->items.empty()) return std::nullopt;
  const size_t glyph_count = charstrings->items.size();
  const bool cid_keyed = find(*top, kOpRos) != nullptr;

  // Font dictionaries, their private blocks, and the font dictionary of each glyph.
  std::vector<std::vector<DictEntry>> font_dicts;
  std::vector<PrivateBlock> privates;
  // Indexed by old glyph number. The zeros stand for name-keyed fonts, which get a single font
  // dictionary, and for glyphs no FDSelect range covers.
  std::vector<uint8_t> fd_of_glyph(glyph_count, 0);
  if (cid_keyed) {
    const auto fd_array_offset = offset_operand(find(*top, kOpFdArray), 0, cff);
    const auto fd_select_offset = offset_operand(find(*top, kOpFdSelect), 0, cff);
    if (!fd_array_offset || !fd_select_offset) return std::nullopt;
    const auto fd_array = read_index(cff, *fd_array_offset);
    // FDSelect stores one byte per glyph, so more than 256 dictionaries could not be addressed.
    if (!fd_array || fd_array->items.empty() || fd_array->items.size() > 256) return std::nullopt;
    for (const std::string_view item : fd_array->items) {
      auto dict = read_dict(item);
      if (!dict) return std::nullopt;
      auto block = read_private(cff, find(*dict, kOpPrivate));
      if (!block) return std::nullopt;
      font_dicts.push_back(std::move(*dict));
      privates.push_back(std::move(*block));
    }
    const size_t s = *fd_select_offset;
    if (s >= cff.size()) return std::nullopt;
    const auto format = static_cast<unsigned char>(cff[s]);
    if (format == 0) {
      if (s + 1 + glyph_count > cff.size()) return std::nullopt;
      for (size_t g = 0; g < glyph_count; ++g) fd_of_glyph[g] = static_cast<uint8_t>(cff[s + 1 + g]);
    } else if (format == 3) {
      const auto ranges = read_u16(cff, s + 1);
      if (!ranges) return std::nullopt;
      for (size_t r = 0; r < *ranges; ++r) {
        const auto first = read_u16(cff, s + 3 + r * 3);
        // A range ends where the next one starts; after the last range a closing glyph number
        // stands in the same place, so the same read serves for both.
        const auto next = read_u16(cff, s + 3 + (r + 1) * 3);
        if (!first || !next || s + 5 + r * 3 >= cff.size()) return std::nullopt;
        const auto fd = static_cast<uint8_t>(cff[s + 5 + r * 3]);
        for (size_t g = *first; g < *next && g < glyph_count; ++g) fd_of_glyph[g] = fd;
      }
    } else {
      return std::nullopt;
    }
    // An entry beyond the FDArray falls back to dictionary 0, so that the later lookups in
    // `privates` and `local_subrs` stay in range.
    for (uint8_t& fd : fd_of_glyph) {
      if (fd >= font_dicts.size()) fd = 0;
    }
  } else {
    auto block = read_private(cff, find(*top, kOpPrivate));
    if (!block) return std::nullopt;
    // The font matrix of a name-keyed font moves into its one font dictionary, where
    // a CID-keyed font keeps it.
    std::vector<DictEntry> fd;
    if (const DictEntry* matrix = find(*top, kOpFontMatrix)) fd.push_back(*matrix);
    font_dicts.push_back(std::move(fd));
    privates.push_back(std::move(*block));
  }

  // The glyphs in their new order.
  std::vector<uint16_t> order;
  {
    std::vector<bool> seen(glyph_count, false);
    for (const uint16_t g : glyphs) {
      if (order.size() == kMaxSubsetGlyphs) break;
      // Repeated glyphs keep their first place only, while each number outside the font takes a
      // place of its own and draws glyph 0. In a font of 100 glyphs, 0, 7, 7, 500 becomes 0, 7, 0.
      // New glyph k is order[k].
      const uint16_t kept = g < glyph_count ? g : 0;
      if (g < glyph_count && seen[g]) continue;
      if (g < glyph_count) seen[g] = true;
      order.push_back(kept);
    }
  }
  if (order.empty()) order.push_back(0);
  std::vector<std::string_view> new_charstrings;
  for (const uint16_t g : order) new_charstrings.push_back(charstrings->items[g]);
  // Accented characters drawn without seac; `replacements` owns their charstrings.
  std::vector<std::string> replacements;
  // `new_charstrings` will hold views into these strings, and growing the vector could move them,
  // short ones with their characters inside the object. With at most one replacement per glyph the
  // reserved room is enough.
  replacements.reserve(order.size());
  if (accented) {
    std::vector<std::optional<Index>> local_subrs(privates.size());
    for (size_t fd = 0; fd < privates.size(); ++fd) {
      // Parsed once per font dictionary; the block begins with the INDEX, hence offset 0.
      if (!privates[fd].subrs.empty()) local_subrs[fd] = read_index(privates[fd].subrs, 0);
    }
    for (size_t k = 0; k < order.size(); ++k) {
      const std::optional<Index>& local = local_subrs[fd_of_glyph[order[k]]];
      const CharstringSubrs subrs{global_subrs->items, local ? std::span<const std::string_view>(local->items)
                                                             : std::span<const std::string_view>()};
      if (!charstring_uses_seac(new_charstrings[k], subrs)) continue;
      if (std::optional<std::string> plain = accented(order[k])) {
        replacements.push_back(std::move(*plain));
        new_charstrings[k] = replacements.back();
      }
    }
  }

  // Strings: a name-keyed font gets "Adobe" and "Identity" for its ROS.
  std::vector<std::string_view> new_strings = strings->items;
  // Custom strings are numbered from 391 on. With 10 in the font, Adobe becomes 401 and Identity
  // 402; adding them at the end leaves the numbers used by copied entries valid.
  const int adobe_sid = kStandardStrings + static_cast<int>(new_strings.size());
  if (!cid_keyed) {
    new_strings.push_back("Adobe");
    new_strings.push_back("Identity");
  }

  // Writes the whole table with the given offsets and reports where each part really landed. An
  // empty `private_at` marks the layout pass, whose offsets are zeros.
  const auto build = [&](size_t charset_at, size_t fd_select_at, size_t charstrings_at, size_t fd_array_at,
                         const std::vector<size_t>& private_at) {
    std::string top_dict;
    if (cid_keyed) {
      // ROS has to be the first entry of a CID-keyed Top DICT, so it is written ahead of the loop
      // that copies the others.
      top_dict.append(find(*top, kOpRos)->bytes);
    } else {
      put_int5(top_dict, adobe_sid);
      put_int5(top_dict, adobe_sid + 1);
      put_int5(top_dict, 0);
      put_op(top_dict, kOpRos);
    }
    for (const DictEntry& e : *top) {
      switch (e.op) {
        // These are left out because they are written separately, or, like Encoding and Private,
        // have no place in the top dictionary of a CID-keyed font.
        case kOpRos: case kOpCharset: case kOpEncoding: case kOpCharStrings: case kOpPrivate:
        case kOpFdArray: case kOpFdSelect: case kOpCidCount:
          break;
        case kOpFontMatrix:
          if (cid_keyed) top_dict.append(e.bytes);
          break;
        default:
          top_dict.append(e.bytes);
      }
    }
    put_int5(top_dict, static_cast<int64_t>(order.size()));
    put_op(top_dict, kOpCidCount);
    put_int5(top_dict, static_cast<int64_t>(charset_at));
    put_op(top_dict, kOpCharset);
    put_int5(top_dict, static_cast<int64_t>(fd_select_at));
    put_op(top_dict, kOpFdSelect);
    put_int5(top_dict, static_cast<int64_t>(fd_array_at));
    put_op(top_dict, kOpFdArray);
    put_int5(top_dict, static_cast<int64_t>(charstrings_at));
    put_op(top_dict, kOpCharStrings);

    std::string out;
    out += '\x01';
    out += '\x00';
    out += '\x04';
    out += '\x04';
    put_index(out, {names->items[0]});
    put_index(out, {top_dict});
    put_index(out, new_strings);
    out.append(global_subrs_bytes);
    std::vector<size_t> at;  // where each part starts: charset, FDSelect, CharStrings, FDArray, privates
    at.push_back(out.size());
    put_identity_charset(out, order.size());
    at.push_back(out.size());
    out += '\x00';
    for (const uint16_t g : order) out += static_cast<char>(fd_of_glyph[g]);
    at.push_back(out.size());
    put_index(out, new_charstrings);
    at.push_back(out.size());
    std::vector<std::string> fd_dicts;
    for (size_t i = 0; i < font_dicts.size(); ++i) {
      std::string d;
      for (const DictEntry& e : font_dicts[i]) {
        if (e.op != kOpPrivate) d.append(e.bytes);
      }
      put_int5(d, static_cast<int64_t>(privates[i].size()));
      put_int5(d, static_cast<int64_t>(private_at.empty() ? 0 : private_at[i]));
      put_op(d, kOpPrivate);
      fd_dicts.push_back(std::move(d));
    }
    put_index(out, std::vector<std::string_view>(fd_dicts.begin(), fd_dicts.end()));
    for (const PrivateBlock& block : privates) {
      at.push_back(out.size());
      out += block.dict;
      if (!block.subrs.empty()) {
        // The subroutines follow directly, so their offset equals the dictionary's own size: 20
        // bytes of entries make 26, and the INDEX begins at 26.
        put_int5(out, static_cast<int64_t>(block.size()));
        put_op(out, kOpSubrs);
        out.append(block.subrs);
      }
    }
    return std::pair(std::move(out), std::move(at));
  };
  // First pass for the layout, second with the offsets it found.
  const auto layout = build(0, 0, 0, 0, {}).second;
  // The first four positions are the fixed parts; the rest are one private dictionary per font
  // dictionary, in order.
  const std::vector<size_t> private_at(layout.begin() + 4, layout.end());
  auto [out, at] = build(layout[0], layout[1], layout[2], layout[3], private_at);
  if (at != layout) return std::nullopt;  // cannot happen: every offset has a fixed width
  // `out` is a structured binding, which a plain return would copy.
  return std::move(out);
}

std::optional<std::string> cff_from_outlines(std::span<const uint16_t> glyphs, uint16_t units_per_em,
                                             const GlyphOutlineSource& outline) {
  if (units_per_em == 0) return std::nullopt;
  std::vector<uint16_t> order;
  {
    // Room for all 16-bit numbers, as no glyph count is known here and none is replaced by 0.
    std::vector<bool> seen(65536, false);
    for (const uint16_t g : glyphs) {
      if (order.size() == kMaxSubsetGlyphs) break;
      if (seen[g]) continue;
      seen[g] = true;
      order.push_back(g);
    }
  }
  if (order.empty()) order.push_back(0);
  // No FontMatrix is written, so the default of 1000 units per em applies and the outlines are
  // scaled to it: with 2048 units, 1024 becomes 500.
  const double scale = 1000.0 / units_per_em;
  std::vector<std::string> charstrings;
  charstrings.reserve(order.size());
  for (const uint16_t g : order) {
    // Without a source the glyphs come out blank, each just an endchar.
    std::vector<OutlineCommand> commands = outline ? outline(g) : std::vector<OutlineCommand>{};
    for (OutlineCommand& c : commands) {
      for (double* v : {&c.x1, &c.y1, &c.x2, &c.y2, &c.x, &c.y}) *v *= scale;
    }
    charstrings.push_back(outline_charstring(commands));
  }
  const std::vector<std::string_view> charstring_views(charstrings.begin(), charstrings.end());
  const std::string private_dict = std::string("\x8b\x14", 2);  // defaultWidthX 0: widths come from the PDF

  const auto build = [&](const std::vector<size_t>& at) {
    const auto offset = [&](size_t k) { return static_cast<int64_t>(at.empty() ? 0 : at[k]); };
    std::string top_dict;
    // The font has no strings besides these two, so they take the first custom numbers, 391 and
    // 392.
    put_int5(top_dict, kStandardStrings);  // "Adobe"
    put_int5(top_dict, kStandardStrings + 1);  // "Identity"
    put_int5(top_dict, 0);
    put_op(top_dict, kOpRos);
    put_int5(top_dict, static_cast<int64_t>(order.size()));
    put_op(top_dict, kOpCidCount);
    put_int5(top_dict, offset(0));
    put_op(top_dict, kOpCharset);
    put_int5(top_dict, offset(1));
    put_op(top_dict, kOpFdSelect);
    // The indexes follow the order of `found`, not the order of the entries here: 3 is the
    // FDArray, 2 the CharStrings.
    put_int5(top_dict, offset(3));
    put_op(top_dict, kOpFdArray);
    put_int5(top_dict, offset(2));
    put_op(top_dict, kOpCharStrings);

    // The explicit length is needed as the literal holds a NUL.
    std::string out("\x01\x00\x04\x04", 4);
    put_index(out, {"Font"});
    put_index(out, {top_dict});
    put_index(out, {"Adobe", "Identity"});
    put_index(out, {});  // no global subroutines
    std::vector<size_t> found;  // charset, FDSelect, CharStrings, FDArray, Private
    found.push_back(out.size());
    put_identity_charset(out, order.size());
    found.push_back(out.size());
    out += '\x00';
    out.append(order.size(), '\x00');
    found.push_back(out.size());
    put_index(out, charstring_views);
    found.push_back(out.size());
    std::string fd;
    put_int5(fd, static_cast<int64_t>(private_dict.size()));
    put_int5(fd, offset(4));
    put_op(fd, kOpPrivate);
    put_index(out, {fd});
    found.push_back(out.size());
    out += private_dict;
    return std::pair(std::move(out), std::move(found));
  };
  const std::vector<size_t> layout = build({}).second;
  auto [out, at] = build(layout);
  if (at != layout) return std::nullopt;  // cannot happen: every offset has a fixed width
  return std::move(out);
}

}  // namespace tavro::pdf::detail
