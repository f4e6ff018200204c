// The OfficeMath model (CT_OMath for `m:oMath`, CT_OMathPara for `m:oMathPara`) and its
// readers. Tested by tests/cpp/oxml/math/office_math_test.cpp.
//
// Thirteen element kinds are modelled exactly (MathElement). Everything else inside an
// equation, and every part of a modelled element the model has no field for, is kept
// verbatim in the Preservation of the nearest modelled node, at the number of modelled
// children read before it, so that an equation read from a document is written back as
// it was (oxml/math/office_math_writer.h). An element in a shape the writer could not
// reproduce is not modelled at all: it stays retained XML in its parent.
//
// Reading: the equation's bytes are read once into a tree of byte ranges
// (detail/math_source.h), which also checks the nesting limit (kMaxMathNesting start
// tags) and the binding of prefix m; the readers then descend that tree, so every byte
// is tokenized once whatever the depth. The descent recurses once per modelled level,
// which the nesting limit bounds. Linear in the source; the nodes of one scope share its
// binding list.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_OMath eq, read_office_math(fragment, bindings));
#ifndef TAVRO_OXML_MATH_OFFICE_MATH_H_
#define TAVRO_OXML_MATH_OFFICE_MATH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"
#include "oxml/math/math_preservation.h"
#include "oxml/math/math_property_values.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

struct MathElement;

// An argument element (m:e, m:num, m:den, m:sub, m:sup, m:deg, m:lim); its name is
// given by the field that holds it.
struct MathArgument {
  std::vector<MathElement> expressions;  // modelled children, in order
  Preservation preservation;
  friend bool operator==(const MathArgument&, const MathArgument&) = default;
};

struct MathRunProperties {  // m:rPr
  std::optional<MathRunStyle> style;      // m:sty
  std::optional<bool> normal;             // m:nor
  std::optional<bool> literal;            // m:lit
  std::optional<MathRunScript> script;    // m:scr
  bool break_before = false;              // an m:brk child is present
  std::optional<uint8_t> break_alignment;  // m:brk/@m:alnAt, 1 to 255
  Preservation preservation;              // with the container's unmodelled children
  friend bool operator==(const MathRunProperties&, const MathRunProperties&) = default;
};

struct MathRun {  // m:r
  std::string text;  // of its m:t, references resolved
  MathRunProperties properties;
  Preservation preservation;  // records the sources of m:rPr and m:t
  friend bool operator==(const MathRun&, const MathRun&) = default;
};

struct MathFraction {  // m:f
  MathFractionType fraction_type = MathFractionType::Bar;
  MathArgument numerator;
  MathArgument denominator;
  Preservation preservation;
  friend bool operator==(const MathFraction&, const MathFraction&) = default;
};

struct MathScript {  // m:sSub, m:sSup
  MathArgument base;
  MathArgument script;  // m:sub or m:sup
  std::optional<bool> alignment;  // m:alnScr
  Preservation preservation;
  friend bool operator==(const MathScript&, const MathScript&) = default;
};

struct MathSubSuperscript {  // m:sSubSup, m:sPre
  MathArgument base;
  MathArgument subscript;
  MathArgument superscript;
  std::optional<bool> alignment;  // m:alnScr
  Preservation preservation;
  friend bool operator==(const MathSubSuperscript&, const MathSubSuperscript&) = default;
};
using MathPreSubSuperscript = MathSubSuperscript;

struct MathRadical {  // m:rad
  MathArgument degree;  // empty when absent
  MathArgument base;
  bool hide_degree = false;     // m:degHide is on
  bool degree_present = false;  // the element had an m:deg
  Preservation preservation;
  friend bool operator==(const MathRadical&, const MathRadical&) = default;
};

struct MathMatrixRow {  // m:mr
  std::vector<MathArgument> cells;  // its m:e children; at least one
  Preservation preservation;
  friend bool operator==(const MathMatrixRow&, const MathMatrixRow&) = default;
};

