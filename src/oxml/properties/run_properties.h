// CT_RPr, the model of a `w:rPr` element (run properties), and its reader.
// Tested by tests/cpp/oxml/properties/run_properties_test.cpp.
//
// The reader turns the children of one `w:rPr` into fields where the model has one and
// keeps every other child as a completed fragment with its RetainedChildPosition, so the
// writers can put it back in schema order (property_order.h). Beyond what the fields
// hold it keeps, so that nothing a document holds is lost on save: tokens outside
// ST_Underline and ST_HighlightColor as written (`underline_token`, `highlight_token`),
// and the attributes of modelled children that have no field (`extra_attributes`, by
// slot: w:rFonts hints and theme attributes, w:color tints, w:u colours, ...).
//
// One pass over the events of the container: linear in its size. The record owns all
// its texts; it holds no view into the input.
//
//   xml::Reader r(bytes); ... after the <w:rPr> start tag:
//   TAVRO_ASSIGN_OR_RETURN(CT_RPr rpr, read_run_properties(r, prefixes, bindings));
#ifndef TAVRO_OXML_PROPERTIES_RUN_PROPERTIES_H_
#define TAVRO_OXML_PROPERTIES_RUN_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/body/revision.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

enum class ST_Underline : uint8_t {
  None, Single, Words, Double, Thick, Dotted, Dash, DotDash, DotDotDash, Wave,
};
std::string_view st_underline_token(ST_Underline v);
std::optional<ST_Underline> st_underline_from_token(std::string_view token);

enum class ST_HighlightColor : uint8_t {
  Black, Blue, Cyan, DarkBlue, DarkCyan, DarkGray, DarkGreen, DarkMagenta, DarkRed,
  DarkYellow, Green, LightGray, Magenta, None, Red, White, Yellow,
};
std::string_view st_highlight_color_token(ST_HighlightColor v);
// Fails with InvalidValue "invalid ST_HighlightColor: {token}".
[[nodiscard]] Result<ST_HighlightColor, xml::OxmlError> parse_st_highlight_color(std::string_view token);

struct CT_RPr {
  static constexpr std::string_view kXmlName = "w:rPr";

  std::optional<std::string> style_id;          // w:rStyle w:val
  std::optional<std::string> font_ascii;        // w:rFonts w:ascii
  std::optional<std::string> font_hansi;        // w:rFonts w:hAnsi
  std::optional<std::string> font_east_asia;    // w:rFonts w:eastAsia
  std::optional<std::string> font_cs;           // w:rFonts w:cs
  std::optional<std::string> font_ascii_theme;  // w:rFonts w:asciiTheme
  std::optional<std::string> font_hansi_theme;  // w:rFonts w:hAnsiTheme
  std::optional<bool> bold;                     // w:b
  std::optional<bool> bold_cs;                  // w:bCs
  std::optional<bool> italic;                   // w:i
  std::optional<bool> italic_cs;                // w:iCs
  std::optional<ST_Underline> underline;        // w:u w:val (no w:val: Single)
  std::optional<bool> strike;                   // w:strike
  std::optional<bool> dstrike;                  // w:dstrike
  std::optional<HalfPoint> sz;                  // w:sz w:val
  std::optional<HalfPoint> sz_cs;               // w:szCs w:val
  std::optional<std::string> color;             // w:color w:val
  std::optional<std::string> color_theme;       // w:color w:themeColor
  std::optional<ST_HighlightColor> highlight;   // w:highlight w:val
  std::optional<bool> caps;                     // w:caps
  std::optional<bool> small_caps;               // w:smallCaps
  std::optional<std::string> vert_align;        // w:vertAlign w:val, not validated
  std::optional<Twips> spacing;                 // w:spacing w:val
  std::optional<uint32_t> width_scale;          // w:w w:val
  std::optional<HalfPoint> kern;                // w:kern w:val: the smallest w:sz set kerned
  std::optional<int32_t> position;              // w:position w:val
  std::optional<CT_Shd> shading;                // w:shd
  std::optional<bool> vanish;                   // w:vanish
  std::optional<bool> rtl;                      // w:rtl
  std::optional<std::string> language;          // w:lang w:val
  std::optional<std::string> language_east_asia;  // w:lang w:eastAsia
  std::optional<std::string> language_bidi;     // w:lang w:bidi
  std::vector<std::pair<std::string, std::string>> language_extra_attributes;  // other w:lang
                                                // attributes: name as written, decoded value
  std::vector<CT_Revision> revision_markers;    // w:ins and w:del, in document order
  std::optional<CT_Revision> change;            // the last readable w:rPrChange
  std::vector<std::string> revision_xml;        // retained children, completed fragments
  std::vector<RetainedChildPosition> revision_xml_positions;  // one per fragment
  // Kept beyond the model so that a save loses nothing:
  std::optional<std::string> underline_token;   // last w:u w:val outside ST_Underline
                                                // (thick variants, dashLong, ...), as written;
                                                // `underline` is absent meanwhile
  std::optional<std::string> highlight_token;   // last w:highlight w:val outside the table
  bool underline_val_absent = false;            // the last w:u had no w:val (Single): it is
                                                // written without one while still Single
  std::vector<ModelledChildAttributes> extra_attributes;  // unnamed attributes of modelled
                                                // empty-element children, by slot
  std::vector<ExtraAttribute> attributes;       // attributes of the w:rPr tag itself (filled by
                                                // parse_run_properties_fragment)
  std::vector<uint8_t> source_order;            // the slot of every child as read, when they
                                                // stood out of schema order; the writer keeps
                                                // that order while the same children are written

