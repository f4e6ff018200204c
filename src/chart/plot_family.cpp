// Tested by tests/cpp/chart/plot_family_test.cpp.
//
// Anchor positions number the modelled slots of a family in schema order; the series
// and axis-id slots repeat, so the positions after them depend on the number n of
// series and k of axis ids stored so far. The reader keeps a running position that
// storing a modelled child (or a retained child with a fixed position) raises; every
// other retained item takes it as it stands.
#include "chart/plot_family.h"

#include <algorithm>
#include <array>

#include "chart/detail/child_loop.h"
#include "chart/detail/tokens.h"
#include "core/parse_int.h"
#include "core/str_cat.h"
#include "xml/reader.h"

namespace tavro::chart {

namespace {

// Reads one plot family element into a PlotFamily, which holds the modelled values, and a
// PlotFamilyXml, which holds the records and leftovers beside them. read_plot_family opens the
// element and feeds its children one by one to read_family_child, which stores series, axis ids
// and labels itself and passes the rest to read_option. What neither models is kept with an anchor
// position. The calls share one FamilyBuilder, whose counts and running position depend on the
// children seen so far. finish then checks for required children, fills in defaults and validates
// the result.
constexpr std::array<std::string_view, 7> kFamilyNames = {"barChart",  "lineChart",    "pieChart",  "doughnutChart",
                                                          "areaChart", "scatterChart", "radarChart"};
// The token tables follow the enumerator order of their ST_ types, as bar, col does for ST_BarDir.
// The readers get only the table and the type, so a change to one needs the same change in the
// other.
constexpr std::array<std::string_view, 2> kBarDirTokens = {"bar", "col"};
constexpr std::array<std::string_view, 4> kBarGroupingTokens = {"clustered", "percentStacked", "stacked", "standard"};
constexpr std::array<std::string_view, 3> kGroupingTokens = {"percentStacked", "stacked", "standard"};
constexpr std::array<std::string_view, 6> kScatterStyleTokens = {"line",  "lineMarker", "marker",
                                                                 "none",  "smooth",     "smoothMarker"};
constexpr std::array<std::string_view, 3> kRadarStyleTokens = {"filled", "marker", "standard"};

using K = PlotFamilyKind;

// Saturates instead of wrapping, so a huge position stays last rather than jumping to the front.
uint32_t clamp32(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX)); }

// The slot offsets of a kind: series at n + ser, data labels at n + dlbls, axis ids at
// n + axid + k.
struct Layout {
  uint32_t ser, dlbls, axid;
};
// For a bar chart with two series, the second series sits at 2 + 2 = 4, the data labels at 2 + 3 =
// 5 and the axis ids at 2 + 5 + 1 = 8 and 2 + 5 + 2 = 9. Positions 6 and 7 between them belong to
// gapWidth and overlap, which read_option places at n + 4 and n + 5.
Layout layout(K kind) {
  switch (kind) {
    case K::Bar: return {2, 3, 5};
    case K::Line: return {1, 2, 4};
    case K::Pie:
    // The axis offset is a placeholder, since read_family_child refuses an axId for these kinds
    // before using it.
    case K::Doughnut: return {0, 1, 0};
    case K::Area:
    case K::Scatter:
    case K::Radar: return {1, 2, 2};
  }
  return {0, 0, 0};
}

// The first child an empty family element lacks.
std::string_view first_required(K kind) {
  if (kind == K::Bar) return "c:barDir";
  if (kind == K::Line) return "c:grouping";
  return "c:ser";
}

// State of one read. The options are optionals so that a second occurrence can be refused and an
// absent one told apart from a value equal to the default; finish copies them into family. The
// field order matters to the positional initialiser in read_plot_family.
struct FamilyBuilder {
  K kind;
  PlotFamily family;
  PlotFamilyXml xml;
  std::optional<ST_BarDir> direction;
  std::optional<ST_BarGrouping> bar_grouping;
  std::optional<ST_Grouping> grouping;
  std::optional<uint16_t> gap_width, first_slice_angle;
  std::optional<int8_t> overlap;
  std::optional<uint8_t> hole_size;
  std::optional<bool> marker, smooth;
  std::optional<ST_ScatterStyle> scatter_style;
  std::optional<ST_RadarStyle> radar_style;
  std::optional<DataLabelOptions> labels;
  RetainedXml kept;
  // Grows through raise and does not fall, even when children come out of schema order.
  uint32_t running = 0;
  uint64_t n() const { return family.series.size(); }
  uint64_t k() const { return family.axis_ids.size(); }
  void raise(uint64_t p) { running = std::max(running, clamp32(p)); }
};

