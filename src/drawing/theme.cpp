// Tested by tests/cpp/drawing/theme_test.cpp and theme_corpus_test.cpp.
//
// One function per container, each taking the reader just after the container's start
// tag and consuming up to its end tag. Every container keeps a stage: a modelled child
// is accepted only while the stage is within its bound and moves the stage past it, so
// order and repetition are one test; unmodelled children are retained with the stage
// as their position. A container's attribute and presence checks run at its end tag.
#include "drawing/theme.h"

#include <array>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "drawing/colour.h"
#include "drawing/effect_list.h"
#include "drawing/fill.h"
#include "drawing/line_properties.h"
#include "drawing/detail/tag_attributes.h"
#include "drawing/reader_conventions.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::drawing {
namespace {

using xml::Event;
using xml::EventKind;
using xml::local_name;

// The next child tag (Start or Empty) of the container `start`, or its end tag; every
// other event is skipped. The end of input fails with "closing DrawingML {local}".
Result<Event, ThemeError> next_theme_child(xml::Reader& reader, const Event& start) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, reader.next());
    switch (ev.kind) {
      case EventKind::Start:
      case EventKind::Empty:
        // For a start tag the caller must consume the subtree up to its end tag before calling
        // again; otherwise the grandchildren would come back as children of the container.
        return ev;
      case EventKind::End:
        // Local names are compared, so the prefix of the end tag plays no part.
        if (local_name(ev.name) == local_name(start.name)) return ev;
        continue;
      case EventKind::Eof:
        return Err(xml::OxmlError::missing_element(
            str_cat({"closing DrawingML ", element_local_name(start.name)})));
      default:
        continue;
    }
  }
}

// Keeps the child `ev` (a start tag with its subtree, or an empty-element tag).
Result<void, ThemeError> retain(xml::Reader& reader, const Event& ev, std::vector<RetainedChild>& list,
                                uint32_t position) {
  if (ev.is_empty()) {
    list.push_back({xml::serialize_empty_element(ev.content), position});
    return Ok{};
  }
  // The capture runs through the child's end tag, which is what lets the container's loop go on
  // with the next sibling.
  TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader, ev));
  list.push_back({std::move(raw), position});
  return Ok{};
}

// The element captured (start tag) or serialized (empty-element tag).
// The bytes of an entry: a start tag captured with its subtree, an empty-element tag
// serialized; the typed readers read them afresh.
Result<std::string, ThemeError> entry_bytes(xml::Reader& reader, const Event& ev) {
  if (ev.is_empty()) return xml::serialize_empty_element(ev.content);
  // The capture moves the container's reader past the entry, so the typed reader that parses the
  // copy cannot disturb the position in the list.
  TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader, ev));
  return raw;
}

// The attributes of a modelled element: `known` (by qualified name) and the rest.
Result<detail::SplitAttributes, ThemeError> attributes_of(const Event& tag,
                                                          std::array<std::string_view, 2> known = {"", ""},
                                                          bool skip_xmlns_a = false) {
  // The places in `known` carry over to the result: split.known[0] answers the first name and
  // split.known[1] the second. Callers of `required` pass the same index.
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes split,
                         detail::split_attributes(tag.content, known, detail::MatchBy::QualifiedName, skip_xmlns_a));
  return split;
}

// Tests presence alone, so an empty value is accepted, unlike in require_attribute of the text
// readers. The value is moved out of `split`, so each index can be asked for once.
Result<std::string, ThemeError> required(const Event& tag, detail::SplitAttributes& split, size_t i,
                                         std::string_view name) {
  if (!split.known[i]) return Err(ThemeError::missing_attribute(element_local_name(tag.name), std::string(name)));
  return std::move(*split.known[i]);
}

// Serves for repeated children as well as misplaced ones, since the stage test of the containers
// does not tell the two apart.
ThemeError out_of_order(std::string_view container, const Event& ev) {
  return ThemeError::out_of_order(std::string(container), element_local_name(ev.name));
}

// The suffix brings its own leading space: an empty majorFont with " children" is reported as
// "majorFont children", and an empty colour slot dk1 with " colour" as "dk1 colour".
ThemeError missing_with(const Event& ev, std::string_view suffix) {
  return ThemeError::missing_child(str_cat({element_local_name(ev.name), suffix}));
}

