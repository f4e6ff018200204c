// Tested by tests/cpp/drawing/text_paragraph_properties_test.cpp.
//
// The attributes are read from the tag, the children by the slot rule of
// drawing/text_property_reading.h; each modelled child is read again from its captured
// bytes by its own small reader below, so every reader sees one element from its start.
#include "drawing/text_paragraph_properties.h"

#include <array>
#include <string>
#include <utility>

#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "xml/attributes.h"

namespace tavro::drawing {
namespace {

// Reads one paragraph-properties element, from an event or from bytes, into
// DrawingParagraphProperties. The fragment reader checks the element name and picks the
// attributes-only or the full path; the full path reads the attributes, then gives this table and
// a callback to read_slotted_children. The callback, read_paragraph_property_child, picks a small
// reader by name and stores its result. Names that share a slot number are alternatives for one
// position, and the last column marks those the callback is written to handle. Setting it to true
// for another name needs a matching branch there, since its final branch treats whatever is left
// as a bullet kind.
constexpr std::array<TextSlot, 17> kParagraphPropertySlots = {{
    {"lnSpc", 1, true},     {"spcBef", 2, true},    {"spcAft", 3, true},   {"buClrTx", 4, false},
    {"buClr", 4, true},     {"buSzTx", 5, false},   {"buSzPct", 5, true},  {"buSzPts", 5, true},
    {"buFontTx", 6, false}, {"buFont", 6, true},    {"buNone", 7, true},   {"buAutoNum", 7, true},
    {"buChar", 7, true},    {"buBlip", 7, false},   {"tabLst", 8, false},  {"defRPr", 9, true},
    {"extLst", 10, false},
}};

// Used with 0 as the lower bound for the two margins, and with its negative as the lower bound for
// the indent.
constexpr int32_t kMaxMargin = 51206400;     // EMU
constexpr int32_t kMaxSpacingPoints = 158400;  // hundredths of a point
// Limits only the plain integer form; a value that is_percentage_text accepts is not compared with
// it.
constexpr int32_t kMaxSpacingPercent = 201169;  // thousandths of a percent

// An absent attribute gives an empty optional rather than an error or a default, so "not written"
// stays distinct from an explicit 0.
Result<std::optional<int32_t>, TextError> paragraph_int_attribute(const xml::Event& tag, std::string_view local,
                                                           std::string_view name, int32_t min, int32_t max) {
  const std::optional<std::string> v = find_attribute_value(tag, name);
  if (!v) return std::optional<int32_t>();
  TAVRO_ASSIGN_OR_RETURN(int32_t n, parse_int_attribute_in_range(local, name, *v, min, max));
  return std::optional<int32_t>(n);
}

// An integer attribute in [min, max]; one out of range is shown as its number.
Result<int32_t, TextError> text_integer_in_range(std::string_view element, std::string_view attribute,
                                            std::string_view value, int32_t min, int32_t max) {
  const std::optional<int32_t> n = detail::parse_decimal_int32(value);
  // Text that does not parse has no number to show, so the error carries it as written.
  if (!n) return Err(text_invalid_attribute(element, attribute, value));
  if (*n < min || *n > max) return Err(text_invalid_attribute(element, attribute, std::to_string(*n)));
  return *n;
}

// Reads one spacing element, which must hold exactly one spcPct or spcPts. The result is a bare
// variant with no room for other content, so an unknown child is an error here instead of being
// retained.
Result<TextSpacing, TextError> read_text_spacing(std::string_view bytes, std::string_view local) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, first_text_tag(reader, local));
  if (tag.is_empty()) return Err(TextError::unexpected_element(utf8_lossy(local)));
  TAVRO_TRY(check_fixed_drawingml_prefix(tag.content));
  std::optional<TextSpacing> choice;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_child(reader, local));
    if (ev.is_eof()) return Err(closing_text_element(local));
    if (ev.is_end()) break;
    const std::string_view name = xml::local_name(ev.name);
    if (name != "spcPct" && name != "spcPts") return Err(TextError::unexpected_element(utf8_lossy(ev.name)));
    // One choice covers both names, so an spcPts after an spcPct is a duplicate just as a second
    // spcPct is.
    if (choice) return Err(TextError::duplicate("text spacing choice"));
    TAVRO_ASSIGN_OR_RETURN(std::string v, require_attribute(ev, "val"));
    if (name == "spcPct") {
      // The parsed number is dropped on purpose: the call only checks the range, and the text
      // itself is stored, so "90%" and "90000" both keep their spelling.
      if (!is_percentage_text(v)) TAVRO_TRY(parse_int_attribute_in_range(name, "val", v, 0, kMaxSpacingPercent));
      choice = std::move(v);
    } else {
      TAVRO_ASSIGN_OR_RETURN(int32_t n, parse_int_attribute_in_range(name, "val", v, 0, kMaxSpacingPoints));
      choice = n;
    }
    // A start tag still has its end tag ahead. It must be consumed here, before the loop asks for
    // the next child of the spacing element.
    if (ev.is_start()) TAVRO_TRY(expect_empty_content(reader, name));
  }
  // Reached when the element has a start and an end tag but no choice between them; it gives the
  // same error as the empty tag above.
  if (!choice) return Err(TextError::unexpected_element(utf8_lossy(local)));
  return std::move(*choice);
}

