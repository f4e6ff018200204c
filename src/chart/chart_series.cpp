// Tested by tests/cpp/chart/chart_series_test.cpp.
#include "chart/chart_series.h"

#include <algorithm>

#include "chart/detail/child_loop.h"
#include "core/str_cat.h"

namespace tavro::chart {

namespace {

// Slots of the modelled children, in schema order.
constexpr uint32_t kIdx = 1, kOrder = 2, kTx = 3, kSpPr = 4, kDLbls = 5, kCat = 6, kVal = 7, kBubble = 8;

// Fixed positions of the children kept raw that the schema names.
std::optional<uint32_t> fixed_position(std::string_view local) {
  // Position n means after slot n and before slot n + 1, so these come after c:spPr and before
  // c:dLbls.
  if (local == "dPt" || local == "marker" || local == "explosion" || local == "pictureOptions" ||
      local == "invertIfNegative")
    return 4;
  // After c:dLbls and before the categories.
  if (local == "errBars" || local == "trendline") return 5;
  if (local == "shape" || local == "smooth") return 7;
  if (local == "extLst") return 8;
  // No fixed place: the caller keeps such a child at the running position.
  return std::nullopt;
}

// State of one series while its children arrive in any order. c:cat and c:xVal share
// `cat_or_x_seen` because both fill the categories. `cat_val_seen` and `xy_seen` record which
// wrapper family was used, so that a mix can be refused at the end. `position` is the highest slot
// reached, and raise() never lowers it.
struct Builder {
  std::optional<Recorded<uint32_t>> index, order;
  ChartSeries series;
  std::optional<ChartDataSource> values;
  bool tx_seen = false, cat_or_x_seen = false, bubble_seen = false;
  bool cat_val_seen = false, xy_seen = false;
  std::optional<ChartShapeProperties> shape;
  std::optional<DataLabelOptions> labels;
  RetainedXml kept;
  uint32_t position = 0;
  void raise(uint32_t p) { position = std::max(position, p); }
};

// Takes the reference separately, because it has to be read from the wrapper's text before the
// wrapper is moved from.
ChartDataSource make_source(WrapperContent w, ChartDataReference ref) {
  return ChartDataSource{std::move(ref), std::move(w.extra_attributes), std::move(w.extra_xml)};
}

// Any name other than strRef goes to the number reader, so a further kind of reference in an
// accepted list needs its own branch here.
Result<ChartDataReference, ChartError> read_reference(const std::pair<std::string, std::string>& ref,
                                                      const NamespaceScope& scope) {
  if (ref.first == "strRef") return read_string_reference(ref.second, scope);
  return read_number_reference(ref.second, scope);
}

// A wrapper that is kept whole when it holds no reference (c:tx, c:cat, c:bubbleSize):
// the source goes to `slot`, or the raw wrapper to the slot before `number` with
// `kept_raw` set. `seen` refuses a second wrapper before it is read.
Result<void, ChartError> read_optional_wrapper(Builder& b, std::string_view local, std::string raw,
                                               const std::vector<std::string_view>& accepted, uint32_t number,
                                               bool& seen, std::optional<ChartDataSource>& slot, bool& kept_raw,
                                               const NamespaceScope& scope) {
  if (seen) return Err(ChartError::duplicate(str_cat({"c:", local})));
  seen = true;
  TAVRO_ASSIGN_OR_RETURN(WrapperContent w, read_series_data_source(raw, local, accepted, scope));
  if (w.reference) {
    TAVRO_ASSIGN_OR_RETURN(ChartDataReference ref, read_reference(*w.reference, scope));
    slot = make_source(std::move(w), std::move(ref));
  } else {
    // A c:cat without a reference is kept at 5, the place just before its slot 6. The raise to 6
    // below then puts unmodelled children that follow it after it.
    b.kept.add(std::move(raw), number - 1);
    kept_raw = true;
  }
  b.raise(number);
  return Ok{};
}

// Stores one child in the builder and raises the position to its slot. Unknown children and those
// without a local name are kept at the current position and do not move it.
Result<void, ChartError> read_series_child(Builder& b, const std::optional<std::string>& local, std::string raw,
                                           const NamespaceScope& scope) {
  if (!local) {
    b.kept.add(std::move(raw), b.position);
    return Ok{};
  }
  const std::string& name = *local;
  if (name == "idx" || name == "order") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_u32_value_element(raw, name));
    // The number and its record stay together here; read_chart_series splits them once both
    // children are known to be present.
    TAVRO_TRY(set_once(name == "idx" ? b.index : b.order, std::move(v), str_cat({"c:", name})));
    b.raise(name == "idx" ? kIdx : kOrder);
  } else if (name == "tx") {
    TAVRO_TRY(read_optional_wrapper(b, name, std::move(raw), {"strRef"}, kTx, b.tx_seen, b.series.title,
                                    b.series.title_kept_raw, scope));
  } else if (name == "spPr") {
    TAVRO_ASSIGN_OR_RETURN(ChartShapeProperties sp, read_chart_shape_properties(raw, scope));
    TAVRO_TRY(set_chart_shape_properties_once(b.shape, std::move(sp)));
    b.raise(kSpPr);
  } else if (name == "dLbls") {
    TAVRO_ASSIGN_OR_RETURN(DataLabelOptions labels, read_data_labels_fragment(raw, scope));
    TAVRO_TRY(set_once(b.labels, std::move(labels), "c:dLbls"));
    b.raise(kDLbls);
  } else if (name == "cat") {
    b.cat_val_seen = true;
    TAVRO_TRY(read_optional_wrapper(b, name, std::move(raw), {"strRef", "numRef"}, kCat, b.cat_or_x_seen,
                                    b.series.categories, b.series.categories_kept_raw, scope));
  } else if (name == "xVal") {
    // The categories slot takes one wrapper only, so c:cat followed by c:xVal ends here as a
    // duplicate c:xVal, before the check for mixed wrappers is reached.
    if (b.cat_or_x_seen) return Err(ChartError::duplicate("c:xVal"));
    b.cat_or_x_seen = true;
    b.xy_seen = true;
    TAVRO_ASSIGN_OR_RETURN(WrapperContent w, read_series_data_source(raw, name, {"numRef"}, scope));
    // Unlike c:cat, c:xVal has no raw fallback: without a number reference the series is refused.
    if (!w.reference) return Err(ChartError::missing("c:xVal/c:numRef"));
    TAVRO_ASSIGN_OR_RETURN(ChartDataReference ref, read_reference(*w.reference, scope));
    b.series.categories = make_source(std::move(w), std::move(ref));
    b.raise(kCat);
  } else if (name == "val" || name == "yVal") {
    (name == "yVal" ? b.xy_seen : b.cat_val_seen) = true;
    TAVRO_ASSIGN_OR_RETURN(WrapperContent w, read_series_data_source(raw, name, {"numRef"}, scope));
    if (!w.reference) return Err(ChartError::missing(str_cat({"c:", name, "/c:numRef"})));
    TAVRO_ASSIGN_OR_RETURN(ChartDataReference ref, read_reference(*w.reference, scope));
    // Both names share one store, so a c:yVal after a c:val is a duplicate, just as a second c:val
    // is.
    TAVRO_TRY(set_once(b.values, make_source(std::move(w), std::move(ref)), "c:val or c:yVal"));
    b.raise(kVal);
  } else if (name == "bubbleSize") {
    TAVRO_TRY(read_optional_wrapper(b, name, std::move(raw), {"numRef"}, kBubble, b.bubble_seen, b.series.bubble_sizes,
                                    b.series.bubble_sizes_kept_raw, scope));
  } else if (auto fixed = fixed_position(name)) {
    // The child goes to its schema place wherever it was found. A dPt after c:val is kept at 4
    // while the running position stays at 7; a trendline right after c:idx is kept at 5 and raises
    // the position from 1 to 5.
    b.kept.add(std::move(raw), *fixed);
    b.raise(*fixed);
  } else {
    b.kept.add(std::move(raw), b.position);
  }
  return Ok{};
}

}  // namespace

