// Tested by tests/cpp/layout/input/embedded_fonts_test.cpp.
//
// Two key orders are in use for the same GUID text: the standard's (the 16 bytes of the
// written digits, last first) and the one of a GUID as stored in memory (its first three
// fields little-endian), read backwards. The header and table directory of each result
// tell which one the writer used.
#include "layout/input/embedded_fonts.h"

#include <array>
#include <cstdint>
#include <utility>

#include "core/ascii.h"
#include "core/unicode.h"
#include "opc/package.h"
#include "opc/relationship_set.h"

namespace tavro::layout {

namespace {

constexpr std::string_view kFontRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";
constexpr std::size_t kObfuscatedBytes = 32;  // the XORed head of an obfuscated font
// 32 digits, 4 hyphens and 2 braces.
constexpr std::size_t kKeyLength = 38;        // a braced GUID
constexpr std::uint16_t kMaxPlausibleTables = 512;
// The key bytes, by index, that the GUID-in-memory order XORs into bytes 0 to 15.
constexpr std::array<std::uint8_t, 16> kStoredGuidOrder = {15, 14, 13, 12, 11, 10, 9, 8, 6, 7, 4, 5, 0, 1, 2, 3};

using Key = std::array<std::uint8_t, 16>;

// Lower-case digits give -1, so parse_key refuses them and key_from_stem raises the case first.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Key> parse_key(std::string_view key) {
  if (key.size() != kKeyLength || key.front() != '{' || key.back() != '}') return std::nullopt;
  std::string digits;
  for (std::size_t i = 1; i + 1 < key.size(); ++i) {
    const bool hyphen_place = i == 9 || i == 14 || i == 19 || i == 24;
    // Refuses a missing hyphen as well as a stray one, so exactly 36 - 4 = 32 digits are left for
    // the 16 key bytes below.
    if (hyphen_place != (key[i] == '-')) return std::nullopt;
    if (hyphen_place) continue;
    if (hex_value(key[i]) < 0) return std::nullopt;
    digits.push_back(key[i]);
  }
  Key k{};
  for (std::size_t i = 0; i < k.size(); ++i) {
    k[i] = static_cast<std::uint8_t>(hex_value(digits[2 * i]) * 16 + hex_value(digits[2 * i + 1]));
  }
  return k;
}

// The caller must make sure that at + 1 lies inside `d`. The unsigned casts keep a byte of 0x80 or
// more from being sign-extended over the other one.
std::uint16_t be16(std::string_view d, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(d[at]) << 8) | static_cast<unsigned char>(d[at + 1]));
}

