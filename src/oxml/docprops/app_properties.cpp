// Tested by tests/cpp/oxml/docprops/app_properties_test.cpp.
//
// A single pull pass: the root's state is two flags (inside, done), known fields are
// read as text and parsed, every other child element is captured verbatim. The writer
// replays `child_order` and then appends the fields that had no place.
#include "oxml/docprops/app_properties.h"

#include <array>
#include <bitset>

#include "core/quote.h"
#include "core/unicode.h"
#include "oxml/common/detail/written_scope.h"
#include "xml/capture.h"
#include "xml/element_text.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

enum class FieldType { Text, Integer, Boolean };

struct FieldInfo {
  std::string_view element;
  FieldType type;
};

constexpr std::array<FieldInfo, kAppPropertyFieldCount> kFields = {{
    {"Template", FieldType::Text},
    {"Manager", FieldType::Text},
    {"Company", FieldType::Text},
    {"Pages", FieldType::Integer},
    {"Words", FieldType::Integer},
    {"Characters", FieldType::Integer},
    {"PresentationFormat", FieldType::Text},
    {"Lines", FieldType::Integer},
    {"Paragraphs", FieldType::Integer},
    {"Slides", FieldType::Integer},
    {"Notes", FieldType::Integer},
    {"TotalTime", FieldType::Integer},
    {"HiddenSlides", FieldType::Integer},
    {"MMClips", FieldType::Integer},
    {"ScaleCrop", FieldType::Boolean},
    {"LinksUpToDate", FieldType::Boolean},
    {"CharactersWithSpaces", FieldType::Integer},
    {"SharedDoc", FieldType::Boolean},
    {"HyperlinksChanged", FieldType::Boolean},
    {"Application", FieldType::Text},
    {"AppVersion", FieldType::Text},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kWrittenRoot = {{
    {"xmlns", kExtendedPropertiesNamespace},
    {"xmlns:vt", kDocPropsVTypesNamespace},
}};

const FieldInfo& info(AppPropertyField f) { return kFields[static_cast<size_t>(f)]; }

// Templates so that one table serves the reader (mutable) and the writer (const).
template <class P>
auto text_field(P& p, AppPropertyField f) -> decltype(&p.manager) {
  switch (f) {
    case AppPropertyField::Template: return &p.template_name;
    case AppPropertyField::Manager: return &p.manager;
    case AppPropertyField::Company: return &p.company;
    case AppPropertyField::PresentationFormat: return &p.presentation_format;
    case AppPropertyField::Application: return &p.application;
    case AppPropertyField::AppVersion: return &p.app_version;
    default: return nullptr;
  }
}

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
    default: return nullptr;
  }
}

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

xml::OxmlError unexpected(std::string_view local) {
  return xml::OxmlError::unexpected_element(std::string(local));
}

}  // namespace

std::string_view app_property_element_name(AppPropertyField field) { return info(field).element; }

std::optional<AppPropertyField> app_property_field_for_name(std::string_view local_name) {
  for (size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].element == local_name) return static_cast<AppPropertyField>(i);
  return std::nullopt;
}

Result<int32_t, xml::OxmlError> parse_app_property_integer(AppPropertyField field,
                                                           std::string_view text) {
  auto value = parse_int<int32_t>(trim_white_space(text));
  if (!value)
    return Err(xml::OxmlError::invalid_value(std::string(info(field).element) +
                                             " must be an integer, got " + quoted_form(text)));
  return *value;
}

Result<bool, xml::OxmlError> parse_app_property_bool(AppPropertyField field, std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (t == "1" || t == "true") return true;
  if (t == "0" || t == "false") return false;
  return Err(xml::OxmlError::invalid_value(std::string(info(field).element) +
                                           " must be a Boolean, got " + quoted_form(text)));
}

Result<void, xml::OxmlError> assign_app_property_field(AppProperties& props, AppPropertyField field,
                                                       std::string_view text) {
  switch (info(field).type) {
    case FieldType::Text:
      *text_field(props, field) = std::string(text);
      return Ok{};
    case FieldType::Integer: {
      TAVRO_ASSIGN_OR_RETURN(*integer_field(props, field), parse_app_property_integer(field, text));
      return Ok{};
    }
    case FieldType::Boolean: {
      TAVRO_ASSIGN_OR_RETURN(*bool_field(props, field), parse_app_property_bool(field, text));
      return Ok{};
    }
  }
  return Ok{};
}

