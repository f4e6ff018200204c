// Tested by tests/cpp/oxml/properties/paragraph_properties_writer_test.cpp.
#include "oxml/properties/paragraph_properties_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "oxml/common/detail/body_writing.h"
#include "oxml/common/prefix_bookkeeping.h"
#include "oxml/properties/detail/property_slots.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/properties/property_order.h"
#include "oxml/properties/run_properties_writer.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/section/section_properties_writer.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

using detail::write_on_off;
using detail::write_slot_extra_attributes;
using detail::write_val_element;

// Writes the six edges in enum order with the kept fragments between them. A record without edges,
// fragments or attributes writes nothing, so a CT_PBdr that is present but blank leaves no empty
// w:pBdr behind.
void write_borders(xml::Writer& w, const CT_PBdr& b) {
  if (!b.top && !b.left && !b.bottom && !b.right && !b.between && !b.bar && b.extra_xml.empty() &&
      b.attributes.empty())
    return;
  // Positions count only when there is exactly one per fragment, which also keeps the index below
  // in range. On a mismatch fragments_at does nothing and the fragments go out together after the
  // last edge.
  const bool placed = b.extra_xml.size() == b.extra_xml_positions.size();
  const auto fragments_at = [&](PBdrSlot slot) {
    if (!placed) return;
    for (size_t i = 0; i < b.extra_xml.size(); ++i)
      if (b.extra_xml_positions[i].slot == slot) w.append_raw(b.extra_xml[i]);
  };
  w.begin_tag("w:pBdr");
  detail::write_extra_attributes(w, b.attributes);
  w.finish_start();
  // In PBdrSlot order; each edge after the fragments kept before it.
  const std::array<std::pair<std::string_view, const std::optional<CT_BorderEdge>*>, 6> edges = {{
      {"w:top", &b.top},
      {"w:left", &b.left},
      {"w:bottom", &b.bottom},
      {"w:right", &b.right},
      {"w:between", &b.between},
      {"w:bar", &b.bar},
  }};
  // The index into `edges` is cast to PBdrSlot below, so the array must list the edges in enum
  // order. The assert checks the count alone: a swapped pair would still compile and would put
  // fragments beside the wrong edge.
  static_assert(static_cast<size_t>(PBdrSlot::End) == 6);
  for (size_t i = 0; i < edges.size(); ++i) {
    fragments_at(static_cast<PBdrSlot>(i));
    detail::write_border_edge(w, edges[i].first, *edges[i].second);
  }
  fragments_at(PBdrSlot::End);
  if (!placed)
    for (const std::string& f : b.extra_xml) w.append_raw(f);
  w.end("w:pBdr");
}

// Writes the stops in vector order, each preceded by the fragments whose before_tab is its index.
void write_tabs(xml::Writer& w, const CT_Tabs& t) {
  if (t.tabs.empty() && t.extra_xml.empty() && t.attributes.empty()) return;
  const bool placed = t.extra_xml.size() == t.extra_xml_positions.size();
  const auto fragments_at = [&](size_t k) {
    if (!placed) return;
    // The clamp keeps fragments whose stop has since been removed: with 2 stops left, a before_tab
    // of 5 becomes 2 and is written by the call after the loop. Without it no k would match and
    // the fragment would be lost.
    for (size_t i = 0; i < t.extra_xml.size(); ++i)
      if (std::min(t.extra_xml_positions[i].before_tab, t.tabs.size()) == k) w.append_raw(t.extra_xml[i]);
  };
  w.begin_tag("w:tabs");
  detail::write_extra_attributes(w, t.attributes);
  w.finish_start();
  for (size_t k = 0; k < t.tabs.size(); ++k) {
    fragments_at(k);
    const CT_TabStop& tab = t.tabs[k];
    // A stop with raw_xml is copied as it is and its typed fields are not looked at, so code that
    // edits such a stop has to clear raw_xml for the edit to reach the output.
    if (tab.raw_xml) {
      w.append_raw(*tab.raw_xml);
      continue;
    }
    w.begin_tag("w:tab");
    // The attribute is left out only while the stop still has its defaults: val_absent with Left
    // and no token omits it, but val_absent with a value since changed to another alignment writes
    // it. The position below follows the same pattern with 0 as its default.
    if (!tab.val_absent || tab.val != ST_TabJc::Left || tab.val_token)
      w.attribute("w:val", tab.val_token ? std::string_view(*tab.val_token) : st_tab_jc_token(tab.val));
    if (!tab.pos_absent || tab.pos.value != 0) w.attribute("w:pos", twips_measure_text(tab.written_pos, 0u, tab.pos.value));
    // The token takes precedence over the typed leader, so a stop carrying both is written with
    // the token.
    if (tab.leader_token) w.attribute("w:leader", *tab.leader_token);
    else if (tab.leader) w.attribute("w:leader", st_tab_leader_token(*tab.leader));
    detail::write_extra_attributes(w, tab.extra_attributes);
    w.finish_empty();
  }
  fragments_at(t.tabs.size());
  if (!placed)
    for (const std::string& f : t.extra_xml) w.append_raw(f);
  w.end("w:tabs");
}

