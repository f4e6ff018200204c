// Tested by tests/cpp/oxml/common/property_values_test.cpp.
#include "oxml/common/property_values.h"

#include <cstring>
#include <utility>

#include "core/token_table.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// Turns border, justification, shading and theme colour text into model values, and writes border
// edges back as attributes. The token tables are indexed by enumerator value for output and
// searched by text for input. Both tag readers walk the decoded attributes once with a lambda that
// fills the named fields and passes the rest to an UntypedWordAttributes collector. The collector
// is asked for its result only after the walk, so a decoding or number error returns before extras
// are stored.
constexpr std::array<std::string_view, kBorderStyleCount> kBorderTokens = {
    "none", "single", "thick", "double", "dotted", "dashed", "dotDash", "dotDotDash",
    "triple", "thinThickSmallGap", "thickThinSmallGap", "thinThickMediumGap",
    "thickThinMediumGap", "thinThickLargeGap", "thickThinLargeGap", "wave", "doubleWave",
    "threeDEmboss", "threeDEngrave", "outset", "inset",
};

// Entries stand in ST_Jc order because st_jc_token indexes by enumerator value: Distribute is 4
// and must find "distribute". A new enumerator needs its token at the same position.
constexpr std::array<std::string_view, 7> kJcTokens = {
    "start", "end", "center", "both", "distribute", "left", "right",
};

}  // namespace

// The index is unchecked, so `v` must be a declared enumerator; Wave is 15 and gives "wave".
std::string_view st_border_token(ST_Border v) { return kBorderTokens[static_cast<size_t>(v)]; }

std::optional<ST_Border> st_border_from_token(std::string_view token) {
  // The table holds only "none" for None, so "nil" is matched apart. The mapping is one-way:
  // st_border_token never gives "nil" back.
  if (token == "nil") return ST_Border::None;
  if (std::optional<ST_Border> v = token_enum<ST_Border>(kBorderTokens, token)) return *v;
  return std::nullopt;
}

std::string_view st_jc_token(ST_Jc v) { return kJcTokens[static_cast<size_t>(v)]; }

Result<ST_Jc, xml::OxmlError> parse_st_jc(std::string_view token) {
  if (std::optional<ST_Jc> v = token_enum<ST_Jc>(kJcTokens, token)) return *v;
  // These spellings are folded and lost: "lowKashida" becomes Both, which st_jc_token writes as
  // "both".
  if (token == "justify" || token == "lowKashida" || token == "mediumKashida" || token == "highKashida")
    return ST_Jc::Both;
  return Err(detail::invalid_value("invalid ST_Jc: " + std::string(token)));
}

std::optional<ThemeColorSlot> theme_color_slot_from_name(std::string_view n) {
  using S = ThemeColorSlot;
  // Text names pair with the dark slots and background names with the light ones, so "text1" gives
  // Dk1 and "bg1" gives Lt1.
  if (n == "dk1" || n == "dark1" || n == "text1") return S::Dk1;
  if (n == "dk2" || n == "dark2" || n == "text2") return S::Dk2;
  if (n == "lt1" || n == "light1" || n == "bg1" || n == "background1") return S::Lt1;
  if (n == "lt2" || n == "light2" || n == "bg2" || n == "background2") return S::Lt2;
  if (n == "accent1") return S::Accent1;
  if (n == "accent2") return S::Accent2;
  if (n == "accent3") return S::Accent3;
  if (n == "accent4") return S::Accent4;
  if (n == "accent5") return S::Accent5;
  if (n == "accent6") return S::Accent6;
  if (n == "hlink" || n == "hyperlink") return S::Hlink;
  if (n == "folHlink" || n == "followedHyperlink") return S::FolHlink;
  return std::nullopt;
}

std::optional<std::string> theme_color_slot_value(const ThemeColorTable& table, std::string_view name) {
  const std::optional<ThemeColorSlot> slot = theme_color_slot_from_name(name);
  if (!slot) return std::nullopt;
  // An unfilled slot gives the same empty result as an unknown name. The text is copied, so it
  // outlives the table.
  return table[*slot];
}

Result<CT_BorderEdge, xml::OxmlError> read_border_edge(std::string_view tag, const WordPrefixScope& prefixes,
                                                      const std::vector<NamespaceBinding>& bindings) {
  CT_BorderEdge edge;
  TAVRO_TRY(read_border_edge_into(tag, prefixes, bindings, edge));
  return edge;
}

