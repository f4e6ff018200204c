// Tested by tests/cpp/drawing/text_run_properties_test.cpp.
#include "drawing/text_run_properties.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/token_table.h"
#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"

namespace tavro::drawing {
namespace {

// Names that share a slot are alternatives, of which an element may hold one. A row marked true
// needs a branch in the callback of read_drawing_run_properties, because a modelled name without
// one falls through to the fill reader. The slot numbers also fix the positions stored in
// `retained`.
constexpr std::array<TextSlot, 21> kRunPropertySlots = {{
    {"ln", 1, false},          {"noFill", 2, true},     {"solidFill", 2, true},   {"gradFill", 2, true},
    {"blipFill", 2, true},     {"pattFill", 2, true},   {"effectLst", 3, false},  {"effectDag", 3, false},
    {"highlight", 4, false},   {"uLnTx", 5, false},     {"uLn", 5, false},        {"uFillTx", 6, false},
    {"uFill", 6, false},       {"latin", 7, true},      {"ea", 8, true},          {"cs", 9, true},
    {"sym", 10, true},         {"hlinkClick", 11, true}, {"hlinkMouseOver", 12, true}, {"rtl", 13, false},
    {"extLst", 14, false},
}};

// Both rows are unmodelled, so every child of a hyperlink ends up in `retained`.
constexpr std::array<TextSlot, 2> kHyperlinkSlots = {{{"snd", 1, false}, {"extLst", 2, false}}};

}  // namespace

Result<DrawingRunProperties, TextError> read_drawing_run_properties_attributes(const xml::Event& tag) {
  TAVRO_TRY(check_fixed_drawingml_prefix(tag.content));
  const std::string local = element_local_name(tag.name);
  DrawingRunProperties out;
  if (const std::optional<std::string> v = find_attribute_value(tag, "sz")) {
    TAVRO_ASSIGN_OR_RETURN(out.sz, parse_int_attribute_in_range(local, "sz", *v, 100, 400000));
  }
  if (const std::optional<std::string> v = find_attribute_value(tag, "spc")) {
    // The integer form is tried first, and a number out of range fails at once instead of being
    // tried as a measure: 300 is stored as an int32_t, 2pt as text, and 500000 is an error.
    if (const std::optional<int32_t> n = detail::parse_decimal_int32(*v)) {
      if (*n < -400000 || *n > 400000) return Err(text_invalid_attribute("rPr", "spc", *v));
      out.spc = *n;
    } else if (is_universal_measure(*v)) {
      out.spc = *v;
    } else {
      return Err(text_invalid_attribute("rPr", "spc", *v));
    }
  }
  if (std::optional<std::string> v = find_attribute_value(tag, "baseline")) {
    // The parsed number is dropped; the call serves as a range check. 30000 passes and 100001
    // fails, while a percentage skips the range, and the text is stored as written in both forms.
    if (!is_percentage_text(*v)) TAVRO_TRY(parse_int_attribute_in_range("rPr", "baseline", *v, -100000, 100000));
    out.baseline = std::move(*v);
  }
  if (const std::optional<std::string> v = find_attribute_value(tag, "cap"))
    out.cap = token_enum<TextCaps>(kTextCapsTokens, *v);
  // `cap` is absent from this list, so it is first collected as an extra attribute and erased
  // below once its token was recognised: cap="all" ends up in out.cap alone, cap="small" in
  // extra_attributes alone.
  constexpr std::string_view kModelled[] = {"sz", "b", "i", "u", "strike", "spc", "baseline"};
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_other_attributes(tag, kModelled));
  if (out.cap)
    std::erase_if(out.extra_attributes, [](const auto& pair) { return pair.first == "cap"; });
  // These reads follow the collection, so a malformed attribute list is reported ahead of a bad b,
  // i, u or strike.
  TAVRO_ASSIGN_OR_RETURN(out.b, read_boolean_attribute(tag, "b"));
  TAVRO_ASSIGN_OR_RETURN(out.i, read_boolean_attribute(tag, "i"));
  TAVRO_ASSIGN_OR_RETURN(out.u, read_token_attribute<TextUnderline>(tag, "u", kTextUnderlineTokens));
  TAVRO_ASSIGN_OR_RETURN(out.strike, read_token_attribute<TextStrike>(tag, "strike", kTextStrikeTokens));
  return out;
}

