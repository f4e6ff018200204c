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

constexpr std::array<std::string_view, kBorderStyleCount> kBorderTokens = {
    "none", "single", "thick", "double", "dotted", "dashed", "dotDash", "dotDotDash",
    "triple", "thinThickSmallGap", "thickThinSmallGap", "thinThickMediumGap",
    "thickThinMediumGap", "thinThickLargeGap", "thickThinLargeGap", "wave", "doubleWave",
    "threeDEmboss", "threeDEngrave", "outset", "inset",
};

constexpr std::array<std::string_view, 7> kJcTokens = {
    "start", "end", "center", "both", "distribute", "left", "right",
};

}  // namespace

std::string_view st_border_token(ST_Border v) { return kBorderTokens[static_cast<size_t>(v)]; }

std::optional<ST_Border> st_border_from_token(std::string_view token) {
  if (token == "nil") return ST_Border::None;
  if (std::optional<ST_Border> v = token_enum<ST_Border>(kBorderTokens, token)) return *v;
  return std::nullopt;
}

std::string_view st_jc_token(ST_Jc v) { return kJcTokens[static_cast<size_t>(v)]; }

Result<ST_Jc, xml::OxmlError> parse_st_jc(std::string_view token) {
  if (std::optional<ST_Jc> v = token_enum<ST_Jc>(kJcTokens, token)) return *v;
  if (token == "justify" || token == "lowKashida" || token == "mediumKashida" || token == "highKashida")
    return ST_Jc::Both;
  return Err(detail::invalid_value("invalid ST_Jc: " + std::string(token)));
}

std::optional<ThemeColorSlot> theme_color_slot_from_name(std::string_view n) {
  using S = ThemeColorSlot;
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
  return table[*slot];
}

Result<CT_BorderEdge, xml::OxmlError> read_border_edge(std::string_view tag, const WordPrefixScope& prefixes,
                                                      const std::vector<NamespaceBinding>& bindings) {
  CT_BorderEdge edge;
  edge.val_absent = true;
  // The attributes beside the four typed here, kept as collect_extra_attributes keeps
  // them while all are Word attributes (w:themeColor and the like): a copy of each with
  // its decoded value. A name that might declare a namespace, or one outside Word,
  // needs the declarations the full collection adds, so the tag is walked again for it
  // (that walk can fail only where this one already has).
  std::vector<ExtraAttribute> kept;
  bool collect_again = false;
  // Every value is decoded first: one that does not decode fails the read whatever
  // the attribute is. A value that decodes as itself (nearly all: "single", "4",
  // "auto") is looked at where it stands and copied only where the edge keeps it.
  std::string decoded;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    std::string_view value = attr.value;
    if (!attribute_decodes_as_itself(value)) {
      TAVRO_ASSIGN_OR_RETURN(decoded, decode_attribute_value(value));
      value = decoded;
    }
    if (attr.name.size() >= 5 && std::memcmp(attr.name.data(), "xmlns", 5) == 0) collect_again = true;
    // A Word attribute: a Word prefix before the name's first colon; its local name
    // is what follows that colon (is_word_attribute, asked once).
    size_t colon = 0;
    while (colon < attr.name.size() && attr.name[colon] != ':') ++colon;
    const bool word = colon < attr.name.size() && detail::is_word_prefix(attr.name.substr(0, colon), prefixes);
    const std::string_view local = word ? attr.name.substr(colon + 1) : std::string_view();
    // Comparisons of a fixed size, made in place.
    const auto is = [&]<size_t N>(const char (&name)[N]) {
      return local.size() == N - 1 && std::memcmp(local.data(), name, N - 1) == 0;
    };
    if (word && is("val")) {
      edge.val_absent = false;
      if (std::optional<ST_Border> v = st_border_from_token(value)) {
        // "nil" is None, and keeps its spelling so that the edge goes back as it came.
        edge.val = *v;
        edge.val_token.reset();
        if (value.size() == 3 && std::memcmp(value.data(), "nil", 3) == 0) edge.val_token.emplace(value);
      } else {
        edge.val_token.emplace(value);  // "invalid ST_Border: {}" is not an error here
      }
    } else if (word && is("sz")) {
      TAVRO_ASSIGN_OR_RETURN(uint32_t sz, parse_u32_value(value));
      edge.sz = sz;
    } else if (word && is("space")) {
      TAVRO_ASSIGN_OR_RETURN(uint32_t space, parse_u32_value(value));
      edge.space = space;
    } else if (word && is("color")) {
      edge.color.emplace(value);
    } else if (word && !collect_again) {
      kept.push_back(ExtraAttribute{attr.name, value, true});
    } else {
      collect_again = true;
    }
    return Ok{};
  }));
  if (!collect_again) {
    edge.extra_attributes = std::move(kept);
    return edge;
  }
  TAVRO_ASSIGN_OR_RETURN(edge.extra_attributes,
                         collect_extra_attributes(tag, prefixes, bindings, {"val", "sz", "space", "color"}));
  return edge;
}

void write_border_edge_attributes(const CT_BorderEdge& edge, xml::Writer& writer) {
  if (!edge.val_absent || edge.val != ST_Border::None || edge.val_token)
    writer.attribute("w:val", edge.val_token ? std::string_view(*edge.val_token) : st_border_token(edge.val));
  if (edge.sz) writer.attribute("w:sz", std::to_string(*edge.sz));
  if (edge.space) writer.attribute("w:space", std::to_string(*edge.space));
  if (edge.color) writer.attribute("w:color", *edge.color);
  for (const ExtraAttribute& e : edge.extra_attributes)
    writer.attribute(e.is_word ? "w:" + std::string(xml::local_name(e.name)) : e.name, e.value);
}

Result<CT_Shd, xml::OxmlError> read_shading(std::string_view tag, const WordPrefixScope& prefixes,
                                           const std::vector<NamespaceBinding>& bindings) {
  CT_Shd shd;
  shd.val_absent = true;
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& attr, std::string value) -> detail::AttributeStep {
    // By local name whatever the prefix: a fill of any namespace counts as w:fill.
    const std::string_view local = xml::local_name(attr.name);
    if (local == "val") {
      shd.val = std::move(value);
      shd.val_absent = false;
    } else if (local == "color") {
      shd.color = std::move(value);
    } else if (local == "fill") {
      shd.fill = std::move(value);
    }
    return Ok{};
  }));
  // What the three fields do not hold (w:themeFill, w:themeFillTint, ...) is kept; the
  // local-name rule above means no val, color or fill of any prefix counts as extra.
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_all_attributes(tag, prefixes, bindings));
  std::erase_if(extra, [](const ExtraAttribute& e) {
    if (is_namespace_declaration(e.name)) return false;
    const std::string_view local = xml::local_name(e.name);
    return local == "val" || local == "color" || local == "fill";
  });
  shd.extra_attributes = std::move(extra);
  return shd;
}

}  // namespace tavro::oxml
