// Tested by tests/cpp/oxml/properties/paragraph_properties_test.cpp.
//
// One pull loop over the children of w:pPr. Each modelled child first flushes the
// pending unrecognised children to its slot, with the number of modelled children of
// that slot met before it as their occurrence; children that are known to the schema
// but not modelled are recorded at their own slot at once. w:bidi is dual-recorded like
// w:rtl in run properties, and of several w:pPrChange only the last readable one is
// modelled, the earlier ones going back to the place where they were read.
#include "oxml/properties/paragraph_properties.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "core/token_table.h"

#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/typed_token.h"
#include "oxml/common/measurement.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/properties/detail/property_slots.h"
#include "oxml/properties/property_order.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

bool is_modelled_slot(uint8_t slot) {
  using detail::ppr_slot;
  switch (slot) {
    case ppr_slot("pStyle"):
    case ppr_slot("keepNext"):
    case ppr_slot("keepLines"):
    case ppr_slot("pageBreakBefore"):
    case ppr_slot("widowControl"):
    case ppr_slot("numPr"):
    case ppr_slot("pBdr"):
    case ppr_slot("shd"):
    case ppr_slot("tabs"):
    case ppr_slot("suppressAutoHyphens"):
    case ppr_slot("bidi"):
    case ppr_slot("spacing"):
    case ppr_slot("ind"):
    case ppr_slot("jc"):
    case ppr_slot("outlineLvl"):
    case ppr_slot("rPr"):
    case ppr_slot("sectPr"):
    case ppr_slot("pPrChange"):
      return true;
    default:
      return false;
  }
}

// The empty-element children whose one value the model holds (w:bidi, recorded twice,
// has its own rule); an identical repeat of one is recorded in the source order.
constexpr std::array<std::string_view, 11> kPprSingleValueChildren = {
    "pStyle", "jc", "spacing", "ind", "keepNext", "keepLines", "pageBreakBefore", "widowControl",
    "suppressAutoHyphens", "outlineLvl", "shd",
};

// modelled_ppr_child_slot of a name whose local name and its slot are at hand. Each
// modelled slot is one local name's, so the slot given says which Word name it is.
std::optional<uint8_t> modelled_slot(std::string_view qname, std::string_view local, uint8_t slot,
                                     const WordPrefixScope& prefixes) {
  if (!is_modelled_slot(slot)) return std::nullopt;
  const size_t first = qname.find(':');
  if (first != std::string_view::npos && qname.find(':', first + 1) != std::string_view::npos) return std::nullopt;
  if (!is_word_qname(qname, local, prefixes)) return std::nullopt;
  return slot;
}

// The local name of a Word attribute (the name's first ':' ends a Word prefix: what
// is_word_attribute asks for each name looked for), or empty: told once an attribute.
std::string_view word_attribute_local(std::string_view qname, const WordPrefixScope& prefixes) {
  const size_t colon = qname.find(':');
  if (colon == std::string_view::npos || !detail::is_word_prefix(qname.substr(0, colon), prefixes)) return {};
  return qname.substr(colon + 1);
}

// `raw` decoded as decode_attribute_value decodes it, with its errors: the bytes as they
// stand where they decode as themselves (numbers, tokens), else `decoded`.
Result<std::string_view, xml::OxmlError> decoded_value(std::string_view raw, std::string& decoded) {
  if (attribute_decodes_as_itself(raw)) return raw;
  TAVRO_ASSIGN_OR_RETURN(decoded, decode_attribute_value(raw));
  return std::string_view(decoded);
}

class ParagraphPropertiesReader {
 public:
  ParagraphPropertiesReader(xml::Reader& reader, const WordPrefixScope& scope,
                            const std::vector<NamespaceBinding>& bindings, CT_PPr& into)
      : reader_(reader), scope_(scope), bindings_(bindings), rec_(into) {}

