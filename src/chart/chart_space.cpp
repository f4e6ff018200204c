// Tested by tests/cpp/chart/chart_space_test.cpp.
#include "chart/chart_space.h"

#include <algorithm>
#include <array>

#include "chart/detail/child_loop.h"
#include "chart/detail/tokens.h"
#include "core/str_cat.h"
#include "xml/reader.h"

namespace tavro::chart {

namespace {

// Reads a chart part into a ChartSpace. read_chart_space_part opens the root, checks its
// namespaces, then takes each child as raw text: a modelled child goes to its own reader, and
// everything else is kept raw. The c:chart child goes to read_chart_element, which runs the same
// kind of loop one level down. Each loop has its own Kept, whose running position says where an
// item without a fixed place belongs. Required children are checked and defaults filled in after
// the loop, and then the raw items are put in order.
constexpr std::array<std::string_view, 3> kDispBlanksAsTokens = {"gap", "zero", "span"};

// A child kept raw at a fixed anchor, with the running position after it.
struct RetainedSlot {
  std::string_view local;
  uint32_t anchor;
};

// Anchors count the schema places before the child. Places 7, 8 and 9 are absent because c:chart,
// c:spPr and c:txPr are typed; the reader raises the running position to 8, 9 and 10 for them.
constexpr std::array<RetainedSlot, 11> kChartSpaceRetained = {{{"date1904", 0},
                                                               {"lang", 1},
                                                               {"roundedCorners", 2},
                                                               {"style", 3},
                                                               {"clrMapOvr", 4},
                                                               {"pivotSource", 5},
                                                               {"protection", 6},
                                                               {"externalData", 10},
                                                               {"printSettings", 11},
                                                               {"userShapes", 12},
                                                               {"extLst", 13}}};
// The gaps are the typed children: title at 0, autoTitleDeleted at 1, plotArea at 7, legend at 8,
// plotVisOnly at 9 and dispBlanksAs at 10. A name added here must not also have a branch in
// read_chart_element, since keep is reached last.
constexpr std::array<RetainedSlot, 7> kChartRetained = {{{"pivotFmts", 2},
                                                         {"view3D", 3},
                                                         {"floor", 4},
                                                         {"sideWall", 5},
                                                         {"backWall", 6},
                                                         {"showDLblsOverMax", 11},
                                                         {"extLst", 12}}};

template <size_t N>
std::optional<uint32_t> anchor_of(const std::array<RetainedSlot, N>& table, std::string_view local) {
  for (const auto& s : table)
    if (s.local == local) return s.anchor;
  return std::nullopt;
}

// Collects raw items with their positions while a loop runs. The running position does not go
// back: after a legend has raised it to 9, a late title calling raise(1) leaves it at 9.
struct Kept {
  RetainedXml items;
  uint32_t running = 0;
  void raise(uint32_t p) { running = std::max(running, p); }
  // Files one raw child. A name in the table gets its anchor wherever it stood in the input; any
  // other child takes the running position, which stays as it was.
  template <size_t N>
  void keep(const std::array<RetainedSlot, N>& table, const std::optional<std::string>& local, std::string raw) {
    if (auto anchor = local ? anchor_of(table, *local) : std::nullopt) {
      items.add(std::move(raw), *anchor);
      // One past the anchor, so that what follows is filed behind this child. After view3D at 3
      // the running position is at least 4.
      raise(*anchor + 1);
    } else {
      items.add(std::move(raw), running);
    }
  }
};

// Reads one captured c:chart under the scope of the chart space root. The first error ends the
// read, except a failure in the title's rich text, which read_chart_title stores in the title.
Result<Chart, ChartError> read_chart_element(std::string_view raw, const NamespaceScope& space_scope) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, "chart", "c:chart"));
  const xml::Event* const root = &root_tag;
  // An element without content cannot hold the required plot area, so it gets the same error as
  // the check after the loop, before any namespace check.
  if (root->is_empty()) return Err(ChartError::missing("c:plotArea"));
  TAVRO_TRY(check_prefix_declaration(*root, "c", kChartNamespace));
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope scope, extend_namespace_scope(space_scope, *root));
  Chart chart;
  TAVRO_ASSIGN_OR_RETURN(chart.extra_attributes, collect_element_attributes(*root));
  std::optional<ChartTitle> title;
  std::optional<RetainedChartElement> legend;
  // Optionals, although the Chart fields are plain values with defaults, because a second element
  // has to be told apart from a first one that repeats the default.
  std::optional<bool> auto_title_deleted, plot_visible_only;
  std::optional<ST_DispBlanksAs> blanks;
  std::optional<PlotArea> plot_area;
  Kept kept;
  if (auto children = detail::read_chart_children(
          reader, "chart", "c:chart", scope,
          [&](const std::optional<std::string>& local, std::string child) -> Result<void, ChartError> {
            const std::string name = local.value_or("");
            if (name == "title") {
              TAVRO_ASSIGN_OR_RETURN(ChartTitle t, read_chart_title(child, scope));
              TAVRO_TRY(set_once(title, std::move(t), "c:title"));
              kept.raise(1);
            } else if (name == "autoTitleDeleted" || name == "plotVisOnly") {
              TAVRO_ASSIGN_OR_RETURN(auto v, read_boolean_value_element(child, name));
              const bool deleted = name == "autoTitleDeleted";
              // Both conditionals yield references to variables of the same type, so one call
              // fills the value and the record that belong to the element's name.
              TAVRO_TRY(set_recorded_once(deleted ? auto_title_deleted : plot_visible_only,
                                   deleted ? chart.auto_title_deleted_xml : chart.plot_visible_only_xml, std::move(v),
                                   str_cat({"c:", name})));
              // The place after the element: autoTitleDeleted is at 1 and gives 2, plotVisOnly is
              // at 9 and gives 10.
              kept.raise(deleted ? 2 : 10);
            } else if (name == "plotArea") {
              TAVRO_ASSIGN_OR_RETURN(PlotArea area, read_plot_area(child, scope));
              TAVRO_TRY(set_once(plot_area, std::move(area), "c:plotArea"));
              // Text after the plot area is filed at 8 or later, even if none of the children
              // between 2 and 6 were present.
              kept.raise(8);
            } else if (name == "legend") {
              TAVRO_ASSIGN_OR_RETURN(auto l, read_retained_chart_element(child, "legend", "c:legend"));
              TAVRO_TRY(set_once(legend, std::move(l), "c:legend"));
              kept.raise(9);
            } else if (name == "dispBlanksAs") {
              TAVRO_ASSIGN_OR_RETURN(auto v, read_display_blanks_as(child));
              TAVRO_TRY(set_recorded_once(blanks, chart.display_blanks_as_xml, std::move(v), "c:dispBlanksAs"));
              kept.raise(11);
            } else {
              // Passes local rather than name, so that keep can recognise a child without a local
              // name and file it at the running position.
              kept.keep(kChartRetained, local, std::move(child));
            }
            return Ok{};
          },
          [&](std::string text) { kept.items.add(std::move(text), kept.running); });
      !children)
    return Err(std::move(children).error());
  // Children may come in any order, so a missing plot area is known only once the loop has ended.
  if (!plot_area) return Err(ChartError::missing("c:plotArea"));
  chart.title = std::move(title);
  chart.auto_title_deleted = auto_title_deleted.value_or(false);
  chart.plot_area = std::move(*plot_area);
  chart.legend = std::move(legend);
  // An absent element gives the default while its _xml field stays unset, which lets a caller tell
  // it from an element that states the same value.
  chart.plot_visible_only = plot_visible_only.value_or(true);
  chart.display_blanks_as = blanks.value_or(ST_DispBlanksAs::Gap);
  // 13 is the highest position in use: extLst has anchor 12 and raises the running position to 13.
  chart.retained = order_retained_by_position(kept.items, 13);
  return chart;
}

