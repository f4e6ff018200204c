// Tested by tests/cpp/oxml/docprops/core_properties_test.cpp.
//
// One pull pass with text trimming on. Values are found by local name at any depth;
// each direct child of the root that is not a value is kept as the exact slice of
// the input it occupies, so nothing of the part is lost when it is written again.
// A retained child still open at the end of input is dropped: written back it would
// make the whole part malformed. The walk is this part's own: unlike the app and
// custom readers it finds values at any depth and never fails on the structure.
#include "oxml/docprops/core_properties.h"

#include <bitset>

#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/written_scope.h"
#include "oxml/docprops/detail/core_property_fields.h"
#include "xml/attributes.h"
#include "xml/element_text.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

using detail::kCoreFields;
using detail::kCoreRootNamespaces;

std::optional<CorePropertyField> field_for_local_name(std::string_view local) {
  for (size_t i = 0; i < kCoreFields.size(); ++i)
    if (kCoreFields[i].local == local) return static_cast<CorePropertyField>(i);
  return std::nullopt;
}

// The declarations of the source root that the written root adds to its own five
// (a name among the five with another URI cannot be written twice; fragments that use
// it get it themselves, see detail/written_scope.h). The walk checks every declaration
// as the reading of the root's bindings would (names UTF-8, values decoded), so that
// reading, needed only for the retained children, cannot fail after it and is made
// only when there are some (see read_core_properties_part).
Result<void, xml::OxmlError> record_root_declarations(const xml::Event& root, CoreProperties& props) {
  xml::Attributes attrs(root);
  TAVRO_TRY(detail::for_each_attribute(attrs, [&](const xml::Attribute& a) -> detail::AttributeStep {
    if (!xml::is_namespace_declaration(a.name)) return Ok{};
    TAVRO_TRY(validate_utf8(a.name));
    TAVRO_TRY(detail::check_copied_attribute_name(a.name));
    TAVRO_ASSIGN_OR_RETURN(std::string value, xml::normalize_attribute_value(a.value));
    bool fixed = false;
    for (const auto& [name, uri] : kCoreRootNamespaces) fixed = fixed || name == a.name;
    if (!fixed) props.root_namespaces.emplace_back(std::string(a.name), value);
    return Ok{};
  }));
  return Ok{};
}

}  // namespace

std::string_view core_property_element_name(CorePropertyField field) {
  return kCoreFields[static_cast<size_t>(field)].written;
}

std::optional<std::string>& CoreProperties::value(CorePropertyField field) {
  switch (field) {
    case CorePropertyField::Title: return title;
    case CorePropertyField::Subject: return subject;
    case CorePropertyField::Creator: return creator;
    case CorePropertyField::Keywords: return keywords;
    case CorePropertyField::Description: return description;
    case CorePropertyField::LastModifiedBy: return last_modified_by;
    case CorePropertyField::Created: return created;
    case CorePropertyField::Modified: return modified;
  }
  return title;
}

const std::optional<std::string>& CoreProperties::value(CorePropertyField field) const {
  return const_cast<CoreProperties*>(this)->value(field);
}

Result<CoreProperties, xml::OxmlError> read_core_properties_part(std::string_view bytes) {
  CoreProperties props;
  xml::Reader reader(bytes, xml::ReaderSettings::trimming());

  std::bitset<kCorePropertyFieldCount> placed;  // fields with an entry in child_order
  std::string_view root_tag;  // the source root's, for its declarations
  size_t depth = 0;
  bool root_seen = false;
  bool root_closed = false;
  constexpr size_t kNone = std::string_view::npos;
  size_t retained_start = kNone;  // offset of the open retained child's '<'

  auto place = [&](CorePropertyField f) {
    const size_t n = static_cast<size_t>(f);
    if (placed[n]) return;
    placed[n] = true;
    props.child_order.push_back(CoreChildEntry::of_field(f));
  };
  auto retain = [&](std::string fragment) { append_retained_child(props, std::move(fragment)); };
  const auto in_root = [&] { return depth == 1 && !root_closed; };

  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) break;
    const std::string_view local = xml::local_name(ev.name);
    if (ev.is_start()) {
      if (auto f = field_for_local_name(local)) {
        std::string text = xml::read_element_text(reader, ev.name);
        if (!text.empty()) props.value(*f) = std::move(text);
        place(*f);
        continue;
      }
      if (depth == 0 && !root_seen) {
        root_seen = true;
        TAVRO_TRY(record_root_declarations(ev, props));
        root_tag = ev.content;
      } else if (in_root() && retained_start == kNone) {
        retained_start = ev.begin;
        retain({});  // placeholder, filled when the child closes
      }
      ++depth;
    } else if (ev.is_empty()) {
      if (auto f = field_for_local_name(local)) {
        place(*f);
      } else if (in_root() && retained_start == kNone) {
        retain(std::string(bytes.substr(ev.begin, ev.end - ev.begin)));
      }
    } else if (ev.is_end()) {
      if (depth == 0) continue;
      --depth;
      if (depth == 1 && retained_start != kNone && !root_closed) {
        props.retained_children.back() =
            std::string(bytes.substr(retained_start, ev.end - retained_start));
        retained_start = kNone;
      } else if (depth == 0) {
        root_closed = true;
      }
    }
  }
  if (retained_start != kNone) {
    props.retained_children.pop_back();
    for (auto it = props.child_order.begin(); it != props.child_order.end(); ++it)
      if (it->kind == CoreChildEntry::Kind::Retained &&
          it->retained_index == props.retained_children.size()) {
        props.child_order.erase(it);
        break;
      }
  }
  // Most parts keep no child: the root's bindings are then not needed.
  if (props.retained_children.empty()) return props;
  std::vector<NamespaceBinding> source_scope;  // the source root's declarations
  if (root_seen) TAVRO_TRY(detail::apply_tag_declarations(root_tag, source_scope));
  TAVRO_TRY(detail::complete_retained_fragments(props.retained_children, source_scope, kCoreRootNamespaces,
                                                props.root_namespaces));
  return props;
}

}  // namespace tavro::oxml