  Result<void, xml::OxmlError> run() {
    TAVRO_TRY(detail::walk_children(reader_, detail::word_end_tag("pPr", scope_), detail::property_child_prefixes_of(scope_),
                                    [&](const xml::Event& ev, const WordPrefixScope& child) -> Result<void, xml::OxmlError> {
                                      const std::string_view local = xml::local_name(ev.name);
                                      const uint8_t slot = ppr_child_schema_slot(local);
                                      source_order_.add(slot);
                                      const std::optional<uint8_t> s = modelled_slot(ev.name, local, slot, child);
                                      if (s && ev.is_empty() && is_identical_repeat(*s, ev.content)) return Ok{};
                                      if (s) flush_pending_ppr_children(*s);
                                      return ev.is_start() ? start_child(ev, child, s) : empty_child(ev, child, s);
                                    }));
    for (std::string& f : pending_) record(std::move(f), kPprLastSlot, 0);
    pending_.clear();
    settle_dual_recorded_copies(rec_.revision_xml, rec_.revision_xml_positions, kPprDirectionSlot, bidi_extra_);
    rec_.source_order = source_order_.take();
    return Ok{};
  }

 private:
  void record(std::string fragment, uint8_t slot, uint64_t key) {
    rec_.revision_xml.push_back(std::move(fragment));
    rec_.revision_xml_positions.push_back(RetainedChildPosition{slot, key});
  }

  // True when the empty-element child of a single-value slot repeats the one before it
  // byte for byte. Reading it again would change nothing; the source order records it
  // as a repeat, so that the writer writes that child twice while it is there.
  bool is_identical_repeat(uint8_t slot, std::string_view tag) {
    if (!token_index(kPprSingleValueChildren, detail::kPprSlots[slot])) return false;
    std::optional<std::string_view>& last = last_single_value_tag_[slot];
    if (last == tag) {
      source_order_.mark_last_as_repeat();
      return true;
    }
    last = tag;
    return false;
  }

  void flush_pending_ppr_children(uint8_t slot) {
    for (std::string& f : pending_) record(std::move(f), slot, counters_[slot]);
    pending_.clear();
    ++counters_[slot];
  }

  uint64_t occurrence(uint8_t slot) const { return counters_[slot] == 0 ? 0 : counters_[slot] - 1; }

  void retain(std::string fragment, std::string_view qname, const WordPrefixScope& child) {
    const PprChildClass c = known_ppr_child_slot(qname, child);
    if (c.known_word_child) {
      record(std::move(fragment), c.slot, 0);
    } else {
      pending_.push_back(std::move(fragment));
    }
  }

  void store_change(CT_Revision revision) {
    if (rec_.change) {
      insert_retained_fragment(rec_.revision_xml, change_index_, take_read_value(std::move(*rec_.change)));
      insert_position_record(rec_.revision_xml_positions, change_index_, kPprChangeSlot);
    }
    rec_.change = std::move(revision);
    change_index_ = rec_.revision_xml.size();
  }

