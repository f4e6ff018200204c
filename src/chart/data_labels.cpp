// Tested by tests/cpp/chart/data_labels_test.cpp.
#include "chart/data_labels.h"

#include <array>

#include "chart/detail/child_loop.h"
#include "chart/detail/tokens.h"
#include "core/str_cat.h"
#include "xml/reader.h"

namespace tavro::chart {

namespace {

// Reads c:dLbls into DataLabelOptions and, on request, its c:dLbl children into a map by index.
// read_data_labels_fragment checks the root and passes each child to read_child, which fills a
// LabelBuilder that finish completes. The c:dLbl children stay raw in the options, next to the
// namespace bindings they need. read_data_label_overrides later rebuilds a scope from those
// bindings and types them. The outer element takes its children in any order, while a c:dLbl must
// follow the schema order.
constexpr std::array<std::string_view, 9> kPositionTokens = {"bestFit", "b", "ctr", "inBase", "inEnd",
                                                             "l",       "outEnd", "r", "t"};
// The index of a name is shared: it picks the slot in show_xml, in the pointer array of read_child
// and in DataLabelOverride::show, and gives the position 3 + index. Changing the order here means
// changing that pointer array too.
constexpr std::array<std::string_view, 6> kShowFlags = {"showLegendKey", "showVal",     "showCatName",
                                                        "showSerName",   "showPercent", "showBubbleSize"};
// Positions of the children of c:dLbls; the show flags follow at 3 + their index.
constexpr uint32_t kNumFmtPosition = 1;
// An item kept at position p belongs behind the typed child with that number, so spPr at 1 follows
// c:numFmt and comes before c:dLblPos.
constexpr uint32_t kDLblPosPosition = 2;
constexpr uint32_t kSeparatorPosition = 9;
constexpr uint32_t kHighestPosition = 9;

std::optional<size_t> show_flag_index(std::string_view local) {
  for (size_t i = 0; i < kShowFlags.size(); ++i)
    if (kShowFlags[i] == local) return i;
  return std::nullopt;
}

// The fixed position of a retained child of c:dLbls, or none.
std::optional<uint32_t> retained_position(std::string_view local) {
  // Both stand before c:numFmt. Here delete is kept raw, whereas inside a c:dLbl it is read into
  // delete_label.
  if (local == "dLbl" || local == "delete") return 0;
  if (local == "spPr" || local == "txPr") return 1;
  if (local == "showLeaderLines" || local == "leaderLines" || local == "extLst") return 9;
  return std::nullopt;
}

// The index is the rank used for the order check in read_data_label_child, so the entries must
// stay in schema order with idx first.
constexpr std::array<std::string_view, 18> kOverrideRanks = {
    "idx",         "delete",      "layout",     "tx",          "numFmt",         "spPr",
    "txPr",        "dLblPos",     "showLegendKey", "showVal",  "showCatName",    "showSerName",
    "showPercent", "showBubbleSize", "separator", "showLeaderLines", "leaderLines", "extLst"};

// State of one c:dLbls while its children are read. The position rises with the children seen and
// gives a place to text and unknown children.
struct LabelBuilder {
  DataLabelOptions options;
  RetainedXml kept;
  uint32_t position = 0;
  void raise(uint32_t p) { position = std::max(position, p); }
};

Result<void, ChartError> read_child(LabelBuilder& b, const std::optional<std::string>& local, std::string raw,
                                    const NamespaceScope& scope) {
  if (!local) {
    b.kept.add(std::move(raw), b.position);
    return Ok{};
  }
  DataLabelOptions& o = b.options;
  if (*local == "numFmt") {
    TAVRO_ASSIGN_OR_RETURN(ChartNumberFormat f, read_number_format_element(raw));
    TAVRO_TRY(set_once(o.number_format, std::move(f), "c:numFmt"));
    b.raise(kNumFmtPosition);
  } else if (*local == "dLblPos") {
    TAVRO_ASSIGN_OR_RETURN(auto pos, read_data_label_position(raw));
    // The record is stored after set_once has passed, so a duplicate returns before it can replace
    // the first record.
    TAVRO_TRY(set_once(o.position, pos.value, "c:dLblPos"));
    o.position_xml = std::move(pos.record);
    b.raise(kDLblPosPosition);
  } else if (auto flag = show_flag_index(*local)) {
    TAVRO_ASSIGN_OR_RETURN(auto value, read_boolean_value_element(raw, *local));
    // Duplicates are detected on the record, since the plain bool flags cannot tell an absent
    // element from one that says false.
    TAVRO_TRY(set_once(o.show_xml[*flag], std::move(value.record), str_cat({"c:", *local})));
    bool* const flags[] = {&o.show_legend_key,  &o.show_value,   &o.show_category_name,
                           &o.show_series_name, &o.show_percent, &o.show_bubble_size};
    *flags[*flag] = value.value;
    // showLegendKey gives 3 and showBubbleSize, at index 5, gives 8, just below the separator at
    // 9.
    b.raise(3 + static_cast<uint32_t>(*flag));
  } else if (*local == "separator") {
    TAVRO_ASSIGN_OR_RETURN(auto text, read_text_element(raw, "separator", scope));
    TAVRO_TRY(set_once(o.separator, std::move(text.value), "c:separator"));
    o.separator_xml = std::move(text.record);
    b.raise(kSeparatorPosition);
  } else if (auto fixed = retained_position(*local)) {
    // The place in the input does not matter: a c:dLbl found after c:numFmt still goes to 0, and
    // raise(0) leaves the position unchanged.
    b.kept.add(std::move(raw), *fixed);
    b.raise(*fixed);
  } else {
    b.kept.add(std::move(raw), b.position);
  }
  return Ok{};
}

// Orders the raw items, then checks the format code and the separator text. These checks run after
// all children are read, so an error from a child is reported first. The options are moved out, so
// call it once per builder.
Result<DataLabelOptions, ChartError> finish(LabelBuilder& b) {
  DataLabelOptions& o = b.options;
  o.retained = order_retained_by_position(b.kept, kHighestPosition);
  if (o.number_format) TAVRO_TRY(check_number_format_code(o.number_format->format_code));
  if (o.separator) TAVRO_TRY(check_xml_char_value(*o.separator, "c:separator"));
  return std::move(o);
}

}  // namespace

std::optional<ST_DLblPos> data_label_position_from_token(std::string_view token) {
  // The lookup has just the table and the enum type to work with, so kPositionTokens must keep the
  // order of ST_DLblPos.
  return token_enum<ST_DLblPos>(kPositionTokens, token);
}

Result<Recorded<ST_DLblPos>, ChartError> read_data_label_position(std::string_view raw) {
  return detail::read_token_value<ST_DLblPos>(raw, "dLblPos", kPositionTokens);
}

Result<DataLabelOptions, ChartError> read_data_labels_fragment(std::string_view raw, const NamespaceScope& scope) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, "dLbls", "c:dLbls"));
  const xml::Event* const root = &root_tag;
  TAVRO_TRY(check_own_namespace_declaration(*root));
  TAVRO_ASSIGN_OR_RETURN(bool in_chart, element_namespace_matches(*root, kChartNamespace, scope));
  if (!in_chart) return Err(ChartError::unexpected(element_qualified_name(*root)));
  TAVRO_TRY(check_prefix_declaration(*root, "a", kDrawingMainNamespace));
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope child_scope, chart_child_namespace_scope(scope, *root));
  TAVRO_TRY(require_scope_binding(child_scope, "c", kChartNamespace, *root));
  TAVRO_ASSIGN_OR_RETURN(SplitAttributes attrs, split_chart_attributes(*root));
  LabelBuilder b;
  b.options.extra_attributes = std::move(attrs.attributes);
  // Saved because the raw c:dLbl children are read later, when this scope no longer exists and
  // their prefixes must still resolve.
  TAVRO_ASSIGN_OR_RETURN(b.options.inherited_bindings, collect_foreign_bindings(child_scope));
  // An empty c:dLbls is valid and keeps the default options.
  if (root->is_start()) {
    if (auto children = detail::read_chart_children(
        reader, "dLbls", "c:dLbls", child_scope,
        [&](const std::optional<std::string>& local, std::string child) {
          return read_child(b, local, std::move(child), child_scope);
        },
        [&](std::string text) { b.kept.add(std::move(text), b.position); }); !children) return Err(std::move(children).error());
  }
  return finish(b);
}

