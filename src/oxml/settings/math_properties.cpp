// Tested by tests/cpp/oxml/settings/math_properties_test.cpp.
//
// The element is split once by the OfficeMath container reader, which already knows
// the schema order of m:mathPr and which values each child accepts; this file only
// turns the accepted children's values into fields and back. One table ties each
// child to its field, so the reader and the writer cannot disagree about either.
#include "oxml/settings/math_properties.h"

#include <array>
#include <variant>
#include <vector>

#include "core/overloaded.h"
#include "oxml/math/office_math.h"
#include "oxml/math/office_math_writer.h"
#include "oxml/math/retained_math_element.h"

namespace tavro::oxml {
namespace {

using MathPrField =
    std::variant<std::optional<std::string> CT_MathPr::*, std::optional<bool> CT_MathPr::*,
                 std::optional<uint32_t> CT_MathPr::*, std::optional<MathJustification> CT_MathPr::*,
                 std::optional<MathLimitLocation> CT_MathPr::*>;

struct MathPrSlot {
  std::string_view child;
  MathPrField field;
};

// The modelled children in writing (schema) order.
constexpr std::array<MathPrSlot, 13> kMathPrSlots = {{
    {"mathFont", &CT_MathPr::math_font},
    {"smallFrac", &CT_MathPr::small_frac},
    {"dispDef", &CT_MathPr::disp_def},
    {"lMargin", &CT_MathPr::l_margin},
    {"rMargin", &CT_MathPr::r_margin},
    {"defJc", &CT_MathPr::def_jc},
    {"preSp", &CT_MathPr::pre_sp},
    {"postSp", &CT_MathPr::post_sp},
    {"interSp", &CT_MathPr::inter_sp},
    {"intraSp", &CT_MathPr::intra_sp},
    {"wrapIndent", &CT_MathPr::wrap_indent},
    {"intLim", &CT_MathPr::int_lim},
    {"naryLim", &CT_MathPr::nary_lim},
}};

const MathPrSlot* find_slot(std::string_view child) {
  for (const MathPrSlot& s : kMathPrSlots)
    if (s.child == child) return &s;
  return nullptr;
}

// Stores `text` (nothing: the child had no m:val and no implied value) in the field.
void set_field(CT_MathPr& props, const MathPrField& field, std::optional<std::string_view> text) {
  std::visit(Overloaded{
                 [&](std::optional<std::string> CT_MathPr::*f) {
                   if (text) props.*f = std::string(*text);
                 },
                 // A bare on/off child means true.
                 [&](std::optional<bool> CT_MathPr::*f) { props.*f = text ? parse_on_off(*text) : true; },
                 [&](std::optional<uint32_t> CT_MathPr::*f) { props.*f = parse_optional_u32(text); },
                 [&](std::optional<MathJustification> CT_MathPr::*f) {
                   if (text) props.*f = parse_math_justification(*text);
                 },
                 [&](std::optional<MathLimitLocation> CT_MathPr::*f) {
                   if (text) props.*f = parse_math_limit_location(*text);
                 },
             },
             field);
}

// The value text of the field, or nothing when it is absent.
std::optional<std::string> field_text(const CT_MathPr& props, const MathPrField& field) {
  return std::visit(
      [&](auto f) -> std::optional<std::string> {
        const auto& v = props.*f;
        if (!v) return std::nullopt;
        using T = std::decay_t<decltype(*v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return *v;
        } else if constexpr (std::is_same_v<T, bool>) {
          return std::string(on_off_token(*v));
        } else if constexpr (std::is_same_v<T, uint32_t>) {
          return std::to_string(*v);
        } else {
          return std::string(math_token(*v));
        }
      },
      field);
}

}  // namespace

std::optional<uint32_t> parse_optional_u32(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::optional<uint64_t> n = parse_math_decimal(*text, UINT32_MAX);
  if (!n) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

Result<CT_MathPr, xml::OxmlError> read_math_properties(std::string_view raw, const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(bool canonical, math_prefix_is_canonical(raw, bindings));
  if (!canonical)
    return Err(xml::OxmlError::invalid_value("OfficeMath source conflicts with the canonical m prefix"));
  return read_math_properties_canonical(raw, bindings);
}

Result<CT_MathPr, xml::OxmlError> read_math_properties_canonical(std::string_view raw, const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(auto name, resolve_first_element_name(raw, bindings));
  if (!name || name->first != kMathNamespace || name->second != "mathPr")
    return Err(xml::OxmlError::missing_element("m:mathPr"));
  CT_MathPr props;
  TAVRO_ASSIGN_OR_RETURN(props.preservation,
                         read_retained_property_container(raw, bindings, "mathPr",
                                                          math_property_known_children("mathPr"), true));
  for (const PreservedChild& child : props.preservation.modeled_children) {
    const MathPrSlot* slot = find_slot(child.name);
    if (slot == nullptr) continue;  // the container reader models only the slots' names
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, math_attribute_value(child.raw, child.bindings, "val"));
    std::optional<std::string_view> text;
    if (value) {
      text = *value;
    } else {
      text = implied_math_property_value("mathPr", child.name);
    }
    set_field(props, slot->field, text);
  }
  return props;
}

Result<void, xml::OxmlError> write_math_properties(xml::Writer& writer, const CT_MathPr& props) {
  std::vector<MathPropertyItem> items;
  for (const MathPrSlot& slot : kMathPrSlots) {
    std::optional<std::string> text = field_text(props, slot.field);
    if (!text) continue;
    items.push_back(MathPropertyItem{slot.child, "val", std::move(text)});
  }
  return write_math_property_container(writer, "mathPr", items, props.preservation);
}

}  // namespace tavro::oxml