// A colour element of a:buClr must carry a non-empty `val`, and no prefixed `val` or
// `lastClr` that the colour reader would take by local name.
Result<void, TextError> check_bullet_colour_attributes(const xml::Event& tag) {
  const std::string local = element_local_name(tag.name);
  const std::optional<std::string> val = find_attribute_value(tag, "val");
  // An empty val is reported in the same way as an absent one.
  if (!val || val->empty()) return Err(TextError::missing_attribute(local, "val"));
  xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/false);
  return xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<void, TextError> {
        // Exact names and namespace declarations must pass before the local name is compared.
        // Otherwise xmlns:val, whose local part is "val", would be refused along with a real
        // prefixed attribute such as a:val.
        if (a.name == "val" || a.name == "lastClr" || is_namespace_declaration(a.name)) return Ok{};
        const std::string_view name_local = xml::local_name(a.name);
        if (name_local == "val" || name_local == "lastClr")
          return Err(text_invalid_attribute(local, utf8_lossy(a.name), find_attribute_value(tag, a.name).value_or("")));
        return Ok{};
      },
      xml::OxmlError::xml_attr);
}

// Reads the single colour of a:buClr and keeps other children around it. Both a missing and a
// second colour are errors, so a returned BulletColour has always had its colour read.
Result<BulletColour, TextError> read_bullet_colour(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, first_text_tag(reader, "buClr"));
  if (tag.is_empty()) return Err(TextError::unexpected_element("buClr"));
  TAVRO_TRY(check_fixed_drawingml_prefix(tag.content));
  BulletColour out;
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_other_attributes(tag, {}));
  bool have_colour = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_child(reader, "buClr"));
    if (ev.is_eof()) return Err(closing_text_element("buClr"));
    if (ev.is_end()) break;
    if (is_colour_element_name(ev.name)) {
      if (have_colour) return Err(TextError::duplicate("bullet colour"));
      // The check works on the tag alone, so it runs before read_colour_child is given the reader.
      TAVRO_TRY(check_bullet_colour_attributes(ev));
      TAVRO_ASSIGN_OR_RETURN(out.colour, read_colour_child(reader, ev));
      have_colour = true;
      continue;
    }
    TAVRO_TRY(detail::retain_child(reader, ev, out.retained, have_colour ? 1 : 0));
  }
  // A missing colour child is reported as a missing attribute named "colour choice", while an
  // empty a:buClr tag gives UnexpectedElement. Code that tells errors apart has to expect both.
  if (!have_colour) return Err(TextError::missing_attribute("buClr", "colour choice"));
  return out;
}