// Reads the children of `start` where the elements `names` stand each at most once and
// in that order: `read(k, ev)` reads the k-th from its start tag (an empty-element tag
// fails as missing its `empty_suffix`, one after a later name as out of order in
// `container`); every other child is kept at the stage reached. Returns which of the
// names were met.
template <size_t N, typename Read>
Result<std::array<bool, N>, ThemeError> read_ordered_children(xml::Reader& reader, const Event& start,
                                                              const std::array<std::string_view, N>& names,
                                                              std::string_view container,
                                                              std::string_view empty_suffix,
                                                              std::vector<RetainedChild>& retained, Read&& read) {
  // Absence is not an error at this level. The callers look into the returned array after the end
  // tag and name the first element that is missing.
  std::array<bool, N> present{};
  // One more than the index of the last name met, or 0 before the first. It is the lower bound for
  // the next name and also the position given to retained children.
  uint32_t stage = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) return present;
    const std::string_view local = local_name(ev.name);
    size_t k = 0;
    while (k < N && names[k] != local) ++k;
    // Any child outside `names` is kept without moving the stage. In themeElements, one that
    // follows fmtScheme (index 2) is kept at position 3.
    if (k == N) {
      TAVRO_TRY(retain(reader, ev, retained, stage));
      continue;
    }
    // Comes before the order test, so an empty element that is also misplaced is reported for its
    // missing content.
    if (ev.is_empty()) return Err(missing_with(ev, empty_suffix));
    // With majorFont and minorFont as names, meeting minorFont (k = 1) sets the stage to 2. A
    // majorFont after it fails as 2 > 0 and a second minorFont as 2 > 1. A gap passes: minorFont
    // alone is accepted here.
    if (stage > k) return Err(out_of_order(container, ev));
    // `read` has to consume through the end tag of `ev`, or the next turn would take its inner
    // elements for children of `start`.
    TAVRO_TRY(read(k, ev));
    present[k] = true;
    stage = static_cast<uint32_t>(k + 1);
  }
}

// ---- Colour scheme ------------------------------------------------------------------

constexpr std::string_view kColourChoicePhrase = "theme colour choice";

// Accepts one colour element among any number of other children, which are kept at position 0
// before the colour and 1 after it. The attributes of the slot are split after the end tag, so a
// missing colour is reported ahead of a bad attribute.
Result<ColourSlot, ThemeError> read_colour_slot(xml::Reader& reader, const Event& start) {
  ColourSlot slot;
  bool have_colour = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) break;
    if (!is_colour_element_name(ev.name)) {
      TAVRO_TRY(retain(reader, ev, slot.retained, have_colour ? 1 : 0));
      continue;
    }
    // The kind of colour does not matter: an srgbClr followed by a sysClr is a duplicate just as
    // two srgbClr are.
    if (have_colour) return Err(ThemeError::duplicate(std::string(kColourChoicePhrase)));
    if (ev.is_start()) {
      TAVRO_ASSIGN_OR_RETURN(slot.colour, read_colour_choice(reader, ev));
    } else {
      // An empty-element colour has no content to read, so it is built from its tag alone. The
      // prefix guard is run by hand first, and its error is wrapped in ColourError so that it
      // reaches the caller as a colour failure.
      auto guard = check_fixed_drawingml_prefix(ev.content);
      if (!guard) return Err(ColourError(std::move(guard).error()));
      TAVRO_ASSIGN_OR_RETURN(slot.colour, colour_choice_from_tag(ev, {}, {}));
    }
    have_colour = true;
  }
  if (!have_colour) return Err(ThemeError::missing_child(std::string(kColourChoicePhrase)));
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start));
  slot.extra_attributes = std::move(attrs.extra);
  return slot;
}

// Follows the stage rule of read_ordered_children, but takes the index of a child from
// colour_slot_index and stores the result by that index in scheme.slots.
Result<ColourScheme, ThemeError> read_colour_scheme(xml::Reader& reader, const Event& start) {
  ColourScheme scheme;
  std::array<bool, kColourSlotCount> read{};
  uint32_t stage = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) break;
    const std::optional<size_t> index = colour_slot_index(local_name(ev.name));
    if (!index) {
      TAVRO_TRY(retain(reader, ev, scheme.retained, stage));
      continue;
    }
    if (ev.is_empty()) return Err(missing_with(ev, " colour"));
    // After the slot at index 3 the stage is 4, so a later index 1 fails as 1 < 4 and a repeated
    // index 3 as 3 < 4. Skipped slots pass here and are caught by the loop after the end tag.
    if (*index < stage) return Err(out_of_order("clrScheme", ev));
    TAVRO_ASSIGN_OR_RETURN(scheme.slots[*index], read_colour_slot(reader, ev));
    read[*index] = true;
    stage = static_cast<uint32_t>(*index + 1);
  }
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start, {"name", ""}));
  // Checked before the slots, so a scheme that lacks both its name and a colour is reported for
  // the name.
  TAVRO_ASSIGN_OR_RETURN(scheme.name, required(start, attrs, 0, "name"));
  // Reports the first absent slot in the order of kColourSlotNames, which must match the indexes
  // of colour_slot_index.
  for (size_t i = 0; i < kColourSlotCount; ++i)
    if (!read[i]) return Err(ThemeError::missing_child(std::string(kColourSlotNames[i])));
  scheme.extra_attributes = std::move(attrs.extra);
  return scheme;
}