// The kept scope holds binding records only; reading the source needs the Word prefix
// entries beside them.
WordPrefixScope usable_scope(const NumberingChildCopy& raw) {
  WordPrefixScope scope;
  for (const std::string& entry : raw.scope_entries) {
    scope.push_back(entry);
    // A record that binds a prefix to the Word namespace yields two entries, the record itself and
    // then the bare prefix. Other entries, including those that do not split, are passed on alone.
    const std::optional<BindingRecordParts> record = split_binding_record(entry);
    if (record && record->uri == kWordMainNamespace) scope.push_back(std::string(record->prefix));
  }
  return scope;
}

// Whether the source's element carries its Word val and nothing else.
Result<bool, xml::OxmlError> plain_val_source(std::string_view source, const WordPrefixScope& scope) {
  // Decides on the first tag and reads no further; events before it that are not tags are skipped.
  xml::Reader reader(source);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
    // Input without a tag counts as not plain, so numbering_child_kept treats such a source as
    // worth keeping.
    if (ev->is_eof()) return false;
    if (!ev->is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(bool keeps_more, needs_retained_source(ev->content, scope, ev->is_start()));
    return !keeps_more;
  }
}

// A kept source counts unless its value was cleared and it held nothing else.
Result<bool, xml::OxmlError> numbering_child_kept(const std::optional<uint32_t>& value,
                                                  const std::optional<NumberingChildCopy>& raw) {
  // False here means that no source is kept, not that nothing will be written: write_num_pr tests
  // the typed value separately.
  if (!raw) return false;
  // If the source gave no value when read, an absent value now does not mean that it was cleared,
  // so the source stays without being parsed.
  if (value || !raw->value) return true;
  TAVRO_ASSIGN_OR_RETURN(bool plain, plain_val_source(raw->xml, usable_scope(*raw)));
  return !plain;
}

// A kept w:ilvl or w:numId source: verbatim while the typed value is what was read,
// else with its Word val rewritten (or dropped when the value was cleared).
Result<void, xml::OxmlError> write_numbering_child(xml::Writer& w, std::string_view name,
                                                   const std::optional<uint32_t>& value,
                                                   const std::optional<NumberingChildCopy>& raw) {
  if (!raw) {
    // Without a source there are no extra attributes to restore, so the list is empty and the slot
    // passed with it selects nothing.
    if (value) write_val_element(w, name, std::to_string(*value), {}, 0);
    return Ok{};
  }
  if (raw->value == value || !raw->value) {
    w.append_raw(raw->xml);
    return Ok{};
  }
  // Reached when the value differs from the one read. With 3 read and 5 set now, text is "5" and
  // replaces the old val; with the value cleared, text stays empty and the val is dropped while
  // the rest of the source is kept.
  std::optional<std::string> text;
  if (value) text = std::to_string(*value);
  const WordPrefixScope scope = usable_scope(*raw);
  if (!value) {
    // A source that was nothing but its value goes away with the value.
    TAVRO_ASSIGN_OR_RETURN(bool plain, plain_val_source(raw->xml, scope));
    if (plain) return Ok{};
  }
  return write_typed_attributes_over_retained_source(w, raw->xml, scope, text);
}

// A quick test that does not parse the kept sources, shared with ppr_is_empty. True means there
// may be something to write; write_num_pr still checks whether a kept source outlives its cleared
// value.
bool num_pr_present(const CT_PPr& p) {
  return p.num_id || p.num_ilvl || p.num_ilvl_raw || p.num_id_raw || !p.num_pr_extra_attributes.empty() ||
         !p.num_pr_extra_xml.empty() || p.numbering_revision || !p.numbering_revision_xml.empty();
}

