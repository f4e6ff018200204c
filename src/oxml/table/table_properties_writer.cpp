// Tested by tests/cpp/oxml/table/table_properties_writer_test.cpp.
#include "oxml/table/table_properties_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oxml/common/detail/body_writing.h"
#include "oxml/common/detail/slot_table.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/table/table_property_child.h"

namespace tavro::oxml {
namespace {

// Slots by child name, from the tables in table_property_child.h.
consteval size_t tblpr_slot(std::string_view local) { return detail::slot_in(kTblPrChildNames, local); }
// The same name can have another slot in each container: "jc" is 7 in w:tblPr and 10 in w:trPr,
// "shd" is 11 in w:tblPr and 6 in w:tcPr. Use the function of the container being written.
consteval size_t trpr_slot(std::string_view local) { return detail::slot_in(kTrPrChildNames, local); }
consteval size_t tcpr_slot(std::string_view local) { return detail::slot_in(kTcPrChildNames, local); }

// Most properties keep no fragment: the slots cost one test then.
inline void write_slot(xml::Writer& w, const std::vector<TablePropertyFragment>& extra, size_t slot) {
  if (extra.empty()) return;
  // Fragments that share a slot come out in list order, which for a model that was read is
  // document order.
  for (const TablePropertyFragment& f : extra)
    if (f.slot == slot) w.append_raw(f.fragment);
}

// Both ends are included. The outer loop goes by slot, so fragments come out in slot order even
// when the list holds them otherwise.
inline void write_slots(xml::Writer& w, const std::vector<TablePropertyFragment>& extra, size_t first, size_t last) {
  if (extra.empty()) return;
  for (size_t k = first; k <= last; ++k) write_slot(w, extra, k);
}

// The last slots of a container, `last` being the one after every child; a fragment
// with a slot beyond it (only a model built in memory) follows, so that none is lost.
void write_tail(xml::Writer& w, const std::vector<TablePropertyFragment>& extra, size_t first, size_t last) {
  if (extra.empty()) return;
  write_slots(w, extra, first, last);
  // A reader's highest slot is the table size, the running slot after the last named child: 18 in
  // w:tblPr. Only larger ones are left for this loop.
  for (const TablePropertyFragment& f : extra)
    if (f.slot > last) w.append_raw(f.fragment);
}

bool has_slot_attributes(const std::vector<ModelledChildAttributes>& list, size_t slot) {
  // An entry whose attribute list is empty does not count, or it would bring an element into the
  // output that has nothing to say.
  return std::any_of(list.begin(), list.end(),
                     [&](const ModelledChildAttributes& m) { return m.slot == slot && !m.attributes.empty(); });
}

// An empty element for a modelled child: w:val when `val` is set, then the slot's kept
// attributes; nothing when neither stands for it.
void write_val_child(xml::Writer& w, std::string_view name, const std::optional<std::string_view>& val,
                     const std::vector<ModelledChildAttributes>& extras, size_t slot) {
  // Kept attributes alone are enough for an element. A w:tblStyle read without w:val but with
  // another attribute is written with just that attribute.
  if (!val && !has_slot_attributes(extras, slot)) return;
  w.begin_tag(name);
  if (val) w.attribute("w:val", *val);
  detail::write_slot_extra_attributes(w, extras, static_cast<uint8_t>(slot));
  w.finish_empty();
}

// A flag child: bare when true (false is never read), with the slot's kept attributes.
void write_flag_child(xml::Writer& w, std::string_view name, const std::optional<bool>& value,
                      const std::vector<ModelledChildAttributes>& extras, size_t slot) {
  // A false flag is written as such: it overrides a style that sets it.
  if (!value && !has_slot_attributes(extras, slot)) return;
  w.begin_tag(name);
  if (value && !*value) w.attribute("w:val", "false");
  detail::write_slot_extra_attributes(w, extras, static_cast<uint8_t>(slot));
  w.finish_empty();
}

// The view points into `s`, which must outlive its use. Callers pass model fields, or named locals
// for numbers turned into text.
std::optional<std::string_view> opt_view(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

// The w:jc value: the kept token when there is one, else the writers' token.
std::optional<std::string_view> jc_value(const std::optional<ST_Jc>& jc, const std::optional<std::string>& token) {
  // The token comes first, so code that changes `jc` has to clear `jc_token`, or the old value is
  // written.
  if (token) return std::string_view(*token);
  if (jc) return st_jc_token(*jc);
  return std::nullopt;
}

std::string decimal(int64_t v) { return std::to_string(v); }

void write_margin_edge(xml::Writer& w, std::string_view name, const std::optional<Twips>& side,
                       const std::vector<ExtraAttribute>& attributes) {
  // Without a side the element is left out together with its kept attributes, unlike the slot
  // children, where attributes alone produce an element.
  if (!side) return;
  w.begin_tag(name);
  w.attribute("w:w", decimal(side->value));
  detail::write_extra_attributes(w, attributes);
  w.finish_empty();
}

// Leaves the element open; the caller closes it with end() and the same name.
void start_container(xml::Writer& w, std::string_view name, const std::vector<ExtraAttribute>& attributes) {
  w.begin_tag(name);
  detail::write_extra_attributes(w, attributes);
  w.finish_start();
}

}  // namespace

void write_width_element(xml::Writer& writer, const CT_TblWidth& width, std::string_view name) {
  writer.begin_tag(name);
  // The source text is reused only while both the number and the type still equal the pair
  // recorded with it. After an edit to either one the text is stale, and `w` is written as a
  // decimal instead.
  const bool as_written = width.written && width.written->w == width.w && width.written->width_type == width.width_type;
  if (as_written) {
    writer.attribute("w:w", width.written->text);
  } else if (!width.w_absent || width.w != 0) {
    writer.attribute("w:w", decimal(width.w));
  }
  if (!width.type_absent || width.width_type != "dxa") writer.attribute("w:type", width.width_type);
  detail::write_extra_attributes(writer, width.extra_attributes);
  writer.finish_empty();
}

void write_border_set(xml::Writer& writer, const CT_TblBorders& borders, std::string_view name) {
  start_container(writer, name, borders.attributes);
  detail::write_border_edge(writer, "w:top", borders.top);
  detail::write_border_edge(writer, borders.left_is_start ? "w:start" : "w:left", borders.left);
  detail::write_border_edge(writer, "w:bottom", borders.bottom);
  detail::write_border_edge(writer, borders.right_is_end ? "w:end" : "w:right", borders.right);
  detail::write_border_edge(writer, "w:insideH", borders.inside_h);
  detail::write_border_edge(writer, "w:insideV", borders.inside_v);
  // These fragments carry no slot, so they follow the six edges wherever they stood in the source.
  for (const std::string& f : borders.extra_xml) writer.append_raw(f);
  writer.end(name);
}

void write_cell_margins(xml::Writer& writer, const CT_TblCellMar& margins, std::string_view name) {
  const auto attrs = [&](CellMarginEdge e) -> const std::vector<ExtraAttribute>& {
    // The array is indexed by the enum's value, so the edge passed here must match the side it is
    // written with.
    return margins.edge_attributes[static_cast<size_t>(e)];
  };
  start_container(writer, name, margins.attributes);
  write_margin_edge(writer, "w:top", margins.top, attrs(CellMarginEdge::Top));
  write_margin_edge(writer, margins.left_is_start ? "w:start" : "w:left", margins.left, attrs(CellMarginEdge::Left));
  write_margin_edge(writer, "w:bottom", margins.bottom, attrs(CellMarginEdge::Bottom));
  write_margin_edge(writer, margins.right_is_end ? "w:end" : "w:right", margins.right, attrs(CellMarginEdge::Right));
  for (const std::string& f : margins.extra_xml) writer.append_raw(f);
  writer.end(name);
}

void write_table_look(xml::Writer& writer, const CT_TblLook& look) {
  const auto flag = [&](std::string_view name, const std::optional<bool>& v) {
    // An unset flag is omitted and a false one is written as "0", so the two stay distinct when
    // read back.
    if (v) writer.attribute(name, *v ? "1" : "0");
  };
  writer.begin_tag("w:tblLook");
  if (look.val) writer.attribute("w:val", *look.val);
  flag("w:firstRow", look.first_row);
  flag("w:lastRow", look.last_row);
  flag("w:firstColumn", look.first_column);
  flag("w:lastColumn", look.last_column);
  flag("w:noHBand", look.no_h_band);
  flag("w:noVBand", look.no_v_band);
  detail::write_extra_attributes(writer, look.extra_attributes);
  writer.finish_empty();
}

// Before each modelled child come the fragments of its slot and of the slots skipped since the
// last one. The calls must cover 0 to 18 once each: a gap loses fragments, an overlap writes them
// twice. A new modelled child therefore means splitting a range, as w:tblW ends the range 1 to 6.
void write_table_properties(xml::Writer& writer, const CT_TblPr& p) {
  const auto& x = p.extra_xml;
  start_container(writer, "w:tblPr", p.attributes);
  write_slot(writer, x, tblpr_slot("tblStyle"));
  write_val_child(writer, "w:tblStyle", opt_view(p.style_id), p.extra_attributes, tblpr_slot("tblStyle"));
  write_slots(writer, x, tblpr_slot("tblpPr"), tblpr_slot("tblW"));
  if (p.width) write_width_element(writer, *p.width, "w:tblW");
  write_slot(writer, x, tblpr_slot("jc"));
  write_val_child(writer, "w:jc", jc_value(p.jc, p.jc_token), p.extra_attributes, tblpr_slot("jc"));
  write_slots(writer, x, tblpr_slot("tblCellSpacing"), tblpr_slot("tblInd"));
  if (p.indent) write_width_element(writer, *p.indent, "w:tblInd");
  write_slot(writer, x, tblpr_slot("tblBorders"));
  // A present border set is written even when empty: it was read from a start tag.
  if (p.borders) write_border_set(writer, *p.borders, "w:tblBorders");
  write_slot(writer, x, tblpr_slot("shd"));
  if (p.shading) detail::write_shading(writer, *p.shading);
  write_slot(writer, x, tblpr_slot("tblLayout"));
  // A layout without a type is still written when it has kept attributes, so this does by hand for
  // w:type what write_val_child() does for w:val.
  if (p.layout || has_slot_attributes(p.extra_attributes, tblpr_slot("tblLayout"))) {
    writer.begin_tag("w:tblLayout");
    if (p.layout) writer.attribute("w:type", *p.layout);
    detail::write_slot_extra_attributes(writer, p.extra_attributes, tblpr_slot("tblLayout"));
    writer.finish_empty();
  }
  write_slot(writer, x, tblpr_slot("tblCellMar"));
  if (p.cell_margin) write_cell_margins(writer, *p.cell_margin, "w:tblCellMar");
  write_slot(writer, x, tblpr_slot("tblLook"));
  if (p.look) write_table_look(writer, *p.look);
  write_tail(writer, x, tblpr_slot("tblCaption"), kTblPrChildNames.size());
  // Revision fragments are written outside the slots, with the modelled change last. The change is
  // copied from its raw XML, so an edit to its other fields alone does not reach the output.
  for (const std::string& f : p.revision_xml) writer.append_raw(f);
  if (p.change) writer.append_raw(p.change->raw_xml);
  writer.end("w:tblPr");
}

void write_row_properties(xml::Writer& writer, const CT_TrPr& p) {
  const auto& x = p.extra_xml;
  const auto& a = p.extra_attributes;
  // `revision_xml_positions` runs parallel to `revision_xml`. If the sizes differ the positions
  // cannot be matched, and the fragments are written in one block after the deletions instead.
  const bool placed = p.revision_xml.size() == p.revision_xml_positions.size();
  const auto revision_slot = [&](size_t k) {
    if (!placed) return;
    for (size_t i = 0; i < p.revision_xml.size(); ++i)
      if (p.revision_xml_positions[i] == k) writer.append_raw(p.revision_xml[i]);
  };
  // Writes the markers whose kind passes `keep`, in list order. The three calls below split the
  // kinds into insertion, deletion and the rest, so each marker is written once.
  const auto markers = [&](auto keep) {
    for (const CT_Revision& r : p.revision_markers)
      if (keep(r.kind)) writer.append_raw(r.raw_xml);
  };
  start_container(writer, "w:trPr", p.attributes);
  write_slot(writer, x, trpr_slot("cnfStyle"));
  write_val_child(writer, "w:cnfStyle", opt_view(p.cnf_style), a, trpr_slot("cnfStyle"));
  write_slots(writer, x, trpr_slot("divId"), trpr_slot("gridBefore"));
  const std::optional<std::string> before = p.grid_before ? std::optional(decimal(*p.grid_before)) : std::nullopt;
  write_val_child(writer, "w:gridBefore", opt_view(before), a, trpr_slot("gridBefore"));
  write_slot(writer, x, trpr_slot("gridAfter"));
  const std::optional<std::string> after = p.grid_after ? std::optional(decimal(*p.grid_after)) : std::nullopt;
  write_val_child(writer, "w:gridAfter", opt_view(after), a, trpr_slot("gridAfter"));
  write_slots(writer, x, trpr_slot("wBefore"), trpr_slot("cantSplit"));
  write_flag_child(writer, "w:cantSplit", p.cant_split, a, trpr_slot("cantSplit"));
  write_slot(writer, x, trpr_slot("trHeight"));
  // A rule without a height is kept too, so the row reads back with it.
  if (p.height || p.height_rule || has_slot_attributes(a, trpr_slot("trHeight"))) {
    writer.begin_tag("w:trHeight");
    if (p.height) writer.attribute("w:val", twips_measure_text(p.written_measures, 0u, p.height->value));
    if (p.height_rule) writer.attribute("w:hRule", *p.height_rule);
    detail::write_slot_extra_attributes(writer, a, trpr_slot("trHeight"));
    writer.finish_empty();
  }
  write_slot(writer, x, trpr_slot("tblHeader"));
  write_flag_child(writer, "w:tblHeader", p.header, a, trpr_slot("tblHeader"));
  write_slots(writer, x, trpr_slot("tblCellSpacing"), trpr_slot("jc"));
  write_val_child(writer, "w:jc", jc_value(p.jc, p.jc_token), a, trpr_slot("jc"));
  write_slots(writer, x, trpr_slot("hidden"), trpr_slot("ins"));
  // Within a revision slot the order is fixed: retained children first, then revision fragments
  // stored there, then modelled markers.
  revision_slot(trpr_slot("ins"));
  markers([](RevisionKind k) { return k == RevisionKind::Insertion; });
  write_slot(writer, x, trpr_slot("del"));
  revision_slot(trpr_slot("del"));
  markers([](RevisionKind k) { return k == RevisionKind::Deletion; });
  // revision_slot() has written nothing in this case, so the whole list goes out here and no
  // fragment is doubled.
  if (!placed)
    for (const std::string& f : p.revision_xml) writer.append_raw(f);
  markers([](RevisionKind k) { return k != RevisionKind::Insertion && k != RevisionKind::Deletion; });
  write_tail(writer, x, trpr_slot("trPrChange"), kTrPrChildNames.size());
  // Revision fragments stored at other slots (a foreign or misplaced one) are not lost.
  if (placed)
    for (size_t i = 0; i < p.revision_xml.size(); ++i)
      if (p.revision_xml_positions[i] != trpr_slot("ins") && p.revision_xml_positions[i] != trpr_slot("del")) writer.append_raw(p.revision_xml[i]);
  writer.end("w:trPr");
}

// Follows the same slot rule as write_table_properties(): the calls cover 0 to 18 once each.
// Retained children from slot 12 on, such as cellIns at 14 or tcPrChange at 17, are left to the
// tail.
void write_table_cell_properties(xml::Writer& writer, const CT_TcPr& p) {
  const auto& x = p.extra_xml;
  const auto& a = p.extra_attributes;
  start_container(writer, "w:tcPr", p.attributes);
  write_slot(writer, x, tcpr_slot("cnfStyle"));
  write_val_child(writer, "w:cnfStyle", opt_view(p.cnf_style), a, tcpr_slot("cnfStyle"));
  write_slot(writer, x, tcpr_slot("tcW"));
  if (p.width) write_width_element(writer, *p.width, "w:tcW");
  write_slot(writer, x, tcpr_slot("gridSpan"));
  // A span of 1 is written too: it was in the source and reads back the same.
  const std::optional<std::string> span = p.grid_span ? std::optional(decimal(*p.grid_span)) : std::nullopt;
  write_val_child(writer, "w:gridSpan", opt_view(span), a, tcpr_slot("gridSpan"));
  write_slot(writer, x, tcpr_slot("hMerge"));
  if (p.h_merge || has_slot_attributes(a, tcpr_slot("hMerge"))) {
    // An `h_merge` that is set but empty stands for an element without w:val, which differs from
    // an unset one that writes no element.
    const bool with_val = p.h_merge && !p.h_merge->empty();
    write_val_child(writer, "w:hMerge", with_val ? opt_view(p.h_merge) : std::nullopt, a, tcpr_slot("hMerge"));
    // write_val_child() writes nothing when there is neither a value nor a kept attribute, so the
    // bare element is made here. With kept attributes it has already been written, and the second
    // test prevents a duplicate.
    if (!with_val && !has_slot_attributes(a, tcpr_slot("hMerge"))) writer.empty("w:hMerge");
  }
  write_slot(writer, x, tcpr_slot("vMerge"));
  if (p.v_merge == ST_Merge::Restart) {
    write_val_child(writer, "w:vMerge", std::string_view("restart"), a, tcpr_slot("vMerge"));
  } else if (p.v_merge || has_slot_attributes(a, tcpr_slot("vMerge"))) {
    writer.begin_tag("w:vMerge");
    detail::write_slot_extra_attributes(writer, a, tcpr_slot("vMerge"));
    writer.finish_empty();
  }
  write_slot(writer, x, tcpr_slot("tcBorders"));
  if (p.borders) write_border_set(writer, *p.borders, "w:tcBorders");
  write_slot(writer, x, tcpr_slot("shd"));
  if (p.shading) detail::write_shading(writer, *p.shading);
  write_slot(writer, x, tcpr_slot("noWrap"));
  write_flag_child(writer, "w:noWrap", p.no_wrap, a, tcpr_slot("noWrap"));
  write_slot(writer, x, tcpr_slot("tcMar"));
  if (p.cell_margin) write_cell_margins(writer, *p.cell_margin, "w:tcMar");
  write_slot(writer, x, tcpr_slot("textDirection"));
  write_val_child(writer, "w:textDirection", opt_view(p.text_direction), a, tcpr_slot("textDirection"));
  write_slots(writer, x, tcpr_slot("tcFitText"), tcpr_slot("vAlign"));
  std::optional<std::string_view> v_align;
  // As with w:jc, the kept token wins over the enum, so code that sets `v_align` has to clear the
  // token.
  if (p.v_align_token) {
    v_align = *p.v_align_token;
  } else if (p.v_align) {
    v_align = st_vertical_jc_token(*p.v_align);
  }
  write_val_child(writer, "w:vAlign", v_align, a, tcpr_slot("vAlign"));
  write_tail(writer, x, tcpr_slot("hideMark"), kTcPrChildNames.size());
  writer.end("w:tcPr");
}

}  // namespace tavro::oxml