  friend bool operator==(const CT_RPr&, const CT_RPr&) = default;
};

// The run properties' child slots, in schema order (rpr_child_schema_slot gives them).
inline constexpr uint8_t kRprDirectionSlot = 32;  // rtl
inline constexpr uint8_t kRprMarkerSlot = 39;     // ins, del
inline constexpr uint8_t kRprChangeSlot = 40;     // rPrChange
inline constexpr uint8_t kRprLastSlot = 41;       // any other name; the container's end

// Reads the children of a `w:rPr` whose start tag the reader has just delivered, up to
// and including its end tag (an end tag with local name "rPr" whatever its prefix) or the
// end of input. `prefixes` is the Word prefix list in force at the tag, `bindings` the
// declarations with which retained fragments are completed. Fails with Xml (reader
// error), XmlAttr, Utf8, ParseInt (w:sz, w:szCs, w:spacing, w:w, w:position), and the
// errors of capturing and completing fragments; unknown tokens, unreadable changes and a
// w:kern whose value is no number (it is retained as written) are not failures.
[[nodiscard]] Result<CT_RPr, xml::OxmlError> read_run_properties(
    xml::Reader& reader, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings);

// The same into `rpr`, a fresh record that may stand where the caller keeps it (the
// container readers read into the model's own record). After an error `rpr` holds what
// was read before it.
[[nodiscard]] Result<void, xml::OxmlError> read_run_properties_into(CT_RPr& rpr, xml::Reader& reader,
                                                                  const WordPrefixScope& prefixes,
                                                                  const std::vector<NamespaceBinding>& bindings);

// The same with the Word prefix list ["w"] and no bindings (the styles reader).
[[nodiscard]] Result<CT_RPr, xml::OxmlError> read_run_properties_w_prefix(xml::Reader& reader);

// Reads a captured `w:rPr` element. An empty-element root or no element gives a fresh
// CT_RPr; a start-tag root of any name is read with its own declarations applied. Errors
// as read_run_properties.
[[nodiscard]] Result<CT_RPr, xml::OxmlError> parse_run_properties_fragment(
    std::string_view bytes, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings);

// The same read straight from `reader`, which has just delivered the element's start or
// empty-element tag `tag`: gives what parse_run_properties_fragment gives for the
// element's capture, with the reader after its end tag.
[[nodiscard]] Result<CT_RPr, xml::OxmlError> read_run_properties_element(
    xml::Reader& reader, const xml::Event& tag, const WordPrefixScope& prefixes,
    const std::vector<NamespaceBinding>& bindings);

struct RprChildClass {
  uint8_t slot = kRprLastSlot;
  bool known_word_child = false;  // a Word name whose slot is not the last
};
// The slot of a child by the local name after its last colon, and whether it is a Word
// child with a known slot (exactly one colon and a Word prefix, or none and the empty
// prefix in the list).
RprChildClass classify_rpr_child(std::string_view qname, const WordPrefixScope& prefixes);

// Fills `language`, `language_east_asia`, `language_bidi` from the Word-prefixed val,
// eastAsia and bidi attributes of a w:lang tag; every other attribute (declarations
// and unprefixed ones included) is appended to `language_extra_attributes`. Fails with
// XmlAttr, Xml, Utf8.
[[nodiscard]] Result<void, xml::OxmlError> read_language_attributes(std::string_view tag, CT_RPr& rpr,
                                                                  const WordPrefixScope& prefixes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_RUN_PROPERTIES_H_
