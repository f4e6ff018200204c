// Tested by tests/cpp/oxml/properties/run_properties_test.cpp.
//
// One pull loop over the children of w:rPr. Unrecognised children wait in a pending
// list until the next modelled child fixes their slot (its flush), or until the end,
// where they go before the change element when one is modelled. The dual-recorded w:rtl
// keeps a raw copy beside its value, dropped again at the end when it carried nothing
// but its w:val.
#include "oxml/properties/run_properties.h"

#include <array>
#include <optional>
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
#include "xml/event.h"

namespace tavro::oxml {
namespace {

constexpr std::array<std::string_view, 10> kUnderlineTokens = {
    "none", "single", "words", "double", "thick", "dotted", "dash", "dotDash", "dotDotDash", "wave",
};

constexpr std::array<std::string_view, 17> kHighlightTokens = {
    "black", "blue", "cyan", "darkBlue", "darkCyan", "darkGray", "darkGreen", "darkMagenta",
    "darkRed", "darkYellow", "green", "lightGray", "magenta", "none", "red", "white", "yellow",
};

// The children whose one value the model holds. A later one is read over an earlier
// one; a repeat written exactly as the one before it changes nothing in the model and
// is recorded in the source order instead, so that it is not lost.
constexpr std::array<std::string_view, 23> kRprSingleValueChildren = {
    "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "vanish",
    "color", "spacing", "w", "kern", "position", "sz", "szCs", "highlight", "u", "shd", "vertAlign", "lang",
};

// Whether a slot holds one of kRprSingleValueChildren, by slot.
constexpr std::array<bool, kRprLastSlot> kRprSingleValueSlots = []() consteval {
  std::array<bool, kRprLastSlot> single{};
  for (std::string_view local : kRprSingleValueChildren) single[detail::slot_in(detail::kRprSlots, local)] = true;
  return single;
}();

// A child's name, told once for all the tests made on it: its slot (by the local name
// after the first colon) and whether it is a Word name there. Local names own their
// slots, but for w:ins and w:del, which share one, so a Word name's slot says which
// name it is.
struct RprChildName {
  uint8_t slot = kRprLastSlot;
  bool word = false;  // a Word name with a slot of its own
};

RprChildName rpr_child_name(std::string_view qname, const WordPrefixScope& child) {
  const std::string_view local = xml::local_name(qname);
  RprChildName n;
  n.slot = rpr_child_schema_slot(local);
  if (n.slot == kRprLastSlot) return n;
  n.word = has_word_entry(child, local.size() == qname.size() ? std::string_view()
                                                                 : qname.substr(0, qname.size() - local.size() - 1));
  return n;
}

class RunPropertiesReader {
 public:
  RunPropertiesReader(xml::Reader& reader, const WordPrefixScope& prefixes,
                      const std::vector<NamespaceBinding>& bindings, CT_RPr& into)
      : reader_(reader), prefixes_(prefixes), bindings_(bindings), rec_(into) {}

  Result<void, xml::OxmlError> run() {
    // Text, comments and the rest are dropped.
    TAVRO_TRY(detail::walk_children(reader_, detail::end_tag_named("rPr"), detail::property_child_prefixes_of(prefixes_),
                                    [&](const xml::Event& ev, const WordPrefixScope& child) {
                                      const RprChildName name = rpr_child_name(ev.name, child);
                                      source_order_.add(name.slot);
                                      return ev.is_empty() ? empty_child(ev, child, name)
                                                           : start_child(ev, child, name);
                                    }));
    flush_pending_fragments(rec_.change ? kRprChangeSlot : kRprLastSlot, 0);
    settle_dual_recorded_copies(rec_.revision_xml, rec_.revision_xml_positions, kRprDirectionSlot,
                                rtl_extra_);
    rec_.source_order = source_order_.take();
    return Ok{};
  }

 private:
  void flush_pending_fragments(uint8_t slot, uint64_t occurrence) {
    for (std::string& f : pending_) {
      rec_.revision_xml.push_back(std::move(f));
      rec_.revision_xml_positions.push_back(RetainedChildPosition{slot, occurrence});
    }
    pending_.clear();
  }

  void push_anchored_fragment(std::string fragment, uint8_t slot) {
    rec_.revision_xml.push_back(std::move(fragment));
    rec_.revision_xml_positions.push_back(RetainedChildPosition{slot, 0});
  }

  // An unmodelled child: anchored at its slot when it is a known Word child, else pending.
  void retain(std::string fragment, RprChildName name) {
    if (name.word) {
      push_anchored_fragment(std::move(fragment), name.slot);
    } else {
      pending_.push_back(std::move(fragment));
    }
  }

