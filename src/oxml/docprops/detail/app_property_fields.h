// The field table, the field accessors and the written root of the extended
// properties part, shared by its reader (app_properties.cpp) and writer
// (app_properties_writer.cpp). Internal to src/oxml; tested through
// tests/cpp/oxml/docprops/app_properties_test.cpp.
#ifndef TAVRO_OXML_DOCPROPS_DETAIL_APP_PROPERTY_FIELDS_H_
#define TAVRO_OXML_DOCPROPS_DETAIL_APP_PROPERTY_FIELDS_H_

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "oxml/docprops/app_properties.h"

namespace tavro::oxml::detail {

// Describes each field of the extended properties part by element name and value type, and links
// it to the member of the record that holds it. An AppPropertyField serves as the index into the
// table; the type found there tells which of the three accessors yields the member. Each accessor
// returns a pointer into the record it was given, or null for a field of another type. A new field
// therefore needs both a table row and a case in the matching accessor.
enum class AppFieldType { Text, Integer, Boolean };

struct AppFieldInfo {
  // Element name without a prefix.
  std::string_view element;
  AppFieldType type;
};

// Rows must follow the order of the AppPropertyField enumerators, as the position is the only
// link: "Pages" is at index 3, so its enumerator must have the value 3. A surplus row does not
// compile, but swapped rows do, and a row left out at the end becomes an empty name of type Text.
inline constexpr std::array<AppFieldInfo, kAppPropertyFieldCount> kAppFields = {{
    {"Template", AppFieldType::Text},
    {"Manager", AppFieldType::Text},
    {"Company", AppFieldType::Text},
    {"Pages", AppFieldType::Integer},
    {"Words", AppFieldType::Integer},
    {"Characters", AppFieldType::Integer},
    {"PresentationFormat", AppFieldType::Text},
    {"Lines", AppFieldType::Integer},
    {"Paragraphs", AppFieldType::Integer},
    {"Slides", AppFieldType::Integer},
    {"Notes", AppFieldType::Integer},
    {"TotalTime", AppFieldType::Integer},
    {"HiddenSlides", AppFieldType::Integer},
    {"MMClips", AppFieldType::Integer},
    {"ScaleCrop", AppFieldType::Boolean},
    {"LinksUpToDate", AppFieldType::Boolean},
    {"CharactersWithSpaces", AppFieldType::Integer},
    {"SharedDoc", AppFieldType::Boolean},
    {"HyperlinksChanged", AppFieldType::Boolean},
    {"Application", AppFieldType::Text},
    {"AppVersion", AppFieldType::Text},
}};

// Attribute names and values for the written root; the first makes unprefixed names belong to the
// extended properties namespace.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kAppWrittenRoot = {{
    {"xmlns", kExtendedPropertiesNamespace},
    {"xmlns:vt", kDocPropsVTypesNamespace},
}};

// The index is not checked, so `f` must be a real field below kAppPropertyFieldCount.
inline const AppFieldInfo& app_field_info(AppPropertyField f) { return kAppFields[static_cast<size_t>(f)]; }

// Templates so that one table serves the reader (mutable) and the writer (const).
template <class P>
auto text_field(P& p, AppPropertyField f) -> decltype(&p.manager) {
  switch (f) {
    // The member cannot be called `template`, which is a keyword.
    case AppPropertyField::Template: return &p.template_name;
    case AppPropertyField::Manager: return &p.manager;
    case AppPropertyField::Company: return &p.company;
    case AppPropertyField::PresentationFormat: return &p.presentation_format;
    case AppPropertyField::Application: return &p.application;
    case AppPropertyField::AppVersion: return &p.app_version;
    // Also catches an enumerator added later without a case, which then yields null without a
    // compile error.
    default: return nullptr;
  }
}

// The return type follows `pages`, and is a pointer to const when P is const. The other members
// listed must have the same type as `pages`, or the returns do not compile.
template <class P>
auto integer_field(P& p, AppPropertyField f) -> decltype(&p.pages) {
  switch (f) {
    case AppPropertyField::Pages: return &p.pages;
    case AppPropertyField::Words: return &p.words;
    case AppPropertyField::Characters: return &p.characters;
    case AppPropertyField::Lines: return &p.lines;
    case AppPropertyField::Paragraphs: return &p.paragraphs;
    case AppPropertyField::Slides: return &p.slides;
    case AppPropertyField::Notes: return &p.notes;
    case AppPropertyField::TotalTime: return &p.total_time;
    case AppPropertyField::HiddenSlides: return &p.hidden_slides;
    case AppPropertyField::MMClips: return &p.mm_clips;
    case AppPropertyField::CharactersWithSpaces: return &p.characters_with_spaces;
    // Null means that the field is not an integer, not that its value is absent.
    default: return nullptr;
  }
}

// Works like the two accessors above; the pointer stays usable only as long as the record `p`
// lives.
template <class P>
auto bool_field(P& p, AppPropertyField f) -> decltype(&p.scale_crop) {
  switch (f) {
    case AppPropertyField::ScaleCrop: return &p.scale_crop;
    case AppPropertyField::LinksUpToDate: return &p.links_up_to_date;
    case AppPropertyField::SharedDoc: return &p.shared_doc;
    case AppPropertyField::HyperlinksChanged: return &p.hyperlinks_changed;
    default: return nullptr;
  }
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_DOCPROPS_DETAIL_APP_PROPERTY_FIELDS_H_
