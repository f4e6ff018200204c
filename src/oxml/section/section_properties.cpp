// Tested by tests/cpp/oxml/section/section_properties_test.cpp.
//
// Reading keeps a current schema slot S and occurrence K for retained children, and the
// change index C. Positions among the header and footer references are recorded as
// (their slot, references of that kind so far) while reading and turned into anchors
// on the neighbouring references at the end.
#include "oxml/section/section_properties.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/typed_token.h"
#include "oxml/section/page_number_start_editor.h"
#include "oxml/common/property_reading.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// Reads the children of a w:sectPr into a CT_SectPr, in document order. The walk sends each child
// to start_child or empty_child by its form; a child that fits the model fills fields, and one
// that does not is kept as a fragment with a position. A start-tag element is modelled only after
// its content and attributes are checked, while an empty one is read directly and leaves unknown
// attributes as extras. Handlers share the current slot and occurrence, which place later unknown
// siblings. finish() runs after the walk, because its anchors need the complete reference lists.
// The free functions below are the entry points and the helpers for fragments and slots.
class SectionReader {
 public:
  // The three arguments are held by reference and must outlive the object.
  SectionReader(xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings)
      : reader_(reader), scope_(scope), bindings_(bindings) {}

  Result<CT_SectPr, xml::OxmlError> run() {
    TAVRO_TRY(detail::walk_children(reader_, detail::end_tag_named("sectPr"), detail::extended_scope_of(scope_),
                                    [&](const xml::Event& ev, const WordPrefixScope& child) {
                                      return ev.is_start() ? start_child(ev, child) : empty_child(ev, child);
                                    }));
    finish();
    // The explicit move is needed because s_ is a member and would otherwise be copied. It leaves
    // s_ moved from, so run() can be called only once.
    return std::move(s_);
  }

 private:
  // The two vectors run in parallel: position i belongs to fragment i. Whatever adds to one must
  // add to the other at the same index.
  void retain(std::string fragment, uint8_t slot, uint64_t occurrence) {
    s_.extra_xml.push_back(std::move(fragment));
    s_.extra_xml_positions.emplace_back(std::in_place_type<SectPrSchemaPosition>, slot, occurrence);
  }

  // An unmodelled child: a known slot moves the current position there.
  void retain_unmodelled(std::string fragment, std::string_view qname, const WordPrefixScope& child) {
    if (std::optional<uint8_t> q = sectpr_child_schema_slot(qname, child)) {
      slot_ = *q;
      occurrence_ = 0;
    }
    // A child without a slot takes the place of the sibling before it. After two header references
    // the position is (header slot, 2), so a foreign element there is recorded as standing behind
    // the second header.
    retain(std::move(fragment), slot_, occurrence_);
  }

  // The occurrence is the number of references so far in the header and footer slots, 1 once a
  // page-numbering element has been met, and 0 for the other modelled children.
  void set_position(uint8_t slot, uint64_t occurrence) {
    slot_ = slot;
    occurrence_ = occurrence;
  }

  Result<void, xml::OxmlError> page_number(std::string_view tag, const WordPrefixScope& child,
                                           std::string fragment) {
    if (!s_.page_number) {
      TAVRO_ASSIGN_OR_RETURN(CT_PageNumberType p, read_page_number_type(tag, child, bindings_, std::move(fragment)));
      s_.page_number = std::move(p);
    } else {
      // Here the first element wins, unlike w:cols, where a later one replaces it. A further
      // w:pgNumType is kept whole, with occurrence 1 to place it behind the modelled one.
      retain(std::move(fragment), kSectPrPgNumTypeSlot, 1);
    }
    set_position(kSectPrPgNumTypeSlot, 1);
    return Ok{};
  }

