// The custom properties part, normally /docProps/custom.xml: user-defined document
// properties with their typed values, and the reader (the writer is in
// custom_properties_writer.h). Tested by tests/cpp/oxml/docprops/custom_properties_test.cpp.
//
// The reader checks the namespace structure of the whole part first (root, property
// and value elements in their namespaces), then reads the content by local names.
// The writer writes ids and format identifiers exactly as the records hold them.
// Attributes of a property beyond fmtid, pid and name (linkTarget) are kept and
// written back; a retained value that relied on a declaration of its property or of
// the root that the written part does not make gets it on its own root tag.
//
//   auto props = read_custom_properties_part(bytes);  // Result<CustomProperties, OxmlError>
//
// Reading is linear in the part's size.
#ifndef TAVRO_OXML_DOCPROPS_CUSTOM_PROPERTIES_H_
#define TAVRO_OXML_DOCPROPS_CUSTOM_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"
#include "oxml/docprops/doc_props_namespaces.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

inline constexpr std::string_view kCustomPropertiesNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";

// The value of one property. `Raw` holds a value element of another kind (vt:i8,
// vt:vector, ...) verbatim, with the prefix it had in the source.
struct CustomPropertyValue {
  enum class Kind : uint8_t { Lpstr, Lpwstr, I4, R8, Bool, Filetime, Empty, Raw };
  Kind kind = Kind::Empty;
  std::string text;   // Lpstr, Lpwstr, Filetime: the text; Raw: the fragment
  int32_t i4 = 0;     // I4
  double r8 = 0.0;    // R8
  bool boolean = false;  // Bool

  static CustomPropertyValue lpstr(std::string t) { return {Kind::Lpstr, std::move(t)}; }
  static CustomPropertyValue lpwstr(std::string t) { return {Kind::Lpwstr, std::move(t)}; }
  static CustomPropertyValue filetime(std::string t) { return {Kind::Filetime, std::move(t)}; }
  static CustomPropertyValue raw(std::string t) { return {Kind::Raw, std::move(t)}; }
  static CustomPropertyValue of_i4(int32_t v) { return {Kind::I4, {}, v}; }
  static CustomPropertyValue of_r8(double v) { return {Kind::R8, {}, 0, v}; }
  static CustomPropertyValue of_bool(bool v) { return {Kind::Bool, {}, 0, 0.0, v}; }
  static CustomPropertyValue empty() { return {}; }

  // Payloads of other kinds do not count; two NaNs are equal and 0 differs from -0,
  // so a value equals itself after a write and a read.
  friend bool operator==(const CustomPropertyValue& a, const CustomPropertyValue& b);
};

struct CustomProperty {
  std::string fmtid;                 // any text, not validated
  int32_t pid = 0;
  std::optional<std::string> name;
  CustomPropertyValue value;
  // Every other attribute of the source element except namespace declarations, in
  // order: name as written, value decoded. Written back after `name`.
  std::vector<std::pair<std::string, std::string>> extra_attributes;

  friend bool operator==(const CustomProperty&, const CustomProperty&) = default;
};

struct CustomProperties {
  std::vector<CustomProperty> properties;  // source order
  // Namespace declarations of the source root other than "xmlns" and "xmlns:vt".
  std::vector<std::pair<std::string, std::string>> root_namespaces;

  friend bool operator==(const CustomProperties&, const CustomProperties&) = default;
  // The first property with this name, if any.
  const CustomProperty* find(std::string_view name) const;
};

// Reads the part. Fails with:
// - UnexpectedElement "custom properties namespace" when the namespace check fails or
//   the part is not well-formed; "Properties" for a second or misplaced root; the
//   local part of any other unexpected element;
// - MissingElement "custom property {} attribute" (fmtid, pid), "custom property
//   value", "Properties root";
// - InvalidValue "custom property pid must be an integer, got {}", "vt:i4 must be an
//   integer, got {}", "vt:r8 must be a number, got {}", "vt:bool must be a Boolean,
//   got {}" (or "... got an empty value" for empty-element values), "custom property
//   has more than one value";
// - Xml, XmlAttr, Utf8 from the reader and the attribute helpers.
[[nodiscard]] Result<CustomProperties, xml::OxmlError> read_custom_properties_part(std::string_view bytes);

// The value of `name` on a property tag (raw content), looked up by local name; when
// absent, MissingElement "custom property {} attribute". Errors of the lookup pass.
[[nodiscard]] Result<std::string, xml::OxmlError> require_custom_property_attribute(
    std::string_view raw_tag, std::string_view name);

// MissingElement "custom property value".
xml::OxmlError missing_custom_property_value_error();

// The canonical text of a vt:r8 value: "NaN", "INF", "-INF", or the shortest decimal
// text that reads back as the same number, without an exponent.
std::string format_custom_r8(double value);

// Parses the trimmed text of a vt:r8 value; nothing when it is not a number.
std::optional<double> parse_custom_r8(std::string_view trimmed);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DOCPROPS_CUSTOM_PROPERTIES_H_