  // The attributes beyond those `named` of a child read in one walk that noted them in
  // `untyped`.
  Result<void, xml::OxmlError> keep_untyped(std::string_view tag, const WordPrefixScope& child, uint8_t slot,
                                            detail::UntypedWordAttributes& untyped,
                                            std::initializer_list<std::string_view> named) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, untyped.collected(tag, child, bindings_, named));
    merge_modelled_child_attributes(rec_.extra_attributes, slot, std::move(extra));
    return Ok{};
  }

  // The attributes beyond w:val of the child whose value val_child_ has just read.
  Result<void, xml::OxmlError> keep_val_extras(std::string_view tag, const WordPrefixScope& child, uint8_t slot) {
    return val_child_.keep_extra_attributes(rec_.extra_attributes, slot, tag, child, bindings_);
  }

  // A child whose w:val the model holds as written (w:rStyle, w:vertAlign).
  Result<void, xml::OxmlError> text_val(std::optional<std::string>& field, std::string_view tag,
                                        const WordPrefixScope& child, uint8_t slot) {
    flush_pending_fragments(slot, 0);
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
    field = val ? std::optional<std::string>(*val) : std::nullopt;
    return keep_val_extras(tag, child, slot);
  }

  Result<void, xml::OxmlError> on_off(std::optional<bool>& field, std::string_view tag,
                                      const WordPrefixScope& child, uint8_t slot) {
    flush_pending_fragments(slot, 0);
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
    field = on_off_from_val(val);
    return keep_val_extras(tag, child, slot);
  }

  template <class T, class Parse>
  Result<void, xml::OxmlError> number(std::optional<T>& field, std::string_view tag,
                                      const WordPrefixScope& child, uint8_t slot, Parse parse) {
    flush_pending_fragments(slot, 0);
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
    if (val) {
      TAVRO_ASSIGN_OR_RETURN(auto v, parse(*val));
      field = T{v};
    }
    return keep_val_extras(tag, child, slot);
  }

