// The font table model: CT_FontsList (`w:fonts`) with its fonts (CT_Font) and their
// embedded faces (CT_FontRel), and its reader. The writer is font_table_writer.h.
//
// Built for a faithful rewrite: children of `w:font` that the model does not type, the
// text and comments between elements and unmodelled attributes are kept and put back
// at their position. Two permission flags of embedded faces that have no place in the
// schema, `authorized` and `license`, live in the private namespace
// "urn:tavro:font-embedding:1".
//
// What cannot be typed does not fail the part: an indexed child out of schema order or
// repeated, an embedded face without r:id or w:fontKey and a w:font without w:name are
// kept whole where they stood; a w:subsetted or authorized flag that is not a boolean
// stays an extra attribute as written.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_FontsList fonts, read_font_table_part(bytes));
//
// One pass, linear in the part; kept content is copied once.
#ifndef TAVRO_OXML_FONT_TABLE_FONT_TABLE_H_
#define TAVRO_OXML_FONT_TABLE_FONT_TABLE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

inline constexpr std::string_view kFontEmbeddingNamespace = "urn:tavro:font-embedding:1";

// The text of a blank document's font table: Calibri and Times New Roman.
inline constexpr std::string_view kBlankFontTable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:font w:name=\"Calibri\"/><w:font w:name=\"Times New Roman\"/></w:fonts>";

using FontAttribute = std::pair<std::string, std::string>;  // qualified name, decoded value

// Kept content. At the root `position` counts the fonts before it; inside a font it is
// the schema index of font_child_index (11: after all of them).
struct PositionedFragment {
  size_t position = 0;
  std::string xml;
  friend bool operator==(const PositionedFragment&, const PositionedFragment&) = default;
};

enum class EmbeddedFontKind : uint8_t { Regular, Bold, Italic, BoldItalic };

struct CT_FontRel {
  EmbeddedFontKind kind = EmbeddedFontKind::Regular;
  std::string relationship_id;                // r:id
  std::string font_key;                       // w:fontKey as written (a braced GUID)
  std::optional<bool> subsetted;              // w:subsetted
  std::optional<bool> authorized;             // private authorized
  std::optional<std::string> license;         // private license
  std::vector<FontAttribute> extra_attributes;
  std::optional<std::string> content;         // between the tags; none for an empty tag
  friend bool operator==(const CT_FontRel&, const CT_FontRel&) = default;
};

struct CT_Font {
  static constexpr std::string_view kXmlName = "w:font";

  std::string name;                           // w:name
  std::vector<FontAttribute> extra_attributes;
  std::optional<std::string> alt_name;        // w:altName w:val
  std::vector<FontAttribute> alt_name_attributes;
  std::optional<std::string> alt_name_content;
  std::optional<std::string> family;          // w:family w:val as written
  std::vector<FontAttribute> family_attributes;
  std::optional<std::string> family_content;
  std::optional<std::string> pitch;           // w:pitch w:val as written
  std::vector<FontAttribute> pitch_attributes;
  std::optional<std::string> pitch_content;
  std::vector<CT_FontRel> embedded_fonts;
  std::vector<PositionedFragment> retained_children;
  friend bool operator==(const CT_Font&, const CT_Font&) = default;
};

struct CT_FontsList {
  static constexpr std::string_view kXmlName = "w:fonts";

  std::vector<CT_Font> fonts;
  std::vector<std::string> ignorable_prefixes;  // the root's mc:Ignorable tokens
  std::vector<FontAttribute> extra_attributes;  // other root attributes
  std::vector<PositionedFragment> retained_children;
  friend bool operator==(const CT_FontsList&, const CT_FontsList&) = default;
};

// The schema indexes of the children of w:font.
inline constexpr size_t kFontAfterAllIndex = 11;
std::optional<size_t> font_child_index(std::string_view qname, const WordPrefixScope& word_prefixes);

// Reads the font table. Errors: Xml, XmlAttr, Utf8; MissingElement "w:fonts" (no
// element), "w:fonts end", "w:font end" (input ending inside them); UnexpectedElement
// with the root's name when it is not w:fonts; InvalidValue "{} conflicts with the
// fixed font-table writer namespace" for xmlns:w, xmlns:r, xmlns:mc or xmlns:tavro
// bound elsewhere.
[[nodiscard]] Result<CT_FontsList, xml::OxmlError> read_font_table_part(std::string_view bytes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FONT_TABLE_FONT_TABLE_H_