// ---- Font scheme --------------------------------------------------------------------

// The children of a non-empty a:latin, a:ea, a:cs or a:font, all at position 0.
Result<void, ThemeError> read_theme_font_children(xml::Reader& reader, const Event& start,
                                                  std::vector<RetainedChild>& retained) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) return Ok{};
    TAVRO_TRY(retain(reader, ev, retained, 0));
  }
}

// The attributes come first, so a missing typeface fails before any child is read.
Result<TextFont, ThemeError> read_text_font(xml::Reader& reader, const Event& tag) {
  TextFont font;
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(tag, {"typeface", ""}));
  TAVRO_ASSIGN_OR_RETURN(font.typeface, required(tag, attrs, 0, "typeface"));
  font.extra_attributes = std::move(attrs.extra);
  // For an empty-element tag the child loop must not run: with no end tag of its own to stop at,
  // it would swallow the siblings that follow.
  if (tag.is_start()) TAVRO_TRY(read_theme_font_children(reader, tag, font.retained));
  return font;
}

Result<ScriptFont, ThemeError> read_script_font(xml::Reader& reader, const Event& tag) {
  ScriptFont font;
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(tag, {"script", "typeface"}));
  // `script` is asked for first, so a font that lacks both attributes is reported for its script.
  TAVRO_ASSIGN_OR_RETURN(font.script, required(tag, attrs, 0, "script"));
  TAVRO_ASSIGN_OR_RETURN(font.typeface, required(tag, attrs, 1, "typeface"));
  font.extra_attributes = std::move(attrs.extra);
  if (tag.is_start()) TAVRO_TRY(read_theme_font_children(reader, tag, font.retained));
  return font;
}

// Reads latin, ea and cs in that order, then any number of script fonts. One stage covers both
// parts: 1 to 3 for the three text fonts, and 3 plus the number of script fonts read after that.
Result<FontCollection, ThemeError> read_font_collection(xml::Reader& reader, const Event& start) {
  constexpr std::string_view kContext = "font collection";
  constexpr std::array<std::string_view, 3> kTextFonts = {"latin", "ea", "cs"};
  FontCollection fonts;
  // Pointers into the local `fonts`, in the same order as kTextFonts. They are used inside the
  // loop alone and must not outlive it.
  std::array<TextFont*, 3> targets = {&fonts.latin, &fonts.ea, &fonts.cs};
  std::array<bool, 3> present{};
  uint32_t stage = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) break;
    const std::string_view local = local_name(ev.name);
    if (local == "font") {
      // The stage reaches 3 when cs is read, so a script font before cs is out of order. One that
      // follows cs is accepted even if latin or ea was skipped; the presence loop below reports
      // that.
      if (stage < 3) return Err(out_of_order(kContext, ev));
      TAVRO_ASSIGN_OR_RETURN(ScriptFont font, read_script_font(reader, ev));
      fonts.script_fonts.push_back(std::move(font));
      // After two script fonts the stage is 5, so an unknown child met then is kept at position 5,
      // behind the second font. A later latin, ea or cs is also refused, as their indexes end at
      // 2.
      stage = static_cast<uint32_t>(3 + fonts.script_fonts.size());
      continue;
    }
    size_t k = 0;
    while (k < kTextFonts.size() && kTextFonts[k] != local) ++k;
    if (k == kTextFonts.size()) {
      TAVRO_TRY(retain(reader, ev, fonts.retained, stage));
      continue;
    }
    if (stage > k) return Err(out_of_order(kContext, ev));
    // An empty-element tag is welcome here, since a typeface needs no content; read_text_font
    // handles both forms.
    TAVRO_ASSIGN_OR_RETURN(*targets[k], read_text_font(reader, ev));
    present[k] = true;
    stage = static_cast<uint32_t>(k + 1);
  }
  for (size_t k = 0; k < kTextFonts.size(); ++k)
    if (!present[k]) return Err(ThemeError::missing_child(std::string(kTextFonts[k])));
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start));
  fonts.extra_attributes = std::move(attrs.extra);
  return fonts;
}

