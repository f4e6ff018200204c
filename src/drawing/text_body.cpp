// Tested by tests/cpp/drawing/text_body_test.cpp.
//
// The text body and the list style are each read from their own bytes; a:bodyPr is
// read in place, every other child is captured and read by its own reader (list
// style, paragraph) or kept with the container's counter as its position.
#include "drawing/text_body.h"

#include <algorithm>
#include <utility>

#include "core/overloaded.h"
#include "core/str_cat.h"
#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "drawing/text_property_reading.h"

namespace tavro::drawing {
namespace {

// Parses the XML of a text body or a list style into records, and stops with a TextError at the
// first value or element it refuses. read_text_body walks the children of its root, reads the body
// properties from the same reader, and hands captured list styles and paragraphs to their own
// readers; read_drawing_list_style can also be called by itself. Each of the three containers
// keeps a counter that only rises and is stored with retained children as their place. The checks
// for autofit percentages and insets are callable on their own.
constexpr int32_t kMinFontScale = 1000;          // thousandths of a percent
constexpr int32_t kMaxFontScale = 100000;
constexpr int32_t kMaxLineSpacingReduction = 13200000;
// Equals the counter after level 9 (9 + 1), so an extension list is placed behind all the levels.
constexpr uint32_t kListStyleExtensionPosition = 10;

// The ranked children of a:bodyPr; the three autofit names share rank 2 and sp3d
// and flatTx rank 4.
std::optional<uint32_t> body_child_rank(std::string_view local) {
  if (local == "prstTxWarp") return 1;
  if (local == "noAutofit" || local == "normAutofit" || local == "spAutoFit") return 2;
  if (local == "scene3d") return 3;
  if (local == "sp3d" || local == "flatTx") return 4;
  if (local == "extLst") return 5;
  return std::nullopt;
}

// Has three outcomes: an absent attribute gives an empty optional, a listed token gives its enum
// value, and any other text is an error, so an unknown token is never mistaken for an absent one.
template <typename Enum, size_t N>
Result<std::optional<Enum>, TextError> body_token(const xml::Event& tag, std::string_view name,
                                                  const std::array<std::string_view, N>& tokens) {
  const std::optional<std::string> v = find_attribute_by_local_name(tag.content, name);
  if (!v) return std::optional<Enum>();
  const std::optional<Enum> e = token_enum<Enum>(tokens, *v);
  if (!e) return Err(text_invalid_attribute("bodyPr", name, *v));
  return e;
}

// A bare integer such as 91440 is held as a number, and a measure such as 0.1in as its text. Other
// text is refused, and absence stays an empty optional with no default filled in.
Result<std::optional<TextInset>, TextError> read_inset(const xml::Event& tag, std::string_view name) {
  std::optional<std::string> v = find_attribute_by_local_name(tag.content, name);
  if (!v) return std::optional<TextInset>();
  if (const std::optional<int32_t> n = detail::parse_decimal_int32(*v)) return std::optional<TextInset>(*n);
  if (!is_universal_measure(*v)) return Err(text_invalid_attribute("bodyPr", name, *v));
  return std::optional<TextInset>(std::move(*v));
}

Result<BodyProperties, TextError> read_body_properties_attributes(const xml::Event& tag) {
  if (xml::local_name(tag.name) != "bodyPr") return Err(TextError::unexpected_element(utf8_lossy(tag.name)));
  BodyProperties out;
  TAVRO_ASSIGN_OR_RETURN(out.l_ins, read_inset(tag, "lIns"));
  TAVRO_ASSIGN_OR_RETURN(out.t_ins, read_inset(tag, "tIns"));
  TAVRO_ASSIGN_OR_RETURN(out.r_ins, read_inset(tag, "rIns"));
  TAVRO_ASSIGN_OR_RETURN(out.b_ins, read_inset(tag, "bIns"));
  TAVRO_ASSIGN_OR_RETURN(out.anchor, body_token<TextAnchor>(tag, "anchor", kTextAnchorTokens));
  TAVRO_ASSIGN_OR_RETURN(out.wrap, body_token<TextWrap>(tag, "wrap", kTextWrapTokens));
  TAVRO_ASSIGN_OR_RETURN(out.vert, body_token<TextVerticalType>(tag, "vert", kTextVerticalTypeTokens));
  if (const std::optional<std::string> v = find_attribute_by_local_name(tag.content, "spcFirstLastPara")) {
    out.spc_first_last_para = detail::parse_xsd_boolean(*v);
    // An empty result here means text that is not a boolean, since an absent attribute never
    // enters this branch.
    if (!out.spc_first_last_para) return Err(text_invalid_attribute("bodyPr", "spcFirstLastPara", *v));
  }
  return out;
}

Result<TextAutofit, TextError> read_autofit(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, detail::first_tag(reader));
  if (tag.is_eof()) return Err(TextError::unexpected_element("EOF"));
  const std::string_view local = xml::local_name(tag.name);
  TextAutofit out;
  if (local == "noAutofit") {
    out = NoAutofit{};
  } else if (local == "spAutoFit") {
    out = ShapeAutofit{};
  } else if (local == "normAutofit") {
    NormalAutofit normal;
    normal.font_scale = find_attribute_by_local_name(tag.content, "fontScale");
    normal.ln_spc_reduction = find_attribute_by_local_name(tag.content, "lnSpcReduction");
    // The text is checked but stored unconverted, so a percentage keeps the form it was read in.
    if (normal.font_scale) TAVRO_TRY(check_autofit_percent("fontScale", *normal.font_scale, false));
    if (normal.ln_spc_reduction) TAVRO_TRY(check_autofit_percent("lnSpcReduction", *normal.ln_spc_reduction, true));
    out = std::move(normal);
  } else {
    return Err(TextError::unexpected_element(utf8_lossy(tag.name)));
  }
  // Only a start tag can have content to test; after an empty-element tag nothing is left to read.
  if (tag.is_start()) TAVRO_TRY(expect_empty_content(reader, local));
  return out;
}

// The children of a start tag a:bodyPr, read in place.
Result<void, TextError> read_body_properties_children(xml::Reader& reader, BodyProperties& out) {
  uint32_t counter = 0;
  // Ranks run from 1 to 5, so entry 0 stays unused. Because names share ranks, a:spAutoFit after
  // a:noAutofit is a duplicate, and so is a:flatTx after a:sp3d. Children without a rank may
  // repeat.
  std::array<bool, 6> seen{};  // by rank
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_child(reader, "bodyPr"));
    if (ev.is_eof()) return Err(closing_text_element("bodyPr"));
    if (ev.is_end()) return Ok{};
    const std::string_view name = xml::local_name(ev.name);
    TAVRO_ASSIGN_OR_RETURN(std::string bytes, detail::child_xml(reader, ev));
    const std::optional<uint32_t> rank = body_child_rank(name);
    if (rank) {
      if (seen[*rank]) return Err(TextError::duplicate(utf8_lossy(name)));
      seen[*rank] = true;
    }
    // An empty rank never equals 2, so unknown children take the retained branch.
    if (rank == 2u) {
      TAVRO_ASSIGN_OR_RETURN(out.autofit, read_autofit(bytes));
    } else {
      // Stored with the counter from before this child's own rank: for a:prstTxWarp,
      // a:normAutofit, a:scene3d, a:sp3d the retained positions are 0, 2 and 3, the autofit being
      // modelled.
      out.retained.push_back({std::move(bytes), counter});
    }
    if (rank) counter = std::max(counter, *rank);
  }
}