Result<AppProperties, xml::OxmlError> read_app_properties_part(std::string_view bytes) {
  AppProperties props;
  bool inside = false;
  bool done = false;
  std::bitset<kAppPropertyFieldCount> seen;
  std::vector<NamespaceBinding> source_scope;  // the source root's declarations
  xml::Reader reader(bytes);

  auto read_field = [&](AppPropertyField f) -> Result<void, xml::OxmlError> {
    const size_t n = static_cast<size_t>(f);
    if (seen[n])
      return Err(xml::OxmlError::invalid_value("duplicate application property " +
                                               std::string(info(f).element)));
    seen[n] = true;
    return Ok{};
  };

  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(next.error()));
    const xml::Event ev = *next;
    if (ev.is_eof()) break;
    const std::string_view local = xml::local_name(ev.name);
    if (ev.is_start()) {
      if (local == "Properties") {
        if (inside || done) return Err(unexpected("Properties"));
        TAVRO_TRY(detail::keep_root_declarations(ev.content, props.root_namespaces, source_scope));
        inside = true;
        continue;
      }
      if (!inside) return Err(unexpected(local));
      if (auto f = app_property_field_for_name(local)) {
        TAVRO_TRY(read_field(*f));
        const std::string text = xml::read_element_text(reader, ev.name);
        TAVRO_TRY(assign_app_property_field(props, *f, text));
        props.child_order.push_back(AppChildEntry::of_field(*f));
      } else {
        TAVRO_ASSIGN_OR_RETURN(std::string fragment, xml::capture_element_as_raw_xml(reader, ev));
        props.retained_children.push_back(std::move(fragment));
        props.child_order.push_back(AppChildEntry::of_retained(props.retained_children.size() - 1));
      }
    } else if (ev.is_empty()) {
      if (local == "Properties") {
        if (inside || done) return Err(unexpected("Properties"));
        done = true;
        continue;
      }
      if (!inside) return Err(unexpected(local));
      if (auto f = app_property_field_for_name(local)) {
        TAVRO_TRY(read_field(*f));
        TAVRO_TRY(assign_app_property_field(props, *f, ""));
        props.child_order.push_back(AppChildEntry::of_field(*f));
      } else {
        props.retained_children.push_back(xml::serialize_empty_element(ev.content));
        props.child_order.push_back(AppChildEntry::of_retained(props.retained_children.size() - 1));
      }
    } else if (ev.is_end()) {
      if (local != "Properties") continue;
      if (!inside) return Err(unexpected("Properties"));
      inside = false;
      done = true;
    }
  }
  if (!done) return Err(xml::OxmlError::missing_element("Properties root"));
  // The written root binds the default namespace and vt canonically; a retained child
  // that relied on other bindings of them gets its own declarations.
  const std::vector<NamespaceBinding> missing =
      detail::bindings_missing_from(source_scope, detail::written_root_scope(kWrittenRoot, props.root_namespaces));
  for (std::string& fragment : props.retained_children)
    TAVRO_TRY(detail::complete_fragment(fragment, missing));
  return props;
}

void write_app_bool_element(xml::Writer& writer, std::string_view name, std::optional<bool> value) {
  if (!value) return;
  writer.start(name);
  writer.text(*value ? "true" : "false");
  writer.end(name);
}

void write_app_property_element(xml::Writer& writer, const AppProperties& props,
                                AppPropertyField field) {
  const AppProperties& p = props;
  const std::string_view name = info(field).element;
  switch (info(field).type) {
    case FieldType::Text:
      if (const auto& v = *text_field(p, field)) {
        writer.start(name);
        writer.text(*v);
        writer.end(name);
      }
      return;
    case FieldType::Integer:
      if (const auto& v = *integer_field(p, field)) {
        writer.start(name);
        writer.text(std::to_string(*v));
        writer.end(name);
      }
      return;
    case FieldType::Boolean:
      write_app_bool_element(writer, name, *bool_field(p, field));
      return;
  }
}

std::string write_app_properties_part(const AppProperties& props) {
  std::string out;
  xml::Writer w(out);
  detail::write_root_start(w, "Properties", kWrittenRoot, props.root_namespaces);

  std::bitset<kAppPropertyFieldCount> written;
  for (const AppChildEntry& entry : props.child_order) {
    if (entry.kind == AppChildEntry::Kind::Retained) {
      if (entry.retained_index < props.retained_children.size())
        w.append_raw(props.retained_children[entry.retained_index]);
      continue;
    }
    const size_t n = static_cast<size_t>(entry.field);
    if (n >= kAppPropertyFieldCount || written[n]) continue;
    written[n] = true;
    write_app_property_element(w, props, entry.field);
  }
  for (size_t n = 0; n < kAppPropertyFieldCount; ++n)
    if (!written[n]) write_app_property_element(w, props, static_cast<AppPropertyField>(n));
  w.end("Properties");
  return out;
}

}  // namespace tavro::oxml
