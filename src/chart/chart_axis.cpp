// Tested by tests/cpp/chart/chart_axis_test.cpp.
#include "chart/chart_axis.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chart/data_reference.h"
#include "chart/detail/child_loop.h"
#include "chart/detail/tokens.h"
#include "core/number_format.h"
#include "core/parse_int.h"
#include "core/str_cat.h"
#include "xml/reader.h"

namespace tavro::chart {

namespace {

// Reads one captured axis element into a ChartAxis. read_axis_fragment checks the root tag and its
// namespaces, then hands each child to read_axis_child, which stores it in an AxisBuilder;
// finish_chart_axis then checks the required children and moves the result out. Scaling and
// gridlines are read from their own captured text by a nested reader with the same child loop.
// Children may come in any order, so each loop tracks the highest schema position reached and
// keeps unmodelled content with that number. The first error ends the reading and is returned.
constexpr std::array<std::string_view, 4> kAxisKinds = {"catAx", "valAx", "dateAx", "serAx"};
// The tokens stand in the order of the ST_AxPos enumerators, as those of the next three tables do
// for their enums. Change a table and its enum together.
constexpr std::array<std::string_view, 4> kAxPosTokens = {"b", "l", "r", "t"};
constexpr std::array<std::string_view, 4> kTickMarkTokens = {"cross", "in", "none", "out"};
constexpr std::array<std::string_view, 4> kTickLblPosTokens = {"high", "low", "nextTo", "none"};
constexpr std::array<std::string_view, 2> kOrientationTokens = {"minMax", "maxMin"};

// The range joins signed and unsigned 32-bit ids, so it needs a 64-bit type. -1 and 4294967295
// both pass and stay different ids.
constexpr int64_t kMinAxisId = -2147483648LL;
constexpr int64_t kMaxAxisId = 4294967295LL;
// Slot of c:crossAx, the largest that read_axis_child gives out. The retained content is ordered
// up to this position, so a new slot above 14 must raise it.
constexpr uint32_t kHighestAxisPosition = 14;

// The root tag of a nested part and the namespace scope that holds for its children.
struct Opened {
  xml::Event root;
  NamespaceScope scope;
};

// Root of a scaling or gridlines fragment: local name, chart entry checks.
Result<std::optional<Opened>, ChartError> open_axis_part(xml::Reader& reader, std::string_view local,
                                                         const NamespaceScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, local, str_cat({"c:", local})));
  const xml::Event* const root = &root_tag;
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope child, enter_chart_element(*root, scope));
  // On success the optional is always filled, so callers use `el` without testing it for a value.
  return std::optional<Opened>(Opened{*root, std::move(child)});
}

// Text that does not parse as a number is reported as an invalid @val of `local`, with the text as
// it was read.
Result<Recorded<double>, ChartError> read_finite_double_value(std::string_view raw, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(auto read, read_required_value_element(raw, local));
  const std::optional<double> v = parse_cached_number(read.value);
  if (!v) return Err(chart_invalid_attribute_error(local, "val", read.value));
  return Recorded<double>{*v, std::move(read.record)};
}

// Repeated children are refused by set_recorded_once. Orientation therefore waits in a local
// optional: the field in AxisScaling has a default and could not show whether the child was
// already seen.
Result<AxisScaling, ChartError> read_axis_scaling(std::string_view raw, const NamespaceScope& scope) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(std::optional<Opened> el, open_axis_part(reader, "scaling", scope));
  AxisScaling s;
  TAVRO_ASSIGN_OR_RETURN(s.extra_attributes, collect_element_attributes(el->root));
  // An empty element keeps the defaults: minMax and no base or bounds, which leaves
  // validate_axis_scaling nothing to refuse.
  if (el->root.is_empty()) return s;
  std::optional<ST_Orientation> orientation;
  // Highest slot reached so far: logBase 1, orientation 2, max 3, min 4.
  uint32_t position = 0;
  RetainedXml kept;
  if (auto children = detail::read_chart_children(
          reader, "scaling", "c:scaling", el->scope,
          [&](const std::optional<std::string>& local, std::string child) -> Result<void, ChartError> {
            // A child without a local name becomes the empty string, matches no branch and is kept
            // raw.
            const std::string name = local.value_or("");
            if (name == "logBase" || name == "max" || name == "min") {
              TAVRO_ASSIGN_OR_RETURN(auto v, read_finite_double_value(child, name));
              // The value and its record must go to the same child's fields, so both choices test
              // the name in the same way.
              auto& slot = name == "logBase" ? s.log_base : name == "max" ? s.max : s.min;
              auto& record = name == "logBase" ? s.log_base_xml : name == "max" ? s.max_xml : s.min_xml;
              TAVRO_TRY(set_recorded_once(slot, record, std::move(v), str_cat({"c:", name})));
              // The position never falls. With min first and logBase second it stays at 4, and an
              // unmodelled child after them is kept at 4.
              position = std::max<uint32_t>(position, name == "logBase" ? 1 : name == "max" ? 3 : 4);
            } else if (name == "orientation") {
              TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_Orientation>(child, name, kOrientationTokens));
              TAVRO_TRY(set_recorded_once(orientation, s.orientation_xml, std::move(v), "c:orientation"));
              position = std::max<uint32_t>(position, 2);
            } else {
              kept.add(std::move(child), position);
            }
            return Ok{};
          },
          [&](std::string text) { kept.add(std::move(text), position); });
      !children)
    return Err(std::move(children).error());
  s.orientation = orientation.value_or(ST_Orientation::MinMax);
  s.retained = order_retained_by_position(kept, 4);
  // The bounds can only be compared once all children are read, because min may come before max.
  TAVRO_TRY(validate_axis_scaling(s));
  return s;
}

