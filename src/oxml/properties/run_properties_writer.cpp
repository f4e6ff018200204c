// Tested by tests/cpp/oxml/properties/run_properties_writer_test.cpp.
#include "oxml/properties/run_properties_writer.h"

#include <string_view>
#include <utility>

#include "oxml/common/detail/body_writing.h"
#include "oxml/properties/detail/property_slots.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/properties/property_order.h"

namespace tavro::oxml {
namespace {

using detail::write_on_off;
using detail::write_slot_extra_attributes;
using detail::write_val_element;

// Serves the fields whose type wraps its number in a `value` member, such as HalfPoint and Twips.
// An absent field writes nothing. The slot selects which entry of `extra_attributes` goes back
// onto the same element.
template <class T>
void write_number(xml::Writer& w, std::string_view name, const std::optional<T>& v, const CT_RPr& p,
                  uint8_t slot) {
  if (v) write_val_element(w, name, std::to_string(v->value), p.extra_attributes, slot);
}

// The element with every modelled child, the markers and the change; `with_retained`
// adds the retained children after the markers (the path without positions).
Result<void, xml::OxmlError> write_modelled(xml::Writer& w, const CT_RPr& p,
                                            const std::optional<std::string>& word_namespace, bool with_retained) {
  // Attributes without a field, grouped by child slot. The slot passed with each element below has
  // to be that element's own, or its kept attributes would land on another tag.
  const auto& x = p.extra_attributes;
  w.begin_tag("w:rPr");
  detail::write_extra_attributes(w, p.attributes);
  w.finish_start();
  if (p.style_id) write_val_element(w, "w:rStyle", *p.style_id, x, detail::rpr_slot("rStyle"));
  // The slot lookup matters when no font field is set: a w:rFonts that held only a hint exists in
  // the record solely as extra attributes, and would vanish on save without this test.
  if (p.font_ascii || p.font_hansi || p.font_east_asia || p.font_cs || p.font_ascii_theme ||
      p.font_hansi_theme || find_modelled_child_attributes(x, detail::rpr_slot("rFonts")) != nullptr) {
    w.begin_tag("w:rFonts");
    if (p.font_ascii) w.attribute("w:ascii", *p.font_ascii);
    if (p.font_hansi) w.attribute("w:hAnsi", *p.font_hansi);
    if (p.font_east_asia) w.attribute("w:eastAsia", *p.font_east_asia);
    if (p.font_cs) w.attribute("w:cs", *p.font_cs);
    if (p.font_ascii_theme) w.attribute("w:asciiTheme", *p.font_ascii_theme);
    if (p.font_hansi_theme) w.attribute("w:hAnsiTheme", *p.font_hansi_theme);
    write_slot_extra_attributes(w, x, detail::rpr_slot("rFonts"));
    w.finish_empty();
  }
  write_on_off(w, "w:b", p.bold, x, detail::rpr_slot("b"));
  write_on_off(w, "w:bCs", p.bold_cs, x, detail::rpr_slot("bCs"));
  write_on_off(w, "w:i", p.italic, x, detail::rpr_slot("i"));
  write_on_off(w, "w:iCs", p.italic_cs, x, detail::rpr_slot("iCs"));
  write_on_off(w, "w:caps", p.caps, x, detail::rpr_slot("caps"));
  write_on_off(w, "w:smallCaps", p.small_caps, x, detail::rpr_slot("smallCaps"));
  write_on_off(w, "w:strike", p.strike, x, detail::rpr_slot("strike"));
  write_on_off(w, "w:dstrike", p.dstrike, x, detail::rpr_slot("dstrike"));
  write_on_off(w, "w:vanish", p.vanish, x, detail::rpr_slot("vanish"));
  // A w:color without w:val (a theme colour alone) is kept as it stood.
  if (p.color || p.color_theme || find_modelled_child_attributes(x, detail::rpr_slot("color")) != nullptr) {
    w.begin_tag("w:color");
    if (p.color) w.attribute("w:val", *p.color);
    if (p.color_theme) w.attribute("w:themeColor", *p.color_theme);
    write_slot_extra_attributes(w, x, detail::rpr_slot("color"));
    w.finish_empty();
  }
  // The order of these statements is the order of the output, so a new child has to be inserted at
  // its schema position and not appended at the end.
  write_number(w, "w:spacing", p.spacing, p, detail::rpr_slot("spacing"));
  // `width_scale` and `position` are plain integers without a `value` member, so they are
  // converted here and do not go through write_number.
  if (p.width_scale) write_val_element(w, "w:w", std::to_string(*p.width_scale), x, detail::rpr_slot("w"));
  write_number(w, "w:kern", p.kern, p, detail::rpr_slot("kern"));
  if (p.position) write_val_element(w, "w:position", std::to_string(*p.position), x, detail::rpr_slot("position"));
  write_number(w, "w:sz", p.sz, p, detail::rpr_slot("sz"));
  write_number(w, "w:szCs", p.sz_cs, p, detail::rpr_slot("szCs"));
  // The typed value wins over the token kept from the source. The token is dereferenced only when
  // `highlight` is absent, and the condition guarantees that one of the two is present.
  if (p.highlight || p.highlight_token) {
    write_val_element(w, "w:highlight",
                      p.highlight ? st_highlight_color_token(*p.highlight) : std::string_view(*p.highlight_token), x,
                      detail::rpr_slot("highlight"));
  }
  // The flag alone does not decide, since it stays set when a caller edits the record after
  // reading. If `underline` is changed from Single to Double, this test fails and the branch below
  // writes the new value in w:val.
  if (p.underline_val_absent && p.underline == ST_Underline::Single && !p.underline_token) {
    // A w:u read without w:val (a single underline, often with only a colour) goes
    // back without one.
    w.begin_tag("w:u");
    write_slot_extra_attributes(w, x, detail::rpr_slot("u"));
    w.finish_empty();
  } else if (p.underline || p.underline_token) {
    write_val_element(w, "w:u", p.underline ? st_underline_token(*p.underline) : std::string_view(*p.underline_token),
                      x, detail::rpr_slot("u"));
  }
  if (p.shading) detail::write_shading(w, *p.shading);
  if (p.vert_align) write_val_element(w, "w:vertAlign", *p.vert_align, x, detail::rpr_slot("vertAlign"));
  // True is written as a bare w:rtl and false needs an explicit w:val. Further attributes come
  // from the source copy among the retained children at kRprDirectionSlot, so both lists must
  // still be in the record here, even when the retained children are merged later.
  if (p.rtl) {
    w.begin_tag("w:rtl");
    if (!*p.rtl) w.attribute("w:val", "false");
    TAVRO_TRY(detail::append_source_copy_attributes(w, p.revision_xml, p.revision_xml_positions, kRprDirectionSlot));
    w.finish_empty();
  }
  if (p.language || p.language_east_asia || p.language_bidi || !p.language_extra_attributes.empty()) {
    w.begin_tag("w:lang");
    if (p.language) w.attribute("w:val", *p.language);
    if (p.language_east_asia) w.attribute("w:eastAsia", *p.language_east_asia);
    if (p.language_bidi) w.attribute("w:bidi", *p.language_bidi);
    // The extra attributes of w:lang have their own list of name and value pairs and are not
    // looked up by slot.
    w.attributes(p.language_extra_attributes);
    w.finish_empty();
  }
  for (const CT_Revision& m : p.revision_markers) TAVRO_TRY(detail::write_retained_fragment(w, m.raw_xml, word_namespace));
  // False when the caller merges the retained children afterwards; writing them here as well would
  // put each of them out twice.
  if (with_retained) {
    for (const std::string& f : p.revision_xml) TAVRO_TRY(detail::write_retained_fragment(w, f, word_namespace));
  }
  if (p.change) TAVRO_TRY(detail::write_retained_fragment(w, p.change->raw_xml, word_namespace));
  w.end("w:rPr");
  return Ok{};
}

}  // namespace

// Tests presence, not value: `bold` holding false is content, because it switches bold off
// explicitly. Every field that can produce output by itself must be listed, since
// write_run_properties drops a record this function calls empty. `underline_val_absent`,
// `source_order` and `revision_xml_positions` are left out because they only steer how other
// content is written.
bool rpr_is_empty(const CT_RPr& p) {
  return !p.style_id && !p.font_ascii && !p.font_hansi && !p.font_east_asia && !p.font_cs && !p.font_ascii_theme &&
         !p.font_hansi_theme && !p.bold && !p.bold_cs && !p.italic && !p.italic_cs && !p.underline && !p.strike &&
         !p.dstrike && !p.sz && !p.sz_cs && !p.color && !p.color_theme && !p.highlight && !p.caps && !p.small_caps &&
         !p.vert_align && !p.spacing && !p.width_scale && !p.kern && !p.position && !p.shading && !p.vanish && !p.rtl &&
         !p.language && !p.language_east_asia && !p.language_bidi && p.language_extra_attributes.empty() &&
         p.revision_markers.empty() && !p.change && p.revision_xml.empty() && !p.underline_token &&
         !p.highlight_token && p.extra_attributes.empty() && p.attributes.empty();
}

namespace {

Result<void, xml::OxmlError> write_rpr_in_schema_order(xml::Writer& writer, const CT_RPr& properties,
                                                       const std::optional<std::string>& word_namespace) {
  // Merging needs one position per fragment. With two fragments and one position the pairing is
  // unknown, so both are written after the markers instead of being slotted in. Without fragments
  // there is nothing to merge and the direct path does the whole job.
  const bool merge = !properties.revision_xml.empty() &&
                     properties.revision_xml.size() == properties.revision_xml_positions.size();
  if (!merge) return write_modelled(writer, properties, word_namespace, true);
  // The modelled children alone (the w:rtl source copy still read from the lists),
  // then the retained ones slotted in between them.
  std::string buffer;
  xml::Writer inner(buffer);
  TAVRO_TRY(write_modelled(inner, properties, word_namespace, false));
  // A fragment inside a rebinding hyperlink is completed before the merge copies it.
  if (!word_namespace) return merge_retained_rpr_children(writer, buffer, properties);
  // Works on a copy because the caller's record is const. Only the text of each fragment is
  // replaced; their number and order stay, so the positions still match by index.
  CT_RPr completed = properties;
  for (std::string& f : completed.revision_xml) {
    std::string out;
    xml::Writer fw(out);
    TAVRO_TRY(detail::write_retained_fragment(fw, f, word_namespace));
    f = std::move(out);
  }
  return merge_retained_rpr_children(writer, buffer, completed);
}

}  // namespace

// An empty record leaves the writer untouched, which write_present_run_properties relies on. After
// an error the writer may already hold part of the element, because the path without merging or
// reordering writes straight into it.
Result<void, xml::OxmlError> write_run_properties(xml::Writer& writer, const CT_RPr& properties,
                                                const std::optional<std::string>& word_namespace) {
  if (rpr_is_empty(properties)) return Ok{};
  // An empty `source_order` means that the children were not recorded as standing out of schema
  // order, so no second pass is needed.
  if (properties.source_order.empty()) return write_rpr_in_schema_order(writer, properties, word_namespace);
  // Written in schema order first, then put back in the order the source had.
  std::string buffer;
  xml::Writer scratch(buffer);
  TAVRO_TRY(write_rpr_in_schema_order(scratch, properties, word_namespace));
  // The scratch writer leaves out a forbidden character; the part writer would never know.
  TAVRO_TRY(detail::refuse_forbidden_character(scratch));
  // The slot function lets the children in the buffer be matched with the recorded slots. If the
  // source had w:sz before w:b, the buffer holds w:b first and this step puts w:sz back in front.
  return write_in_source_child_order(writer, buffer, properties.source_order, rpr_child_schema_slot);
}

// For callers that need the element even when the record has no content.
Result<void, xml::OxmlError> write_present_run_properties(xml::Writer& writer, const CT_RPr& properties,
                                                          const std::optional<std::string>& word_namespace) {
  // Compared with the size afterwards, not with zero, because the writer usually holds earlier
  // output already. An unchanged size means that write_run_properties found the record empty.
  const size_t before = writer.size();
  TAVRO_TRY(write_run_properties(writer, properties, word_namespace));
  // As a start and an end tag: an empty-element w:rPr is not read as properties.
  if (writer.size() == before) {
    writer.start("w:rPr");
    writer.text("");
    writer.end("w:rPr");
  }
  return Ok{};
}

}  // namespace tavro::oxml