// Makes its checks on the kept sources and attributes before the start tag, then writes the
// fragments around w:ilvl and w:numId by anchor, and last a sorted tail of revisions and later
// children.
Result<void, xml::OxmlError> write_num_pr(xml::Writer& w, const CT_PPr& p) {
  if (!num_pr_present(p)) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(bool level_kept, numbering_child_kept(p.num_ilvl, p.num_ilvl_raw));
  TAVRO_ASSIGN_OR_RETURN(bool id_kept, numbering_child_kept(p.num_id, p.num_id_raw));
  // Catches numbering that was removed after reading: if the source held just a plain w:numId and
  // num_id was cleared, num_id_raw still passes the first test, but id_kept is false and no empty
  // w:numPr is written.
  if (!p.num_id && !p.num_ilvl && !level_kept && !id_kept && p.num_pr_extra_attributes.empty() &&
      p.num_pr_extra_xml.empty() && !p.numbering_revision && p.numbering_revision_xml.empty())
    return Ok{};
  // The kept values are as written (escaped, perhaps in single quotes): decoded here
  // and escaped again, so a quote inside one cannot end the value early.
  std::vector<std::string> decoded;
  for (const auto& [name, value] : p.num_pr_extra_attributes) {
    auto unescaped = xml::unescape(value);
    if (!unescaped) return Err(xml::OxmlError::xml(std::move(unescaped).error()));
    std::string v = std::move(unescaped).value();
    // The tags here are written with a literal w: prefix, so binding it to another namespace on
    // w:numPr would change the meaning of that element and its children. The comparison uses the
    // decoded value, so an escaped spelling of the right URI passes.
    if (name == "xmlns:w" && v != kWordMainNamespace)
      return Err(xml::OxmlError::invalid_value("w:numPr shadows the Word namespace"));
    decoded.push_back(std::move(v));
  }
  w.begin_tag("w:numPr");
  for (size_t i = 0; i < decoded.size(); ++i) w.attribute(p.num_pr_extra_attributes[i].first, decoded[i]);
  w.finish_start();
  // Handles one exact anchor per call. Fragments with an anchor above AfterNumId are collected for
  // the tail instead, so the split depends on the order of the NumberingAnchor values.
  const auto extras_at = [&](NumberingAnchor a) {
    for (const NumberingExtraFragment& f : p.num_pr_extra_xml)
      if (f.anchor == a) w.append_raw(f.xml);
  };
  extras_at(NumberingAnchor::Start);
  TAVRO_TRY(write_numbering_child(w, "w:ilvl", p.num_ilvl, p.num_ilvl_raw));
  extras_at(NumberingAnchor::AfterIlvl);
  TAVRO_TRY(write_numbering_child(w, "w:numId", p.num_id, p.num_id_raw));
  extras_at(NumberingAnchor::AfterNumId);
  // The tail: the revisions and the children after numId, by their place in the source.
  struct Tail {
    uint8_t anchor;
    uint64_t index;
    uint64_t order;
    std::string_view xml;
  };
  // Entries hold views into `p` and are sorted by anchor, then index. `order` is the tail's size
  // at insertion, so entries with equal places keep the order they were added in: revision
  // fragments, other children, then the typed revision.
  std::vector<Tail> tail;
  for (size_t i = 0; i < p.numbering_revision_xml.size(); ++i) {
    // A fragment without a position of its own is placed at AtNumberingChange with its list index,
    // which keeps such fragments in list order.
    const NumberingPosition pos = i < p.numbering_revision_xml_positions.size()
                                      ? p.numbering_revision_xml_positions[i]
                                      : NumberingPosition{NumberingAnchor::AtNumberingChange, i};
    tail.push_back({static_cast<uint8_t>(pos.anchor), pos.index, tail.size(), p.numbering_revision_xml[i]});
  }
  for (const NumberingExtraFragment& f : p.num_pr_extra_xml)
    if (f.anchor > NumberingAnchor::AfterNumId)
      tail.push_back({static_cast<uint8_t>(f.anchor), f.index, tail.size(), f.xml});
  if (p.numbering_revision) {
    // Without a recorded position SIZE_MAX puts the revision behind the others at that anchor:
    // beside fragments with indexes 0 and 1 it comes third. Its raw_xml is what gets written, not
    // its other fields.
    const NumberingPosition pos = p.numbering_revision_position.value_or(
        NumberingPosition{NumberingAnchor::AtNumberingChange, SIZE_MAX});
    tail.push_back({static_cast<uint8_t>(pos.anchor), pos.index, tail.size(), p.numbering_revision->raw_xml});
  }
  std::stable_sort(tail.begin(), tail.end(), [](const Tail& a, const Tail& b) {
    return std::tie(a.anchor, a.index, a.order) < std::tie(b.anchor, b.index, b.order);
  });
  for (const Tail& t : tail) w.append_raw(t.xml);
  w.end("w:numPr");
  return Ok{};
}

