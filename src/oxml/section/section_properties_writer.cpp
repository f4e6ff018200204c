// Tested by tests/cpp/oxml/section/section_properties_test.cpp.
#include "oxml/section/section_properties_writer.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/section/page_number_start_editor.h"
#include "oxml/common/property_reading.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// Word attributes are written under the `w:` prefix whatever prefix the source gave them, since
// the elements here are written with `w:` names. A source `x:rsidR` held with `is_word` becomes
// `w:rsidR`; other names go out as stored.
std::string word_name(const ExtraAttribute& a) {
  return a.is_word ? "w:" + std::string(xml::local_name(a.name)) : a.name.str();
}

void write_extras(xml::Writer& w, const std::vector<ExtraAttribute>& extras) {
  for (const ExtraAttribute& a : extras) w.attribute(word_name(a), a.value);
}

// A slot with no entry yields null and adds nothing. Call it between begin_tag and finish_empty,
// while the tag still takes attributes.
void write_slot_extras(xml::Writer& w, const CT_SectPr& s, uint8_t slot) {
  if (const std::vector<ExtraAttribute>* extras = find_modelled_child_attributes(s.extra_attributes, slot))
    write_extras(w, *extras);
}

// An absent measure writes no attribute at all, which keeps it distinct from a zero. `Key` is
// SectPrMeasure for the page and ColumnMeasure for columns, and has to match the map passed as
// `written`.
template <class Key>
void write_twips(xml::Writer& w, std::string_view name, const std::optional<Twips>& v, const WrittenMeasures& written,
                 Key key) {
  if (v) w.attribute(name, twips_measure_text(written, key, v->value));
}

void write_reference(xml::Writer& w, std::string_view name, const HdrFtrRef& ref) {
  w.begin_tag(name);
  // What was read, while the type still reads from it; the canonical token otherwise.
  if (ref.type_token && hdr_ftr_type_from_reference_token(*ref.type_token) == ref.hdr_ftr_type) {
    // The stored token is written only while it still maps to the current type. Once the type has
    // been changed, the two disagree and the token is ignored.
    w.attribute("w:type", *ref.type_token);
  } else if (!ref.type_absent || ref.hdr_ftr_type != HdrFtrType::Default) {
    // The attribute is left out only when the source had none and the type is still Default.
    // Changing such a reference to another type makes it appear.
    w.attribute("w:type", hdr_ftr_type_token(ref.hdr_ftr_type));
  }
  w.attribute("r:id", ref.rel_id);
  write_extras(w, ref.extra_attributes);
  w.finish_empty();
}

// The fragments anchored among one group of references: before[i] is written before
// reference i, before[n] after the group. A fragment goes before the reference its
// `following` anchor names, else after the one its `preceding` anchor names (the other
// way round with `after_preceding`), else (its anchors are gone) after the group.
template <class Position>
std::vector<std::vector<size_t>> anchored_reference_fragments(const CT_SectPr& s, const std::vector<HdrFtrRef>& refs,
                                                              bool placed, bool after_preceding) {
  const size_t n = refs.size();
  // There is one list more than there are references, so that before[n] exists even for an empty
  // group.
  std::vector<std::vector<size_t>> before(n + 1);
  // Without one position per fragment the positions cannot be indexed. The lists stay empty but
  // keep their full count, because the caller still reads before[0] to before[n].
  if (!placed) return before;
  const std::vector<CT_SectPrReferenceAnchor> anchors = reference_anchors(refs);
  // The keys view strings owned by `anchors`, which therefore has to outlive this map. The
  // occurrence separates repeats: two equal references to rId7 get the keys (type, rId7, 0) and
  // (type, rId7, 1). If two keys do coincide, emplace keeps the lower index.
  std::map<std::tuple<HdrFtrType, std::string_view, uint64_t>, size_t> by_anchor;
  for (size_t i = 0; i < n; ++i)
    by_anchor.emplace(std::tuple(anchors[i].reference.hdr_ftr_type, std::string_view(anchors[i].reference.rel_id),
                                 anchors[i].source_occurrence),
                      i);
  const auto index_of = [&](const std::optional<CT_SectPrReferenceAnchor>& a) -> std::optional<size_t> {
    if (!a) return std::nullopt;
    auto it = by_anchor.find(std::tuple(a->reference.hdr_ftr_type, std::string_view(a->reference.rel_id),
                                        a->source_occurrence));
    if (it == by_anchor.end()) return std::nullopt;
    return it->second;
  };
  // Fragments are visited in stored order, so those that share a target keep their order. Each one
  // with this Position lands in exactly one list and is written once.
  for (size_t f = 0; f < s.extra_xml.size(); ++f) {
    const Position* p = std::get_if<Position>(&s.extra_xml_positions[f]);
    if (p == nullptr) continue;
    size_t target = n;
    const std::optional<size_t> j = index_of(p->following);
    const std::optional<size_t> k = index_of(p->preceding);
    // Take a fragment read between A and B, with X since inserted to give A, X, B. Normally
    // `following` wins and the target is 2, just before B; with `after_preceding` it is 1, just
    // after A. If B has been removed, A alone decides and the target is 1 either way.
    if (k && (after_preceding || !j)) {
      target = *k + 1;
    } else if (j) {
      target = *j;
    } else if (!p->following && !p->preceding) {
      // Neither anchor was recorded, as when the group had no references. This differs from
      // anchors that were recorded but are no longer found, which leave the target at n.
      target = 0;
    }
    before[target].push_back(f);
  }
  return before;
}