// Requires the root to declare the prefix it uses as the chart namespace, then checks the
// declarations of c, a and r. The root may use another prefix than c, so its own is looked up
// first.
Result<void, ChartError> read_chart_space_namespaces(const xml::Event& root) {
  const std::string_view prefix = xml::name_prefix(root.name);
  // A root named c:chartSpace needs xmlns:c, and one named chartSpace without a prefix needs
  // xmlns.
  const std::string own = prefix.empty() ? std::string("xmlns") : str_cat({"xmlns:", prefix});
  TAVRO_ASSIGN_OR_RETURN(const AttributeList all, collect_element_attributes(root));
  const std::string* declared = find_attribute(all, own);
  if (declared == nullptr) return Err(chart_invalid_attribute_error("chartSpace", "namespace", "<missing>"));
  if (*declared != kChartNamespace) return Err(chart_invalid_attribute_error("chartSpace", "namespace", *declared));
  TAVRO_TRY(check_prefix_declaration(root, "c", kChartNamespace));
  TAVRO_TRY(check_prefix_declaration(root, "a", kDrawingMainNamespace));
  return check_prefix_declaration(root, "r", kRelationshipsNamespace);
}

}  // namespace

// The enum value has to come from the token's place in the table, so kDispBlanksAsTokens must keep
// the order Gap, Zero, Span of ST_DispBlanksAs.
Result<Recorded<ST_DispBlanksAs>, ChartError> read_display_blanks_as(std::string_view raw) {
  return detail::read_token_value<ST_DispBlanksAs>(raw, "dispBlanksAs", kDispBlanksAsTokens);
}