// The level of a name "lvl{digits}pPr": 1 to 9, 0 for other digits, none for a name of
// another shape.
std::optional<uint32_t> list_level(std::string_view local) {
  // Seven is three characters on each side plus at least one digit. This also keeps the
  // subtraction in the next line from wrapping around.
  if (local.size() < 7 || !local.starts_with("lvl") || !local.ends_with("pPr")) return std::nullopt;
  const std::string_view digits = local.substr(3, local.size() - 6);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // "lvl3pPr" gives 3. "lvl0pPr", "lvl01pPr" and "lvl10pPr" all give 0, which the caller refuses,
  // while "lvlXpPr" has already given none and is retained.
  if (digits.size() == 1 && digits[0] != '0') return static_cast<uint32_t>(digits[0] - '0');
  return 0;
}

// First picks the member the name belongs to, then reads into it; no member means the child is
// retained. "lvl3pPr" goes to levels[2] and raises the counter to 4, as 1 stands for a:defPPr.
Result<void, TextError> read_list_style_child(xml::Reader& reader, const xml::Event& ev, ListStyle& out,
                                              uint32_t& counter) {
  const std::string_view name = xml::local_name(ev.name);
  std::optional<DrawingParagraphProperties>* slot = nullptr;
  uint32_t after = 0;
  if (name == "defPPr") {
    slot = &out.def_ppr;
    after = 1;
  } else if (const std::optional<uint32_t> level = list_level(name)) {
    if (*level == 0) return Err(TextError::unexpected_element(utf8_lossy(name)));
    slot = &out.levels[*level - 1];
    after = *level + 1;
  }
  if (!slot) {
    TAVRO_ASSIGN_OR_RETURN(std::string bytes, detail::child_xml(reader, ev));
    // Raised before the push, so the extension list itself carries 10 even when only level 1 was
    // read and the counter stood at 2.
    if (name == "extLst") counter = std::max(counter, kListStyleExtensionPosition);
    out.retained.push_back({std::move(bytes), counter});
    return Ok{};
  }
  // The check on the list style's root saw only the root's own tag, so a declaration on this child
  // needs its own test.
  TAVRO_TRY(check_fixed_drawingml_prefix(ev.content));
  TAVRO_ASSIGN_OR_RETURN(std::string bytes, detail::child_xml(reader, ev));
  // Tested before the assignment below, which would otherwise replace the properties read first.
  if (*slot) return Err(TextError::duplicate(utf8_lossy(name)));
  TAVRO_ASSIGN_OR_RETURN(*slot, read_drawing_paragraph_properties_fragment(bytes));
  counter = std::max(counter, after);
  return Ok{};
}

}  // namespace