// The callback fills one of the two collections by index, and the array that comes back tells
// which were met. The name is checked before that array, so a missing name is reported ahead of a
// missing font collection.
Result<FontScheme, ThemeError> read_font_scheme(xml::Reader& reader, const Event& start) {
  constexpr std::array<std::string_view, 2> kFonts = {"majorFont", "minorFont"};
  FontScheme scheme;
  TAVRO_ASSIGN_OR_RETURN(
      const auto present,
      read_ordered_children(reader, start, kFonts, "fontScheme", " children", scheme.retained,
                            [&](size_t k, const Event& ev) -> Result<void, ThemeError> {
                              // The index follows the order of kFonts: 0 is majorFont and 1 is
                              // minorFont.
                              FontCollection& target = k == 0 ? scheme.major_font : scheme.minor_font;
                              TAVRO_ASSIGN_OR_RETURN(target, read_font_collection(reader, ev));
                              return Ok{};
                            }));
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start, {"name", ""}));
  TAVRO_ASSIGN_OR_RETURN(scheme.name, required(start, attrs, 0, "name"));
  if (!present[0]) return Err(ThemeError::missing_child("majorFont"));
  if (!present[1]) return Err(ThemeError::missing_child("minorFont"));
  scheme.extra_attributes = std::move(attrs.extra);
  return scheme;
}

// ---- Format scheme ------------------------------------------------------------------

Result<FillStyleList, ThemeError> read_fill_style_list(xml::Reader& reader, const Event& start, bool typed) {
  FillStyleList list;
  // The style lists split their attributes before reading any entry, so a bad attribute is
  // reported ahead of a bad entry.
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start));
  list.extra_attributes = std::move(attrs.extra);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) return list;
    // When `typed` is false this holds for every child, so `fills` stays empty and all entries are
    // retained at position 0 in document order.
    if (!typed || !is_fill_element_name(ev.name)) {
      // The position is the number of fills read so far: an unknown child between the second and
      // third fill is kept at 2.
      TAVRO_TRY(retain(reader, ev, list.retained, static_cast<uint32_t>(list.fills.size())));
      continue;
    }
    // The entry is first copied out as bytes and then parsed from that copy, because
    // read_fill_fragment takes text and not the shared reader.
    TAVRO_ASSIGN_OR_RETURN(std::string raw, entry_bytes(reader, ev));
    TAVRO_ASSIGN_OR_RETURN(Fill fill, read_fill_fragment(raw));
    list.fills.push_back(std::move(fill));
  }
}

// Works like read_fill_style_list with `ln` as its one entry name. No minimum is enforced, so a
// list with no lines is returned empty.
Result<LineStyleList, ThemeError> read_line_style_list(xml::Reader& reader, const Event& start, bool typed) {
  LineStyleList list;
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start));
  list.extra_attributes = std::move(attrs.extra);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) return list;
    if (!typed || local_name(ev.name) != "ln") {
      TAVRO_TRY(retain(reader, ev, list.retained, static_cast<uint32_t>(list.lines.size())));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string raw, entry_bytes(reader, ev));
    TAVRO_ASSIGN_OR_RETURN(LineProperties line, read_line_properties(raw));
    list.lines.push_back(std::move(line));
  }
}

// The effect list is optional: a style without one is returned with `effect_list` empty. Other
// children stay in `retained`, at 0 before the effect list and 1 after it.
Result<EffectStyle, ThemeError> read_effect_style(xml::Reader& reader, const Event& start, bool typed) {
  EffectStyle style;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) break;
    if (!typed || local_name(ev.name) != "effectLst") {
      TAVRO_TRY(retain(reader, ev, style.retained, style.effect_list ? 1 : 0));
      continue;
    }
    // Can fail in typed reading alone; otherwise each effectLst is retained by the branch above
    // and `effect_list` is never set.
    if (style.effect_list) return Err(ThemeError::duplicate("effectLst"));
    TAVRO_ASSIGN_OR_RETURN(std::string raw, entry_bytes(reader, ev));
    TAVRO_ASSIGN_OR_RETURN(style.effect_list, read_effect_list(raw));
  }
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start));
  style.extra_attributes = std::move(attrs.extra);
  return style;
}