// An integer option of `width` within [lo, hi]; else "ChartML {local} has invalid @val: {text}".
template <class T>
Result<Recorded<T>, ChartError> read_int_option(std::string_view raw, std::string_view local, T lo, T hi) {
  TAVRO_ASSIGN_OR_RETURN(auto read, read_required_value_element(raw, local));
  const auto parsed = parse_int<T>(read.value);
  // Both bounds are inclusive: a gapWidth of 500 passes and 501 is refused with its original text
  // in the error.
  if (!parsed || *parsed < lo || *parsed > hi) return Err(chart_invalid_attribute_error(local, "val", read.value));
  return Recorded<T>{*parsed, std::move(read.record)};
}

template <class T>
Result<void, ChartError> store_option(FamilyBuilder& b, std::optional<T>& slot, Recorded<T> read, std::string_view local,
                                      uint64_t position) {
  // The duplicate check comes first, so a repeated option leaves neither a second record nor a
  // changed position behind.
  TAVRO_TRY(set_once(slot, read.value, str_cat({"c:", local})));
  b.xml.option_xml.emplace_back(std::string(local), std::move(read.record));
  b.raise(position);
  return Ok{};
}

// The fixed position of a retained child of the five families read generically, or none.
std::optional<uint64_t> fixed_retained_position(K kind, std::string_view local, uint64_t n) {
  const bool round = kind == K::Pie || kind == K::Doughnut;
  const bool plain = kind == K::Area || kind == K::Scatter || kind == K::Radar;
  if (local == "varyColors" && round) return 0;
  if (local == "varyColors" && plain) return 1;
  if (local == "dropLines" && plain) return n + 2;
  if (local == "extLst" && kind == K::Pie) return n + 2;
  if (local == "extLst" && kind == K::Doughnut) return n + 3;
  if (local == "extLst" && plain) return n + 4;
  return std::nullopt;
}

// Applies one option child of the family's own kind; false when `local` is not one.
Result<bool, ChartError> read_option(FamilyBuilder& b, const std::string& local, const std::string& raw) {
  const K kind = b.kind;
  // Options add no series, so the count taken here holds for the whole call.
  const uint64_t n = b.n();
  if (kind == K::Bar && local == "barDir") {
    TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_BarDir>(raw, local, kBarDirTokens));
    TAVRO_TRY(store_option(b, b.direction, std::move(v), local, 1));
  } else if (kind == K::Bar && local == "grouping") {
    TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_BarGrouping>(raw, local, kBarGroupingTokens));
    TAVRO_TRY(store_option(b, b.bar_grouping, std::move(v), local, 2));
  } else if (kind == K::Bar && local == "gapWidth") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_int_option<uint16_t>(raw, local, 0, 500));
    TAVRO_TRY(store_option(b, b.gap_width, std::move(v), local, n + 4));
  } else if (kind == K::Bar && local == "overlap") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_int_option<int8_t>(raw, local, -100, 100));
    TAVRO_TRY(store_option(b, b.overlap, std::move(v), local, n + 5));
  } else if ((kind == K::Line || kind == K::Area) && local == "grouping") {
    TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_Grouping>(raw, local, kGroupingTokens));
    TAVRO_TRY(store_option(b, b.grouping, std::move(v), local, 1));
  } else if (kind == K::Line && (local == "marker" || local == "smooth")) {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_boolean_value_element(raw, local));
    TAVRO_TRY(store_option(b, local == "marker" ? b.marker : b.smooth, std::move(v), local,
                           n + (local == "marker" ? 3 : 4)));
  } else if ((kind == K::Pie || kind == K::Doughnut) && local == "firstSliceAng") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_int_option<uint16_t>(raw, local, 0, 360));
    TAVRO_TRY(store_option(b, b.first_slice_angle, std::move(v), local, n + 2));
  } else if (kind == K::Doughnut && local == "holeSize") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_int_option<uint8_t>(raw, local, 10, 90));
    TAVRO_TRY(store_option(b, b.hole_size, std::move(v), local, n + 3));
  } else if (kind == K::Scatter && local == "scatterStyle") {
    TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_ScatterStyle>(raw, local, kScatterStyleTokens));
    TAVRO_TRY(store_option(b, b.scatter_style, std::move(v), local, 1));
  } else if (kind == K::Radar && local == "radarStyle") {
    TAVRO_ASSIGN_OR_RETURN(auto v, detail::read_token_value<ST_RadarStyle>(raw, local, kRadarStyleTokens));
    TAVRO_TRY(store_option(b, b.radar_style, std::move(v), local, 1));
  } else {
    return false;
  }
  return true;
}

