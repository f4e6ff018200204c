// The small value types that run, paragraph and section properties share: the units
// Twips and HalfPoint, border edges with ST_Border, justification ST_Jc, shading CT_Shd,
// and the theme colour slots. Tested by tests/cpp/oxml/common/property_values_test.cpp.
//
// The reading routines take the raw content of a start tag or empty-element tag that
// the caller already received from the pull reader (name and attributes as written) and
// the element's Word prefix list; they read attributes only and never advance a reader.
//
// Tokens outside an enumeration keep their model value as the enumeration says (an
// unknown border style leaves `val` where it was), and are kept as written beside it
// (`val_token`), so that a document opened and saved keeps its art borders. Attributes
// the model does not name are kept too (`extra_attributes`).
//
//   auto edge = read_border_edge("w:top w:val=\"nil\" w:sz=\"+4\"", {"w"}, {});
//   edge->val == ST_Border::None && edge->sz == 4u
#ifndef TAVRO_OXML_COMMON_PROPERTY_VALUES_H_
#define TAVRO_OXML_COMMON_PROPERTY_VALUES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// A length in twentieths of a point, stored exactly as parsed and written back in decimal.
struct Twips {
  int32_t value = 0;
  friend auto operator<=>(const Twips&, const Twips&) = default;
};

// A font size in half points, stored exactly as parsed.
struct HalfPoint {
  uint32_t value = 0;
  friend auto operator<=>(const HalfPoint&, const HalfPoint&) = default;
};

enum class ST_Border : uint8_t {
  None, Single, Thick, Double, Dotted, Dashed, DotDash, DotDotDash, Triple,
  ThinThickSmallGap, ThickThinSmallGap, ThinThickMediumGap, ThickThinMediumGap,
  ThinThickLargeGap, ThickThinLargeGap, Wave, DoubleWave, ThreeDEmboss, ThreeDEngrave,
  Outset, Inset,
};
inline constexpr size_t kBorderStyleCount = 21;

// The token the writers emit for a border style ("none" for None).
std::string_view st_border_token(ST_Border v);
// The style of a token: the table's tokens and "nil" (None); nothing for any other.
std::optional<ST_Border> st_border_from_token(std::string_view token);

// One edge of a border container (w:top, w:left, w:between, w:insideH, ...).
struct CT_BorderEdge {
  ST_Border val = ST_Border::None;
  std::optional<uint32_t> sz;         // w:sz
  std::optional<uint32_t> space;      // w:space
  std::optional<std::string> color;   // w:color as written, not validated
  std::optional<std::string> val_token;  // the last w:val when outside ST_Border (an art
                                         // border; val unchanged) or "nil" (val None):
                                         // written back in place of `val`; whoever sets
                                         // val clears it
  std::vector<ExtraAttribute> extra_attributes;  // themeColor, shadow, frame, ...
  bool val_absent = false;            // read without a w:val: written without one while
                                      // `val` is still None and no token is set

  friend bool operator==(const CT_BorderEdge&, const CT_BorderEdge&) = default;
};

enum class ST_Jc : uint8_t { Start, End, Center, Both, Distribute, Left, Right };

// The writers' token for a justification, by value index ("both" for Both).
std::string_view st_jc_token(ST_Jc v);

// Exact, case-sensitive parse of a w:jc token; "justify" and the kashida variants give
// Both. Fails with InvalidValue "invalid ST_Jc: {token}".
[[nodiscard]] Result<ST_Jc, xml::OxmlError> parse_st_jc(std::string_view token);

// A w:shd element.
struct CT_Shd {
  static constexpr std::string_view kXmlName = "w:shd";

  std::string val = "clear";          // pattern as written; any text is kept
  std::optional<std::string> color;   // pattern colour as written
  std::optional<std::string> fill;    // fill colour as written
  std::vector<ExtraAttribute> extra_attributes;  // themeFill, themeColor, ... as written
  bool val_absent = false;            // read without a w:val: written without one while
                                      // `val` is still "clear"

  friend bool operator==(const CT_Shd&, const CT_Shd&) = default;
};

// The layout's table of theme colours, in the order dk1, dk2, lt1, lt2, accent1..6,
// hlink, folHlink (the theme part's own scheme orders dk1, lt1, dk2, lt2; whoever fills
// this table maps by name, not by position).
enum class ThemeColorSlot : uint8_t {
  Dk1, Dk2, Lt1, Lt2, Accent1, Accent2, Accent3, Accent4, Accent5, Accent6, Hlink, FolHlink,
};
struct ThemeColorTable {
  std::array<std::optional<std::string>, 12> colors;  // indexed by ThemeColorSlot

  std::optional<std::string>& operator[](ThemeColorSlot s) { return colors[static_cast<size_t>(s)]; }
  const std::optional<std::string>& operator[](ThemeColorSlot s) const {
    return colors[static_cast<size_t>(s)];
  }
};

// The slot that a theme colour name denotes ("bg1" is lt1, "text2" is dk2), or nothing
// ("tx1" included). Exact and case-sensitive.
std::optional<ThemeColorSlot> theme_color_slot_from_name(std::string_view name);

// The colour text of the named slot when the table holds it; else nothing.
std::optional<std::string> theme_color_slot_value(const ThemeColorTable& table, std::string_view name);

// Reads a border edge element's attributes. Only Word-prefixed attributes count; an
// unknown w:val token keeps the earlier `val` and is kept in `val_token`. Attributes the
// model does not name go to `extra_attributes`, with declarations from `bindings` for
// prefixes they use. Fails with XmlAttr (malformed attribute), Xml/Utf8 (a value that does
// not decode, whatever the attribute), ParseInt (w:sz, w:space not unsigned 32-bit).
[[nodiscard]] Result<CT_BorderEdge, xml::OxmlError> read_border_edge(
    std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings);

// The same into `edge`, a fresh edge, read in place: a container fills its own slot
// instead of moving a returned edge into it. On failure `edge` is partly read.
[[nodiscard]] Result<void, xml::OxmlError> read_border_edge_into(std::string_view tag,
                                                                const WordPrefixScope& prefixes,
                                                                const std::vector<NamespaceBinding>& bindings,
                                                                CT_BorderEdge& edge);

// Appends to the start tag that `writer` is building (after begin_tag): "w:val" (the
// kept token when the style was outside ST_Border, so art borders survive), "w:sz",
// "w:space" and "w:color" when present, then the kept extra attributes. The writer
// escapes the values. Serves every border container (paragraph, table, cell borders).
void write_border_edge_attributes(const CT_BorderEdge& edge, xml::Writer& writer);

// Reads a w:shd element's attributes, by local name whatever the prefix (val, color,
// fill); other attributes are kept in `extra_attributes`. Fails with XmlAttr, Xml, Utf8.
[[nodiscard]] Result<CT_Shd, xml::OxmlError> read_shading(std::string_view tag,
                                                        const WordPrefixScope& prefixes,
                                                        const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_PROPERTY_VALUES_H_