  void change(std::string fragment) {
    // A failure is not passed on to the caller; the fragment is still whole and is retained, so an
    // unreadable change does not stop the section from being read.
    auto r = read_revision_element(fragment, scope_, true);
    if (!r) {
      retain(std::move(fragment), kSectPrChangeSlot, 0);
    } else {
      // The last readable change is the modelled one, and the earlier one goes back among the
      // fragments where it stood. For A, change 1, B, change 2 the index is 1 when change 2
      // arrives, and the list [A, B] becomes [A, change 1, B].
      if (s_.change) {
        s_.extra_xml.insert(s_.extra_xml.begin() + static_cast<std::ptrdiff_t>(change_index_),
                            take_read_value(std::move(*s_.change)));
        // Uses the same index as the insertion above, to keep the two vectors parallel.
        s_.extra_xml_positions.emplace(s_.extra_xml_positions.begin() + static_cast<std::ptrdiff_t>(change_index_),
                                       std::in_place_type<SectPrSchemaPosition>, kSectPrChangeSlot, uint64_t{0});
      }
      s_.change = std::move(r).value();
      // Taken after the insertion, so it counts the displaced change too: 3 in the example above.
      change_index_ = s_.extra_xml.size();
    }
    set_position(kSectPrChangeSlot, 0);
  }

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    // Must come before the capture below, which would consume the children that
    // read_columns_element has to take from the reader itself.
    if (is("cols")) {
      TAVRO_ASSIGN_OR_RETURN(CT_Columns cols, read_columns_element(reader_, ev.content, child, bindings_));
      s_.columns = std::move(cols);
      set_position(kSectPrColsSlot, 0);
      return Ok{};
    }
    // Reads up to the child's end tag, so every branch below can return without touching the
    // reader again.
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::capture_completed(reader_, ev, bindings_));
    if (is("pgSz") || is("pgMar")) {
      const PageSetupElement element = is("pgSz") ? PageSetupElement::PgSz : PageSetupElement::PgMar;
      const uint8_t slot = element == PageSetupElement::PgSz ? kSectPrPgSzSlot : kSectPrPgMarSlot;
      TAVRO_ASSIGN_OR_RETURN(bool content, fragment_has_child_content(fragment));
      // An element with content is retained without looking at its attributes, since the fields
      // have no place for content.
      bool model = !content;
      if (model) {
        TAVRO_ASSIGN_OR_RETURN(model, check_page_setup_attributes(ev.content, element, child));
      }
      if (model) {
        // The null `extra` is allowed only because the check has passed and no unknown attribute
        // can be left.
        TAVRO_TRY(read_page_setup_attributes(ev.content, element, child, bindings_, s_, nullptr));
      } else {
        retain(std::move(fragment), slot, 0);
      }
      set_position(slot, 0);
      return Ok{};
    }
    if (is("headerReference") || is("footerReference")) {
      const bool header = is("headerReference");
      std::vector<HdrFtrRef>& refs = header ? s_.header_refs : s_.footer_refs;
      const uint8_t slot = header ? kSectPrHeaderSlot : kSectPrFooterSlot;
      TAVRO_ASSIGN_OR_RETURN(bool content, fragment_has_child_content(fragment));
      bool model = !content;
      if (model) {
        TAVRO_ASSIGN_OR_RETURN(model, check_header_footer_reference(ev.content, child));
      }
      std::optional<HdrFtrRef> ref;
      if (model) {
        // A passing check has counted exactly one id, so this yields a reference. The optional
        // stays empty only when the element was not modelled.
        TAVRO_ASSIGN_OR_RETURN(ref, read_header_footer_reference(ev.content, child, bindings_));
      }
      if (ref) {
        refs.push_back(std::move(*ref));
        s_.reference_order.push_back(header ? HdrFtrRefKind::Header : HdrFtrRefKind::Footer);
      } else {
        // The count before any insertion places the fragment: with one header already read it gets
        // occurrence 1, between the first and the second header.
        retain(std::move(fragment), slot, refs.size());
      }
      // Read after the push, so a modelled reference counts itself and a following unknown sibling
      // lands behind it.
      set_position(slot, refs.size());
      return Ok{};
    }
    if (is("pgNumType")) return page_number(ev.content, child, std::move(fragment));
    if (is("sectPrChange")) {
      change(std::move(fragment));
      return Ok{};
    }
    // w:type and w:titlePg written with a start and an end tag arrive here too. They have no slot
    // in sectpr_child_schema_slot and so take that of the sibling before them.
    retain_unmodelled(std::move(fragment), ev.name, child);
    return Ok{};
  }

  // No end tag follows such a child, so the event alone holds all of it and the reader is not
  // needed. Unknown attributes do not stop the modelling here, because they can be kept as extras.
  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    const std::string_view tag = ev.content;
    if (is("pgSz") || is("pgMar")) {
      const PageSetupElement element = is("pgSz") ? PageSetupElement::PgSz : PageSetupElement::PgMar;
      const uint8_t slot = element == PageSetupElement::PgSz ? kSectPrPgSzSlot : kSectPrPgMarSlot;
      std::vector<ExtraAttribute> extra;
      TAVRO_TRY(read_page_setup_attributes(tag, element, child, bindings_, s_, &extra));
      // The extras of several children share one list in the section; the slot tells which child
      // an attribute belongs to.
      merge_modelled_child_attributes(s_.extra_attributes, slot, extra);
      set_position(slot, 0);
      return Ok{};
    }
    if (is("type")) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word_val_attribute(tag, child));
      // Without a w:val the section type stays as it was, and the element still sets the position
      // below.
      if (val) detail::set_typed_or_token(std::move(*val), parse_st_section_type, s_.section_type, s_.section_type_token);
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_extra_attributes(tag, child, bindings_, {"val"}));
      merge_modelled_child_attributes(s_.extra_attributes, kSectPrTypeSlot, extra);
      set_position(kSectPrTypeSlot, 0);
      return Ok{};
    }
    if (is("cols")) {
      TAVRO_ASSIGN_OR_RETURN(CT_Columns cols, read_columns_attributes(tag, child, bindings_));
      s_.columns = std::move(cols);
      set_position(kSectPrColsSlot, 0);
      return Ok{};
    }
    if (is("headerReference") || is("footerReference")) {
      const bool header = is("headerReference");
      std::vector<HdrFtrRef>& refs = header ? s_.header_refs : s_.footer_refs;
      TAVRO_ASSIGN_OR_RETURN(std::optional<HdrFtrRef> ref, read_header_footer_reference(tag, child, bindings_));
      if (ref) {
        refs.push_back(std::move(*ref));
        s_.reference_order.push_back(header ? HdrFtrRefKind::Header : HdrFtrRefKind::Footer);
      } else {
        // No relationship id: nothing to model, but the element is not dropped.
        TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
        // Uses the count of references of this kind so far, as in start_child, so finish() can
        // find the neighbours on both sides.
        retain(std::move(fragment), header ? kSectPrHeaderSlot : kSectPrFooterSlot, refs.size());
      }
      set_position(header ? kSectPrHeaderSlot : kSectPrFooterSlot, refs.size());
      return Ok{};
    }
    if (is("titlePg")) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word_val_attribute(tag, child));
      // The element without a value means on, and only the three listed texts turn it off; any
      // other text counts as on.
      s_.title_pg = !val || !(*val == "false" || *val == "0" || *val == "off");
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_extra_attributes(tag, child, bindings_, {"val"}));
      merge_modelled_child_attributes(s_.extra_attributes, kSectPrTitlePgSlot, extra);
      set_position(kSectPrTitlePgSlot, 0);
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
    if (is("pgNumType")) return page_number(tag, child, std::move(fragment));
    if (is("sectPrChange")) {
      change(std::move(fragment));
      return Ok{};
    }
    retain_unmodelled(std::move(fragment), ev.name, child);
    return Ok{};
  }

  void finish() {
    // Headers first and footers after is the order the writer has anyway.
    if (std::is_sorted(s_.reference_order.begin(), s_.reference_order.end())) s_.reference_order.clear();
    // Built once before the loop from the finished lists; building them earlier would miss
    // references that follow a fragment.
    const std::vector<CT_SectPrReferenceAnchor> headers = reference_anchors(s_.header_refs);
    const std::vector<CT_SectPrReferenceAnchor> footers = reference_anchors(s_.footer_refs);
    for (SectPrChildPosition& p : s_.extra_xml_positions) {
      const SectPrSchemaPosition* schema = std::get_if<SectPrSchemaPosition>(&p);
      // Fragments in later slots keep their schema position. Whatever passes here and is not in
      // the header slot is treated as a footer fragment, so this rests on no other slot being
      // numbered below the footer's.
      if (schema == nullptr || schema->slot > kSectPrFooterSlot) continue;
      const bool header = schema->slot == kSectPrHeaderSlot;
      const std::vector<CT_SectPrReferenceAnchor>& anchors = header ? headers : footers;
      const uint64_t n = schema->occurrence;
      std::optional<CT_SectPrReferenceAnchor> preceding, following;
      // With two references, n = 0 gives only a following anchor, n = 1 gives one on each side and
      // n = 2 only a preceding one. The test n >= 1 keeps the unsigned n - 1 from wrapping.
      if (n >= 1 && n - 1 < anchors.size()) preceding = anchors[n - 1];
      if (n < anchors.size()) following = anchors[n];
      if (header) {
        // The assignment replaces the object `schema` points to, so slot and occurrence were
        // copied out before it.
        p = SectPrHeaderPosition{std::move(preceding), std::move(following)};
      } else {
        p = SectPrFooterPosition{std::move(preceding), std::move(following)};
      }
    }
  }

  xml::Reader& reader_;
  const WordPrefixScope& scope_;
  const std::vector<NamespaceBinding>& bindings_;
  CT_SectPr s_;
  uint8_t slot_ = 0;          // S: the slot of the last child that had one
  uint64_t occurrence_ = 0;   // K
  size_t change_index_ = 0;   // C: fragments that stood before the modelled change
};

}  // namespace