struct MathMatrixProperties {  // values of m:mPr; its source is the matrix's
  std::optional<MathBaseJustification> base_justification;
  std::optional<uint16_t> row_spacing;     // m:rSp
  std::optional<uint32_t> column_spacing;  // m:cSp
  friend bool operator==(const MathMatrixProperties&, const MathMatrixProperties&) = default;
};

struct MathMatrix {  // m:m
  MathMatrixProperties properties;
  std::vector<MathMatrixRow> rows;  // at least one
  Preservation preservation;
  friend bool operator==(const MathMatrix&, const MathMatrix&) = default;
};

struct MathLimit {  // m:limLow, m:limUpp
  MathArgument base;
  MathArgument limit;
  Preservation preservation;
  friend bool operator==(const MathLimit&, const MathLimit&) = default;
};

inline constexpr std::string_view kIntegralSign = "\u222B";
inline constexpr std::string_view kCombiningCircumflex = "\u0302";

struct MathNary {  // m:nary
  std::string character{kIntegralSign};  // m:chr; empty: no character
  MathArgument base;
  MathArgument subscript;
  MathArgument superscript;
  bool hide_subscript = false;
  bool hide_superscript = false;
  std::optional<bool> grow;
  std::optional<MathLimitLocation> limit_location;
  bool subscript_present = false;
  bool superscript_present = false;
  Preservation preservation;
  friend bool operator==(const MathNary&, const MathNary&) = default;
};

struct MathDelimiter {  // m:d
  std::string begin_character = "(";
  std::string end_character = ")";
  std::string separator_character = "|";
  std::optional<bool> grow;
  std::vector<MathArgument> arguments;  // at least one
  Preservation preservation;
  friend bool operator==(const MathDelimiter&, const MathDelimiter&) = default;
};

struct MathAccent {  // m:acc
  std::string character{kCombiningCircumflex};  // m:chr
  MathArgument base;
  Preservation preservation;
  friend bool operator==(const MathAccent&, const MathAccent&) = default;
};

// The variants of MathElement, in declaration order: the index of `MathElement::node`.
enum class MathElementKind : uint8_t {
  Run,
  Fraction,
  Subscript,
  Superscript,
  SubSuperscript,
  PreSubSuperscript,
  Radical,
  Matrix,
  LowerLimit,
  UpperLimit,
  Nary,
  Delimiter,
  Accent,
};

// One modelled node. Kinds that share a record (the two scripts, the two script
// triples, the two limits) are told apart by the variant's index: construct with
// std::in_place_index<static_cast<size_t>(kind)>.
struct MathElement {
  using Node = std::variant<MathRun, MathFraction, MathScript, MathScript, MathSubSuperscript, MathSubSuperscript,
                            MathRadical, MathMatrix, MathLimit, MathLimit, MathNary, MathDelimiter, MathAccent>;
  Node node;

  MathElementKind kind() const { return static_cast<MathElementKind>(node.index()); }
  friend bool operator==(const MathElement&, const MathElement&) = default;
};

// The element's local name ("r", "f", "sSub", ...).
std::string_view math_element_name(MathElementKind kind);

struct CT_OMath {
  static constexpr std::string_view kXmlName = "m:oMath";
  std::vector<MathElement> expressions;  // modelled children, in order
  Preservation preservation;
  friend bool operator==(const CT_OMath&, const CT_OMath&) = default;
};

struct MathParagraphProperties {  // m:oMathParaPr
  std::optional<MathJustification> justification;  // m:jc
  Preservation preservation;
  friend bool operator==(const MathParagraphProperties&, const MathParagraphProperties&) = default;
};

struct CT_OMathPara {
  static constexpr std::string_view kXmlName = "m:oMathPara";
  MathParagraphProperties properties;
  std::vector<CT_OMath> equations;  // at least one
  Preservation preservation;
  friend bool operator==(const CT_OMathPara&, const CT_OMathPara&) = default;
};

// An equation in a paragraph: index 0 Inline (m:oMath), 1 Display (m:oMathPara).
using OfficeMathContent = std::variant<CT_OMath, CT_OMathPara>;

