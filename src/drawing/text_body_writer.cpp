// Tested by tests/cpp/drawing/text_body_writer_test.cpp.
#include "drawing/text_body_writer.h"

#include <string>
#include <variant>

#include "core/overloaded.h"
#include "core/unicode.h"
#include "drawing/colour.h"
#include "drawing/detail/values.h"
#include "drawing/fill_writer.h"
#include "drawing/reader_conventions.h"
#include "drawing/retained_child.h"
#include "drawing/text_property_reading.h"

namespace tavro::drawing {
namespace {

// The retained children at every position from `first` to `last`, in that order.
void write_text_retained(const std::vector<RetainedChild>& retained, uint32_t first, uint32_t last,
                         xml::Writer& writer) {
  // Each position is looked up in turn, so children come out by ascending position whatever their
  // order in the vector. Both ends are included; a child whose position no call covers is not
  // written, so the ranges used for one element must together cover all its positions.
  for (uint32_t p = first; p <= last; ++p) write_retained_at_position(retained, p, writer);
}

// An integer attribute, written after the same range check as on reading.
Result<void, TextError> write_ranged_attribute(xml::Writer& writer, std::string_view element,
                                               std::string_view name, int64_t value, int64_t min, int64_t max) {
  // The bounds are inclusive, and the check comes before the append so a bad value never reaches
  // the output. The error carries the value as decimal text.
  if (value < min || value > max) return Err(text_invalid_attribute(element, name, std::to_string(value)));
  writer.attribute(name, std::to_string(value));
  return Ok{};
}

// The name serves both as the element written and as the element reported in the error. The empty
// typeface is refused before the tag is opened, so this failure appends nothing of the element
// itself.
Result<void, TextError> write_text_typeface(const TextTypeface& face, std::string_view name, xml::Writer& writer) {
  if (face.typeface.empty()) return Err(text_invalid_attribute(name, "typeface", ""));
  writer.begin_tag(name);
  write_attribute(writer, "typeface", face.typeface);
  write_extra_attributes(writer, face.extra_attributes);
  writer.finish_empty();
  return Ok{};
}

// Returns nothing because no hyperlink value is checked here: the strings and flags are passed on
// as the model holds them. An absent optional adds no attribute, and the attributes that are not
// modelled follow the modelled ones.
void write_drawing_hyperlink(const DrawingHyperlink& link, std::string_view name, xml::Writer& writer) {
  writer.begin_tag(name);
  write_optional_attribute(writer, "r:id", link.r_id);
  write_optional_attribute(writer, "invalidUrl", link.invalid_url);
  write_optional_attribute(writer, "action", link.action);
  write_optional_attribute(writer, "tgtFrame", link.tgt_frame);
  write_optional_attribute(writer, "tooltip", link.tooltip);
  write_optional_attribute(writer, "history", link.history);
  write_optional_attribute(writer, "highlightClick", link.highlight_click);
  write_optional_attribute(writer, "endSnd", link.end_snd);
  write_extra_attributes(writer, link.extra_attributes);
  // Retained children are the only content a hyperlink can have, so without them the element
  // closes itself. Otherwise positions 0 to 2 are all written.
  if (link.retained.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  write_text_retained(link.retained, 0, 2, writer);
  writer.end(name);
}

// The variant's active type picks the child: an integer becomes a:spcPts and a string a:spcPct.
// Each branch leaves its child tag open after the val attribute, and the shared finish_empty below
// closes whichever one was begun.
Result<void, TextError> write_text_spacing(const TextSpacing& spacing, std::string_view name, xml::Writer& writer) {
  writer.start(name);
  if (const int32_t* points = std::get_if<int32_t>(&spacing)) {
    writer.begin_tag("a:spcPts");
    TAVRO_TRY(write_ranged_attribute(writer, "spcPts", "val", *points, 0, 158400));
  } else {
    const std::string& percent = std::get<std::string>(spacing);
    // Text that is not in percent form must parse as an integer from 0 to 201169. The parsed
    // number is used only for the check: "120000" passes and is written back as the same
    // characters, while "250000" is refused.
    if (!is_percentage_text(percent)) TAVRO_TRY(parse_int_attribute_in_range("spcPct", "val", percent, 0, 201169));
    writer.begin_tag("a:spcPct");
    write_attribute(writer, "val", percent);
  }
  writer.finish_empty();
  writer.end(name);
  return Ok{};
}

// The colour is not optional in this type, so the element always has content and needs no
// self-closing form. Position 0 stands before the colour and position 1 after it.
void write_bullet_colour(const BulletColour& colour, xml::Writer& writer) {
  writer.begin_tag("a:buClr");
  write_extra_attributes(writer, colour.extra_attributes);
  writer.finish_start();
  write_retained_at_position(colour.retained, 0, writer);
  write_colour_choice(colour.colour, writer);
  write_retained_at_position(colour.retained, 1, writer);
  writer.end("a:buClr");
}

// Works like the spacing writer, with the integer as a:buSzPts and the string as a:buSzPct, but
// val sits on the element itself and there is no wrapper. The extra attributes must therefore be
// added after the branches, while the tag is still open.
Result<void, TextError> write_bullet_size(const BulletSize& size, xml::Writer& writer) {
  if (const int32_t* points = std::get_if<int32_t>(&size.value)) {
    writer.begin_tag("a:buSzPts");
    TAVRO_TRY(write_ranged_attribute(writer, "buSzPts", "val", *points, 100, 400000));
  } else {
    const std::string& percent = std::get<std::string>(size.value);
    TAVRO_TRY(check_bullet_size_percent(percent));
    writer.begin_tag("a:buSzPct");
    write_attribute(writer, "val", percent);
  }
  write_extra_attributes(writer, size.extra_attributes);
  writer.finish_empty();
  return Ok{};
}

// Exactly one bullet element is written, chosen by the variant's active type. Each lambda spells
// out its return type because std::visit needs the same type from all of them, and Ok and Err
// alone would not deduce to one.
Result<void, TextError> write_bullet_kind(const BulletKind& kind, xml::Writer& writer) {
  return std::visit(
      Overloaded{
          [&](const NoBullet& none) -> Result<void, TextError> {
            writer.begin_tag("a:buNone");
            write_extra_attributes(writer, none.extra_attributes);
            writer.finish_empty();
            return Ok{};
          },
          [&](const AutoNumberedBullet& numbered) -> Result<void, TextError> {
            // The scheme is an index into the token table, so this test also guards the array read
            // below: with a table of n tokens, n - 1 is the last scheme accepted. The error
            // reports the index, since there is no token to show.
            if (numbered.scheme >= kTextAutonumberSchemeTokens.size())
              return Err(text_invalid_attribute("buAutoNum", "type", std::to_string(numbered.scheme)));
            writer.begin_tag("a:buAutoNum");
            writer.attribute("type", kTextAutonumberSchemeTokens[numbered.scheme]);
            // An absent start number is left out; a present one must be from 1 to 32767, so 0
            // stops the write.
            if (numbered.start_at)
              TAVRO_TRY(write_ranged_attribute(writer, "buAutoNum", "startAt", *numbered.start_at, 1, 32767));
            write_extra_attributes(writer, numbered.extra_attributes);
            writer.finish_empty();
            return Ok{};
          },
          [&](const CharacterBullet& character) -> Result<void, TextError> {
            if (character.character.empty()) return Err(text_invalid_attribute("buChar", "char", ""));
            writer.begin_tag("a:buChar");
            write_attribute(writer, "char", character.character);
            write_extra_attributes(writer, character.extra_attributes);
            writer.finish_empty();
            return Ok{};
          },
      },
      kind);
}

// `rtl` goes back where it stood among the extra attributes, or after them when it
// was not there; with `rtl` absent, a kept pair of that name is dropped.
void write_paragraph_extra_attributes(const DrawingParagraphProperties& ppr, xml::Writer& writer) {
  // Remembers whether the loop has already placed rtl, because a second attribute of the same name
  // would make the XML ill-formed.
  bool rtl_written = false;
  for (const auto& [name, value] : ppr.extra_attributes) {
    if (name != "rtl") {
      write_attribute(writer, name, value);
    } else if (ppr.rtl) {
      // The kept pair only marks the place; the value comes from the modelled field, so an edit to
      // it takes effect. With kept names x, rtl, y and the field set to true, the order stays x,
      // rtl, y.
      writer.attribute("rtl", detail::boolean_text(*ppr.rtl));
      rtl_written = true;
    }
  }
  if (ppr.rtl && !rtl_written) writer.attribute("rtl", detail::boolean_text(*ppr.rtl));
}

void write_drawing_text(const DrawingText& text, xml::Writer& writer) {
  writer.begin_tag("a:t");
  // Trimming either end and comparing lengths shows whether white space touches an edge: " a"
  // shrinks from 2 to 1 and is flagged, "a b" is not. Text made only of spaces is flagged too.
  const bool edge_space = !text.text.empty() && (trim_white_space_start(text.text).size() != text.text.size() ||
                                                 trim_white_space_end(text.text).size() != text.text.size());
  // Edited text may have gained edge spaces without preserve_space being set, and a consumer could
  // strip them without this attribute. A flag already set is honoured even when the text does not
  // need it.
  if (text.preserve_space || edge_space) writer.attribute("xml:space", "preserve");
  write_extra_attributes(writer, text.extra_attributes);
  if (text.text.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  writer.text(text.text);
  writer.end("a:t");
}

Result<void, TextError> write_optional_run_properties(const std::optional<DrawingRunProperties>& rpr,
                                                      xml::Writer& writer) {
  // Absent run properties write nothing, which is different from present but empty ones, which
  // still write an a:rPr element.
  if (rpr) TAVRO_TRY(write_drawing_run_properties(*rpr, "a:rPr", writer));
  return Ok{};
}

// The retained children are interleaved with the modelled ones: a position counts the modelled
// places already passed, whether or not they were filled. An absent a:rPr therefore does not shift
// the numbers after it.
Result<void, TextError> write_run_item(const DrawingRunItem& item, xml::Writer& writer) {
  return std::visit(
      Overloaded{
          [&](const TextRun& run) -> Result<void, TextError> {
            writer.start("a:r");
            write_retained_at_position(run.retained, 0, writer);
            TAVRO_TRY(write_optional_run_properties(run.rpr, writer));
            write_retained_at_position(run.retained, 1, writer);
            // A run's text is not optional, so a:t is written even when it is empty; a field's
            // text below may be missing altogether.
            write_drawing_text(run.text, writer);
            write_retained_at_position(run.retained, 2, writer);
            writer.end("a:r");
            return Ok{};
          },
          [&](const LineBreak& line_break) -> Result<void, TextError> {
            // A break with neither properties nor retained children takes the short form. Its only
            // positions are 0, before a:rPr, and 1, after it.
            if (!line_break.rpr && line_break.retained.empty()) {
              writer.empty("a:br");
              return Ok{};
            }
            writer.start("a:br");
            write_retained_at_position(line_break.retained, 0, writer);
            TAVRO_TRY(write_optional_run_properties(line_break.rpr, writer));
            write_retained_at_position(line_break.retained, 1, writer);
            writer.end("a:br");
            return Ok{};
          },
          [&](const TextField& field) -> Result<void, TextError> {
            // The id is checked before the tag is opened and is required, so a field created in
            // code with an empty id stops the write.
            if (!is_braced_guid(field.id)) return Err(text_invalid_attribute("fld", "id", field.id));
            writer.begin_tag("a:fld");
            write_attribute(writer, "id", field.id);
            write_optional_attribute(writer, "type", field.field_type);
            // The test is on presence, not on emptiness: a field whose text is set to an empty
            // string still takes the long form and contains an empty a:t.
            if (!field.rpr && !field.ppr && !field.text && field.retained.empty()) {
              writer.finish_empty();
              return Ok{};
            }
            writer.finish_start();
            write_retained_at_position(field.retained, 0, writer);
            TAVRO_TRY(write_optional_run_properties(field.rpr, writer));
            write_retained_at_position(field.retained, 1, writer);
            if (field.ppr) TAVRO_TRY(write_drawing_paragraph_properties(*field.ppr, "a:pPr", writer));
            write_retained_at_position(field.retained, 2, writer);
            if (field.text) write_drawing_text(*field.text, writer);
            write_retained_at_position(field.retained, 3, writer);
            writer.end("a:fld");
            return Ok{};
          },
      },
      item);
}

Result<void, TextError> write_body_properties(const BodyProperties& body, xml::Writer& writer) {
  // Pairs each attribute name with a pointer to its field, so one loop can check the four insets
  // and another can write them in the same order. The pointers refer into body and nothing is
  // copied.
  const std::pair<std::string_view, const std::optional<TextInset>*> insets[] = {
      {"lIns", &body.l_ins}, {"tIns", &body.t_ins}, {"rIns", &body.r_ins}, {"bIns", &body.b_ins}};
  // Inset texts are made before the tag is begun, so a bad measure fails with nothing of a:bodyPr
  // appended. An absent inset leaves its text empty, which is why the second loop tests the
  // optional again and not the text.
  std::string texts[4];
  for (size_t i = 0; i < 4; ++i) {
    if (*insets[i].second) {
      TAVRO_ASSIGN_OR_RETURN(texts[i], inset_text(**insets[i].second));
    }
  }
  writer.begin_tag("a:bodyPr");
  for (size_t i = 0; i < 4; ++i)
    if (*insets[i].second) write_attribute(writer, insets[i].first, texts[i]);
  // The enumerator's number is the index into its token table, as in TextAnchor::Ctr, which is 1
  // and gives "ctr". The tables in text_body.h must keep the order of their enums, and a new
  // enumerator needs its token, as the array read is not checked.
  if (body.anchor) writer.attribute("anchor", kTextAnchorTokens[static_cast<size_t>(*body.anchor)]);
  if (body.wrap) writer.attribute("wrap", kTextWrapTokens[static_cast<size_t>(*body.wrap)]);
  if (body.vert) writer.attribute("vert", kTextVerticalTypeTokens[static_cast<size_t>(*body.vert)]);
  write_optional_attribute(writer, "spcFirstLastPara", body.spc_first_last_para);
  if (!body.autofit && body.retained.empty()) {
    writer.finish_empty();
    return Ok{};
  }
  writer.finish_start();
  // Positions 0 and 1 lie before the autofit and 2 to 5 after it. A prstTxWarp read first has
  // position 0 and is written here; a scene3d that followed an autofit has position 2 and is
  // written after it.
  write_text_retained(body.retained, 0, 1, writer);
  if (body.autofit) {
    // TAVRO_TRY inside a lambda returns from that lambda only, so the outcome is held here and
    // passed on after the visit. Without that second step a bad fontScale would be lost and the
    // element would be finished as if nothing had failed.
    const Result<void, TextError> written = std::visit(
        Overloaded{
            [&](const NoAutofit&) -> Result<void, TextError> {
              writer.empty("a:noAutofit");
              return Ok{};
            },
            [&](const ShapeAutofit&) -> Result<void, TextError> {
              writer.empty("a:spAutoFit");
              return Ok{};
            },
            [&](const NormalAutofit& normal) -> Result<void, TextError> {
              // Both values are checked before the tag is begun. The flag selects the range for
              // plain integers: "500" is too small for fontScale, which starts at 1000, but is
              // accepted for lnSpcReduction, which starts at 0.
              if (normal.font_scale) TAVRO_TRY(check_autofit_percent("fontScale", *normal.font_scale, false));
              if (normal.ln_spc_reduction)
                TAVRO_TRY(check_autofit_percent("lnSpcReduction", *normal.ln_spc_reduction, true));
              writer.begin_tag("a:normAutofit");
              write_optional_attribute(writer, "fontScale", normal.font_scale);
              write_optional_attribute(writer, "lnSpcReduction", normal.ln_spc_reduction);
              writer.finish_empty();
              return Ok{};
            },
        },
        *body.autofit);
    TAVRO_TRY(written);
  }
  write_text_retained(body.retained, 2, 5, writer);
  writer.end("a:bodyPr");
  return Ok{};
}

// Attributes are written before the test for content, so a list style with attributes alone keeps
// them in its self-closing form.
Result<void, TextError> write_list_style(const ListStyle& style, xml::Writer& writer) {
  writer.begin_tag("a:lstStyle");
  write_extra_attributes(writer, style.extra_attributes);
  // Despite the name, this also counts a:defPPr: it tells whether any modelled child exists.
  bool any_level = style.def_ppr.has_value();
  for (const auto& level : style.levels) any_level = any_level || level.has_value();
  if (!any_level && style.retained.empty()) {
    writer.finish_empty();
    return Ok{};
  }
  writer.finish_start();
  write_retained_at_position(style.retained, 0, writer);
  if (style.def_ppr) TAVRO_TRY(write_drawing_paragraph_properties(*style.def_ppr, "a:defPPr", writer));
  // Position n is written just before level n, which is the same place as after level n - 1 or,
  // for n = 1, after a:defPPr. For n = 3 the children at position 3 come first, then levels[2] as
  // a:lvl3pPr. Absent levels are skipped but their positions are still visited.
  for (uint32_t n = 1; n <= style.levels.size(); ++n) {
    write_retained_at_position(style.retained, n, writer);
    if (const auto& level = style.levels[n - 1]) {
      const std::string name = "a:lvl" + std::to_string(n) + "pPr";
      TAVRO_TRY(write_drawing_paragraph_properties(*level, name, writer));
    }
  }
  // The loop ends with level 9, so position 10, the place after it, needs its own call.
  write_retained_at_position(style.retained, 10, writer);
  writer.end("a:lstStyle");
  return Ok{};
}

}  // namespace

// Used for a:pPr in paragraphs and fields and for the default and level entries of a list style.
// All attributes must be added before the tag is finished; after that, modelled children alternate
// with the retained positions 0 to 10.
Result<void, TextError> write_drawing_paragraph_properties(const DrawingParagraphProperties& ppr,
                                                           std::string_view name, xml::Writer& writer) {
  constexpr int64_t kMaxMargin = 51206400;
  writer.begin_tag(name);
  if (ppr.mar_l) TAVRO_TRY(write_ranged_attribute(writer, name, "marL", *ppr.mar_l, 0, kMaxMargin));
  if (ppr.mar_r) TAVRO_TRY(write_ranged_attribute(writer, name, "marR", *ppr.mar_r, 0, kMaxMargin));
  if (ppr.lvl) TAVRO_TRY(write_ranged_attribute(writer, name, "lvl", *ppr.lvl, 0, 8));
  // The indent alone may be negative, down to the same magnitude as the largest margin; the two
  // margins start at 0.
  if (ppr.indent) TAVRO_TRY(write_ranged_attribute(writer, name, "indent", *ppr.indent, -kMaxMargin, kMaxMargin));
  if (ppr.algn) writer.attribute("algn", kTextAlignmentTokens[static_cast<size_t>(*ppr.algn)]);
  write_paragraph_extra_attributes(ppr, writer);
  const std::vector<RetainedChild>& s = ppr.retained;
  // Any present part forces the long form, even a bullet whose own parts are all absent; the
  // result is then a start tag and an end tag with nothing between.
  if (!ppr.ln_spc && !ppr.spc_bef && !ppr.spc_aft && !ppr.bullet && !ppr.def_rpr && s.empty()) {
    writer.finish_empty();
    return Ok{};
  }
  writer.finish_start();
  write_retained_at_position(s, 0, writer);
  if (ppr.ln_spc) TAVRO_TRY(write_text_spacing(*ppr.ln_spc, "a:lnSpc", writer));
  write_retained_at_position(s, 1, writer);
  if (ppr.spc_bef) TAVRO_TRY(write_text_spacing(*ppr.spc_bef, "a:spcBef", writer));
  write_retained_at_position(s, 2, writer);
  if (ppr.spc_aft) TAVRO_TRY(write_text_spacing(*ppr.spc_aft, "a:spcAft", writer));
  write_retained_at_position(s, 3, writer);
  // An absent bullet is treated as one with no parts, so the retained positions between the bullet
  // parts are written by the same code in either case. Both operands are const lvalues, so the
  // reference binds without a copy, and the empty object must live as long as the reference does.
  const BulletProperties none;
  const BulletProperties& bullet = ppr.bullet ? *ppr.bullet : none;
  if (bullet.colour) write_bullet_colour(*bullet.colour, writer);
  write_retained_at_position(s, 4, writer);
  if (bullet.size) TAVRO_TRY(write_bullet_size(*bullet.size, writer));
  write_retained_at_position(s, 5, writer);
  if (bullet.font) TAVRO_TRY(write_text_typeface(*bullet.font, "a:buFont", writer));
  write_retained_at_position(s, 6, writer);
  if (bullet.kind) TAVRO_TRY(write_bullet_kind(*bullet.kind, writer));
  // No modelled child separates positions 7 and 8: both fall between the bullet kind and a:defRPr.
  write_text_retained(s, 7, 8, writer);
  if (ppr.def_rpr) TAVRO_TRY(write_drawing_run_properties(*ppr.def_rpr, "a:defRPr", writer));
  write_text_retained(s, 9, 10, writer);
  writer.end(name);
  return Ok{};
}

// Follows the same plan as the paragraph properties: attributes, the self-closing form when there
// is no content, then children alternating with retained positions, here 0 to 14. The caller's
// name is the only thing that tells a:rPr, a:defRPr and a:endParaRPr apart.
Result<void, TextError> write_drawing_run_properties(const DrawingRunProperties& rpr, std::string_view name,
                                                     xml::Writer& writer) {
  writer.begin_tag(name);
  if (rpr.sz) TAVRO_TRY(write_ranged_attribute(writer, name, "sz", *rpr.sz, 100, 400000));
  write_optional_attribute(writer, "b", rpr.b);
  write_optional_attribute(writer, "i", rpr.i);
  if (rpr.cap) writer.attribute("cap", kTextCapsTokens[static_cast<size_t>(*rpr.cap)]);
  if (rpr.u) writer.attribute("u", kTextUnderlineTokens[static_cast<size_t>(*rpr.u)]);
  if (rpr.strike) writer.attribute("strike", kTextStrikeTokens[static_cast<size_t>(*rpr.strike)]);
  if (rpr.spc) {
    // Spacing is either an integer, limited to 400000 in both directions, or a measure kept as
    // text, which is checked for its form and written unchanged.
    if (const int32_t* points = std::get_if<int32_t>(&*rpr.spc)) {
      TAVRO_TRY(write_ranged_attribute(writer, "rPr", "spc", *points, -400000, 400000));
    } else {
      const std::string& measure = std::get<std::string>(*rpr.spc);
      if (!is_universal_measure(measure)) return Err(text_invalid_attribute("rPr", "spc", measure));
      write_attribute(writer, "spc", measure);
    }
  }
  if (rpr.baseline) {
    // The baseline is held as text. Without a percent form it must be an integer from -100000 to
    // 100000, so "-25000" passes, and the original characters are what is written.
    if (!is_percentage_text(*rpr.baseline))
      TAVRO_TRY(parse_int_attribute_in_range("rPr", "baseline", *rpr.baseline, -100000, 100000));
    write_attribute(writer, "baseline", *rpr.baseline);
  }
  write_extra_attributes(writer, rpr.extra_attributes);
  const std::vector<RetainedChild>& s = rpr.retained;
  if (!rpr.fill && !rpr.latin && !rpr.ea && !rpr.cs && !rpr.sym && !rpr.hlink_click && !rpr.hlink_mouse_over &&
      s.empty()) {
    writer.finish_empty();
    return Ok{};
  }
  writer.finish_start();
  write_text_retained(s, 0, 1, writer);
  if (rpr.fill) TAVRO_TRY(write_fill(*rpr.fill, writer));
  // The fill is the only modelled child before the typefaces, so the five positions 2 to 6 are
  // written together between it and a:latin.
  write_text_retained(s, 2, 6, writer);
  const std::pair<std::string_view, const std::optional<TextTypeface>*> faces[] = {
      {"a:latin", &rpr.latin}, {"a:ea", &rpr.ea}, {"a:cs", &rpr.cs}, {"a:sym", &rpr.sym}};
  // The slot advances for each typeface whether or not it is present, which keeps the position
  // numbers fixed: 7 after a:latin, 8 after a:ea, 9 after a:cs and 10 after a:sym. With only a:cs
  // present, children at 7 and 8 still come before it and those at 9 after it.
  uint32_t slot = 7;
  for (const auto& [face_name, face] : faces) {
    if (*face) TAVRO_TRY(write_text_typeface(**face, face_name, writer));
    write_retained_at_position(s, slot++, writer);
  }
  if (rpr.hlink_click) write_drawing_hyperlink(*rpr.hlink_click, "a:hlinkClick", writer);
  write_retained_at_position(s, 11, writer);
  if (rpr.hlink_mouse_over) write_drawing_hyperlink(*rpr.hlink_mouse_over, "a:hlinkMouseOver", writer);
  write_text_retained(s, 12, 14, writer);
  writer.end(name);
  return Ok{};
}

// Position 0 stands before a:pPr, 1 after it, and k + 2 after item k, counting from 0. A paragraph
// with nothing at all becomes a single empty a:p.
Result<void, TextError> write_drawing_paragraph(const DrawingParagraph& paragraph, xml::Writer& writer) {
  const std::vector<RetainedChild>& p = paragraph.retained;
  if (!paragraph.ppr && paragraph.items.empty() && !paragraph.end_para_rpr && p.empty()) {
    writer.empty("a:p");
    return Ok{};
  }
  writer.start("a:p");
  write_retained_at_position(p, 0, writer);
  if (paragraph.ppr) TAVRO_TRY(write_drawing_paragraph_properties(*paragraph.ppr, "a:pPr", writer));
  write_retained_at_position(p, 1, writer);
  for (size_t k = 0; k < paragraph.items.size(); ++k) {
    TAVRO_TRY(write_run_item(paragraph.items[k], writer));
    write_retained_at_position(p, static_cast<uint32_t>(k + 2), writer);
  }
  if (paragraph.end_para_rpr) TAVRO_TRY(write_drawing_run_properties(*paragraph.end_para_rpr, "a:endParaRPr", writer));
  // The last position follows a:endParaRPr and is one more than the loop's last. With three items
  // the loop writes positions 2, 3 and 4 and this call writes 5; with no items it writes 2.
  write_retained_at_position(p, static_cast<uint32_t>(paragraph.items.size() + 2), writer);
  writer.end("a:p");
  return Ok{};
}

// The body properties, list style and paragraphs are written in that fixed order, whatever order
// they were read in. The root gets no attributes, so the prefixes used inside, such as a, must be
// declared on an enclosing element.
Result<void, TextError> write_text_body(const TextBody& body, std::string_view name, xml::Writer& writer) {
  writer.start(name);
  write_retained_at_position(body.retained, 0, writer);
  TAVRO_TRY(write_body_properties(body.body_properties, writer));
  write_retained_at_position(body.retained, 1, writer);
  if (body.list_style) TAVRO_TRY(write_list_style(*body.list_style, writer));
  write_retained_at_position(body.retained, 2, writer);
  for (size_t i = 0; i < body.paragraphs.size(); ++i) {
    TAVRO_TRY(write_drawing_paragraph(body.paragraphs[i], writer));
    // With two paragraphs, position 3 is written after the first and 4 after the second. With
    // none, the loop does not run and only positions 0 to 2 are written.
    write_retained_at_position(body.retained, static_cast<uint32_t>(i + 3), writer);
  }
  writer.end(name);
  return Ok{};
}

Result<void, TextError> write_chart_text_properties(const TextBody& body, xml::Writer& writer) {
  return write_text_body(body, "c:txPr", writer);
}

Result<void, TextError> write_chart_rich_text(const TextBody& body, xml::Writer& writer) {
  return write_text_body(body, "c:rich", writer);
}

}  // namespace tavro::drawing