  Result<void, xml::OxmlError> keep_extras(std::string_view tag, const WordPrefixScope& child, uint8_t slot,
                                           std::initializer_list<std::string_view> named) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_extra_attributes(tag, child, bindings_, named));
    merge_modelled_child_attributes(rec_.extra_attributes, slot, std::move(extra));
    return Ok{};
  }

  // The attributes beyond w:val of the child whose value val_child_ has just read.
  Result<void, xml::OxmlError> keep_val_extras(std::string_view tag, const WordPrefixScope& child, uint8_t slot) {
    return val_child_.keep_extra_attributes(rec_.extra_attributes, slot, tag, child, bindings_);
  }

  Result<void, xml::OxmlError> bidi_modelled(std::string_view tag, const WordPrefixScope& child,
                                             std::string fragment) {
    TAVRO_ASSIGN_OR_RETURN(bool v, read_on_off_val(tag, child));
    TAVRO_ASSIGN_OR_RETURN(bool extra, has_attributes_beyond_word_val(tag, child));
    rec_.bidi = v;
    bidi_extra_ = extra;
    push_dual_recorded_fragment(rec_.revision_xml, rec_.revision_xml_positions, std::move(fragment),
                                kPprDirectionSlot, occurrence(kPprDirectionSlot));
    return Ok{};
  }

  // `modelled` is the child's modelled slot, which names it (see modelled_slot).
  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child,
                                           std::optional<uint8_t> modelled) {
    const auto is = [modelled](uint8_t slot) { return modelled == slot; };
    if (is(detail::ppr_slot("rPr"))) {
      // Read where the record keeps it; a failed reading fails the whole record.
      return detail::read_property_as_captured_into<CT_RPr>(rec_.rpr.emplace(), reader_, ev, scope_, bindings_,
                                                             read_run_properties_into);
    }
    if (is(detail::ppr_slot("numPr"))) {
      return read_num_pr_start_tag(reader_, ev.content, child, scope_, bindings_, rec_, numbering_);
    }
    if (is(detail::ppr_slot("pBdr"))) {
      TAVRO_ASSIGN_OR_RETURN(rec_.borders, detail::read_container_with_attributes(ev.content, child, bindings_, [&] {
                               return read_paragraph_borders(reader_, child, bindings_);
                             }));
      return Ok{};
    }
    if (is(detail::ppr_slot("tabs"))) {
      TAVRO_ASSIGN_OR_RETURN(rec_.tabs, detail::read_container_with_attributes(ev.content, child, bindings_, [&] {
                               return read_tab_list(reader_, child, bindings_);
                             }));
      return Ok{};
    }
    if (is(detail::ppr_slot("sectPr"))) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls,
                             collect_word_namespace_declarations(ev.content, scope_));
      const std::vector<NamespaceBinding> inside = apply_namespace_declarations(bindings_, decls);
      // The extended scope keeps the binding records that the relationship-id test of
      // the references needs, also for a prefix declared on w:sectPr itself.
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope sect_scope, extend_namespace_scope(ev.content, scope_));
      TAVRO_ASSIGN_OR_RETURN(CT_SectPr s, read_section_properties_element(reader_, ev.content, sect_scope, inside));
      rec_.sect_pr = std::move(s);
      return Ok{};
    }
    const std::string name(ev.name);
    const std::string tag(ev.content);
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::capture_completed(reader_, ev, bindings_));
    if (is(detail::ppr_slot("pPrChange"))) {
      auto r = read_revision_element(fragment, scope_, true);
      if (r) {
        store_change(std::move(r).value());
      } else {
        record(std::move(fragment), kPprChangeSlot, 0);
      }
      return Ok{};
    }
    if (is(detail::ppr_slot("bidi"))) {
      TAVRO_ASSIGN_OR_RETURN(bool empty, fragment_has_no_content(fragment));
      if (empty) return bidi_modelled(tag, child, std::move(fragment));
      record(std::move(fragment), kPprDirectionSlot, occurrence(kPprDirectionSlot));
      return Ok{};
    }
    retain(std::move(fragment), name, child);
    return Ok{};
  }

  Result<void, xml::OxmlError> on_off(std::optional<bool>& field, std::string_view tag,
                                      const WordPrefixScope& child, uint8_t slot) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
    field = on_off_from_val(val);
    return keep_val_extras(tag, child, slot);
  }

  Result<void, xml::OxmlError> spacing(std::string_view tag, const WordPrefixScope& child) {
    std::string decoded;
    TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
      const std::string_view local = word_attribute_local(attr.name, child);
      const auto is = [local]<size_t N>(const char (&known)[N]) {
        return local.size() == N - 1 && std::memcmp(local.data(), known, N - 1) == 0;
      };
      if (is("before") || is("after") || is("line")) {
        TAVRO_ASSIGN_OR_RETURN(const std::string_view value, decoded_value(attr.value, decoded));
        const PprMeasure key = is("before")  ? PprMeasure::SpaceBefore
                               : is("after") ? PprMeasure::SpaceAfter
                                             : PprMeasure::LineSpacing;
        TAVRO_ASSIGN_OR_RETURN(int32_t n, read_twips_measure(value, rec_.written_measures, key));
        (is("before") ? rec_.space_before : is("after") ? rec_.space_after : rec_.line_spacing) = Twips{n};
      } else if (is("lineRule")) {
        TAVRO_ASSIGN_OR_RETURN(rec_.line_rule, decode_attribute_value(attr.value));
      } else if (is("beforeAutospacing") || is("afterAutospacing")) {
        TAVRO_ASSIGN_OR_RETURN(const std::string_view value, decoded_value(attr.value, decoded));
        const bool on = parse_on_off_token(value).value_or(false);
        (is("beforeAutospacing") ? rec_.before_autospacing : rec_.after_autospacing) = on;
      }
      return Ok{};
    }));
    return keep_extras(tag, child, detail::ppr_slot("spacing"),
                       {"before", "after", "line", "lineRule", "beforeAutospacing", "afterAutospacing"});
  }

  Result<void, xml::OxmlError> indentation(std::string_view tag, const WordPrefixScope& child) {
    std::string decoded;
    TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
      const std::string_view local = word_attribute_local(attr.name, child);
      std::optional<Twips>* field = nullptr;
      PprMeasure key{};
      const auto is = [&](std::string_view name, std::optional<Twips>& f, PprMeasure k) {
        if (field != nullptr || local != name) return;
        field = &f;
        key = k;
      };
      is("left", rec_.ind_left, PprMeasure::IndLeft);
      is("right", rec_.ind_right, PprMeasure::IndRight);
      is("start", rec_.ind_start, PprMeasure::IndStart);
      is("end", rec_.ind_end, PprMeasure::IndEnd);
      is("firstLine", rec_.ind_first_line, PprMeasure::IndFirstLine);
      is("hanging", rec_.ind_hanging, PprMeasure::IndHanging);
      if (field == nullptr) return Ok{};
      TAVRO_ASSIGN_OR_RETURN(const std::string_view value, decoded_value(attr.value, decoded));
      TAVRO_ASSIGN_OR_RETURN(int32_t n, read_twips_measure(value, rec_.written_measures, key));
      *field = Twips{n};
      return Ok{};
    }));
    return keep_extras(tag, child, detail::ppr_slot("ind"), {"left", "right", "start", "end", "firstLine", "hanging"});
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child,
                                           std::optional<uint8_t> modelled) {
    const std::string_view tag = ev.content;
    const auto is = [modelled](uint8_t slot) { return modelled == slot; };
    if (is(detail::ppr_slot("pStyle"))) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
      rec_.style_id = val ? std::optional<std::string>(*val) : std::nullopt;
      return keep_val_extras(tag, child, detail::ppr_slot("pStyle"));
    }
    if (is(detail::ppr_slot("jc"))) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
      // "justify" and the kashida spellings read as Both; the spelling is kept so
      // that a save writes it back.
      if (val) detail::set_typed_keeping_spelling(std::string(*val), parse_st_jc, st_jc_token, rec_.jc, rec_.jc_token);
      return keep_val_extras(tag, child, detail::ppr_slot("jc"));
    }
    if (is(detail::ppr_slot("spacing"))) return spacing(tag, child);
    if (is(detail::ppr_slot("ind"))) return indentation(tag, child);
    if (is(detail::ppr_slot("keepNext"))) return on_off(rec_.keep_next, tag, child, detail::ppr_slot("keepNext"));
    if (is(detail::ppr_slot("keepLines"))) return on_off(rec_.keep_lines, tag, child, detail::ppr_slot("keepLines"));
    if (is(detail::ppr_slot("pageBreakBefore"))) return on_off(rec_.page_break_before, tag, child, detail::ppr_slot("pageBreakBefore"));
    if (is(detail::ppr_slot("widowControl"))) return on_off(rec_.widow_control, tag, child, detail::ppr_slot("widowControl"));
    if (is(detail::ppr_slot("suppressAutoHyphens"))) return on_off(rec_.suppress_auto_hyphens, tag, child, detail::ppr_slot("suppressAutoHyphens"));
    if (is(detail::ppr_slot("bidi"))) {
      TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
      return bidi_modelled(tag, child, std::move(fragment));
    }
    if (is(detail::ppr_slot("outlineLvl"))) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
      if (val) {
        TAVRO_ASSIGN_OR_RETURN(uint32_t n, parse_u32_value(*val));
        rec_.outline_lvl = n;
      }
      return keep_val_extras(tag, child, detail::ppr_slot("outlineLvl"));
    }
    if (is(detail::ppr_slot("shd"))) {
      TAVRO_ASSIGN_OR_RETURN(CT_Shd shd, read_shading(tag, child, bindings_));
      rec_.shading = std::move(shd);
      return Ok{};
    }
    if (is(detail::ppr_slot("numPr"))) return read_num_pr_empty_element(tag, child, bindings_, rec_);
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
    if (is(detail::ppr_slot("pPrChange"))) {
      std::optional<CT_Revision> r = read_revision_element_lenient(fragment, scope_);
      if (r) {
        store_change(std::move(*r));
      } else {
        record(std::move(fragment), kPprChangeSlot, 0);
      }
      return Ok{};
    }
    retain(std::move(fragment), ev.name, child);
    return Ok{};
  }

  xml::Reader& reader_;
  const WordPrefixScope& scope_;
  const std::vector<NamespaceBinding>& bindings_;
  CT_PPr& rec_;  // a fresh record, read in place
  WordValChild val_child_;                // the w:val of the child being read
  std::vector<std::string> pending_;      // retained children waiting for their slot
  std::array<uint64_t, kPprLastSlot + 1> counters_{};  // modelled children met, per slot
  size_t change_index_ = 0;               // where a superseded w:pPrChange goes back
  SourceChildOrder source_order_;         // the slots of the children as they stand
  // The last empty single-value child of each slot, as its tag's bytes in the input
  // (valid while the read lasts).
  std::array<std::optional<std::string_view>, kPprLastSlot> last_single_value_tag_;
  bool bidi_extra_ = false;               // the last dual-recorded w:bidi had more than w:val
  NumberingReadState numbering_;
};

}  // namespace