Result<DrawingRunProperties, TextError> read_drawing_run_properties(xml::Reader& reader, const xml::Event& start) {
  TAVRO_ASSIGN_OR_RETURN(DrawingRunProperties out, read_drawing_run_properties_attributes(start));
  // Needs `start` to be a start tag, since the loop runs to the matching end tag. A slot is
  // accepted once, so the callback sets each field of `out` at most once, while unmodelled
  // children go straight to out.retained.
  TAVRO_TRY(read_slotted_children(
      reader, xml::local_name(start.name), kRunPropertySlots, out.retained,
      [&](std::string_view name, std::string_view bytes) -> Result<void, TextError> {
        if (name == "latin") {
          TAVRO_ASSIGN_OR_RETURN(out.latin, read_text_typeface(bytes, name));
        } else if (name == "ea") {
          TAVRO_ASSIGN_OR_RETURN(out.ea, read_text_typeface(bytes, name));
        } else if (name == "cs") {
          TAVRO_ASSIGN_OR_RETURN(out.cs, read_text_typeface(bytes, name));
        } else if (name == "sym") {
          TAVRO_ASSIGN_OR_RETURN(out.sym, read_text_typeface(bytes, name));
        } else if (name == "hlinkClick") {
          TAVRO_ASSIGN_OR_RETURN(out.hlink_click, read_hyperlink(bytes, name));
        } else if (name == "hlinkMouseOver") {
          TAVRO_ASSIGN_OR_RETURN(out.hlink_mouse_over, read_hyperlink(bytes, name));
        } else {
          // What remains is the five fill names of slot 2.
          TAVRO_ASSIGN_OR_RETURN(out.fill, read_fill_fragment(bytes));
        }
        return Ok{};
      }));
  return out;
}

Result<DrawingRunProperties, TextError> read_drawing_run_properties_fragment(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, first_text_tag(reader, "DrawingML text properties"));
  const std::string_view local = xml::local_name(tag.name);
  if (local != "rPr" && local != "defRPr" && local != "endParaRPr")
    return Err(TextError::unexpected_element(utf8_lossy(local)));
  // An empty-element tag has no end tag; the child loop would read on into whatever follows.
  if (tag.is_empty()) return read_drawing_run_properties_attributes(tag);
  return read_drawing_run_properties(reader, tag);
}

Result<DrawingHyperlink, TextError> read_hyperlink(std::string_view bytes, std::string_view local) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, open_text_element(reader, local));
  DrawingHyperlink out;
  // Matched with the literal prefix r; an id under another prefix lands in extra_attributes. These
  // five texts may be empty, as find_attribute_value does not refuse an empty value.
  out.r_id = find_attribute_value(tag, "r:id");
  out.invalid_url = find_attribute_value(tag, "invalidUrl");
  out.action = find_attribute_value(tag, "action");
  out.tgt_frame = find_attribute_value(tag, "tgtFrame");
  out.tooltip = find_attribute_value(tag, "tooltip");
  TAVRO_ASSIGN_OR_RETURN(out.history, read_boolean_attribute(tag, "history"));
  TAVRO_ASSIGN_OR_RETURN(out.highlight_click, read_boolean_attribute(tag, "highlightClick"));
  TAVRO_ASSIGN_OR_RETURN(out.end_snd, read_boolean_attribute(tag, "endSnd"));
  // Must name each attribute read above, or it would be stored a second time in extra_attributes.
  constexpr std::string_view kModelled[] = {"r:id",    "invalidUrl", "action",         "tgtFrame",
                                            "tooltip", "history",    "highlightClick", "endSnd"};
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_other_attributes(tag, kModelled));
  if (tag.is_empty()) return out;
  // The callback is not reached, because no row of kHyperlinkSlots is modelled.
  TAVRO_TRY(read_slotted_children(reader, local, kHyperlinkSlots, out.retained,
                                  [](std::string_view, std::string_view) -> Result<void, TextError> { return Ok{}; }));
  return out;
}

}  // namespace tavro::drawing