// Takes the element name from the tag instead of from the caller, since that name decides how val
// is read and which alternative of the variant is filled.
Result<BulletSize, TextError> read_bullet_size(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, first_text_tag(reader, "DrawingML bullet"));
  const std::string_view local = xml::local_name(tag.name);
  if (local != "buSzPts" && local != "buSzPct") return Err(TextError::unexpected_element(utf8_lossy(local)));
  TAVRO_TRY(check_fixed_drawingml_prefix(tag.content));
  BulletSize out;
  TAVRO_ASSIGN_OR_RETURN(std::string v, require_attribute(tag, "val"));
  if (local == "buSzPts") {
    // Points are stored as a number, so their original spelling is lost; 100 and 400000 are both
    // allowed.
    TAVRO_ASSIGN_OR_RETURN(out.value, text_integer_in_range(local, "val", v, 100, 400000));
  } else {
    // The percentage is checked but then moved in as text, which selects the string alternative
    // and keeps the spelling.
    TAVRO_TRY(check_bullet_size_percent(v));
    out.value = std::move(v);
  }
  constexpr std::string_view kVal[] = {"val"};
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_other_attributes(tag, kVal));
  if (tag.is_start()) TAVRO_TRY(expect_empty_content(reader, local));
  return out;
}

// Expects local to be buNone, buChar or buAutoNum. The last branch does not test the name, so any
// other element with that name would be read as an automatic number.
Result<BulletKind, TextError> read_bullet_kind(std::string_view bytes, std::string_view local) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, open_text_element(reader, local));
  BulletKind out;
  if (local == "buNone") {
    NoBullet none;
    TAVRO_ASSIGN_OR_RETURN(none.extra_attributes, collect_other_attributes(tag, {}));
    out = std::move(none);
  } else if (local == "buChar") {
    CharacterBullet character;
    TAVRO_ASSIGN_OR_RETURN(character.character, require_attribute(tag, "char"));
    constexpr std::string_view kChar[] = {"char"};
    TAVRO_ASSIGN_OR_RETURN(character.extra_attributes, collect_other_attributes(tag, kChar));
    out = std::move(character);
  } else {
    AutoNumberedBullet numbered;
    TAVRO_ASSIGN_OR_RETURN(std::string type, require_attribute(tag, "type"));
    // The position in the token table is itself the stored value: "arabicPeriod" gives 8.
    // Reordering the table would change the meaning of schemes already held, and its 41 entries
    // fit the uint8_t used for them.
    const std::optional<size_t> scheme = token_index(kTextAutonumberSchemeTokens, type);
    if (!scheme) return Err(text_invalid_attribute("buAutoNum", "type", type));
    numbered.scheme = static_cast<TextAutonumberScheme>(*scheme);
    // Without startAt the optional stays empty, which keeps it apart from a written value of 1.
    if (const std::optional<std::string> start_at = find_attribute_value(tag, "startAt")) {
      TAVRO_ASSIGN_OR_RETURN(numbered.start_at, text_integer_in_range("buAutoNum", "startAt", *start_at, 1, 32767));
    }
    constexpr std::string_view kNumbered[] = {"type", "startAt"};
    TAVRO_ASSIGN_OR_RETURN(numbered.extra_attributes, collect_other_attributes(tag, kNumbered));
    out = std::move(numbered);
  }
  // Shared by the three kinds: none of them may have content, and a start tag must still be read
  // up to its end tag.
  if (tag.is_start()) TAVRO_TRY(expect_empty_content(reader, local));
  return out;
}

Result<void, TextError> read_paragraph_property_child(DrawingParagraphProperties& out, std::string_view name,
                                                      std::string_view bytes) {
  if (name == "lnSpc" || name == "spcBef" || name == "spcAft") {
    // The three spacings have the same form, so one reader serves them and the name only picks the
    // destination field.
    TAVRO_ASSIGN_OR_RETURN(TextSpacing spacing, read_text_spacing(bytes, name));
    (name == "lnSpc" ? out.ln_spc : name == "spcBef" ? out.spc_bef : out.spc_aft) = std::move(spacing);
    return Ok{};
  }
  if (name == "defRPr") {
    TAVRO_ASSIGN_OR_RETURN(out.def_rpr, read_drawing_run_properties_fragment(bytes));
    return Ok{};
  }
  // Spacing and defRPr have returned by now, so the bullet is created only for a bullet child.
  // Moving this up would give a paragraph with nothing but lnSpc an empty bullet. An existing one
  // is reused, so buClr followed by buChar fill the same object.
  BulletProperties& bullet = out.bullet ? *out.bullet : out.bullet.emplace();
  if (name == "buClr") {
    TAVRO_ASSIGN_OR_RETURN(bullet.colour, read_bullet_colour(bytes));
  } else if (name == "buSzPct" || name == "buSzPts") {
    TAVRO_ASSIGN_OR_RETURN(bullet.size, read_bullet_size(bytes));
  } else if (name == "buFont") {
    TAVRO_ASSIGN_OR_RETURN(bullet.font, read_text_typeface(bytes, name));
  } else {
    // Takes the bullet kinds by elimination. A new modelled name that is not a kind needs its own
    // branch above this one.
    TAVRO_ASSIGN_OR_RETURN(bullet.kind, read_bullet_kind(bytes, name));
  }
  return Ok{};
}