std::vector<CT_SectPrReferenceAnchor> reference_anchors(const std::vector<HdrFtrRef>& refs) {
  // The keys are views of the rel_id strings in `refs`, which must stay unchanged while the map is
  // in use.
  std::map<std::pair<HdrFtrType, std::string_view>, uint64_t> seen;
  std::vector<CT_SectPrReferenceAnchor> out;
  out.reserve(refs.size());
  for (const HdrFtrRef& r : refs) {
    uint64_t& count = seen[{r.hdr_ftr_type, r.rel_id}];
    // The count before the increment is the index among equal references: (Default, rId1), (First,
    // rId2), (Default, rId1) get 0, 0 and 1. Without it the first and third could not be told
    // apart.
    out.push_back(CT_SectPrReferenceAnchor{r, count});
    ++count;
  }
  return out;
}

// Expects the reader just behind the w:sectPr start tag and does not see the attributes of that
// tag; read_section_properties_element is the form that takes them in.
Result<CT_SectPr, xml::OxmlError> read_section_properties(xml::Reader& reader, const WordPrefixScope& scope,
                                                         const std::vector<NamespaceBinding>& bindings) {
  return SectionReader(reader, scope, bindings).run();
}

Result<CT_SectPr, xml::OxmlError> read_section_properties_element(xml::Reader& reader, std::string_view tag,
                                                                 const WordPrefixScope& scope,
                                                                 const std::vector<NamespaceBinding>& bindings) {
  return detail::read_container_with_attributes(tag, scope, bindings,
                                                [&] { return read_section_properties(reader, scope, bindings); });
}

