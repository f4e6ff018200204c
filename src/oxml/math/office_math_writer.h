// The OfficeMath writer: the equation model back into `m:oMath` / `m:oMathPara`, each
// element with its property container, its arguments and every retained piece of XML
// at the place it was read from; property containers merged from typed items and
// their retained children in schema order. Tested by
// tests/cpp/oxml/math/office_math_writer_test.cpp.
//
// Every element is written under the canonical prefix m. Only an inline m:oMath
// written with `declare_m`, m:oMathPara and m:mathPr declare the namespace (with the
// bindings the element inherited where it was read); everything inside them relies on
// that. Retained children are copied as bytes; only the recorded sources of property
// containers and of m:t are read again. An error stops the writing at once; what was
// written stays in the buffer and enclosing elements are left open.
//
// Errors: InvalidValue "OfficeMath matrix requires at least one nonempty row",
// "OfficeMath n-ary character must contain at most one Unicode scalar", "OfficeMath
// delimiter requires arguments and scalar characters", "OfficeMath accent character
// must contain at most one Unicode scalar", "OfficeMath display requires at least one
// equation", "OfficeMath XML nesting exceeds 128 elements" (a model nested deeper than
// the readers produce); and the reading errors of recorded sources (Xml, XmlAttr,
// Utf8, MissingElement "OfficeMath element").
//
//   std::string out;
//   xml::Writer w(out);
//   TAVRO_TRY(write_office_math(w, equation, true));
#ifndef TAVRO_OXML_MATH_OFFICE_MATH_WRITER_H_
#define TAVRO_OXML_MATH_OFFICE_MATH_WRITER_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/math/math_preservation.h"
#include "oxml/math/office_math.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// One typed child of a property container.
struct MathPropertyItem {
  std::string_view child;            // local name ("type", "chr", "jc", ...)
  std::string_view attribute = "val";  // local name of the value attribute
  std::optional<std::string> value;  // none: the element without the attribute
};

// Opens "m:{local}" with the attributes of `p` (all but xmlns:m); with `declare_m`
// first xmlns:m and the inherited bindings (but m, xml and those the attributes
// declare). The caller closes the tag (finish_start or finish_empty).
void start_math_element(xml::Writer& w, std::string_view local, const Preservation& p, bool declare_m);

[[nodiscard]] Result<void, xml::OxmlError> write_office_math(xml::Writer& w, const CT_OMath& equation, bool declare_m);
// An m:oMathPara with its properties, retained children and equations.
[[nodiscard]] Result<void, xml::OxmlError> write_office_math_paragraph(xml::Writer& w, const CT_OMathPara& display);
// Either of the two, as a paragraph holds them.
[[nodiscard]] Result<void, xml::OxmlError> write_office_math_content(xml::Writer& w, const OfficeMathContent& content);

[[nodiscard]] Result<void, xml::OxmlError> write_math_element(xml::Writer& w, const MathElement& element);
[[nodiscard]] Result<void, xml::OxmlError> write_math_argument(xml::Writer& w, std::string_view name,
                                                             const MathArgument& argument);
[[nodiscard]] Result<void, xml::OxmlError> write_math_run_properties(xml::Writer& w, const MathRunProperties& p);
// m:oMathParaPr from its justification and preservation.
[[nodiscard]] Result<void, xml::OxmlError> write_math_paragraph_properties(xml::Writer& w,
                                                                         const MathParagraphProperties& p);

// A container from its items (in schema order) merged with the retained children of
// its own preservation `c`: by position codes when `c.property_raw_children` holds
// any, else by positions among the items. Each item is written over its recorded
// source in `c.modeled_children` when there is one, keeping that source's other
// attributes and content.
[[nodiscard]] Result<void, xml::OxmlError> write_math_property_container(xml::Writer& w, std::string_view container,
                                                                       std::span<const MathPropertyItem> items,
                                                                       const Preservation& c);

// The container whose source is the first of `modeled_children` named `container`,
// re-read (its typed children recorded, the others position-coded), merged with the
// items; without such a source, the container from the items alone.
[[nodiscard]] Result<void, xml::OxmlError> write_math_property_container_from_source(
    xml::Writer& w, std::string_view container, std::span<const MathPropertyItem> items,
    const std::vector<PreservedChild>& modeled_children);

// The container of an element with preservation `owner`: with a recorded source and
// `condition`, the owner's raw children of position 0 and then the container re-read
// from its source (returns 1); without a source and with `condition`, the container
// from the items (returns 0); otherwise nothing (returns 0).
[[nodiscard]] Result<size_t, xml::OxmlError> write_element_property_container(
    xml::Writer& w, std::string_view container, std::span<const MathPropertyItem> items, const Preservation& owner,
    bool condition);

// The items of a container's fixed list of slots (one per child it models, in schema
// order): the present ones, in slot order.
//   const std::optional<MathPropertyItem> slots[] = {jc_item, std::nullopt, grow_item};
//   write_math_property_container(w, "dPr", collect_property_items(slots), p);  // jc, grow
std::vector<MathPropertyItem> collect_property_items(std::span<const std::optional<MathPropertyItem>> slots);

// The numeric item: the decimal text of `value`.
MathPropertyItem numeric_property_item(std::string_view child, uint64_t value);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_MATH_OFFICE_MATH_WRITER_H_