// Lets w:spacing and w:ind be written when all that is left of them is attributes without a field.
bool has_slot_extras(const CT_PPr& p, uint8_t slot) {
  return find_modelled_child_attributes(p.extra_attributes, slot) != nullptr;
}

// The order of the statements is the order of the children in the output, so a new child must be
// inserted at its schema place. `with_retained` is false when the caller merges the retained
// fragments itself; passing true there would write them twice.
Result<void, xml::OxmlError> write_modelled(xml::Writer& w, const CT_PPr& p, bool with_retained) {
  const auto& x = p.extra_attributes;
  // The key selects the text kept for that measurement, so each call must pair a field with its
  // own PprMeasure value.
  const auto measure = [&](PprMeasure key, Twips v) { return twips_measure_text(p.written_measures, key, v.value); };
  w.begin_tag("w:pPr");
  detail::write_extra_attributes(w, p.attributes);
  w.finish_start();
  if (p.style_id) write_val_element(w, "w:pStyle", *p.style_id, x, detail::ppr_slot("pStyle"));
  write_on_off(w, "w:keepNext", p.keep_next, x, detail::ppr_slot("keepNext"));
  write_on_off(w, "w:keepLines", p.keep_lines, x, detail::ppr_slot("keepLines"));
  write_on_off(w, "w:pageBreakBefore", p.page_break_before, x, detail::ppr_slot("pageBreakBefore"));
  write_on_off(w, "w:widowControl", p.widow_control, x, detail::ppr_slot("widowControl"));
  // An error from here on returns with w:pPr begun and not ended in `w`, so what was written to it
  // is incomplete.
  TAVRO_TRY(write_num_pr(w, p));
  if (p.borders) write_borders(w, *p.borders);
  if (p.shading) detail::write_shading(w, *p.shading);
  if (p.tabs) write_tabs(w, *p.tabs);
  write_on_off(w, "w:suppressAutoHyphens", p.suppress_auto_hyphens, x, detail::ppr_slot("suppressAutoHyphens"));
  // True is written as a bare w:bidi and false as w:val="false". The extra attributes come from
  // the copy retained at the direction slot in revision_xml, not from extra_attributes, which is
  // why write_on_off is not used.
  if (p.bidi) {
    w.begin_tag("w:bidi");
    if (!*p.bidi) w.attribute("w:val", "false");
    TAVRO_TRY(detail::append_source_copy_attributes(w, p.revision_xml, p.revision_xml_positions, kPprDirectionSlot));
    w.finish_empty();
  }
  // The tests ask whether a field is present, not whether it is nonzero: a space_before of 0 still
  // gives a w:spacing with its w:before, which differs from leaving the attribute out.
  if (p.space_before || p.space_after || p.line_spacing || p.before_autospacing || p.after_autospacing ||
      has_slot_extras(p, detail::ppr_slot("spacing"))) {
    w.begin_tag("w:spacing");
    if (p.space_before) w.attribute("w:before", measure(PprMeasure::SpaceBefore, *p.space_before));
    if (p.space_after) w.attribute("w:after", measure(PprMeasure::SpaceAfter, *p.space_after));
    if (p.line_spacing) w.attribute("w:line", measure(PprMeasure::LineSpacing, *p.line_spacing));
    if (p.line_rule) w.attribute("w:lineRule", *p.line_rule);
    if (p.before_autospacing) w.attribute("w:beforeAutospacing", *p.before_autospacing ? "1" : "0");
    if (p.after_autospacing) w.attribute("w:afterAutospacing", *p.after_autospacing ? "1" : "0");
    write_slot_extra_attributes(w, x, detail::ppr_slot("spacing"));
    w.finish_empty();
  }
  // The left/right and start/end pairs are independent, as are firstLine and hanging: whichever
  // are set are written side by side, and none is converted or dropped in favour of another.
  if (p.ind_left || p.ind_right || p.ind_start || p.ind_end || p.ind_first_line || p.ind_hanging ||
      has_slot_extras(p, detail::ppr_slot("ind"))) {
    w.begin_tag("w:ind");
    if (p.ind_left) w.attribute("w:left", measure(PprMeasure::IndLeft, *p.ind_left));
    if (p.ind_right) w.attribute("w:right", measure(PprMeasure::IndRight, *p.ind_right));
    if (p.ind_start) w.attribute("w:start", measure(PprMeasure::IndStart, *p.ind_start));
    if (p.ind_end) w.attribute("w:end", measure(PprMeasure::IndEnd, *p.ind_end));
    if (p.ind_first_line) w.attribute("w:firstLine", measure(PprMeasure::IndFirstLine, *p.ind_first_line));
    if (p.ind_hanging) w.attribute("w:hanging", measure(PprMeasure::IndHanging, *p.ind_hanging));
    write_slot_extra_attributes(w, x, detail::ppr_slot("ind"));
    w.finish_empty();
  }
  // The kept token comes first: a source with "justify" has jc set to Both as well, and goes out
  // as "justify" again.
  if (p.jc_token) write_val_element(w, "w:jc", *p.jc_token, x, detail::ppr_slot("jc"));
  else if (p.jc) write_val_element(w, "w:jc", st_jc_token(*p.jc), x, detail::ppr_slot("jc"));
  if (p.outline_lvl) write_val_element(w, "w:outlineLvl", std::to_string(*p.outline_lvl), x, detail::ppr_slot("outlineLvl"));
  if (p.rpr) TAVRO_TRY(write_present_run_properties(w, *p.rpr, std::nullopt));
  if (p.sect_pr) TAVRO_TRY(write_section_properties(w, *p.sect_pr));
  // Fragments that cannot be merged by position go after the typed children in list order, yet
  // before w:pPrChange, which closes the schema order.
  if (with_retained)
    for (const std::string& f : p.revision_xml) w.append_raw(f);
  if (p.change) w.append_raw(p.change->raw_xml);
  w.end("w:pPr");
  return Ok{};
}

}  // namespace