Result<bool, xml::OxmlError> fragment_has_child_content(std::string_view fragment) {
  xml::Reader reader(fragment);
  // Only ever 0 or 1, outside or inside the root, because a second start tag already decides the
  // result.
  size_t depth = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    switch (ev.kind) {
      case xml::EventKind::Eof: return false;
      case xml::EventKind::Start:
        if (depth > 0) return true;
        ++depth;
        break;
      case xml::EventKind::Empty:
        if (depth > 0) return true;
        return false;  // an empty-element root has no content
      case xml::EventKind::End:
        return false;  // the root's end tag: no child met before it
      case xml::EventKind::Reference:
        // A character or entity reference counts as content without being resolved, even if it
        // stands for a space.
        if (depth > 0) return true;
        break;
      case xml::EventKind::Text:
      case xml::EventKind::CData:
        if (depth > 0) {
          // Whitespace between the tags does not count, in CDATA sections either, so an indented
          // but otherwise bare element can still be modelled.
          for (char c : ev.content)
            if (!xml::is_xml_space(c)) return true;
        }
        break;
      case xml::EventKind::Comment:
      case xml::EventKind::Decl:
      case xml::EventKind::Pi:
      case xml::EventKind::DocType:
        // Comments and processing instructions are no content and do not keep an element from
        // being modelled.
        break;
    }
  }
}

std::optional<uint8_t> sectpr_child_schema_slot(std::string_view qname, const WordPrefixScope& scope) {
  const std::string_view local = xml::local_name(qname);
  // The name is compared with its own local part, so in effect only the prefix is tested here.
  if (!is_word_qname(qname, local, scope)) return std::nullopt;
  // Several unmodelled children share one slot; their order within it is that of the fragment
  // list.
  if (local == "footnotePr" || local == "endnotePr") return kSectPrNotePrSlot;
  if (local == "paperSrc" || local == "pgBorders" || local == "lnNumType") return kSectPrPgMarSlot;
  if (local == "formProt" || local == "vAlign" || local == "noEndnote") return kSectPrColsSlot;
  if (local == "textDirection" || local == "bidi" || local == "rtlGutter" || local == "docGrid" ||
      local == "printerSettings")
    return kSectPrTitlePgSlot;
  // Nothing is returned for children modelled elsewhere, whose handlers set their slot themselves,
  // nor for unknown names; the caller then keeps its current position.
  return std::nullopt;
}

}  // namespace tavro::oxml
