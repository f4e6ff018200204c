// The document-wide OfficeMath defaults of the settings part: CT_MathPr (`m:mathPr`)
// with thirteen typed values, and its reader and writer.
// Tested by tests/cpp/oxml/settings/math_properties_test.cpp.
//
// The values share their types with the equation model (oxml/math/
// math_property_values.h). Everything else of the element (its attributes, the
// children `brkBin`, `brkBinSub` and `wrapRight`, foreign or unknown children, repeats
// and children whose value the model cannot take) is kept in `preservation` with a
// position code among the sixteen schema children: 0 before any of them, 3J+1 at child
// J, 3J+2 after it (or for a repeat of a modelled child). The writer merges it back
// at those codes, so nothing is lost and a child read but not changed keeps its bytes.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_MathPr props, read_math_properties(raw, bindings));
//   props.def_jc = MathJustification::Left;
//   TAVRO_TRY(write_math_properties(writer, props));
//
// Reading parses the element once and then each modelled child's start tag: linear
// in the element.
#ifndef TAVRO_OXML_SETTINGS_MATH_PROPERTIES_H_
#define TAVRO_OXML_SETTINGS_MATH_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/math/math_preservation.h"
#include "oxml/math/math_property_values.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

struct CT_MathPr {
  static constexpr std::string_view kXmlName = "m:mathPr";

  std::optional<std::string> math_font;            // m:mathFont
  std::optional<bool> small_frac;                  // m:smallFrac (bare: true)
  std::optional<bool> disp_def;                    // m:dispDef (bare: true)
  std::optional<uint32_t> l_margin;                // m:lMargin, twips (bare: 1440)
  std::optional<uint32_t> r_margin;                // m:rMargin, twips (bare: 1440)
  std::optional<MathJustification> def_jc;         // m:defJc (bare: centerGroup)
  std::optional<uint32_t> pre_sp;                  // m:preSp, twips
  std::optional<uint32_t> post_sp;                 // m:postSp, twips
  std::optional<uint32_t> inter_sp;                // m:interSp, twips
  std::optional<uint32_t> intra_sp;                // m:intraSp, twips
  std::optional<uint32_t> wrap_indent;             // m:wrapIndent, twips (bare: 1440)
  std::optional<MathLimitLocation> int_lim;        // m:intLim (bare: subSup)
  std::optional<MathLimitLocation> nary_lim;       // m:naryLim (bare: undOvr)
  Preservation preservation;                       // what the values do not hold

  friend bool operator==(const CT_MathPr&, const CT_MathPr&) = default;
};

// Decimal digits with an optional leading "+", at most 4294967295; nothing for an
// absent or empty text, a lone sign, a minus or any other character.
std::optional<uint32_t> parse_optional_u32(std::optional<std::string_view> text);

// Reads the whole `m:mathPr` element `raw`; `bindings` are the (prefix, namespace)
// pairs in scope where it stood. Errors: InvalidValue "OfficeMath source conflicts
// with the canonical m prefix" when m is bound to another namespace there or inside;
// MissingElement "m:mathPr" when the element is not mathPr of the OfficeMath
// namespace; the reading errors of oxml/math/retained_math_element.h.
[[nodiscard]] Result<CT_MathPr, xml::OxmlError> read_math_properties(std::string_view raw,
                                                                   const MathBindings& bindings);

// read_math_properties for a caller that has found math_prefix_is_canonical(raw,
// bindings) true already (the settings reader, which needs the answer itself): the same
// reading without that check made again. Errors: the others of read_math_properties.
[[nodiscard]] Result<CT_MathPr, xml::OxmlError> read_math_properties_canonical(std::string_view raw,
                                                                             const MathBindings& bindings);

// Writes `m:mathPr`, declaring xmlns:m itself: each present value as an empty m:
// child with m:val ("1"/"0" for booleans), over its recorded source when it has one,
// merged with the retained children at their codes. Errors: those of re-reading a
// recorded source (Xml, XmlAttr, Utf8).
[[nodiscard]] Result<void, xml::OxmlError> write_math_properties(xml::Writer& writer, const CT_MathPr& props);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_SETTINGS_MATH_PROPERTIES_H_