bool is_level_properties_name(std::string_view local) {
  // The length test comes first and makes the access to index 3 valid. "lvl1pPr" has 7 characters
  // with its digit at index 3; "lvl0pPr" fails on the digit and "lvl10pPr" on the length.
  return local.size() == 7 && local.starts_with("lvl") && local.ends_with("pPr") && local[3] >= '1' &&
         local[3] <= '9';
}

}  // namespace

Result<DrawingParagraphProperties, TextError> read_drawing_paragraph_properties_attributes(const xml::Event& tag) {
  TAVRO_TRY(check_fixed_drawingml_prefix(tag.content));
  const std::string local = element_local_name(tag.name);
  DrawingParagraphProperties out;
  TAVRO_ASSIGN_OR_RETURN(std::optional<int32_t> lvl, paragraph_int_attribute(tag, local, "lvl", 0, 8));
  // The range 0 to 8 was enforced just above, so narrowing to uint8_t loses nothing.
  if (lvl) out.lvl = static_cast<uint8_t>(*lvl);
  TAVRO_ASSIGN_OR_RETURN(out.mar_l, paragraph_int_attribute(tag, local, "marL", 0, kMaxMargin));
  TAVRO_ASSIGN_OR_RETURN(out.mar_r, paragraph_int_attribute(tag, local, "marR", 0, kMaxMargin));
  TAVRO_ASSIGN_OR_RETURN(out.indent, paragraph_int_attribute(tag, local, "indent", -kMaxMargin, kMaxMargin));
  TAVRO_ASSIGN_OR_RETURN(out.algn, read_token_attribute<TextAlignment>(tag, "algn", kTextAlignmentTokens));
  TAVRO_ASSIGN_OR_RETURN(out.rtl, read_boolean_attribute(tag, "rtl"));
  // rtl is missing from this list on purpose: listing it would remove it from extra_attributes,
  // where its original place among the others is kept.
  constexpr std::string_view kModelled[] = {"marL", "marR", "lvl", "indent", "algn"};
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_other_attributes(tag, kModelled));
  return out;
}

Result<DrawingParagraphProperties, TextError> read_drawing_paragraph_properties(xml::Reader& reader,
                                                                                const xml::Event& start) {
  TAVRO_ASSIGN_OR_RETURN(DrawingParagraphProperties out, read_drawing_paragraph_properties_attributes(start));
  // The container name comes from the start tag, so the same code finds the right end for pPr,
  // defPPr and the level elements. The callback fills out by reference while the retained children
  // go to out.retained, and an error from either leaves the function before out is returned.
  TAVRO_TRY(read_slotted_children(reader, xml::local_name(start.name), kParagraphPropertySlots, out.retained,
                                  [&](std::string_view name, std::string_view bytes) {
                                    return read_paragraph_property_child(out, name, bytes);
                                  }));
  return out;
}

Result<DrawingParagraphProperties, TextError> read_drawing_paragraph_properties_fragment(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, first_text_tag(reader, "DrawingML text properties"));
  const std::string_view local = xml::local_name(tag.name);
  // Only this entry point checks the element name. The two readers above accept whatever tag they
  // are given, so their callers must have matched it first.
  if (local != "pPr" && local != "defPPr" && !is_level_properties_name(local))
    return Err(TextError::unexpected_element(utf8_lossy(local)));
  // An empty tag has no children and no end tag, so the attributes are the whole result.
  if (tag.is_empty()) return read_drawing_paragraph_properties_attributes(tag);
  return read_drawing_paragraph_properties(reader, tag);
}

}  // namespace tavro::drawing