// Readers. Each takes the complete XML of one element and the bindings in scope where
// it stood. Errors common to all: InvalidValue "OfficeMath XML nesting exceeds 128
// elements"; MissingElement "OfficeMath closing element"; Xml, XmlAttr and Utf8 of
// reading the source; InvalidValue "OfficeMath source conflicts with the canonical m
// prefix" when m is bound to another namespace; MissingElement "OfficeMath element"
// when there is no element. In an m:t: UnexpectedElement "nested element in OfficeMath
// text" or "nested empty element in OfficeMath text", MissingElement "OfficeMath text
// end", InvalidValue "invalid OfficeMath text entity: {}" for a reference other than
// the five entities and character references, Utf8 for text that is not UTF-8.

// Errors: as above; MissingElement "OfficeMath oMath root" when the element is another.
[[nodiscard]] Result<CT_OMath, xml::OxmlError> read_office_math(std::string_view raw, const MathBindings& bindings);

// Errors: as above; InvalidValue "invalid OfficeMath paragraph child sequence" when the
// children are not an optional modelable m:oMathParaPr then equations;
// MissingElement "OfficeMath oMathPara root".
[[nodiscard]] Result<CT_OMathPara, xml::OxmlError> read_office_math_paragraph(std::string_view raw,
                                                                            const MathBindings& bindings);

// The element as a MathElement, or nothing when it is not one of the thirteen kinds in
// a shape the writer reproduces. Errors: as above (no root check).
[[nodiscard]] Result<std::optional<MathElement>, xml::OxmlError> read_math_element(std::string_view raw,
                                                                                 const MathBindings& bindings);

[[nodiscard]] Result<MathParagraphProperties, xml::OxmlError> read_math_paragraph_properties(
    std::string_view raw, const MathBindings& bindings);

// The checks by themselves, for callers that decide before reading.
[[nodiscard]] Result<void, xml::OxmlError> check_math_nesting(std::string_view raw);
[[nodiscard]] Result<bool, xml::OxmlError> math_prefix_is_canonical(std::string_view raw,
                                                                  const MathBindings& bindings);
[[nodiscard]] Result<void, xml::OxmlError> require_math_root(std::string_view raw, const MathBindings& bindings,
                                                           std::string_view local);
[[nodiscard]] Result<bool, xml::OxmlError> math_property_container_is_modelable(std::string_view raw,
                                                                              const MathBindings& bindings,
                                                                              std::string_view container);
[[nodiscard]] Result<bool, xml::OxmlError> math_paragraph_is_modelable(std::string_view raw,
                                                                     const MathBindings& bindings);

// What a paragraph makes of one retained child: the equation it holds, or nothing when
// it is no canonical m:oMath or modelable m:oMathPara, or when reading it fails (a
// check or a malformed element). Never an error: such a child simply stays retained
// as it was read, and the paragraph around it is still modelled. The equation's own
// inherited bindings are left empty: written back inside its part, it relies on the
// part's root for them and declares m alone.
std::optional<OfficeMathContent> read_office_math_content(std::string_view raw, const MathBindings& bindings);

// An equation of a paragraph: the fragment at `fragment_index` among those anchored at
// `run_index` is its source, and the equation is written in its place.
struct ParagraphEquation {
  size_t run_index = 0;
  size_t fragment_index = 0;
  OfficeMathContent content;
  friend bool operator==(const ParagraphEquation&, const ParagraphEquation&) = default;
};

// The equations among a paragraph's retained fragments (a list of records with
// `run_index` and `xml`, run indexes not decreasing), read with read_office_math_content.
template <class Fragments>
std::vector<ParagraphEquation> read_paragraph_equations(const Fragments& fragments, const MathBindings& bindings) {
  std::vector<ParagraphEquation> out;
  size_t run = 0;
  size_t k = 0;
  for (const auto& f : fragments) {
    if (f.run_index != run) {
      run = f.run_index;
      k = 0;
    }
    if (std::optional<OfficeMathContent> c = read_office_math_content(f.xml, bindings))
      out.push_back(ParagraphEquation{run, k, std::move(*c)});
    ++k;
  }
  return out;
}

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_MATH_OFFICE_MATH_H_
