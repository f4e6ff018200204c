// The extended (application) properties part, normally /docProps/app.xml: its model
// and reader (the writer is in app_properties_writer.h). Tested by
// tests/cpp/oxml/docprops/app_properties_test.cpp.
//
// The model knows 21 fields (template, counts, application and version); every other
// child element of the root is kept as a retained fragment, and `child_order` records
// where each known field and each fragment stood, so a part read and written again
// keeps its children in their order. Fields the source lacked are appended at the end
// in field-number order.
//
//   auto props = read_app_properties_part(bytes);   // Result<AppProperties, OxmlError>
//   props->pages = 3;
//
// Reading is linear in the part's size.
#ifndef TAVRO_OXML_DOCPROPS_APP_PROPERTIES_H_
#define TAVRO_OXML_DOCPROPS_APP_PROPERTIES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/docprops/property_child_entry.h"
#include "oxml/docprops/doc_props_namespaces.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

inline constexpr std::string_view kExtendedPropertiesNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";

// The known fields, numbered in their canonical order.
enum class AppPropertyField : uint8_t {
  Template = 0,
  Manager,
  Company,
  Pages,
  Words,
  Characters,
  PresentationFormat,
  Lines,
  Paragraphs,
  Slides,
  Notes,
  TotalTime,
  HiddenSlides,
  MMClips,
  ScaleCrop,
  LinksUpToDate,
  CharactersWithSpaces,
  SharedDoc,
  HyperlinksChanged,
  Application,
  AppVersion,
};
inline constexpr size_t kAppPropertyFieldCount = 21;

// The element name of a field ("Template", "Pages", ...).
std::string_view app_property_element_name(AppPropertyField field);

// One child of the root in source order (see oxml/docprops/property_child_entry.h).
using AppChildEntry = PropertyChildEntry<AppPropertyField>;

struct AppProperties {
  std::optional<std::string> template_name;  // Template ("template" is a keyword)
  std::optional<std::string> manager;
  std::optional<std::string> company;
  std::optional<int32_t> pages;
  std::optional<int32_t> words;
  std::optional<int32_t> characters;
  std::optional<std::string> presentation_format;
  std::optional<int32_t> lines;
  std::optional<int32_t> paragraphs;
  std::optional<int32_t> slides;
  std::optional<int32_t> notes;
  std::optional<int32_t> total_time;
  std::optional<int32_t> hidden_slides;
  std::optional<int32_t> mm_clips;
  std::optional<bool> scale_crop;
  std::optional<bool> links_up_to_date;
  std::optional<int32_t> characters_with_spaces;
  std::optional<bool> shared_doc;
  std::optional<bool> hyperlinks_changed;
  std::optional<std::string> application;
  std::optional<std::string> app_version;

  std::vector<AppChildEntry> child_order;      // source order of the root's children
  std::vector<std::string> retained_children;  // unknown children, verbatim
  // Namespace declarations of the source root other than "xmlns" and "xmlns:vt".
  std::vector<std::pair<std::string, std::string>> root_namespaces;

  friend bool operator==(const AppProperties&, const AppProperties&) = default;
};

// Reads the part. Element names are compared by their local part only; no namespace
// URI is looked at. Fails with:
// - UnexpectedElement "Properties" for a second or misplaced root tag, or with the
//   local part of an element before or after the root;
// - MissingElement "Properties root" when the root is missing or never closed;
// - InvalidValue "duplicate application property {}", "{} must be an integer, got {}",
//   "{} must be a Boolean, got {}";
// - Xml for reader errors; XmlAttr, Utf8, Xml from the root's namespace declarations.
[[nodiscard]] Result<AppProperties, xml::OxmlError> read_app_properties_part(std::string_view bytes);

// The field whose element name equals `local_name` exactly, if any.
std::optional<AppPropertyField> app_property_field_for_name(std::string_view local_name);

// Stores `text` in `field`: text fields as they are (the string moved in, as the
// reader reads each value into one of its own); integer and Boolean fields parsed by
// the two functions below, whose InvalidValue errors are returned.
[[nodiscard]] Result<void, xml::OxmlError> assign_app_property_field(AppProperties& props,
                                                                     AppPropertyField field,
                                                                     std::string text);

// An optional sign and decimal digits, after trimming Unicode white space, into a
// signed 32-bit integer; else InvalidValue "{} must be an integer, got {}" with the
// element name and the quoted form of the untrimmed text.
[[nodiscard]] Result<int32_t, xml::OxmlError> parse_app_property_integer(AppPropertyField field,
                                                                         std::string_view text);

// "1"/"true" and "0"/"false" after trimming; else InvalidValue
// "{} must be a Boolean, got {}".
[[nodiscard]] Result<bool, xml::OxmlError> parse_app_property_bool(AppPropertyField field,
                                                                   std::string_view text);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DOCPROPS_APP_PROPERTIES_H_