Result<void, ChartError> read_family_child(FamilyBuilder& b, const std::optional<std::string>& local, std::string raw,
                                           const NamespaceScope& scope) {
  // A fragment without an element name has no slot of its own and stays behind whatever was stored
  // last.
  if (!local) {
    b.kept.add(std::move(raw), b.running);
    return Ok{};
  }
  const Layout lay = layout(b.kind);
  if (*local == "ser") {
    TAVRO_ASSIGN_OR_RETURN(ChartSeries s, read_series_fragment(raw, scope));
    b.family.series.push_back(std::move(s));
    // Raised after the push, so n counts the new series: the first one in a bar chart gives 1 + 2
    // = 3, right after barDir at 1 and grouping at 2.
    b.raise(b.n() + lay.ser);
  } else if (*local == "axId") {
    // In pie and doughnut charts an axis reference is an error, not an unknown child to keep.
    if (!plot_family_owns_axes(b.kind))
      return Err(ChartError::invalid_value("c:axId", "axis-free plot contains axis reference"));
    // A third axId is reported as a duplicate whatever its value; equal ids among the first two
    // are not compared here.
    if (b.family.axis_ids.size() >= 2) return Err(ChartError::duplicate("c:axId"));
    TAVRO_ASSIGN_OR_RETURN(auto id, read_axis_id_value(raw, "axId"));
    b.family.axis_ids.push_back(id.value);
    b.xml.axis_id_xml.push_back(std::move(id.record));
    b.raise(b.n() + lay.axid + b.k());
  } else if (*local == "dLbls") {
    TAVRO_ASSIGN_OR_RETURN(DataLabelOptions labels, read_data_labels_fragment(raw, scope));
    TAVRO_TRY(set_once(b.labels, std::move(labels), "c:dLbls"));
    b.raise(b.n() + lay.dlbls);
  } else {
    TAVRO_ASSIGN_OR_RETURN(bool option, read_option(b, *local, raw));
    if (option) return Ok{};
    // Bar and line charts have no fixed retained positions; their unmodelled children take the
    // running one.
    const bool generic = b.kind != K::Bar && b.kind != K::Line;
    if (auto fixed = generic ? fixed_retained_position(b.kind, *local, b.n()) : std::nullopt) {
      // The fixed position holds even when the running one is already past it. In an area chart
      // with two series and one axId read, running is 2 + 2 + 1 = 5; a dropLines that follows is
      // kept at 4 and running stays 5.
      b.kept.add(std::move(raw), clamp32(*fixed));
      b.raise(*fixed);
    } else {
      b.kept.add(std::move(raw), b.running);
    }
  }
  return Ok{};
}

Result<void, ChartError> check_axis_count(const FamilyBuilder& b) {
  // More than two ids were refused while reading, so the count reported from here is 0 or 1.
  if (b.family.axis_ids.size() == 2) return Ok{};
  return Err(ChartError::invalid_value(str_cat({"c:", plot_family_local_name(b.kind), "/c:axId"}),
                                       str_cat({"expected 2, found ", std::to_string(b.family.axis_ids.size())})));
}