// Reads one child of a c:dLbl into label; order carries the highest rank so far from call to call.
// Children without a local name or with an unlisted one are ignored and leave order alone.
Result<void, ChartError> read_data_label_child(const std::optional<std::string>& local, DataLabelOverride& label,
                                               std::string_view raw, const NamespaceScope& scope, uint32_t& order) {
  if (!local) return Ok{};
  uint32_t rank = 0;
  bool ranked = false;
  for (size_t i = 0; i < kOverrideRanks.size(); ++i) {
    if (kOverrideRanks[i] == *local) {
      rank = static_cast<uint32_t>(i);
      ranked = true;
    }
  }
  if (!ranked) return Ok{};
  // An equal rank passes, so that set_once can report a repeat as a duplicate. showVal (9)
  // followed by dLblPos (7) is out of order, and so is idx after any other ranked child.
  if (rank == 0 ? order != 0 : rank < order)
    return Err(ChartError::invalid_value("c:dLbl", str_cat({"c:", *local, " is out of schema order"})));
  order = rank;
  const std::string duplicate = str_cat({"c:dLbl/c:", *local});
  if (*local == "idx") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_u32_value_element(raw, "idx"));
    return set_once(label.index, v.value, duplicate);
  }
  if (*local == "delete") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_boolean_value_element(raw, "delete"));
    return set_once(label.delete_label, v.value, duplicate);
  }
  if (*local == "numFmt") {
    TAVRO_ASSIGN_OR_RETURN(ChartNumberFormat f, read_number_format_element(raw));
    return set_once(label.number_format, std::move(f), duplicate);
  }
  if (*local == "dLblPos") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_data_label_position(raw));
    return set_once(label.position, v.value, duplicate);
  }
  if (auto flag = show_flag_index(*local)) {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_boolean_value_element(raw, *local));
    return set_once(label.show[*flag], v.value, duplicate);
  }
  if (*local == "separator") {
    TAVRO_ASSIGN_OR_RETURN(auto v, read_text_element(raw, "separator", scope));
    return set_once(label.separator, std::move(v.value), duplicate);
  }
  if (*local == "tx") {
    auto rich = read_chart_tx_rich_text(raw, scope);
    if (!rich) {
      // Rich text that cannot be typed does not fail the label. The first error is kept beside the
      // other values.
      if (!label.rich_text_error) label.rich_text_error = std::move(rich).error();
    } else if (*rich) {
      if (label.rich_text || label.rich_text_error) return Err(ChartError::duplicate(duplicate));
      label.rich_text = std::move(**rich);
    }
    return Ok{};
  }
  // layout, spPr, txPr, the leader line children and extLst are checked for order alone; their XML
  // remains in the retained c:dLbl.
  return Ok{};
}

