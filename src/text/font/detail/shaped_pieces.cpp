// Tested by tests/cpp/text/font/detail/shaped_pieces_test.cpp.
#include "text/font/detail/shaped_pieces.h"

#include <hb-aat.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "core/fnv1a.h"
#include "text/font/detail/shaping_features.h"

namespace tavro::text::detail {

namespace {

// Shapes left-to-right text in pieces, each a word with the spaces after it, and keeps their
// glyphs for reuse. piece_characters works out from the font's lookups which characters can be
// shaped apart from their neighbours across a space; allowed keeps that answer per font and
// properties. shape checks the whole text against it, then appends the pieces one by one, each
// found through a hash index or shaped and inserted. A text that does not qualify gets false, and
// the caller must shape it another way.
constexpr size_t kPieceSlots = std::bit_ceil(2 * kMaxShapedPieces);
// The slot count is a power of two, so a mask wraps a position. It is at least twice the piece
// limit, so empty slots always remain and a probe comes to an end.
constexpr uint64_t kPieceSlotMask = kPieceSlots - 1;
static_assert(kMaxShapedPieces < (uint64_t{1} << 32), "slots hold a 32-bit position");
constexpr uint16_t kIgnoreBaseGlyphs = 0x0002;  // lookup flag

uint64_t piece_hash_mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ull;
  // Multiplication carries changes only towards higher bits; the shift brings them back down.
  return h ^ (h >> 29);
}

// The direction is one of four small values, so the top bit is free for kerning.
uint64_t piece_properties(const PieceShaping& how) {
  // The script takes the low 32 bits, the direction starts at bit 32 and kerning is bit 63, so no
  // two different settings give the same value.
  return how.script | (uint64_t{how.direction} << 32) | (uint64_t{how.kerning} << 63);
}

// A glyph costs 6 bytes, 2 for its id and 4 for its advance, on top of the text and a flat 96 per
// piece: 6 characters with 6 glyphs count as 6 + 36 + 96 = 138.
uint64_t piece_bytes(const std::string& text, size_t glyphs) { return text.size() + 6 * glyphs + 96; }

struct SetDeleter {
  void operator()(hb_set_t* s) const { hb_set_destroy(s); }
};
using OwnedSet = std::unique_ptr<hb_set_t, SetDeleter>;
OwnedSet new_set() { return OwnedSet(hb_set_create()); }

// Whether a lookup of `table` (GSUB or GPOS) that `lookups` holds skips base glyphs:
// read from the table's lookup list, which the engine does not expose.
bool some_lookup_skips_bases(hb_face_t* face, hb_tag_t table, const hb_set_t* lookups) {
  hb_blob_t* blob = hb_face_reference_table(face, table);
  unsigned size = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &size));
  // Gives -1 for a read past the end, which no 16-bit value can be.
  const auto u16 = [&](size_t at) -> int { return at + 2 <= size ? (data[at] << 8) | data[at + 1] : -1; };
  bool skips = false;
  // Bytes 8 and 9 of the GSUB or GPOS header hold the offset of the lookup list. For a face
  // without the table this gives -1 and the loop does not run.
  const int list = u16(8);
  const int count = list < 0 ? -1 : u16(static_cast<size_t>(list));
  for (hb_codepoint_t l = HB_SET_VALUE_INVALID; count >= 0 && hb_set_next(lookups, &l);) {
    if (l >= static_cast<unsigned>(count)) continue;
    // Lookup offsets follow the 2-byte count and are relative to the list: that of lookup 3 is at
    // list + 8. The flag comes after the lookup's 2-byte type.
    const int offset = u16(static_cast<size_t>(list) + 2 + 2 * l);
    const int flag = offset < 0 ? -1 : u16(static_cast<size_t>(list) + static_cast<size_t>(offset) + 2);
    // A lookup that skips base glyphs can look past a space, so glyphs in different pieces could
    // affect each other.
    if (flag < 0 || (flag & kIgnoreBaseGlyphs) != 0) {
      skips = true;  // unreadable counts as skipping: the face does not qualify
      break;
    }
  }
  hb_blob_destroy(blob);
  return skips;
}

bool has_table(hb_face_t* face, hb_tag_t tag) {
  hb_blob_t* blob = hb_face_reference_table(face, tag);
  const bool present = hb_blob_get_length(blob) > 0;
  hb_blob_destroy(blob);
  return present;
}

}  // namespace

uint64_t shaping_key_hash(uint64_t a, uint64_t b, std::string_view text) {
  uint64_t hash = piece_hash_mix(kFnv1a64OffsetBasis, a);
  hash = piece_hash_mix(hash, b);
  // Mixing in the length separates texts that differ only in trailing zero bytes, which the padded
  // last word would make equal.
  hash = piece_hash_mix(hash, text.size());
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    // memcpy allows any alignment. The words are in the machine's byte order, so hash values are
    // not portable between machines.
    std::memcpy(&word, text.data() + i, 8);
    hash = piece_hash_mix(hash, word);
  }
  if (i < text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, text.size() - i);
    hash = piece_hash_mix(hash, word);
  }
  // Final avalanche, so that the low bits that pick a slot depend on every byte.
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  return hash;
}