// Serves both major and minor gridlines; `local` sets the expected root name and the name used in
// errors.
Result<AxisGridlines, ChartError> read_axis_gridlines(std::string_view raw, std::string_view local,
                                                      const NamespaceScope& scope) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(std::optional<Opened> el, open_axis_part(reader, local, scope));
  AxisGridlines g;
  TAVRO_ASSIGN_OR_RETURN(g.extra_attributes, collect_element_attributes(el->root));
  if (el->root.is_empty()) return g;
  RetainedXml kept;
  if (auto children = detail::read_chart_children(
          reader, local, str_cat({"c:", local}), el->scope,
          [&](const std::optional<std::string>& child_local, std::string child) -> Result<void, ChartError> {
            if (child_local && *child_local == "spPr") {
              // The child is separate text and may use prefixes declared further out, so it is
              // read with the scope of the gridlines element.
              TAVRO_ASSIGN_OR_RETURN(ChartShapeProperties sp, read_chart_shape_properties(child, el->scope));
              return set_chart_shape_properties_once(g.shape_properties, std::move(sp));
            }
            // Whether c:spPr is already stored decides the position: 0 before it, 1 after it.
            kept.add(std::move(child), g.shape_properties ? 1 : 0);
            return Ok{};
          },
          [&](std::string text) { kept.add(std::move(text), g.shape_properties ? 1 : 0); });
      !children)
    return Err(std::move(children).error());
  g.retained = order_retained_by_position(kept, 1);
  return g;
}

// State of one axis while its children arrive. Values that ChartAxis holds as plain fields wait
// here as optionals, so that a missing child differs from a default and a second one is noticed.
// Children that are optional in ChartAxis go straight into `axis`. `running` is the highest slot
// seen so far.
struct AxisBuilder {
  ChartAxis axis;
  std::optional<int64_t> id, cross;
  std::optional<AxisScaling> scaling;
  std::optional<bool> delete_axis;
  std::optional<ST_AxPos> position;
  std::optional<ST_TickLblPos> tick_label_position;
  RetainedXml kept;
  uint32_t running = 0;
};