// Moves the contents out of the builder, so it can be called once per read. The order of the
// checks decides which error is reported when several apply: bar and line charts name a missing
// option first, the other axis-owning kinds the axis count.
Result<ReadPlotFamily, ChartError> finish(FamilyBuilder& b) {
  switch (b.kind) {
    case K::Bar:
      if (!b.direction) return Err(ChartError::missing("c:barDir"));
      if (!b.bar_grouping) return Err(ChartError::missing("c:grouping"));
      TAVRO_TRY(check_axis_count(b));
      break;
    case K::Line:
      if (!b.grouping) return Err(ChartError::missing("c:grouping"));
      TAVRO_TRY(check_axis_count(b));
      break;
    case K::Area:
      TAVRO_TRY(check_axis_count(b));
      if (!b.grouping) return Err(ChartError::missing("c:grouping"));
      break;
    case K::Scatter:
      TAVRO_TRY(check_axis_count(b));
      if (!b.scatter_style) return Err(ChartError::missing("c:scatterStyle"));
      break;
    case K::Radar:
      TAVRO_TRY(check_axis_count(b));
      if (!b.radar_style) return Err(ChartError::missing("c:radarStyle"));
      break;
    case K::Pie:
    case K::Doughnut: break;
  }
  PlotFamily& f = b.family;
  f.kind = b.kind;
  // An option still absent at this point belongs to another kind, since the required ones were
  // checked above; the field then keeps the default from PlotFamily.
  if (b.direction) f.direction = *b.direction;
  if (b.bar_grouping) f.bar_grouping = *b.bar_grouping;
  // These options may be left out of the element, and the fallbacks repeat the defaults declared
  // in PlotFamily; keep the two in step.
  f.gap_width = b.gap_width.value_or(150);
  f.overlap = b.overlap.value_or(0);
  if (b.grouping) f.grouping = *b.grouping;
  f.marker = b.marker.value_or(false);
  f.smooth = b.smooth.value_or(false);
  f.first_slice_angle = b.first_slice_angle.value_or(0);
  f.doughnut_hole_size = b.hole_size.value_or(50);
  if (b.scatter_style) f.scatter_style = *b.scatter_style;
  if (b.radar_style) f.radar_style = *b.radar_style;
  f.data_labels = std::move(b.labels);
  // Needs the options, series, axis ids and labels in place, so it comes after the assignments.
  TAVRO_TRY(validate_chart_plot_values(f));
  PlotFamilyXml& x = b.xml;
  x.family_element = b.kind;
  // Fragments were kept in document order, where a fixed position can be lower than that of an
  // earlier fragment, so they are put in order of position here.
  x.retained = order_retained_by_position(b.kept, UINT32_MAX);
  // The keys and axis ids are copied while f still owns its series and ids; the return below moves
  // f away.
  for (const auto& s : f.series) x.series_keys.emplace_back(s.index, s.order);
  x.axis_ids = f.axis_ids;
  return ReadPlotFamily{std::move(f), std::move(x)};
}

}  // namespace

std::optional<PlotFamilyKind> plot_family_kind_from_local_name(std::string_view local) {
  return token_enum<PlotFamilyKind>(kFamilyNames, local);
}

// Indexes the table with the enumerator's value, so kFamilyNames must follow the order of
// PlotFamilyKind.
std::string_view plot_family_local_name(PlotFamilyKind kind) { return kFamilyNames[static_cast<size_t>(kind)]; }

Result<ReadPlotFamily, ChartError> read_plot_family(std::string_view raw, const NamespaceScope& inherited,
                                                    PlotFamilyKind kind) {
  const std::string_view local = plot_family_local_name(kind);
  const std::string display = str_cat({"c:", local});
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, local, display));
  const xml::Event* const root = &root_tag;
  // Reported before the namespace and attribute checks, so an empty element fails with the missing
  // child whatever its prefix or attributes.
  if (root->is_empty()) return Err(ChartError::missing(std::string(first_required(kind))));
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope scope, enter_chart_element(*root, inherited));
  TAVRO_ASSIGN_OR_RETURN(SplitAttributes attrs, split_chart_attributes(*root));
  // Positional: a field added to FamilyBuilder needs its entry at the same place here, and the
  // closing 0 must stay with running.
  FamilyBuilder b{kind, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0};
  b.xml.extra_attributes = std::move(attrs.declarations);
  for (auto& a : attrs.attributes) b.xml.extra_attributes.push_back(std::move(a));
  // Both callbacks work on b, so text between children is kept at the position reached when it is
  // met. An error from a child ends the read before finish runs.
  if (auto children = detail::read_chart_children(
          reader, local, display, scope,
          [&](const std::optional<std::string>& child_local, std::string child) {
            return read_family_child(b, child_local, std::move(child), scope);
          },
          [&](std::string text) { b.kept.add(std::move(text), b.running); });
      !children)
    return Err(std::move(children).error());
  return finish(b);
}

}  // namespace tavro::chart