// Returns the characters whose words shape the same apart as in the whole text. An empty set means
// the font, script, direction and kerning do not qualify at all.
std::bitset<128> piece_characters(hb_font_t* font, uint32_t script, uint32_t direction, bool kerning) {
  std::bitset<128> none;
  hb_face_t* face = hb_font_get_face(font);
  hb_codepoint_t space = 0;
  // A space glyph is needed to test the lookups against. Apple's layout tables act outside the
  // GSUB and GPOS lookups examined below, so a face using them is turned down.
  if (static_cast<hb_direction_t>(direction) != HB_DIRECTION_LTR || !hb_font_get_nominal_glyph(font, ' ', &space) ||
      hb_aat_layout_has_substitution(face) || hb_aat_layout_has_positioning(face) ||
      hb_aat_layout_has_tracking(face)) {
    return none;
  }
  // The engine kerns from an old-style kern table outside the lookups read below, and
  // such tables kern pairs with a space, so a kerned text of such a face is shaped whole.
  if (kerning && has_table(face, HB_TAG('k', 'e', 'r', 'n'))) return none;
  hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
  props.direction = HB_DIRECTION_LTR;
  props.script = static_cast<hb_script_t>(script);
  // The plan has the script, direction and kerning feature that piece shapes with, so the lookups
  // collected are the ones that will apply.
  hb_shape_plan_t* plan = hb_shape_plan_create_cached(face, &props, kerning_feature(kerning), 1, nullptr);
  const OwnedSet substitutions = new_set(), positionings = new_set();
  hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, substitutions.get());
  hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GPOS, positionings.get());
  hb_shape_plan_destroy(plan);
  if (some_lookup_skips_bases(face, HB_OT_TAG_GSUB, substitutions.get()) ||
      some_lookup_skips_bases(face, HB_OT_TAG_GPOS, positionings.get())) {
    return none;
  }
  // Input glyphs of the lookups that look at a space around them.
  const OwnedSet guarded = new_set();
  for (const auto& [table, lookups] : {std::pair{HB_OT_TAG_GSUB, substitutions.get()},
                                       std::pair{HB_OT_TAG_GPOS, positionings.get()}}) {
    for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(lookups, &l);) {
      const OwnedSet before = new_set(), input = new_set(), after = new_set(), output = new_set();
      hb_ot_layout_lookup_collect_glyphs(face, table, l, before.get(), input.get(), after.get(), output.get());
      // A lookup that takes in or produces a space could join a piece to the next, so the whole
      // face is turned down.
      if (hb_set_has(input.get(), space) || hb_set_has(output.get(), space)) return none;
      // Here a space is only context, so just the glyphs this lookup acts on are affected; they
      // are collected as guarded.
      if (hb_set_has(before.get(), space) || hb_set_has(after.get(), space)) hb_set_union(guarded.get(), input.get());
    }
  }
  // The printable characters the face maps, less those whose substitutions can reach a
  // guarded glyph; the closure of the rest together is checked again, since glyphs of
  // several characters may combine.
  std::bitset<128> allowed;
  for (unsigned c = 0x21; c < 0x7F; ++c) {
    hb_codepoint_t g = 0;
    if (hb_font_get_nominal_glyph(font, c, &g)) allowed.set(c);
  }
  // Starts from the characters' own glyphs and the space, adds everything the substitutions can
  // make of them, and tests that no guarded glyph is among the result.
  const auto closure_is_clear = [&](const std::bitset<128>& chars) {
    const OwnedSet glyphs = new_set();
    hb_set_add(glyphs.get(), space);
    for (unsigned c = 0x21; c < 0x7F; ++c) {
      hb_codepoint_t g = 0;
      if (chars.test(c) && hb_font_get_nominal_glyph(font, c, &g)) hb_set_add(glyphs.get(), g);
    }
    hb_ot_layout_lookups_substitute_closure(face, substitutions.get(), glyphs.get());
    hb_set_intersect(glyphs.get(), guarded.get());
    return hb_set_is_empty(glyphs.get());
  };
  if (hb_set_is_empty(guarded.get()) || closure_is_clear(allowed)) return allowed;
  for (unsigned c = 0x21; c < 0x7F; ++c) {
    std::bitset<128> one;
    one.set(c);
    if (allowed.test(c) && !closure_is_clear(one)) allowed.reset(c);
  }
  // If f and i are each clear but their ligature is guarded, both survive the loop, yet together
  // they fail here and the result is empty.
  return closure_is_clear(allowed) ? allowed : none;
}

void ShapedPieces::clear() {
  faces_.clear();
  pieces_.clear();
  index_.clear();
  bytes_ = 0;
}

void ShapedPieces::retain_fonts(const std::function<bool(FontId)>& keep) {
  // The index stores positions, which shift when pieces are dropped, so everything is moved out
  // and the kept pieces are inserted anew. Their stored hashes are reused.
  std::vector<Face> faces = std::move(faces_);
  std::vector<Piece> old = std::move(pieces_);
  clear();
  for (const Face& f : faces) {
    if (keep(f.id)) faces_.push_back(f);
  }
  for (Piece& p : old) {
    if (keep(p.id)) insert(std::move(p));
  }
}