  // w:kern was long kept only as written, so a value that is no whole number of half
  // points (a measure with a unit, say) stays so rather than failing the read: gives
  // false, with nothing read, for the caller to retain the child.
  Result<bool, xml::OxmlError> kern(std::string_view tag, const WordPrefixScope& child) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
    if (!val || !parse_u32_value(*val)) return false;
    TAVRO_TRY(number(rec_.kern, tag, child, detail::rpr_slot("kern"), parse_u32_value));
    return true;
  }

  Result<void, xml::OxmlError> fonts(std::string_view tag, const WordPrefixScope& child) {
    flush_pending_fragments(detail::rpr_slot("rFonts"), 0);
    detail::UntypedWordAttributes untyped;
    TAVRO_TRY(detail::for_each_decoded_attribute_view(tag, child, [&](const detail::DecodedAttribute& a) -> detail::AttributeStep {
      untyped.note(a);
      if (a.is("ascii")) rec_.font_ascii.emplace(a.value);
      else if (a.is("hAnsi")) rec_.font_hansi.emplace(a.value);
      else if (a.is("eastAsia")) rec_.font_east_asia.emplace(a.value);
      else if (a.is("cs")) rec_.font_cs.emplace(a.value);
      else if (a.is("asciiTheme")) rec_.font_ascii_theme.emplace(a.value);
      else if (a.is("hAnsiTheme")) rec_.font_hansi_theme.emplace(a.value);
      else untyped.keep(a);
      return Ok{};
    }));
    return keep_untyped(tag, child, detail::rpr_slot("rFonts"), untyped,
                        {"ascii", "hAnsi", "eastAsia", "cs", "asciiTheme", "hAnsiTheme"});
  }

  Result<void, xml::OxmlError> color(std::string_view tag, const WordPrefixScope& child) {
    flush_pending_fragments(detail::rpr_slot("color"), 0);
    detail::UntypedWordAttributes untyped;
    TAVRO_TRY(detail::for_each_decoded_attribute_view(tag, child, [&](const detail::DecodedAttribute& a) -> detail::AttributeStep {
      untyped.note(a);
      if (a.is("val")) rec_.color.emplace(a.value);
      else if (a.is("themeColor")) rec_.color_theme.emplace(a.value);
      else untyped.keep(a);
      return Ok{};
    }));
    return keep_untyped(tag, child, detail::rpr_slot("color"), untyped, {"val", "themeColor"});
  }

  Result<void, xml::OxmlError> underline(std::string_view tag, const WordPrefixScope& child) {
    flush_pending_fragments(detail::rpr_slot("u"), 0);
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
    rec_.underline_token.reset();
    rec_.underline_val_absent = !val;
    if (!val) {
      rec_.underline = ST_Underline::Single;
    } else if (std::optional<ST_Underline> u = st_underline_from_token(*val)) {
      rec_.underline = *u;
    } else {
      // "invalid ST_Underline: {}" is discarded: no underline for layout, and the token
      // is kept so that the document keeps its heavy or long-dash underline on save.
      rec_.underline.reset();
      rec_.underline_token = std::string(*val);
    }
    return keep_val_extras(tag, child, detail::rpr_slot("u"));
  }

  Result<void, xml::OxmlError> highlight(std::string_view tag, const WordPrefixScope& child) {
    flush_pending_fragments(detail::rpr_slot("highlight"), 0);
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string_view> val, val_child_.read_val(tag, child));
    if (val) detail::set_typed_or_token(std::string(*val), parse_st_highlight_color, rec_.highlight, rec_.highlight_token);
    return keep_val_extras(tag, child, detail::rpr_slot("highlight"));
  }

  // The modelled w:rtl: value and flag from its tag, raw copy recorded as live.
  Result<void, xml::OxmlError> rtl_modelled(std::string_view tag, const WordPrefixScope& child,
                                            std::string fragment) {
    flush_pending_fragments(kRprDirectionSlot, 0);
    TAVRO_ASSIGN_OR_RETURN(bool v, read_on_off_val(tag, child));
    TAVRO_ASSIGN_OR_RETURN(bool extra, has_attributes_beyond_word_val(tag, child));
    rec_.rtl = v;
    rtl_extra_ = extra;
    push_dual_recorded_fragment(rec_.revision_xml, rec_.revision_xml_positions, std::move(fragment),
                                kRprDirectionSlot, rtl_count_);
    return Ok{};
  }

  void marker(std::string fragment) {
    std::optional<CT_Revision> r = read_revision_element_lenient(fragment, prefixes_);
    if (!r) {
      pending_.push_back(std::move(fragment));
      return;
    }
    flush_pending_fragments(kRprMarkerSlot, markers_);
    rec_.revision_markers.push_back(std::move(*r));
    ++markers_;
  }

  void property_change(std::string fragment) {
    std::optional<CT_Revision> r = read_revision_element_lenient(fragment, prefixes_);
    if (!r) {
      flush_pending_fragments(kRprChangeSlot, 0);
      push_anchored_fragment(std::move(fragment), kRprChangeSlot);
      return;
    }
    if (rec_.change) {
      insert_retained_fragment(rec_.revision_xml, change_index_, take_read_value(std::move(*rec_.change)));
      insert_position_record(rec_.revision_xml_positions, change_index_, kRprChangeSlot);
    }
    flush_pending_fragments(kRprChangeSlot, 0);
    rec_.change = std::move(*r);
    change_index_ = rec_.revision_xml.size();
  }

  // True when `ev` repeats the single-value child before it of its name byte for byte.
  // Reading it again would change nothing; the source order records it as a repeat, so
  // that the writer writes that child twice while it is there.
  bool is_identical_repeat(const xml::Event& ev, RprChildName name) {
    if (!name.word || !kRprSingleValueSlots[name.slot]) return false;
    std::optional<std::string_view>& last = last_single_value_tag_[name.slot];
    if (last == ev.content) {
      source_order_.mark_last_as_repeat();
      return true;
    }
    last = ev.content;
    return false;
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child, RprChildName name) {
    const std::string_view tag = ev.content;
    // The name's slot stands for the name (see RprChildName).
    const auto is = [name](uint8_t slot) { return name.word && name.slot == slot; };
    if (is_identical_repeat(ev, name)) return Ok{};
    if (is(detail::rpr_slot("rStyle"))) return text_val(rec_.style_id, tag, child, detail::rpr_slot("rStyle"));
    if (is(detail::rpr_slot("rFonts"))) return fonts(tag, child);
    if (is(detail::rpr_slot("b"))) return on_off(rec_.bold, tag, child, detail::rpr_slot("b"));
    if (is(detail::rpr_slot("bCs"))) return on_off(rec_.bold_cs, tag, child, detail::rpr_slot("bCs"));
    if (is(detail::rpr_slot("i"))) return on_off(rec_.italic, tag, child, detail::rpr_slot("i"));
    if (is(detail::rpr_slot("iCs"))) return on_off(rec_.italic_cs, tag, child, detail::rpr_slot("iCs"));
    if (is(detail::rpr_slot("u"))) return underline(tag, child);
    if (is(detail::rpr_slot("strike"))) return on_off(rec_.strike, tag, child, detail::rpr_slot("strike"));
    if (is(detail::rpr_slot("dstrike"))) return on_off(rec_.dstrike, tag, child, detail::rpr_slot("dstrike"));
    if (is(detail::rpr_slot("sz"))) return number(rec_.sz, tag, child, detail::rpr_slot("sz"), parse_u32_value);
    if (is(detail::rpr_slot("szCs"))) return number(rec_.sz_cs, tag, child, detail::rpr_slot("szCs"), parse_u32_value);
    if (is(detail::rpr_slot("color"))) return color(tag, child);
    if (is(detail::rpr_slot("highlight"))) return highlight(tag, child);
    if (is(detail::rpr_slot("caps"))) return on_off(rec_.caps, tag, child, detail::rpr_slot("caps"));
    if (is(detail::rpr_slot("smallCaps"))) return on_off(rec_.small_caps, tag, child, detail::rpr_slot("smallCaps"));
    if (is(detail::rpr_slot("vertAlign"))) return text_val(rec_.vert_align, tag, child, detail::rpr_slot("vertAlign"));
    if (is(detail::rpr_slot("spacing"))) return number(rec_.spacing, tag, child, detail::rpr_slot("spacing"), parse_twips_measure);
    if (is(detail::rpr_slot("w"))) return number(rec_.width_scale, tag, child, detail::rpr_slot("w"), parse_u32_value);
    if (is(detail::rpr_slot("kern"))) {
      TAVRO_ASSIGN_OR_RETURN(const bool read, kern(tag, child));
      if (read) return Ok{};
    }
    if (is(detail::rpr_slot("position"))) return number(rec_.position, tag, child, detail::rpr_slot("position"), parse_i32_value);
    if (is(detail::rpr_slot("shd"))) {
      flush_pending_fragments(detail::rpr_slot("shd"), 0);
      TAVRO_ASSIGN_OR_RETURN(CT_Shd shd, read_shading(tag, child, bindings_));
      rec_.shading = std::move(shd);
      return Ok{};
    }
    if (is(detail::rpr_slot("vanish"))) return on_off(rec_.vanish, tag, child, detail::rpr_slot("vanish"));
    if (is(detail::rpr_slot("rtl"))) {
      TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
      TAVRO_TRY(rtl_modelled(tag, child, std::move(fragment)));
      ++rtl_count_;
      return Ok{};
    }
    if (is(detail::rpr_slot("lang"))) {
      flush_pending_fragments(detail::rpr_slot("lang"), 0);
      TAVRO_TRY(read_language_attributes(tag, rec_, child));
      ++lang_count_;
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
    if (is(kRprMarkerSlot)) {
      marker(std::move(fragment));
    } else if (is(detail::rpr_slot("rPrChange"))) {
      property_change(std::move(fragment));
    } else {
      retain(std::move(fragment), name);
    }
    return Ok{};
  }

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child, RprChildName name) {
    const std::string_view tag = ev.content;
    const auto is = [name](uint8_t slot) { return name.word && name.slot == slot; };
    const std::string tag_copy(tag);
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::capture_completed(reader_, ev, bindings_));
    if (is(detail::rpr_slot("rtl"))) {
      TAVRO_ASSIGN_OR_RETURN(bool empty, fragment_has_no_content(fragment));
      if (empty) {
        TAVRO_TRY(rtl_modelled(tag_copy, child, std::move(fragment)));
      } else {
        rec_.revision_xml.push_back(std::move(fragment));
        rec_.revision_xml_positions.push_back(RetainedChildPosition{kRprDirectionSlot, rtl_count_});
      }
      ++rtl_count_;
      return Ok{};
    }
    if (is(detail::rpr_slot("lang"))) {
      TAVRO_ASSIGN_OR_RETURN(bool empty, fragment_has_no_content(fragment));
      if (empty) {
        flush_pending_fragments(detail::rpr_slot("lang"), 0);
        TAVRO_TRY(read_language_attributes(tag_copy, rec_, child));
        ++lang_count_;
      } else {
        rec_.revision_xml.push_back(std::move(fragment));
        rec_.revision_xml_positions.push_back(RetainedChildPosition{detail::rpr_slot("lang"), lang_count_});
      }
      return Ok{};
    }
    if (is(kRprMarkerSlot)) {
      marker(std::move(fragment));
    } else if (is(detail::rpr_slot("rPrChange"))) {
      property_change(std::move(fragment));
    } else {
      retain(std::move(fragment), name);
    }
    return Ok{};
  }

  xml::Reader& reader_;
  const WordPrefixScope& prefixes_;
  const std::vector<NamespaceBinding>& bindings_;
  CT_RPr& rec_;  // a fresh record, read in place
  WordValChild val_child_;            // the w:val of the child being read
  std::vector<std::string> pending_;  // retained children waiting for their slot
  uint64_t markers_ = 0;              // revision markers modelled so far
  uint64_t lang_count_ = 0;           // w:lang children modelled so far
  uint64_t rtl_count_ = 0;            // w:rtl children met so far
  bool rtl_extra_ = false;            // the last modelled w:rtl carried more than w:val
  size_t change_index_ = 0;           // where a superseded w:rPrChange goes back
  SourceChildOrder source_order_;     // the slots of the children as they stand
  // The last single-value child of each slot, as its tag's bytes in the input (valid
  // while the read lasts).
  std::array<std::optional<std::string_view>, kRprLastSlot> last_single_value_tag_;
};

}  // namespace