// Expects the reader to stand just after `start_tag`, with the series' children still to come. It
// does not check the tag's own name, so a caller must have done that. Children are collected
// first, and the required ones are checked after the loop because they may come in any order.
Result<ChartSeries, ChartError> read_chart_series(xml::Reader& reader, const xml::Event& start_tag,
                                                  const NamespaceScope& inherited) {
  TAVRO_TRY(check_prefix_declaration(start_tag, "a", kDrawingMainNamespace));
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope scope, extend_namespace_scope(inherited, start_tag));
  TAVRO_TRY(require_scope_binding(scope, "c", kChartNamespace, start_tag));
  TAVRO_TRY(require_scope_binding(scope, "a", kDrawingMainNamespace, start_tag));
  TAVRO_TRY(require_scope_binding(scope, "r", kRelationshipsNamespace, start_tag));
  TAVRO_ASSIGN_OR_RETURN(SplitAttributes attrs, split_chart_attributes(start_tag));
  Builder b;
  b.series.extra_attributes = std::move(attrs.attributes);
  // Collected from the extended scope, so declarations on the series tag itself are taken into
  // account.
  TAVRO_ASSIGN_OR_RETURN(b.series.inherited_bindings, collect_foreign_bindings(scope));
  if (auto children = detail::read_chart_children(
          reader, "ser", "c:ser", scope,
          [&](const std::optional<std::string>& local, std::string raw) {
            return read_series_child(b, local, std::move(raw), scope);
          },
          [&](std::string text) { b.kept.add(std::move(text), b.position); });
      !children)
    return Err(std::move(children).error());
  // Catches mixes that fill different stores, such as c:cat with c:yVal, which no duplicate check
  // would notice.
  if (b.cat_val_seen && b.xy_seen)
    return Err(ChartError::invalid_value("c:ser", "category/value and x/y wrappers cannot be combined"));
  if (!b.index) return Err(ChartError::missing("c:idx"));
  if (!b.order) return Err(ChartError::missing("c:order"));
  if (!b.values) return Err(ChartError::missing("c:val"));
  ChartSeries& s = b.series;
  s.index = b.index->value;
  s.index_xml = std::move(b.index->record);
  s.order = b.order->value;
  s.order_xml = std::move(b.order->record);
  s.values = std::move(*b.values);
  s.shape_properties = std::move(b.shape);
  s.data_labels = std::move(b.labels);
  // The values are present by now and mixed wrappers are refused, so exactly one family was seen;
  // false therefore means category/value.
  s.uses_xy_wrappers = b.xy_seen;
  // kBubble is the highest position in use; c:extLst is kept at the same number.
  s.retained = order_retained_by_position(b.kept, kBubble);
  return std::move(s);
}

// Entry for a series captured as text. It opens the root and settles its name and chart namespace,
// then leaves the rest to read_chart_series.
Result<ChartSeries, ChartError> read_series_fragment(std::string_view raw, const NamespaceScope& scope) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, "ser", "c:ser"));
  const xml::Event* const root = &root_tag;
  // An empty series has no children, so the first required one is reported without starting the
  // loop.
  if (root->is_empty()) return Err(ChartError::missing("c:idx"));
  TAVRO_TRY(check_own_namespace_declaration(*root));
  TAVRO_ASSIGN_OR_RETURN(bool in_chart, element_namespace_matches(*root, kChartNamespace, scope));
  if (!in_chart) return Err(ChartError::unexpected(element_qualified_name(*root)));
  return read_chart_series(reader, *root, scope);
}

}  // namespace tavro::chart