// The header references, then the footer references, each group with the fragments
// anchored among its own. Where the source interleaved the two (`reference_order`,
// still counting both lists) they go back interleaved, and a fragment follows the
// reference it stood after, whichever comes next.
void write_references(xml::Writer& w, const CT_SectPr& s, bool placed) {
  const size_t footer_count = static_cast<size_t>(
      std::count(s.reference_order.begin(), s.reference_order.end(), HdrFtrRefKind::Footer));
  // The recorded order is used only while its counts match both lists. Header, Footer, Header fits
  // two headers and one footer; adding a third header breaks the match, and all headers are then
  // written before all footers. Replacing a reference keeps the counts, and so the interleaving.
  const bool interleave = !s.reference_order.empty() && footer_count == s.footer_refs.size() &&
                          s.reference_order.size() - footer_count == s.header_refs.size();
  const auto headers = anchored_reference_fragments<SectPrHeaderPosition>(s, s.header_refs, placed, interleave);
  const auto footers = anchored_reference_fragments<SectPrFooterPosition>(s, s.footer_refs, placed, interleave);
  const auto write_fragments = [&](const std::vector<size_t>& fragments) {
    for (size_t f : fragments) w.append_raw(s.extra_xml[f]);
  };
  struct Group {
    const std::vector<HdrFtrRef>& refs;
    const std::vector<std::vector<size_t>>& before;
    std::string_view name;
    // Index of the group's next unwritten reference, and so also the number already written.
    size_t next = 0;
  };
  Group groups[2] = {{s.header_refs, headers, "w:headerReference"}, {s.footer_refs, footers, "w:footerReference"}};
  // The group's next reference with the fragments before it, and those after it.
  const auto write_next = [&](Group& g) {
    // Only the first call writes before[0]; every later list has already been written by the call
    // for the reference ahead of it.
    if (g.next == 0) write_fragments(g.before[0]);
    write_reference(w, g.name, g.refs[g.next]);
    // The increment comes first, so reference 0 is followed by before[1] and the last reference by
    // before[n].
    write_fragments(g.before[++g.next]);
  };
  if (interleave) {
    // An empty group never reaches write_next, so its fragments, all in before[0], would otherwise
    // be lost.
    for (Group& g : groups)
      if (g.refs.empty()) write_fragments(g.before[0]);
    // The count check above makes the number of calls for each group equal its number of
    // references, which keeps write_next within bounds.
    for (HdrFtrRefKind kind : s.reference_order) write_next(groups[kind == HdrFtrRefKind::Header ? 0 : 1]);
    return;
  }
  for (Group& g : groups) {
    if (g.refs.empty()) write_fragments(g.before[0]);
    while (g.next < g.refs.size()) write_next(g);
  }
}