// Does not look for an equal piece, so the caller must have searched first. Any reference to a
// stored piece may dangle afterwards.
void ShapedPieces::insert(Piece piece) {
  const uint64_t bytes = piece_bytes(piece.text, piece.glyphs.size());
  // A full store is emptied at once instead of evicting single pieces. The character sets in
  // faces_ stay, as they are costly to work out and do not depend on the pieces.
  if (pieces_.size() >= kMaxShapedPieces || bytes_ + bytes > kMaxShapedPieceBytes) {
    pieces_.clear();
    index_.clear();
    bytes_ = 0;
  }
  if (index_.empty()) index_.assign(kPieceSlots, 0);
  uint64_t i = piece.hash & kPieceSlotMask;
  while (index_[i] != 0) i = (i + 1) & kPieceSlotMask;
  // Stores the position plus one, because 0 marks an empty slot: the first piece is entered as 1.
  index_[i] = static_cast<uint32_t>(pieces_.size() + 1);
  bytes_ += bytes;
  pieces_.push_back(std::move(piece));
}

// The reference points into faces_ and is valid until a call adds another face.
const std::bitset<128>& ShapedPieces::allowed(const PieceShaping& how, uint64_t properties) {
  for (const Face& f : faces_) {
    if (f.id == how.id && f.properties == properties) return f.allowed;
  }
  faces_.push_back({how.id, properties, piece_characters(how.font, how.script, how.direction, how.kerning)});
  return faces_.back().allowed;
}

const ShapedPieces::Piece& ShapedPieces::piece(hb_buffer_t* buffer, const PieceShaping& how, uint64_t properties,
                                               std::string_view text) {
  const uint64_t hash = shaping_key_hash(how.id, properties, text);
  // An empty slot proves the piece is not stored: slots are never cleared singly, so no probe
  // chain has gaps.
  for (uint64_t i = hash & kPieceSlotMask; !index_.empty() && index_[i] != 0; i = (i + 1) & kPieceSlotMask) {
    const Piece& p = pieces_[index_[i] - 1];
    // The hash only narrows the search; the full key is compared because different texts can share
    // a hash.
    if (p.hash == hash && p.id == how.id && p.properties == properties && p.text == text) return p;
  }
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_set_script(buffer, static_cast<hb_script_t>(how.script));
  hb_buffer_set_direction(buffer, static_cast<hb_direction_t>(how.direction));
  hb_shape(how.font, buffer, kerning_feature(how.kerning), 1);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  Piece p{hash, how.id, properties, std::string(text), {}, {}};
  p.glyphs.reserve(count);
  p.advances.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    p.glyphs.push_back(static_cast<uint16_t>(info[i].codepoint & 0xFFFF));
    p.advances.push_back(pos[i].x_advance);
  }
  insert(std::move(p));
  // The piece just inserted is the last one, also when the insertion dropped the rest.
  return pieces_.back();
}

bool ShapedPieces::shape(hb_buffer_t* buffer, const PieceShaping& how, std::string_view text,
                         std::vector<uint16_t>& glyphs, std::vector<int32_t>& advances,
                         std::vector<uint32_t>* piece_glyph_ends) {
  if (static_cast<hb_direction_t>(how.direction) != HB_DIRECTION_LTR) return false;
  const uint64_t properties = piece_properties(how);
  // Stays valid through this call, since piece changes pieces_ and index_ but not faces_.
  const std::bitset<128>& chars = allowed(how, properties);
  if (chars.none()) return false;
  // One pass: every character allowed, and no piece (cut as piece_end cuts) too long.
  size_t piece_start = 0;
  // In "ab  cd" the c at 4 follows a space, so the first piece is the 4 bytes "ab  " and the next
  // starts at 4. The scan finishes before anything is appended, so a false result leaves the
  // output vectors untouched.
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ') continue;
    if (c >= 128 || !chars.test(c)) return false;
    if (i > 0 && text[i - 1] == ' ') {
      if (i - piece_start > kMaxPieceTextBytes) return false;
      piece_start = i;
    }
  }
  // The loop measures a piece only when the next one starts, so the last is measured here. An
  // empty text passes and appends nothing.
  if (text.size() - piece_start > kMaxPieceTextBytes) return false;
  // The vectors may already hold glyphs, so piece ends are counted from here: pieces of 4 and 2
  // glyphs report 4 and 6 whatever came before.
  const size_t first_glyph = glyphs.size();
  for (size_t start = 0, end = 0; start < text.size(); start = end) {
    end = piece_end(text, start);
    const Piece& p = piece(buffer, how, properties, text.substr(start, end - start));
    // Copied at once, because shaping the next piece may move or drop the one p refers to.
    glyphs.insert(glyphs.end(), p.glyphs.begin(), p.glyphs.end());
    advances.insert(advances.end(), p.advances.begin(), p.advances.end());
    if (piece_glyph_ends != nullptr) piece_glyph_ends->push_back(static_cast<uint32_t>(glyphs.size() - first_glyph));
  }
  return true;
}

}  // namespace tavro::text::detail