std::string_view st_underline_token(ST_Underline v) { return kUnderlineTokens[static_cast<size_t>(v)]; }

std::optional<ST_Underline> st_underline_from_token(std::string_view token) {
  if (std::optional<ST_Underline> v = token_enum<ST_Underline>(kUnderlineTokens, token)) return *v;
  return std::nullopt;
}

std::string_view st_highlight_color_token(ST_HighlightColor v) {
  return kHighlightTokens[static_cast<size_t>(v)];
}

Result<ST_HighlightColor, xml::OxmlError> parse_st_highlight_color(std::string_view token) {
  if (std::optional<ST_HighlightColor> v = token_enum<ST_HighlightColor>(kHighlightTokens, token)) return *v;
  return Err(detail::invalid_value("invalid ST_HighlightColor: " + std::string(token)));
}

RprChildClass classify_rpr_child(std::string_view qname, const WordPrefixScope& prefixes) {
  const size_t last = qname.rfind(':');
  const std::string_view local = last == std::string_view::npos ? qname : qname.substr(last + 1);
  RprChildClass c;
  c.slot = rpr_child_schema_slot(local);
  if (c.slot == kRprLastSlot) return c;
  const size_t first = qname.find(':');
  if (first == std::string_view::npos) {
    c.known_word_child = detail::is_word_prefix("", prefixes);
  } else if (first == last) {
    c.known_word_child = detail::is_word_prefix(qname.substr(0, first), prefixes);
  }
  return c;
}