// Only the slot is compared. Fragments of one slot come out in stored order, so `extra_xml` has to
// keep them in the order they should appear.
void write_schema_fragments(xml::Writer& w, const CT_SectPr& s, uint8_t slot, bool placed) {
  if (!placed) return;
  for (size_t f = 0; f < s.extra_xml.size(); ++f) {
    const SectPrSchemaPosition* p = std::get_if<SectPrSchemaPosition>(&s.extra_xml_positions[f]);
    if (p != nullptr && p->slot == slot) w.append_raw(s.extra_xml[f]);
  }
}

// An element with no source text is built from `start` alone. One with source text is copied
// unchanged, or has just its start attribute edited, so that whatever else it carries survives.
Result<void, xml::OxmlError> write_page_number(xml::Writer& w, const CT_PageNumberType& page) {
  if (!page.raw_xml) {
    w.begin_tag("w:pgNumType");
    if (page.start) w.attribute("w:start", std::to_string(*page.start));
    w.finish_empty();
    return Ok{};
  }
  // Equality of the optionals also covers a start that was absent and still is.
  if (page.start == page.parsed_start) {
    w.append_raw(*page.raw_xml);
    return Ok{};
  }
  std::optional<std::string_view> name, prefix;
  if (page.start_attribute_name) name = *page.start_attribute_name;
  if (page.start_insertion_prefix) prefix = *page.start_insertion_prefix;
  // `name` and `prefix` are views into `page` and stay empty when the reader recorded none. An
  // error returns before any of this element is appended.
  TAVRO_ASSIGN_OR_RETURN(std::string edited, insert_word_attribute_into_start_tag(*page.raw_xml, page.start, name,
                                                                                   prefix,
                                                                                   page.reserved_insertion_prefixes));
  w.append_raw(edited);
  return Ok{};
}

}  // namespace