Result<DataLabelOverride, ChartError> read_data_label_override(std::string_view raw, const NamespaceScope& scope) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root, detail::open_named_root(reader, "dLbl", "c:dLbl"));
  TAVRO_ASSIGN_OR_RETURN(bool in_chart, element_namespace_matches(root, kChartNamespace, scope));
  if (!in_chart) return Err(ChartError::unexpected(element_qualified_name(root)));
  TAVRO_ASSIGN_OR_RETURN(const NamespaceScope child_scope, extend_namespace_scope(scope, root));
  DataLabelOverride label;
  uint32_t order = 0;
  if (root.is_start()) {
    TAVRO_TRY(detail::read_chart_children(
        reader, "dLbl", "c:dLbl", child_scope,
        [&](const std::optional<std::string>& local, std::string child) {
          return read_data_label_child(local, label, child, child_scope, order);
        },
        [](std::string) {}));
  }
  // An empty c:dLbl ends here too. Callers rely on this check when they dereference the index.
  if (!label.index) return Err(ChartError::missing("c:dLbl/c:idx"));
  return label;
}

Result<std::map<uint32_t, DataLabelOverride>, ChartError> read_data_label_overrides(const DataLabelOptions& options) {
  std::map<uint32_t, DataLabelOverride> out;
  if (options.retained.empty()) return out;
  NamespaceScope scope = chart_default_namespace_scope();
  for (const auto& [declaration, uri] : options.inherited_bindings) {
    const std::string_view name(declaration);
    // Cuts the six characters of "xmlns:", so xmlns:a gives a. The bare xmlns is handled first
    // because it has five characters and substr(6) would throw.
    bind_namespace_prefix(scope, name == "xmlns" ? std::string_view() : name.substr(6), uri);
  }
  for (const std::string& raw : options.retained.extra_xml) {
    TAVRO_ASSIGN_OR_RETURN(const std::optional<std::string> local, read_chart_fragment_root(raw, scope));
    // The retained items also include text and other children; one without a local name compares
    // unequal and is skipped.
    if (local != "dLbl") continue;
    TAVRO_ASSIGN_OR_RETURN(DataLabelOverride label, read_data_label_override(raw, scope));
    // Copied out first, because label is moved into the map and the error text still needs the
    // number.
    const uint32_t index = *label.index;
    // emplace does not replace an existing entry, so two labels with idx 3 fail the whole call
    // with c:dLbl[c:idx=3].
    if (!out.emplace(index, std::move(label)).second)
      return Err(ChartError::duplicate(str_cat({"c:dLbl[c:idx=", std::to_string(index), "]"})));
  }
  return out;
}

}  // namespace tavro::chart