// Text that is_percentage_text accepts passes with no range applied here. A plain integer is held
// to the range of its attribute: 500 is too small for fontScale but valid for lnSpcReduction,
// whose lower limit is 0.
Result<void, TextError> check_autofit_percent(std::string_view attribute, std::string_view value,
                                              bool line_spacing) {
  if (is_percentage_text(value)) return Ok{};
  const int32_t min = line_spacing ? 0 : kMinFontScale;
  const int32_t max = line_spacing ? kMaxLineSpacingReduction : kMaxFontScale;
  TAVRO_TRY(parse_int_attribute_in_range("normAutofit", attribute, value, min, max));
  return Ok{};
}

Result<std::string, TextError> inset_text(const TextInset& inset) {
  return std::visit(Overloaded{
                        [](int32_t emu) -> Result<std::string, TextError> { return std::to_string(emu); },
                        [](const std::string& measure) -> Result<std::string, TextError> {
                          // The text is checked again because a TextInset can be filled by code
                          // that never went through read_inset. The side is not known here, so the
                          // error names the attribute "inset".
                          if (!is_universal_measure(measure))
                            return Err(text_invalid_attribute("bodyPr", "inset", measure));
                          return measure;
                        },
                    },
                    inset);
}

// The order of the children is not enforced. The body properties must occur exactly once and the
// list style at most once, while paragraphs may be any number, zero included.
Result<TextBody, TextError> read_text_body(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event root, first_text_tag(reader, "DrawingML text body"));
  // c:txPr (text properties) and c:rich (the rich text of a title or label) are both
  // text bodies; the end tag and the closing phrase follow the root's own name.
  const std::string_view local = xml::local_name(root.name);
  if (local != "txPr" && local != "rich") return Err(TextError::unexpected_element(utf8_lossy(root.name)));
  if (root.is_empty()) return Err(TextError::missing_body_properties());
  TextBody out;
  // A flag is needed because the member is a plain record: an a:bodyPr without attributes or
  // children would look the same as none.
  bool have_body = false;
  uint32_t counter = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_child(reader, local));
    if (ev.is_eof()) return Err(closing_text_element(local));
    if (ev.is_end()) break;
    const std::string_view name = xml::local_name(ev.name);
    if (name == "bodyPr") {
      if (have_body) return Err(TextError::duplicate("bodyPr"));
      TAVRO_ASSIGN_OR_RETURN(out.body_properties, read_body_properties_attributes(ev));
      // The reader stands inside a:bodyPr here, and this call reads on through its end tag, so the
      // loop continues with the next sibling.
      if (ev.is_start()) TAVRO_TRY(read_body_properties_children(reader, out.body_properties));
      have_body = true;
      counter = std::max<uint32_t>(counter, 1);
    } else if (name == "lstStyle") {
      if (out.list_style) return Err(TextError::duplicate("lstStyle"));
      TAVRO_ASSIGN_OR_RETURN(std::string child, detail::child_xml(reader, ev));
      TAVRO_ASSIGN_OR_RETURN(out.list_style, read_drawing_list_style(child));
      counter = std::max<uint32_t>(counter, 2);
    } else if (name == "p") {
      TAVRO_ASSIGN_OR_RETURN(std::string child, detail::child_xml(reader, ev));
      TAVRO_ASSIGN_OR_RETURN(DrawingParagraph p, read_drawing_paragraph(child));
      out.paragraphs.push_back(std::move(p));
      // The first paragraph gives 3 and the second 4, whether or not a list style was read, so 1
      // and 2 keep their meaning.
      counter = std::max<uint32_t>(counter, static_cast<uint32_t>(out.paragraphs.size() + 2));
    } else {
      TAVRO_TRY(detail::retain_child(reader, ev, out.retained, counter));
    }
  }
  // Reached only after the root's end tag, since a:bodyPr may follow other children.
  if (!have_body) return Err(TextError::missing_body_properties());
  return out;
}

Result<ListStyle, TextError> read_drawing_list_style(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event root, first_text_tag(reader, "DrawingML list style"));
  const std::string_view local = xml::local_name(root.name);
  constexpr std::array<std::string_view, 6> kRoots = {"lstStyle",  "defaultTextStyle", "titleStyle",
                                                      "bodyStyle", "otherStyle",       "notesStyle"};
  if (!token_index(kRoots, local)) return Err(TextError::unexpected_element(utf8_lossy(root.name)));
  TAVRO_TRY(check_fixed_drawingml_prefix(root.content));
  ListStyle out;
  // Collected before the test for an empty root, so a list style without children keeps its
  // attributes.
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_other_attributes(root, {}));
  if (root.is_empty()) return out;
  uint32_t counter = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_child(reader, local));
    if (ev.is_eof()) return Err(closing_text_element(local));
    if (ev.is_end()) return out;
    // The counter is passed by reference, so the place reached by one child carries over to the
    // next.
    TAVRO_TRY(read_list_style_child(reader, ev, out, counter));
  }
}

}  // namespace tavro::drawing