Result<EffectStyleList, ThemeError> read_effect_style_list(xml::Reader& reader, const Event& start, bool typed) {
  EffectStyleList list;
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start));
  list.extra_attributes = std::move(attrs.extra);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) return list;
    // `typed` is not consulted here, unlike in the fill and line lists. Each effectStyle becomes
    // an entry of `styles` in both modes, and the flag decides inside read_effect_style whether
    // its effectLst is parsed or retained.
    if (local_name(ev.name) != "effectStyle") {
      TAVRO_TRY(retain(reader, ev, list.retained, static_cast<uint32_t>(list.styles.size())));
      continue;
    }
    // An empty effectStyle still counts as a style, so the indexes of the styles after it do not
    // shift. It is built here because read_effect_style would look for an end tag that does not
    // exist.
    if (ev.is_empty()) {
      TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes style_attrs, attributes_of(ev));
      EffectStyle style;
      style.extra_attributes = std::move(style_attrs.extra);
      list.styles.push_back(std::move(style));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(EffectStyle style, read_effect_style(reader, ev, typed));
    list.styles.push_back(std::move(style));
  }
}

Result<FormatScheme, ThemeError> read_format_scheme(xml::Reader& reader, const Event& start, bool typed) {
  // The order is both the required document order and the meaning of `k` in the switch below, so
  // the two must be changed together.
  constexpr std::array<std::string_view, 4> kLists = {"fillStyleLst", "lnStyleLst", "effectStyleLst",
                                                      "bgFillStyleLst"};
  FormatScheme scheme;
  TAVRO_ASSIGN_OR_RETURN(
      const auto present,
      read_ordered_children(reader, start, kLists, "fmtScheme", " entries", scheme.retained,
                            [&](size_t k, const Event& ev) -> Result<void, ThemeError> {
                              switch (k) {
                                case 0: {
                                  TAVRO_ASSIGN_OR_RETURN(scheme.fill_styles, read_fill_style_list(reader, ev, typed));
                                  break;
                                }
                                case 1: {
                                  TAVRO_ASSIGN_OR_RETURN(scheme.line_styles, read_line_style_list(reader, ev, typed));
                                  break;
                                }
                                case 2: {
                                  TAVRO_ASSIGN_OR_RETURN(scheme.effect_styles, read_effect_style_list(reader, ev, typed));
                                  break;
                                }
                                // Index 3, bgFillStyleLst. It shares the reader of the fill styles
                                // but has its own target.
                                default: {
                                  TAVRO_ASSIGN_OR_RETURN(scheme.background_fill_styles,
                                                         read_fill_style_list(reader, ev, typed));
                                  break;
                                }
                              }
                              return Ok{};
                            }));
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start, {"name", ""}));
  // The name may be absent here, whereas the colour and font schemes insist on theirs.
  scheme.name = std::move(attrs.known[0]);
  // All four lists must have been met, though each may hold no entries. The first absent one is
  // reported in the order of kLists.
  for (size_t k = 0; k < kLists.size(); ++k)
    if (!present[k]) return Err(ThemeError::missing_child(std::string(kLists[k])));
  scheme.extra_attributes = std::move(attrs.extra);
  return scheme;
}

// ---- Theme ----------------------------------------------------------------------------

Result<ThemeElements, ThemeError> read_elements(xml::Reader& reader, const Event& start, bool typed) {
  constexpr std::array<std::string_view, 3> kSchemes = {"clrScheme", "fontScheme", "fmtScheme"};
  ThemeElements elements;
  // The flag `typed` is passed to the format scheme alone; colours and fonts are read the same way
  // in either mode.
  TAVRO_ASSIGN_OR_RETURN(
      const auto present,
      read_ordered_children(reader, start, kSchemes, "themeElements", " children", elements.retained,
                            [&](size_t k, const Event& ev) -> Result<void, ThemeError> {
                              if (k == 0) {
                                TAVRO_ASSIGN_OR_RETURN(elements.colour_scheme, read_colour_scheme(reader, ev));
                              } else if (k == 1) {
                                TAVRO_ASSIGN_OR_RETURN(elements.font_scheme, read_font_scheme(reader, ev));
                              } else {
                                TAVRO_ASSIGN_OR_RETURN(elements.format_scheme, read_format_scheme(reader, ev, typed));
                              }
                              return Ok{};
                            }));
  // Presence is tested before the attributes are split, so a missing scheme is reported ahead of a
  // bad attribute on themeElements.
  for (size_t k = 0; k < kSchemes.size(); ++k)
    if (!present[k]) return Err(ThemeError::missing_child(std::string(kSchemes[k])));
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start));
  elements.extra_attributes = std::move(attrs.extra);
  return elements;
}