// Reads one child and stores it, refusing a second of the same name. A modelled child sets `slot`
// to its schema position, while an unmodelled one is kept at `running` and returns early without
// moving it. For axId, axPos, an unknown child and then scaling, the unknown child is kept at 4
// and scaling leaves `running` at 4.
Result<void, ChartError> read_axis_child(AxisBuilder& b, const std::optional<std::string>& local, std::string raw,
                                         const NamespaceScope& scope) {
  ChartAxis& a = b.axis;
  const std::string name = local.value_or("");
  uint32_t slot = 0;
  if (name == "axId" || name == "crossAx") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_axis_id_value(raw, name));
    const bool own = name == "axId";
    TAVRO_TRY(set_recorded_once(own ? b.id : b.cross, own ? a.id_xml : a.cross_axis_id_xml, std::move(v), str_cat({"c:", name})));
    // A crossAx that comes early lifts `running` to 14 at once, so unmodelled children after it
    // are all kept at 14.
    slot = own ? 1 : 14;
  } else if (name == "scaling") {
    TAVRO_ASSIGN_OR_RETURN(AxisScaling s, read_axis_scaling(raw, scope));
    TAVRO_TRY(set_once(b.scaling, std::move(s), "c:scaling"));
    slot = 2;
  } else if (name == "delete") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_boolean_value_element(raw, name));
    TAVRO_TRY(set_recorded_once(b.delete_axis, a.delete_xml, std::move(v), "c:delete"));
    slot = 3;
  } else if (name == "axPos") {
    TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_AxPos>(raw, name, kAxPosTokens));
    TAVRO_TRY(set_recorded_once(b.position, a.position_xml, std::move(v), "c:axPos"));
    slot = 4;
  } else if (name == "majorGridlines" || name == "minorGridlines") {
    TAVRO_ASSIGN_OR_RETURN(AxisGridlines g, read_axis_gridlines(raw, name, scope));
    TAVRO_TRY(set_once(name == "majorGridlines" ? a.major_gridlines : a.minor_gridlines, std::move(g),
                       str_cat({"c:", name})));
    slot = name == "majorGridlines" ? 5 : 6;
  } else if (name == "title") {
    TAVRO_ASSIGN_OR_RETURN(ChartTitle t, read_chart_title(raw, scope));
    TAVRO_TRY(set_once(a.title, std::move(t), "c:title"));
    slot = 7;
  } else if (name == "numFmt") {
    TAVRO_ASSIGN_OR_RETURN(ChartNumberFormat f, read_number_format_element(raw));
    TAVRO_TRY(set_once(a.number_format, std::move(f), "c:numFmt"));
    slot = 8;
  } else if (name == "majorTickMark" || name == "minorTickMark") {
    TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_TickMark>(raw, name, kTickMarkTokens));
    const bool major = name == "majorTickMark";
    TAVRO_TRY(set_recorded_once(major ? a.major_tick_mark : a.minor_tick_mark, major ? a.major_tick_mark_xml : a.minor_tick_mark_xml,
                    std::move(v), str_cat({"c:", name})));
    slot = major ? 9 : 10;
  } else if (name == "tickLblPos") {
    TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_TickLblPos>(raw, name, kTickLblPosTokens));
    TAVRO_TRY(set_recorded_once(b.tick_label_position, a.tick_label_position_xml, std::move(v), "c:tickLblPos"));
    slot = 11;
  } else if (name == "spPr") {
    TAVRO_ASSIGN_OR_RETURN(ChartShapeProperties sp, read_chart_shape_properties(raw, scope));
    TAVRO_TRY(set_chart_shape_properties_once(a.shape_properties, std::move(sp)));
    slot = 12;
  } else if (name == "txPr") {
    TAVRO_ASSIGN_OR_RETURN(ChartTextProperties tp, read_chart_text_properties(raw, scope));
    TAVRO_TRY(set_chart_text_properties_once(a.text_properties, std::move(tp)));
    slot = 13;
  } else {
    b.kept.add(std::move(raw), b.running);
    return Ok{};
  }
  // Taking the larger value keeps the position from falling when a child comes later than its
  // schema place.
  b.running = std::max(b.running, slot);
  return Ok{};
}

// Checks the required children in a fixed order, so an axis that lacks both axId and crossAx
// reports axId. It moves the parts out of the builder, which must not be used afterwards.
Result<ChartAxis, ChartError> finish_chart_axis(AxisBuilder& b) {
  if (!b.id) return Err(ChartError::missing("c:axId"));
  if (!b.scaling) return Err(ChartError::missing("c:scaling"));
  if (!b.position) return Err(ChartError::missing("c:axPos"));
  if (!b.cross) return Err(ChartError::missing("c:crossAx"));
  TAVRO_TRY(validate_axis_scaling(*b.scaling));
  ChartAxis& a = b.axis;
  // The format code is checked only here, so a missing required child is reported before a bad
  // code.
  if (a.number_format) TAVRO_TRY(check_number_format_code(a.number_format->format_code));
  a.id = *b.id;
  a.cross_axis_id = *b.cross;
  a.scaling = std::move(*b.scaling);
  // An absent c:delete means the axis is not deleted. No record is stored for it, which still
  // tells it from an explicit false.
  a.delete_axis = b.delete_axis.value_or(false);
  a.position = *b.position;
  a.tick_label_position = b.tick_label_position.value_or(ST_TickLblPos::NextTo);
  a.retained = order_retained_by_position(b.kept, kHighestAxisPosition);
  // `a` is a reference into the builder, so without the move the whole axis would be copied.
  return std::move(a);
}

}  // namespace