// Children are written in slot order, each modelled element followed by the fragments retained for
// its slot; moving a block changes the order of the output. On an error the writer is left with
// `w:sectPr` still open, so its content is incomplete.
Result<void, xml::OxmlError> write_section_properties(xml::Writer& w, const CT_SectPr& s) {
  // When the two lists differ in length no fragment can be matched to a position, and all of them
  // are written together near the end instead.
  const bool placed = s.extra_xml.size() == s.extra_xml_positions.size();
  w.begin_tag("w:sectPr");
  write_extras(w, s.attributes);
  w.finish_start();
  write_references(w, s, placed);
  write_schema_fragments(w, s, kSectPrNotePrSlot, placed);
  if (s.section_type || s.section_type_token) {
    w.begin_tag("w:type");
    // A modelled value takes precedence over the kept token, so setting `section_type` is enough
    // to replace an unknown one.
    w.attribute("w:val", s.section_type ? st_section_type_token(*s.section_type) : *s.section_type_token);
    write_slot_extras(w, s, kSectPrTypeSlot);
    w.finish_empty();
  }
  write_schema_fragments(w, s, kSectPrTypeSlot, placed);
  // Kept attributes alone are reason enough to write the element, even after every modelled field
  // has been cleared.
  if (s.page_width || s.page_height || s.orientation || s.orientation_token ||
      find_modelled_child_attributes(s.extra_attributes, kSectPrPgSzSlot) != nullptr) {
    w.begin_tag("w:pgSz");
    write_twips(w, "w:w", s.page_width, s.written_measures, SectPrMeasure::PageWidth);
    write_twips(w, "w:h", s.page_height, s.written_measures, SectPrMeasure::PageHeight);
    if (s.orientation) w.attribute("w:orient", st_page_orientation_token(*s.orientation));
    else if (s.orientation_token) w.attribute("w:orient", *s.orientation_token);
    write_slot_extras(w, s, kSectPrPgSzSlot);
    w.finish_empty();
  }
  write_schema_fragments(w, s, kSectPrPgSzSlot, placed);
  if (s.margin_top || s.margin_right || s.margin_bottom || s.margin_left || s.header_distance ||
      s.footer_distance || s.gutter || find_modelled_child_attributes(s.extra_attributes, kSectPrPgMarSlot) != nullptr) {
    w.begin_tag("w:pgMar");
    write_twips(w, "w:top", s.margin_top, s.written_measures, SectPrMeasure::MarginTop);
    write_twips(w, "w:right", s.margin_right, s.written_measures, SectPrMeasure::MarginRight);
    write_twips(w, "w:bottom", s.margin_bottom, s.written_measures, SectPrMeasure::MarginBottom);
    write_twips(w, "w:left", s.margin_left, s.written_measures, SectPrMeasure::MarginLeft);
    write_twips(w, "w:gutter", s.gutter, s.written_measures, SectPrMeasure::Gutter);
    write_twips(w, "w:header", s.header_distance, s.written_measures, SectPrMeasure::HeaderDistance);
    write_twips(w, "w:footer", s.footer_distance, s.written_measures, SectPrMeasure::FooterDistance);
    write_slot_extras(w, s, kSectPrPgMarSlot);
    w.finish_empty();
  }
  write_schema_fragments(w, s, kSectPrPgMarSlot, placed);
  if (s.page_number) TAVRO_TRY(write_page_number(w, *s.page_number));
  write_schema_fragments(w, s, kSectPrPgNumTypeSlot, placed);
  if (s.columns) {
    const CT_Columns& c = *s.columns;
    w.begin_tag("w:cols");
    // Without column entries only a false equal-width flag is worth saying. The space
    // is written with entries too: equal-width columns take their gap from it, whatever
    // their w:col children say.
    const auto implied = [&](uint8_t bit) { return (c.implied & bit) != 0; };
    // A default marked as implied is left out only while it still holds that default. With the bit
    // set, `num` 1 is omitted but 2 is written; without the bit, 1 is written as well.
    const bool num_implied = implied(CT_Columns::kImpliedNum) && c.num == 1u;
    const bool space_implied = implied(CT_Columns::kImpliedSpace) && c.space && c.space->value == 720;
    const bool equal_width_implied = implied(CT_Columns::kImpliedEqualWidth) && c.equal_width == true;
    if (c.num && !num_implied) w.attribute("w:num", std::to_string(*c.num));
    if (!space_implied) write_twips(w, "w:space", c.space, c.written_measures, ColumnMeasure::Space);
    if (c.columns.empty()) {
      if (c.equal_width && !*c.equal_width) w.attribute("w:equalWidth", "0");
    } else if (c.equal_width && !equal_width_implied) {
      w.attribute("w:equalWidth", *c.equal_width ? "1" : "0");
    }
    if (c.sep && *c.sep) w.attribute("w:sep", "1");
    write_extras(w, c.extra_attributes);
    // Retained children need the start and end tag form even when there are no column entries.
    if (c.columns.empty() && c.extra_xml.empty()) {
      w.finish_empty();
    } else {
      w.finish_start();
      for (const CT_Column& col : c.columns) {
        w.begin_tag("w:col");
        write_twips(w, "w:w", col.width, col.written_measures, ColumnMeasure::Width);
        write_twips(w, "w:space", col.space, col.written_measures, ColumnMeasure::Space);
        write_extras(w, col.extra_attributes);
        w.finish_empty();
      }
      for (const std::string& f : c.extra_xml) w.append_raw(f);
      w.end("w:cols");
    }
  }
  write_schema_fragments(w, s, kSectPrColsSlot, placed);
  if (s.title_pg) {
    w.begin_tag("w:titlePg");
    // Presence without `w:val` means true, so only false needs a value. An unset `title_pg` writes
    // no element.
    if (!*s.title_pg) w.attribute("w:val", "0");
    write_slot_extras(w, s, kSectPrTitlePgSlot);
    w.finish_empty();
  }
  write_schema_fragments(w, s, kSectPrTitlePgSlot, placed);
  if (!placed) {
    // The fragments still precede the tracked change, which has the last slot.
    for (const std::string& f : s.extra_xml) w.append_raw(f);
  }
  write_schema_fragments(w, s, kSectPrChangeSlot, placed);
  if (s.change) w.append_raw(s.change->raw_xml);
  w.end("w:sectPr");
  return Ok{};
}

}  // namespace tavro::oxml