bool printable_tag(std::string_view d, std::size_t at) {
  for (std::size_t i = at; i < at + 4; ++i) {
    const auto c = static_cast<unsigned char>(d[i]);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool is_collection(std::string_view d) { return d.substr(0, 4) == "ttcf"; }

// The three fields after the table count follow from it, so a wrong key seldom fits them. For 12
// tables the logarithm rounds down to 3, the search range is 16 * 8 = 128 and the range shift 192
// - 128 = 64. Reads 12 bytes, which is_plausible_font_data has ensured for anything but a
// collection.
bool has_consistent_directory(std::string_view d) {
  const std::uint16_t n = be16(d, 4);
  const std::uint16_t e = be16(d, 8);
  if (n == 0) return false;
  std::uint16_t log2 = 0;
  while ((n >> (log2 + 1)) != 0) ++log2;
  if (e != log2) return false;
  const std::uint16_t search_range = static_cast<std::uint16_t>(e >= 12 ? 0 : (16u << e) & 0xFFFFu);
  return be16(d, 6) == search_range && be16(d, 10) == static_cast<std::uint16_t>((16u * n - search_range) & 0xFFFFu);
}

// The same 16 key bytes cover bytes 0 to 15 and again 16 to 31; the rest is copied unchanged.
// `data` must hold at least 32 bytes.
std::string xored(std::string_view data, const Key& key, const std::array<std::uint8_t, 16>& order) {
  std::string out(data);
  for (std::size_t i = 0; i < 16; ++i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ key[order[i]]);
    out[16 + i] = static_cast<char>(static_cast<unsigned char>(out[16 + i]) ^ key[order[i]]);
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The key a font part's file name stem spells, braces and hyphens optional, any case.
std::optional<std::string> key_from_stem(std::string_view stem) {
  while (!stem.empty() && stem.front() == '{') stem.remove_prefix(1);
  while (!stem.empty() && stem.back() == '}') stem.remove_suffix(1);
  std::string digits;
  for (const char c : stem) {
    if (c == '-') continue;
    const char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (hex_value(up) < 0) return std::nullopt;
    digits.push_back(up);
  }
  if (digits.size() != 32) return std::nullopt;
  // Rebuilds the 8-4-4-4-12 form that parse_key demands.
  std::string key = "{";
  key.append(digits, 0, 8).append("-").append(digits, 8, 4).append("-").append(digits, 12, 4).append("-");
  key.append(digits, 16, 4).append("-").append(digits, 20, 12).append("}");
  return key;
}

std::vector<EmbeddedFont> from_font_table(const document::WordDocument& document, const oxml::CT_FontsList& table,
                                          const std::string& part_name) {
  std::vector<EmbeddedFont> out;
  const opc::RelationshipSet* set = opc::part_relationships(document.package, part_name);
  if (set == nullptr) return out;
  for (const oxml::CT_Font& font : table.fonts) {
    for (const oxml::CT_FontRel& face : font.embedded_fonts) {
      const opc::Relationship* rel = nullptr;
      for (const opc::Relationship& r : set->relationships) {
        if (r.id == face.relationship_id && r.rel_type == kFontRelationshipType) {
          rel = &r;
          break;
        }
      }
      if (rel == nullptr) continue;
      const std::optional<std::string_view> bytes =
          opc::part_data(document.package, opc::resolve_relationship_target(part_name, rel->target));
      if (!bytes) continue;
      std::optional<std::string> plain = deobfuscate_embedded_font(*bytes, face.font_key);
      // Each face becomes an entry of its own under the font's name, so several faces of one font
      // share a name.
      if (plain) out.push_back(EmbeddedFont{font.name, SharedBytes(std::move(*plain))});
    }
  }
  return out;
}

std::vector<EmbeddedFont> from_package_scan(const opc::Package& package) {
  std::vector<EmbeddedFont> out;
  for (const auto& [name, bytes] : package.parts) {
    const std::string lower = to_lower_full(name);
    // Also lets through names such as "/word/fontTable.xml", which the extension tests below then
    // drop.
    if (lower.find("/word/font") == std::string::npos) continue;
    const std::size_t slash = name.rfind('/');
    const std::string_view whole(name);
    const std::string_view file = slash == std::string::npos ? whole : whole.substr(slash + 1);
    // The stem, cut at the first dot, serves both as the entry's name and as the source of the
    // key.
    const std::string stem(file.substr(0, file.find('.')));
    if (ends_with(lower, ".odttf")) {
      if (bytes.view().size() < kObfuscatedBytes) continue;
      const std::optional<std::string> key = key_from_stem(stem);
      if (!key) continue;
      std::optional<std::string> plain = deobfuscate_embedded_font(bytes.view(), *key);
      if (plain) out.push_back(EmbeddedFont{stem, SharedBytes(std::move(*plain))});
    } else if (ends_with(lower, ".ttf") || ends_with(lower, ".otf") || ends_with(lower, ".ttc")) {
      out.push_back(EmbeddedFont{stem, bytes});
    }
  }
  return out;
}

}  // namespace

bool is_plausible_font_data(std::string_view d) {
  if (d.size() < 4) return false;
  if (is_collection(d)) return true;
  const std::string_view head = d.substr(0, 4);
  // The explicit length is needed because the literal begins with a zero byte; without it the view
  // would be empty.
  if (head != "true" && head != "OTTO" && head != std::string_view("\0\1\0\0", 4)) return false;
  // Table records start at byte 12 and take 16 bytes each, so the second tag fills bytes 28 to 31,
  // the last ones read below.
  if (d.size() < kObfuscatedBytes) return false;
  const std::uint16_t n = be16(d, 4);
  if (n < 1 || n > kMaxPlausibleTables) return false;
  return printable_tag(d, 12) && (n < 2 || printable_tag(d, 28));
}

std::optional<std::string> deobfuscate_embedded_font(std::string_view data, std::string_view key) {
  if (data.size() < kObfuscatedBytes) return std::nullopt;
  const std::optional<Key> k = parse_key(key);
  if (!k) return std::nullopt;
  constexpr std::array<std::uint8_t, 16> kStandardOrder = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  std::string a = xored(data, *k, kStandardOrder);
  std::string b = xored(data, *k, kStoredGuidOrder);
  const bool a_ok = is_plausible_font_data(a);
  const bool b_ok = is_plausible_font_data(b);
  // The two orders differ only in bytes 8 to 15 and 24 to 31, so both candidates share the header
  // tag, table count and search range, and bytes 8 to 11 of the directory tell them apart. With
  // key bytes 00, 11, 22 up to FF, byte 8 is XORed with 77 in A and with 66 in B.
  if (a_ok && !is_collection(a) && has_consistent_directory(a)) return a;
  if (b_ok && !is_collection(b) && has_consistent_directory(b)) return b;
  // A collection skips the directory test, and its tag is the same in both candidates, so A is
  // returned for it.
  if (a_ok) return a;
  if (b_ok) return b;
  return std::nullopt;
}

// A font table that yields no fonts does not lead to the package scan; the two routes are never
// combined.
std::vector<EmbeddedFont> gather_embedded_fonts(const document::WordDocument& document) {
  if (document.font_table && document.font_table_part_name) {
    return from_font_table(document, *document.font_table, *document.font_table_part_name);
  }
  return from_package_scan(document.package);
}

}  // namespace tavro::layout