std::optional<AxisKind> axis_kind_from_local_name(std::string_view local) {
  return token_enum<AxisKind>(kAxisKinds, local);
}

// The enumerator value is the index into kAxisKinds, so the table must keep the order of AxisKind.
std::string_view axis_kind_local_name(AxisKind kind) { return kAxisKinds[static_cast<size_t>(kind)]; }

Result<Recorded<int64_t>, ChartError> read_axis_id_value(std::string_view raw, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(auto read, read_required_value_element(raw, local));
  // Parsing into 64 bits lets the range test see values just outside it: 4294967295 passes, while
  // 4294967296 parses and is then refused.
  const auto parsed = parse_int<int64_t>(read.value);
  if (!parsed || *parsed < kMinAxisId || *parsed > kMaxAxisId)
    return Err(chart_invalid_attribute_error(local, "val", read.value));
  return Recorded<int64_t>{*parsed, std::move(read.record)};
}

Result<void, ChartError> validate_axis_scaling(const AxisScaling& s) {
  // Both ends are allowed: 2 and 1000 pass, 1.5 does not. An absent base is valid.
  if (s.log_base && !(std::isfinite(*s.log_base) && *s.log_base >= 2 && *s.log_base <= 1000))
    return Err(ChartError::invalid_value("c:logBase", format_double_shortest(*s.log_base)));
  if (s.max && !std::isfinite(*s.max)) return Err(ChartError::invalid_value("c:max", format_double_shortest(*s.max)));
  if (s.min && !std::isfinite(*s.min)) return Err(ChartError::invalid_value("c:min", format_double_shortest(*s.min)));
  // Equal bounds pass. The finiteness checks have to come first, because a comparison with NaN is
  // false and would let it through.
  if (s.min && s.max && *s.min > *s.max)
    return Err(ChartError::invalid_value("c:scaling", str_cat({"minimum ", format_double_shortest(*s.min),
                                                               " exceeds maximum ", format_double_shortest(*s.max)})));
  return Ok{};
}

// The order of the checks decides which error is seen: the local name, then an empty element, then
// the namespaces, then the children.
Result<ChartAxis, ChartError> read_axis_fragment(std::string_view raw, const NamespaceScope& inherited) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Event> root, detail::next_root_tag(reader));
  if (!root) return Err(ChartError::missing("ChartML axis"));
  const std::optional<AxisKind> kind = axis_kind_from_local_name(xml::local_name(root->name));
  if (!kind) return Err(ChartError::unexpected(element_qualified_name(*root)));
  // An empty axis cannot hold the required children, so the first of them is reported.
  if (root->is_empty()) return Err(ChartError::missing("c:axId"));
  TAVRO_TRY(check_own_namespace_declaration(*root));
  TAVRO_ASSIGN_OR_RETURN(bool in_chart, element_namespace_matches(*root, kChartNamespace, inherited));
  if (!in_chart) return Err(ChartError::unexpected(element_qualified_name(*root)));
  TAVRO_TRY(check_prefix_declaration(*root, "a", kDrawingMainNamespace));
  TAVRO_TRY(check_prefix_declaration(*root, "r", kRelationshipsNamespace));
  // The scope adds the root's own declarations to the inherited ones. The binding checks and all
  // child readers below use this one, not `inherited`.
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope scope, extend_namespace_scope(inherited, *root));
  TAVRO_TRY(require_scope_binding(scope, "c", kChartNamespace, *root));
  TAVRO_TRY(require_scope_binding(scope, "a", kDrawingMainNamespace, *root));
  TAVRO_TRY(require_scope_binding(scope, "r", kRelationshipsNamespace, *root));
  TAVRO_ASSIGN_OR_RETURN(SplitAttributes attrs, split_chart_attributes(*root));
  AxisBuilder b;
  b.axis.kind = *kind;
  b.axis.extra_attributes = std::move(attrs.attributes);
  TAVRO_ASSIGN_OR_RETURN(b.axis.inherited_bindings, collect_foreign_bindings(scope));
  const std::string_view local = axis_kind_local_name(*kind);
  if (auto children = detail::read_chart_children(
          reader, local, str_cat({"c:", local}), scope,
          [&](const std::optional<std::string>& child_local, std::string child) {
            return read_axis_child(b, child_local, std::move(child), scope);
          },
          [&](std::string text) { b.kept.add(std::move(text), b.running); });
      !children)
    return Err(std::move(children).error());
  return finish_chart_axis(b);
}

}  // namespace tavro::chart