Result<void, xml::OxmlError> read_border_edge_into(std::string_view tag, const WordPrefixScope& prefixes,
                                                   const std::vector<NamespaceBinding>& bindings, CT_BorderEdge& edge) {
  // Set before the walk and cleared by the first Word val. The other modelled fields are not
  // reset, so a reused edge would keep an old `sz` when the tag has none.
  edge.val_absent = true;
  detail::UntypedWordAttributes untyped;
  TAVRO_TRY(detail::for_each_decoded_attribute_view(tag, prefixes, [&](const detail::DecodedAttribute& a) -> detail::AttributeStep {
    untyped.note(a);
    if (a.is("val")) {
      edge.val_absent = false;
      if (std::optional<ST_Border> v = st_border_from_token(a.value)) {
        // "nil" is None, and keeps its spelling so that the edge goes back as it came.
        edge.val = *v;
        // If two attributes count as val, the later decides: an unknown token followed by "single"
        // must not leave the old token behind, since the writer prefers it.
        edge.val_token.reset();
        if (a.value.size() == 3 && std::memcmp(a.value.data(), "nil", 3) == 0) edge.val_token.emplace(a.value);
      } else {
        edge.val_token.emplace(a.value);  // "invalid ST_Border: {}" is not an error here
      }
    } else if (a.is("sz")) {
      // Only the number survives, so "+4" is written back as "4". Unlike an unknown border style,
      // "-1" or 4294967296 fails the whole read.
      TAVRO_ASSIGN_OR_RETURN(uint32_t sz, parse_u32_value(a.value));
      edge.sz = sz;
    } else if (a.is("space")) {
      TAVRO_ASSIGN_OR_RETURN(uint32_t space, parse_u32_value(a.value));
      edge.space = space;
    } else if (a.is("color")) {
      edge.color.emplace(a.value);
    } else {
      untyped.keep(a);
    }
    return Ok{};
  }));
  // The names listed must match the branches above, or a modelled attribute could also be kept as
  // an extra and written twice.
  TAVRO_ASSIGN_OR_RETURN(edge.extra_attributes,
                         untyped.collected(tag, prefixes, bindings, {"val", "sz", "space", "color"}));
  return Ok{};
}

void write_border_edge_attributes(const CT_BorderEdge& edge, xml::Writer& writer) {
  // A default edge writes "none", as its `val_absent` is false. An edge read without a val and
  // later set to Single is still written, because `val` is tested as well as the flag.
  if (!edge.val_absent || edge.val != ST_Border::None || edge.val_token)
    writer.attribute("w:val", edge.val_token ? std::string_view(*edge.val_token) : st_border_token(edge.val));
  // Presence is tested, not value, so a size of 0 is written as "0".
  if (edge.sz) writer.attribute("w:sz", std::to_string(*edge.sz));
  if (edge.space) writer.attribute("w:space", std::to_string(*edge.space));
  if (edge.color) writer.attribute("w:color", *edge.color);
  // Word extras are rewritten under "w:" whatever prefix they were read with, so x:shadow becomes
  // w:shadow; others keep their full name.
  for (const ExtraAttribute& e : edge.extra_attributes)
    writer.attribute(e.is_word ? "w:" + std::string(xml::local_name(e.name)) : e.name, e.value);
}

Result<CT_Shd, xml::OxmlError> read_shading(std::string_view tag, const WordPrefixScope& prefixes,
                                           const std::vector<NamespaceBinding>& bindings) {
  CT_Shd shd;
  shd.val_absent = true;
  // What the three fields do not hold (w:themeFill, w:themeFillTint, ...) is kept, as
  // collect_all_attributes keeps it less any val, color or fill by local name.
  detail::UntypedWordAttributes untyped;
  TAVRO_TRY(detail::for_each_decoded_attribute_view(tag, prefixes, [&](const detail::DecodedAttribute& a) -> detail::AttributeStep {
    untyped.note(a);
    // By local name whatever the prefix: a fill of any namespace counts as w:fill.
    const std::string_view local = xml::local_name(a.name);
    // The last match wins across prefixes: a val of another namespace after w:val replaces it.
    if (local == "val") {
      shd.val.assign(a.value);
      shd.val_absent = false;
    } else if (local == "color") {
      shd.color.emplace(a.value);
    } else if (local == "fill") {
      shd.fill.emplace(a.value);
    } else {
      untyped.keep(a);
    }
    return Ok{};
  }));
  // Extras gathered during the walk are used directly unless the collector asks for a second
  // reading of the tag.
  if (!untyped.collect_again()) {
    shd.extra_attributes = untyped.take();
    return shd;
  }
  // The local-name rule above means no val, color or fill of any prefix counts as extra.
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_all_attributes(tag, prefixes, bindings));
  // collect_all_attributes treats nothing as modelled, so the three fields' attributes are removed
  // here to avoid holding them twice.
  std::erase_if(extra, [](const ExtraAttribute& e) {
    // Declarations are tested first because the local name of "xmlns:fill" is "fill": erasing it
    // would leave attributes using that prefix unbound.
    if (is_namespace_declaration(e.name)) return false;
    const std::string_view local = xml::local_name(e.name);
    return local == "val" || local == "color" || local == "fill";
  });
  shd.extra_attributes = std::move(extra);
  return shd;
}

}  // namespace tavro::oxml