Result<ChartSpace, ChartError> read_chart_space_part(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, "chartSpace", "c:chartSpace"));
  const xml::Event* const root = &root_tag;
  TAVRO_TRY(read_chart_space_namespaces(*root));
  // Comes after the namespace checks, so an empty root with a wrong namespace reports the
  // namespace and not the missing chart.
  if (root->is_empty()) return Err(ChartError::missing("c:chart"));
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope scope, collect_xmlns_declarations(*root));
  TAVRO_ASSIGN_OR_RETURN(SplitAttributes attrs, split_chart_attributes(*root));
  ChartSpace space;
  space.extra_attributes = std::move(attrs.attributes);
  space.extra_namespaces = std::move(attrs.declarations);
  // Held apart from space.chart, which is a plain value and could not show whether a c:chart was
  // already read.
  std::optional<Chart> chart;
  Kept kept;
  if (auto children = detail::read_chart_children(
          reader, "chartSpace", "c:chartSpace", scope,
          [&](const std::optional<std::string>& local, std::string child) -> Result<void, ChartError> {
            const std::string name = local.value_or("");
            if (name == "chart") {
              TAVRO_ASSIGN_OR_RETURN(Chart c, read_chart_element(child, scope));
              TAVRO_TRY(set_once(chart, std::move(c), "c:chart"));
              kept.raise(8);
            } else if (name == "spPr") {
              TAVRO_ASSIGN_OR_RETURN(auto sp, read_chart_shape_properties(child, scope));
              TAVRO_TRY(set_chart_shape_properties_once(space.shape_properties, std::move(sp)));
              kept.raise(9);
            } else if (name == "txPr") {
              TAVRO_ASSIGN_OR_RETURN(auto tp, read_chart_text_properties(child, scope));
              TAVRO_TRY(set_chart_text_properties_once(space.text_properties, std::move(tp)));
              kept.raise(10);
            } else {
              kept.keep(kChartSpaceRetained, local, std::move(child));
            }
            return Ok{};
          },
          [&](std::string text) { kept.items.add(std::move(text), kept.running); });
      !children)
    return Err(std::move(children).error());
  if (!chart) return Err(ChartError::missing("c:chart"));
  space.chart = std::move(*chart);
  // 14 is one past the anchor 13 of extLst, the highest position an item can get here.
  space.retained = order_retained_by_position(kept.items, 14);
  return space;
}

}  // namespace tavro::chart