Result<void, xml::OxmlError> read_language_attributes(std::string_view tag, CT_RPr& rpr,
                                                    const WordPrefixScope& prefixes) {
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& attr, std::string value) -> detail::AttributeStep {
    if (is_word_attribute(attr.name, "val", prefixes)) rpr.language = std::move(value);
    else if (is_word_attribute(attr.name, "eastAsia", prefixes)) rpr.language_east_asia = std::move(value);
    else if (is_word_attribute(attr.name, "bidi", prefixes)) rpr.language_bidi = std::move(value);
    else rpr.language_extra_attributes.emplace_back(std::string(attr.name), std::move(value));
    return Ok{};
  }));
  return Ok{};
}

Result<CT_RPr, xml::OxmlError> read_run_properties(xml::Reader& reader, const WordPrefixScope& prefixes,
                                                  const std::vector<NamespaceBinding>& bindings) {
  return detail::read_children_in_place<CT_RPr>(read_run_properties_into, reader, prefixes, bindings);
}

Result<void, xml::OxmlError> read_run_properties_into(CT_RPr& rpr, xml::Reader& reader,
                                                      const WordPrefixScope& prefixes,
                                                      const std::vector<NamespaceBinding>& bindings) {
  return RunPropertiesReader(reader, prefixes, bindings, rpr).run();
}

Result<CT_RPr, xml::OxmlError> read_run_properties_w_prefix(xml::Reader& reader) {
  static const WordPrefixScope kW{"w"};
  static const std::vector<NamespaceBinding> kNone;
  return read_run_properties(reader, kW, kNone);
}

Result<CT_RPr, xml::OxmlError> parse_run_properties_fragment(std::string_view bytes,
                                                            const WordPrefixScope& prefixes,
                                                            const std::vector<NamespaceBinding>& bindings) {
  return detail::parse_property_fragment<CT_RPr>(bytes, prefixes, bindings, read_run_properties_into);
}

Result<CT_RPr, xml::OxmlError> read_run_properties_element(xml::Reader& reader, const xml::Event& tag,
                                                          const WordPrefixScope& prefixes,
                                                          const std::vector<NamespaceBinding>& bindings) {
  return detail::read_property_container<CT_RPr>(reader, tag, prefixes, bindings, read_run_properties_into);
}

}  // namespace tavro::oxml
