// Tested by tests/cpp/oxml/docprops/app_properties_test.cpp.
//
// A single pull pass: the root's state is two flags (inside, done), known fields are
// read as text and parsed, every other child element is captured verbatim. The walk is
// this part's own: unlike the core reader it fails on a misplaced or missing root, and
// unlike the custom reader it takes any child of the root.
#include "oxml/docprops/app_properties.h"

#include <bitset>
#include <utility>

#include "core/quote.h"
#include "core/unicode.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/written_scope.h"
#include "oxml/docprops/detail/app_property_fields.h"
#include "xml/capture.h"
#include "xml/element_text.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

using detail::AppFieldType;
using detail::app_field_info;
using detail::bool_field;
using detail::integer_field;
using detail::kAppFields;
using detail::kAppWrittenRoot;
using detail::text_field;


xml::OxmlError unexpected(std::string_view local) {
  return xml::OxmlError::unexpected_element(std::string(local));
}

}  // namespace

std::string_view app_property_element_name(AppPropertyField field) { return app_field_info(field).element; }

std::optional<AppPropertyField> app_property_field_for_name(std::string_view local_name) {
  // Told by the size and the first byte before the bytes are compared: every child of
  // the part is looked up, and most names differ from most of the table there.
  if (local_name.empty()) return std::nullopt;
  for (size_t i = 0; i < kAppFields.size(); ++i) {
    const std::string_view element = kAppFields[i].element;
    if (element.size() == local_name.size() && element.front() == local_name.front() && element == local_name)
      return static_cast<AppPropertyField>(i);
  }
  return std::nullopt;
}

Result<int32_t, xml::OxmlError> parse_app_property_integer(AppPropertyField field,
                                                           std::string_view text) {
  auto value = parse_int<int32_t>(trim_white_space(text));
  if (!value)
    return Err(xml::OxmlError::invalid_value(std::string(app_field_info(field).element) +
                                             " must be an integer, got " + quoted_form(text)));
  return *value;
}

Result<bool, xml::OxmlError> parse_app_property_bool(AppPropertyField field, std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (t == "1" || t == "true") return true;
  if (t == "0" || t == "false") return false;
  return Err(xml::OxmlError::invalid_value(std::string(app_field_info(field).element) +
                                           " must be a Boolean, got " + quoted_form(text)));
}

Result<void, xml::OxmlError> assign_app_property_field(AppProperties& props, AppPropertyField field,
                                                       std::string text) {
  switch (app_field_info(field).type) {
    case AppFieldType::Text:
      *text_field(props, field) = std::move(text);
      return Ok{};
    case AppFieldType::Integer: {
      TAVRO_ASSIGN_OR_RETURN(*integer_field(props, field), parse_app_property_integer(field, text));
      return Ok{};
    }
    case AppFieldType::Boolean: {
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
                                               std::string(app_field_info(f).element)));
    seen[n] = true;
    return Ok{};
  };

  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, detail::next_event(reader));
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
        TAVRO_TRY(assign_app_property_field(props, *f, xml::read_element_text(reader, ev.name)));
        props.child_order.push_back(AppChildEntry::of_field(*f));
      } else {
        TAVRO_ASSIGN_OR_RETURN(std::string fragment, xml::capture_element_as_raw_xml(reader, ev));
        append_retained_child(props, std::move(fragment));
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
        append_retained_child(props, xml::serialize_empty_element(ev.content));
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
  TAVRO_TRY(detail::complete_retained_fragments(props.retained_children, source_scope, kAppWrittenRoot,
                                                props.root_namespaces));
  return props;
}

}  // namespace tavro::oxml