std::optional<uint8_t> modelled_ppr_child_slot(std::string_view qname, const WordPrefixScope& prefixes) {
  const std::string_view local = xml::local_name(qname);
  return modelled_slot(qname, local, ppr_child_schema_slot(local), prefixes);
}

PprChildClass known_ppr_child_slot(std::string_view qname, const WordPrefixScope& prefixes) {
  const size_t last = qname.rfind(':');
  const std::string_view local = last == std::string_view::npos ? qname : qname.substr(last + 1);
  PprChildClass c;
  c.slot = ppr_child_schema_slot(local);
  c.known_word_child = c.slot != kPprLastSlot && is_word_qname(qname, local, prefixes);
  return c;
}

Result<CT_PPr, xml::OxmlError> read_paragraph_properties(xml::Reader& reader, const WordPrefixScope& scope,
                                                        const std::vector<NamespaceBinding>& bindings) {
  return detail::read_children_in_place<CT_PPr>(read_paragraph_properties_into, reader, scope, bindings);
}

Result<void, xml::OxmlError> read_paragraph_properties_into(CT_PPr& ppr, xml::Reader& reader,
                                                            const WordPrefixScope& scope,
                                                            const std::vector<NamespaceBinding>& bindings) {
  return ParagraphPropertiesReader(reader, scope, bindings, ppr).run();
}

Result<CT_PPr, xml::OxmlError> parse_paragraph_properties_fragment(std::string_view bytes,
                                                                  const WordPrefixScope& scope) {
  return detail::parse_property_fragment<CT_PPr>(bytes, scope, {}, read_paragraph_properties_into);
}

Result<CT_PPr, xml::OxmlError> read_paragraph_properties_element(xml::Reader& reader, const xml::Event& tag,
                                                                const WordPrefixScope& scope) {
  return detail::read_property_container<CT_PPr>(reader, tag, scope, {}, read_paragraph_properties_into);
}

}  // namespace tavro::oxml