// Has to cover whatever can produce output by itself. A new field missing here would be lost
// whenever it is the only one set, because write_paragraph_properties returns early. Bookkeeping
// such as source_order and written_measures is left out, since it writes nothing alone.
bool ppr_is_empty(const CT_PPr& p) {
  return !p.style_id && !p.jc && !p.space_before && !p.space_after && !p.line_spacing && !p.before_autospacing &&
         !p.after_autospacing && !p.ind_left && !p.ind_right && !p.ind_start && !p.ind_end && !p.ind_first_line &&
         !p.ind_hanging && !p.keep_next && !p.keep_lines && !p.page_break_before && !p.widow_control &&
         !p.suppress_auto_hyphens && !p.bidi && !p.outline_lvl && !p.borders && !p.tabs && !p.shading && !p.rpr &&
         !num_pr_present(p) && !p.sect_pr && !p.change && p.revision_xml.empty() && !p.jc_token &&
         p.extra_attributes.empty() && p.attributes.empty();
}

namespace {

Result<void, xml::OxmlError> write_ppr_in_schema_order(xml::Writer& writer, const CT_PPr& properties) {
  // Merging needs one position per fragment. With no fragments, or with a mismatch in the counts,
  // the record is written directly and write_modelled appends whatever fragments there are.
  const bool merge = !properties.revision_xml.empty() &&
                     properties.revision_xml.size() == properties.revision_xml_positions.size();
  if (!merge) return write_modelled(writer, properties, true);
  // The typed children are written to a buffer first, because the merge works on their finished
  // text when it places the retained fragments among them.
  std::string buffer;
  xml::Writer inner(buffer);
  TAVRO_TRY(write_modelled(inner, properties, false));
  return merge_retained_ppr_children(writer, buffer, properties);
}

}  // namespace

// Writes nothing for an empty record, so no bare w:pPr appears. Otherwise the children come out in
// schema order, or in the order of the source if one was recorded.
Result<void, xml::OxmlError> write_paragraph_properties(xml::Writer& writer, const CT_PPr& properties) {
  if (ppr_is_empty(properties)) return Ok{};
  // For example, a source with w:bidi ahead of w:numPr has the slots 18 and 6 here. The buffer
  // receives w:numPr first, and the last step puts w:bidi back in front.
  if (properties.source_order.empty()) return write_ppr_in_schema_order(writer, properties);
  // Written in schema order first, then put back in the order the source had.
  std::string buffer;
  xml::Writer scratch(buffer);
  TAVRO_TRY(write_ppr_in_schema_order(scratch, properties));
  // The scratch writer leaves out a forbidden character; the part writer would never know.
  TAVRO_TRY(detail::refuse_forbidden_character(scratch));
  // ppr_child_schema_slot maps the children found in the buffer to slots that can be matched
  // against source_order.
  return write_in_source_child_order(writer, buffer, properties.source_order, ppr_child_schema_slot);
}

}  // namespace tavro::oxml