// The namespace the root is in, for a root that does not declare `xmlns:a` itself: the
// declaration of its own prefix (or the default one) on the root tag, else nothing.
std::optional<std::string> root_namespace(const Event& root, const detail::SplitAttributes& attrs) {
  const std::string_view prefix = xml::name_prefix(root.name);
  // A root named t:theme looks for "xmlns:t", and one without a prefix for "xmlns".
  const std::string wanted = prefix.empty() ? std::string("xmlns") : str_cat({"xmlns:", prefix});
  // Searches the extra attributes, so it finds a declaration that the split did not claim as
  // known. An xmlns:a is claimed, which is why both callers look at known[1] before calling this.
  for (const auto& [name, value] : attrs.extra)
    if (name == wanted) return value;
  return std::nullopt;
}

// The namespace of the root has to be settled before the first child, because it decides whether
// the style entries deep inside are parsed or retained. Name and namespace are stored after the
// end tag.
Result<Theme, ThemeError> read_theme_elements(xml::Reader& reader, const Event& start) {
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes root, attributes_of(start, {"name", "xmlns:a"}));
  const std::optional<std::string> root_ns = root.known[1] ? root.known[1] : root_namespace(start, root);
  // The typed fill, line and effect readers read the transitional value forms; a theme
  // in another DrawingML namespace (strict percentages such as pos="50%") keeps its
  // style list entries verbatim as retained children.
  const bool typed = !root_ns || *root_ns == kDrawingMlNamespace;
  Theme theme;
  bool have_elements = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_theme_child(reader, start));
    if (ev.is_end()) break;
    if (local_name(ev.name) != "themeElements") {
      // Position 0 stands before themeElements and 1 after it, so children such as extLst keep
      // their side.
      TAVRO_TRY(retain(reader, ev, theme.retained, have_elements ? 1 : 0));
      continue;
    }
    if (have_elements) return Err(ThemeError::duplicate("themeElements"));
    // Refused here because read_elements would otherwise search for an end tag that an
    // empty-element tag does not have.
    if (ev.is_empty()) return Err(ThemeError::missing_child("themeElements children"));
    TAVRO_ASSIGN_OR_RETURN(theme.elements, read_elements(reader, ev, typed));
    have_elements = true;
  }
  // A second split of the same tag, whose pieces can be moved into the theme. The name is optional
  // and may be left empty.
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs, attributes_of(start, {"name", "xmlns:a"}));
  theme.name = std::move(attrs.known[0]);
  if (!have_elements) return Err(ThemeError::missing_child("themeElements"));
  // An xmlns:a goes into drawingml_namespace and is gone from the extra attributes. A declaration
  // found through root_namespace is copied, so it is stored in both places. With neither, the
  // field keeps its initial value.
  if (attrs.known[1]) {
    theme.drawingml_namespace = std::move(*attrs.known[1]);
  } else if (std::optional<std::string> ns = root_namespace(start, attrs)) {
    theme.drawingml_namespace = std::move(*ns);
  }
  theme.extra_attributes = std::move(attrs.extra);
  return theme;
}

}  // namespace

// Skips what precedes the root, such as an XML declaration or comments, and judges the first
// element by its local name. Reading stops at the end tag of the theme, so what follows it is not
// examined.
Result<Theme, ThemeError> read_theme_part(std::string_view bytes) {
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, reader.next());
    switch (ev.kind) {
      case EventKind::Start:
        if (local_name(ev.name) != "theme") return Err(ThemeError::unexpected_element(utf8_lossy(ev.name)));
        return read_theme_elements(reader, ev);
      case EventKind::Empty:
        if (local_name(ev.name) != "theme") return Err(ThemeError::unexpected_element(utf8_lossy(ev.name)));
        // An empty root has the right name but cannot hold themeElements, so that child is
        // reported and not the root.
        return Err(ThemeError::missing_child("themeElements"));
      case EventKind::Eof:
        // Reached when the input holds no element at all, including empty input.
        return Err(ThemeError::missing_child("theme"));
      default:
        continue;
    }
  }
}

}  // namespace tavro::drawing
